// What a player does on the frame a step of the hero ends acts on the map he
// sees: taps that reload the map or change the scene, driven by real taps on
// that very frame (a tap's click runs before the frame's continuations, so
// `press`, which runs between frames, never meets the step).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

#include "ads/AdsSvc.h"
#include "app/Automation.h"
#include "app/GameRoot.h"
#include "battle/BattleSys.h"
#include "battle/BattleWnd.h"
#include "map/MapController.h"
#include "shop/FlySys.h"
#include "shop/FlyWnd.h"
#include "map/MapSys.h"
#include "map/RoleController.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "ui/WindowRoot.h"
#include "TestSupport.h"

namespace {

// Floor 1: the hero at (1, 3), a key at (2, 3), stairs at (2, 5) leading to
// floor 2, a monster at (3, 3). Floor 2: the arrival cell (0, 0), a key on
// (2, 3), where floor 1's key lies, and one on (2, 5).
test::Tower& RaceTower() {
  static test::Tower* t = [] {
    auto* tower = new test::Tower();
    test::FloorArt one = test::OpenFloor(1, 1, 3);
    one.rows[10 - 3][2] = 'k';
    one.rows[10 - 3][3] = 'M';
    one.rows[10 - 5][2] = 'S';
    tower->AddFloor(one);
    test::FloorArt two = test::OpenFloor(2, 0, 0);
    two.rows[10 - 3][2] = 'k';
    two.rows[10 - 5][2] = 'k';
    tower->AddFloor(two);
    tower->AddRows("teleporter",
                   "<item id=\"1\"><fromFloor>1</fromFloor><fromPosX>2</fromPosX><fromPosY>5</fromPosY>"
                   "<targetFloor>2</targetFloor><targetPosX>0</targetPosX><targetPosY>0</targetPosY></item>\n");
    tower->AddRows("monster",
                   "<item id=\"1\"><name>m</name><mapObjId>40</mapObjId><hp>10</hp><at>1</at><df>0</df>"
                   "<skillId>0</skillId><dead_gold>7</dead_gold><dead_story>0</dead_story>"
                   "<dead_mapChange>0</dead_mapChange></item>\n");
    tower->Write();
    return tower;
  }();
  return *t;
}

struct RaceGame {
  RaceGame() : game(RaceTower().root()) {
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    SaveSys& s = save();
    s.setStoryDate(StoryFlag::SomersaultCloud, 1);
    s.m_arriveFloorList.push_back(2);
    s.setFanZhuanNum(1);
    game.SettleTaps();
  }
  SaveSys& save() { return *SaveSys::Instance; }
  void TapOn(const std::string& bindName) {
    const eng::SceneObject o = test::FindBound(game.engine(), bindName);
    ASSERT_TRUE(o.IsActiveInHierarchy()) << bindName;
    const eng::Rect r = o.ScreenRect();
    game.Tap(r.x + r.w / 2, r.y + r.h / 2);
  }
  // The flight list's row of a floor.
  void TapFloorRow(int floor) {
    for (eng::SceneObject row : game.engine().FindBound("ItemFly.onBtnFloorClicked")) {
      if (!row.IsActiveInHierarchy() || row.GetParent().GetName() != "floor : " + std::to_string(floor)) continue;
      const eng::Rect r = row.ScreenRect();
      game.Tap(r.x + r.w / 2, r.y + r.h / 2);
      return;
    }
    ADD_FAILURE() << "no row of floor " << floor;
  }
  nlohmann::ordered_json State() {
    std::ostringstream out, err;
    return ScriptRunner(game.root(), out, err).State();
  }
  test::Game game;
};

// The number of frames, counted from the first after `start`, up to and
// including the one in which the hero's first step ends: found on a game of
// its own, since the games run alike frame for frame.
int FramesToStepEnd(const std::function<void(RaceGame&)>& start) {
  RaceGame g;
  start(g);
  const auto before = g.save().getHeroPos();
  for (int n = 1; n <= 60; ++n) {
    g.game.Frames(1);
    if (g.save().getHeroPos() != before) return n;
  }
  ADD_FAILURE() << "the step never ended";
  return 0;
}

struct Race {
  const char* what;
  // What the player does before the decisive tap: a walk and the window or
  // panel that tap lands on.
  std::function<void(RaceGame&)> start;
  std::function<void(RaceGame&)> tap;
  std::function<void(RaceGame&, const nlohmann::ordered_json&)> check;
};

TEST(StepEnd, ATapThatReloadsTheMapOrLeavesItActsOnTheMapThePlayerSees) {
  const Race races[] = {
      {"flip: the hero reaches the mirror of the cell he stood on, not the cell he was stepping to",
       [](RaceGame& g) {
         g.game.TapCell(2, 3);  // one step, onto the key
         g.TapOn("MapWnd.onBtnProp02Clicked");
       },
       [](RaceGame& g) { g.TapOn("MapWnd.onBtnUpDownClicked"); },
       [](RaceGame& g, const nlohmann::ordered_json& st) {
         EXPECT_EQ(g.save().i_fanZhuanNum, 0);
         EXPECT_EQ(st["map"]["hero"], nlohmann::ordered_json::array({1, 7}));
         EXPECT_EQ(g.save().i_yellowKeyNum, 0);
         EXPECT_EQ(st["changeDate"], nlohmann::ordered_json::array());
       }},
      {"flight: the hero lands on the arrival cell and nothing of floor 1 is taken on floor 2",
       [](RaceGame& g) {
         g.game.TapCell(2, 3);
         g.TapOn("MapWnd.onBtnProp01Clicked");
       },
       [](RaceGame& g) { g.TapFloorRow(2); },
       [](RaceGame& g, const nlohmann::ordered_json& st) {
         EXPECT_EQ(st["map"]["floor"], 2);
         EXPECT_EQ(st["map"]["hero"], nlohmann::ordered_json::array({0, 0}));
         EXPECT_EQ(g.save().i_yellowKeyNum, 0);
         // Both keys of floor 2 are still there, and so is floor 1's.
         EXPECT_EQ(st["changeDate"], nlohmann::ordered_json::array());
         EXPECT_EQ(st["map"]["mapObjList"].size(), 2u) << st["map"]["mapObjList"];
         EXPECT_EQ(g.save().i_JDYNum, 19);
       }},
      {"lobby: the return to the lobby is not undone by the stairs the step reached",
       [](RaceGame& g) {
         g.save().setHeroPos({2, 4});
         MapSys::Instance->EnterMap();
         g.game.Frames(1);
         g.game.SettleTaps();
         g.game.TapCell(2, 5);  // one step, onto the stairs
         g.game.engine().Frame([] {
           eng::InputFrame in;
           in.back = true;
           return in;
         }());
         ASSERT_TRUE(MapSys::Instance->confirmWnd->IsShown());
       },
       [](RaceGame& g) { g.TapOn("ConfirmWnd.onBtnSureClicked"); },
       [](RaceGame& g, const nlohmann::ordered_json& st) {
         EXPECT_EQ(st["scene"], "Lobby");
         EXPECT_EQ(st["loaded"], "Lobby");
         EXPECT_EQ(g.save().i_curFloor, 1);
         EXPECT_FALSE(st.contains("map"));
         EXPECT_EQ(st["windows"], nlohmann::ordered_json::array());
       }},
  };
  for (const Race& race : races) {
    SCOPED_TRACE(race.what);
    const int stepEnd = FramesToStepEnd(race.start);
    ASSERT_GT(stepEnd, 1);
    // The frame before, the very frame, the frame after.
    for (int tapFrame = stepEnd - 1; tapFrame <= stepEnd + 1; ++tapFrame) {
      SCOPED_TRACE("tapped on frame " + std::to_string(tapFrame) + ", the step ends on frame " +
                   std::to_string(stepEnd));
      RaceGame g;
      race.start(g);
      g.game.Frames(tapFrame - 1);
      race.tap(g);
      g.game.Wait(1.5f);  // whatever the old floor still had pending is long due
      const nlohmann::ordered_json st = g.State();
      if (tapFrame <= stepEnd) race.check(g, st);
      for (const auto& w : st["windows"]) EXPECT_NE(w, "BattleSys.battleWnd");
      if (st.contains("map")) EXPECT_EQ(st["map"]["heroDrawn"], st["map"]["hero"]);
    }
  }
}

// A window the player opens from the HUD while the hero walks holds him: the
// walk ends with the step under way, and nothing happens behind the window.
TEST(StepEnd, AWindowOpenedFromTheHudDuringAWalkEndsItWithTheStepUnderWay) {
  for (const char* handler : {"MapWnd.onBtnPropStoreClicked", "MapWnd.onBtnOtherClicked", "MapWnd.onBtn01Clicked",
                              "MapWnd.onBtn02Clicked", "MapWnd.onBtnProp01Clicked"}) {
    SCOPED_TRACE(handler);
    RaceGame g;
    g.game.TapCell(3, 3);  // the monster, round the key
    const nlohmann::ordered_json walking = g.State();
    ASSERT_EQ(walking["map"]["isHeroMoving"], true);
    const auto firstStep = walking["map"]["roleWalkPath"][0];
    g.TapOn(handler);
    g.game.Wait(3);
    const nlohmann::ordered_json st = g.State();
    EXPECT_EQ(st["map"]["hero"], firstStep);
    EXPECT_EQ(st["map"]["heroDrawn"], firstStep);
    EXPECT_EQ(st["map"]["isHeroMoving"], false);
    EXPECT_EQ(st["map"]["roleWalkPath"], nlohmann::ordered_json::array());
    EXPECT_EQ(st["map"]["markers"], nlohmann::ordered_json::array());
    for (const auto& w : st["windows"]) EXPECT_NE(w, "BattleSys.battleWnd");
    EXPECT_EQ(st["SaveSys"]["i_gold"], 0);
  }
}

// The cloud's advert pays while the hero fights (its load failed late): the
// flight list it opens lies under the fight, where no tap reaches it, and
// is there to be used once the fight is over.
TEST(StepEnd, TheFlightListAnAdvertOpensInAFightWaitsUnderIt) {
  RaceGame g;
  g.save().setAtNum(1);  // ten exchanges
  std::ostringstream out, err;
  ScriptRunner runner(g.game.root(), out, err);
  AdsSvc::Instance->showAds(AddsType_03);  // not loaded: a load begins
  runner.Execute("battle 3 3");
  runner.Execute("ad 3 failed");
  nlohmann::ordered_json st = g.State();
  ASSERT_TRUE(FlySys::Instance->flyWnd->IsShown());
  ASSERT_TRUE(BattleSys::Instance->battleWnd->IsShown());
  for (const auto& c : st["controls"]) EXPECT_NE(c["handler"], "ItemFly.onBtnFloorClicked") << c;
  g.TapFloorRow(2);
  EXPECT_EQ(g.save().i_curFloor, 1);
  EXPECT_EQ(g.save().i_JDYNum, 40);
  EXPECT_THROW(runner.Execute("press ItemFly.onBtnFloorClicked 2"), std::runtime_error);
  g.game.Wait(3);
  ASSERT_FALSE(BattleSys::Instance->battleWnd->IsShown());
  ASSERT_TRUE(FlySys::Instance->flyWnd->IsShown());
  g.TapFloorRow(2);
  g.game.Frames(1);
  EXPECT_EQ(g.save().i_curFloor, 2);
  EXPECT_EQ(g.State()["changeDate"], nlohmann::ordered_json::array({nlohmann::ordered_json::array({1, 3, 3, 0})}));
}

// The purse a store shows is the state's, whatever changes it while the
// store is open.
TEST(StepEnd, AStoreShowsTheGoldAsItChanges) {
  RaceGame g;
  g.TapOn("MapWnd.onBtnPropStoreClicked");
  ASSERT_EQ(g.State()["texts"]["MapSys.propStoreWnd.text_gold"], "0");
  g.save().setGoldNum(57);
  EXPECT_EQ(g.State()["texts"]["MapSys.propStoreWnd.text_gold"], "57");
  MapSys::Instance->mapStoreWnd->SetWndState(true);
  g.save().setGoldNum(58);
  EXPECT_EQ(g.State()["texts"]["MapSys.mapStoreWnd.text_gold"], "58");
}

}  // namespace
