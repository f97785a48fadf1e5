// What answers the player: the lines said over the hero after a pickup or a
// leader switch, the fade of a floor entered, the end window's summary and
// the figures it tells.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Automation.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "map/PickupTexts.h"
#include "map/RoleController.h"
#include "rules/StoryFlags.h"
#include "state/SaveFile.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StorySys.h"

namespace {

struct FeelGame {
  explicit FeelGame(test::Tower& tower) : game(tower.root()) {
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    game.SettleTaps();
  }
  std::vector<std::string> Said() {
    const PickupTexts* p = RoleController::Instance->Owner().GetComponent<PickupTexts>();
    return p != nullptr ? p->Alive() : std::vector<std::string>{};
  }
  std::vector<std::string> Controls() {
    std::vector<std::string> out;
    for (eng::SceneObject c : ReachableControls()) out.push_back(c.GetBindName());
    return out;
  }
  SaveSys& save() { return *SaveSys::Instance; }
  test::Game game;
};

}  // namespace

TEST(Pickups, WhatAnArrivalChangesIsSaidOverTheHeroAndTakesNoTap) {
  // A key, then the door it opens, then a scalding tile, whose harm has its
  // own floating number and is not said here.
  test::Tower tower;
  test::FloorArt art = test::OpenFloor(1, 1, 5);
  art.rows[10 - 5][3] = 'k';
  art.rows[10 - 5][5] = 'Y';
  art.rows[10 - 7][1] = 'T';
  tower.AddFloor(art);
  tower.Write();
  FeelGame g(tower);
  const std::vector<std::string> controls = g.Controls();

  g.game.TapCell(3, 5);
  g.game.Wait(0.65f);
  EXPECT_EQ(g.Said(), (std::vector<std::string>{"黄钥匙+1"}));
  EXPECT_EQ(g.Controls(), controls);
  g.game.Wait(0.65f);
  EXPECT_TRUE(g.Said().empty());

  g.game.TapCell(5, 5);
  g.game.Wait(0.65f);
  EXPECT_EQ(g.Said(), (std::vector<std::string>{"黄钥匙-1"}));
  g.game.Wait(0.65f);

  // Numbers set outside an arrival (a store, a fight, the floor's harm) are
  // not pickups.
  g.save().setGoldNum(500);
  g.game.TapCell(5, 7);
  g.game.Wait(1.5f);
  EXPECT_EQ(g.save().getHeroPos(), (std::pair<int, int>{5, 7}));
  EXPECT_TRUE(g.Said().empty());
}

TEST(Pickups, SeveralAtOnceStackAndTheLinesEndWithTheFloor) {
  test::Tower tower;
  test::FloorArt art = test::OpenFloor(1, 5, 5);
  tower.AddFloor(art);
  tower.Write();
  FeelGame g(tower);
  {
    const PickupTexts::Telling telling;
    g.save().setYellowKeyNum(1);
    g.save().setBlueKeyNum(1);
    g.save().setHpNum(g.save().getHpNum() + 150);
  }
  g.game.Frames(1);
  EXPECT_EQ(g.Said(), (std::vector<std::string>{"黄钥匙+1", "蓝钥匙+1", "+150"}));
  std::vector<float> heights;
  for (eng::SceneObject o : RoleController::Instance->Owner().GetChildren()) {
    if (o.GetName() == "pickupText") heights.push_back(o.GetLocalPosition().y);
  }
  ASSERT_EQ(heights.size(), 3u);
  EXPECT_LT(heights[0], heights[1]);
  EXPECT_LT(heights[1], heights[2]);
  // A reload of the floor ends them with the old hero.
  MapSys::Instance->EnterMap();
  g.game.Frames(2);
  EXPECT_TRUE(g.Said().empty());
}

TEST(Pickups, ALeaderSwitchSaysWhatItBroughtAndTook) {
  FeelGame g(test::OpenTower(5, 5));
  SaveSys& s = g.save();
  s.setStoryDate(StoryFlag::WuKongJoined, 1);
  s.setStoryDate(StoryFlag::ShaSengJoined, 1);
  s.setStoryDate(StoryFlag::ZhuBaJieJoined, 1);
  s.setHpNum(2000);
  MapWnd& hud = *MapSys::Instance->mapWnd;
  struct Step {
    bool right;
    std::vector<std::string> said;
  };
  const Step steps[] = {
      {true, {"孙悟空领队：攻击+25", "生命-1000"}},
      {true, {"猪八戒领队：防御+20", "攻击-25"}},
      {true, {"沙僧领队：商店八折", "防御-20"}},
      {false, {"猪八戒领队：防御+20", "商店八折结束"}},
  };
  for (const Step& step : steps) {
    if (step.right) {
      hud.onBtnRightLeaderClicked();
    } else {
      hud.onBtnLeftLeaderClicked();
    }
    g.game.Frames(1);
    EXPECT_EQ(g.Said(), step.said);
    g.game.Wait(1.3f);
  }
  // A refused switch says only its refusal, in the short prompt.
  s.setDfNum(5);
  hud.onBtnLeftLeaderClicked();
  g.game.Frames(1);
  EXPECT_TRUE(g.Said().empty());
}

TEST(FloorFade, AFloorEnteredFadesInWithoutHoldingATap) {
  FeelGame g(test::OpenTower(5, 5));
  eng::Engine& e = g.game.engine();
  g.game.Wait(0.3f);
  EXPECT_EQ(e.WorldVeil(), 0.0f);  // the new game's fade is over

  auto arrival = std::make_shared<CfgTeleporter>();
  arrival->targetFloor = 1;
  arrival->targetPosX = 2;
  arrival->targetPosY = 2;
  MapSys::Instance->teleportMap(arrival);
  g.game.Frames(1);
  EXPECT_GT(e.WorldVeil(), 0.5f);
  // A tap under the veil walks at once (once a new floor takes taps at all).
  g.game.SettleTaps();
  EXPECT_GT(e.WorldVeil(), 0.0f);
  g.game.TapCell(2, 4);
  EXPECT_TRUE(RoleController::Instance->isHeroMoving);
  g.game.Wait(0.25f);
  EXPECT_EQ(e.WorldVeil(), 0.0f);

  // The floor in view built again (a map change) does not fade.
  g.game.Wait(1);
  MapSys::Instance->EnterMap();
  g.game.Frames(1);
  EXPECT_EQ(e.WorldVeil(), 0.0f);
}

TEST(RunSummary, TheEndWindowTellsTheRunAndThePlayTimeCountsOnTheMapOnly) {
  FeelGame g(test::OpenTower(5, 5));
  SaveSys& s = g.save();
  g.game.Wait(2.5f);
  EXPECT_EQ(s.i_playTime, 2);
  s.i_killNum = 12;
  s.i_playTime = 3 * 3600 + 25 * 60 + 7;
  s.setCurFloor(4);
  s.setHpNum(1234);
  StorySys::Instance->showEndWnd(true, 1);
  g.game.Frames(1);
  const std::vector<std::pair<std::string, std::string>> cells = {
      {"text_Floor[1]", "最高4层"}, {"text_Killed[1]", "击败妖怪12只"}, {"text_Time[1]", "用时3小时25分"},
      {"text_Hp[1]", "生命1234"},   {"text_At[1]", "攻击15"},           {"text_Gold[1]", "金币0"}};
  for (const auto& [name, text] : cells) {
    const auto found = g.game.engine().FindAll(name);
    ASSERT_EQ(found.size(), 1u) << name;
    EXPECT_EQ(found[0].GetText(), text);
    EXPECT_TRUE(found[0].IsActiveInHierarchy()) << name;
  }
  EXPECT_EQ(EndWnd::PlayTime(59), "0分59秒");
  EXPECT_EQ(EndWnd::PlayTime(-5), "0分0秒");

  // The end window's tap returns to the lobby, where the clock stops.
  g.game.root().endWnd->onTapped();
  g.game.Frames(2);
  const int before = s.i_playTime;
  g.game.Wait(2);
  EXPECT_EQ(s.i_playTime, before);
}
