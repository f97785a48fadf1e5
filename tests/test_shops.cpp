// The map store, the prop store, floor flight, sound and the menu windows.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "config/ResSvc.h"
#include "map/MapSys.h"
#include "app/Automation.h"
#include "app/GameRoot.h"
#include "ui/WindowRoot.h"
#include "shop/FlySys.h"
#include "shop/FlyWnd.h"
#include "rules/Stores.h"
#include "shop/StoreWnds.h"
#include "sound/InfoWnds.h"
#include "sound/SoundSys.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StorySys.h"

namespace {

// Floors 1, 2, 3 and -3. Two rows lead to floor 2 (the first one counts),
// none to floor 3.
test::Tower& FlightTower() {
  // Rows 1 and 3 both lead to floor 2, arriving at (5, 9) and (1, 1), so the hero's cell after a
  // flight tells which row was used. Floor 3 has a map but is no row's target, which gives a floor
  // that can be reached yet not flown to.
  static test::Tower* t = [] {
    auto* tower = new test::Tower();
    for (int floor : {1, 2, 3, -3}) tower->AddFloor(test::OpenFloor(floor, 5, 0));
    tower->AddRows("teleporter",
                   "<item id=\"1\"><fromFloor>1</fromFloor><fromPosX>5</fromPosX><fromPosY>10</fromPosY>"
                   "<targetFloor>2</targetFloor><targetPosX>5</targetPosX><targetPosY>9</targetPosY></item>\n"
                   "<item id=\"2\"><fromFloor>2</fromFloor><fromPosX>5</fromPosX><fromPosY>10</fromPosY>"
                   "<targetFloor>1</targetFloor><targetPosX>4</targetPosX><targetPosY>9</targetPosY></item>\n"
                   "<item id=\"3\"><fromFloor>1</fromFloor><fromPosX>0</fromPosX><fromPosY>0</fromPosY>"
                   "<targetFloor>2</targetFloor><targetPosX>1</targetPosX><targetPosY>1</targetPosY></item>\n"
                   "<item id=\"4\"><fromFloor>2</fromFloor><fromPosX>0</fromPosX><fromPosY>0</fromPosY>"
                   "<targetFloor>-3</targetFloor><targetPosX>2</targetPosX><targetPosY>3</targetPosY></item>\n");
    tower->Write();
    return tower;
  }();
  return *t;
}

// A new game on the map with the opening window gone.
struct ShopGame {
  // Starts a new game, closes the opening window and runs a frame, so that each test begins on the
  // map with that window out of the list of shown windows.
  ShopGame() : game(FlightTower().root()), runner(game.root(), out, err) {
    game.NewGame();
    StorySys::Instance->startWnd->SetWndState(false);
    game.Frames(1);
    game.engine().TakeLog();
  }
  SaveSys& save() { return *SaveSys::Instance; }
  // The cast is to a reference, so a window of another type throws std::bad_cast instead of
  // yielding a null pointer.
  MapStoreWnd& mapStore() { return dynamic_cast<MapStoreWnd&>(*MapSys::Instance->mapStoreWnd); }
  PropStoreWnd& propStore() { return dynamic_cast<PropStoreWnd&>(*MapSys::Instance->propStoreWnd); }
  FlyWnd& fly() { return *FlySys::Instance->flyWnd; }
  // Runs automation lines; the last `state` line, parsed.
  nlohmann::json Run(const std::string& script) {
    std::istringstream in(script);
    // The script must succeed, so a test that expects a refusal calls the runner directly. The
    // error text is printed only when this check fails.
    EXPECT_EQ(runner.Run(in), 0) << err.str();
    std::string last, line;
    std::istringstream lines(out.str());
    while (std::getline(lines, line)) {
      // The last non-empty line wins, so commands that print nothing may follow `state`. A script
      // without output gives a null JSON value.
      if (!line.empty()) last = line;
    }
    // Output is cleared so that a second Run cannot return the state of the first.
    out.str("");
    return last.empty() ? nlohmann::json() : nlohmann::json::parse(last);
  }
  std::string Prompt() {
    // A hidden prompt keeps its old text, so it is reported as empty; otherwise a message from an
    // earlier action could pass as new.
    return MapSys::Instance->tishiWnd->IsShown() ? MapSys::Instance->tishiWnd->text_TiShi.GetText() : "";
  }

  test::Game game;
  std::ostringstream out, err;
  // The runner keeps references to the root and both streams. Members are constructed in
  // declaration order, so it has to stay below them.
  ScriptRunner runner;
};

std::vector<std::string> Texts(const std::vector<eng::SceneObject>& widgets) {
  std::vector<std::string> texts;
  for (const auto& w : widgets) texts.push_back(w.GetText());
  return texts;
}

// Returns the index of the one active marker, -1 for none and -2 for several. Comparing the result
// with an index therefore also proves that no other marker is shown.
int ShownIndex(const std::vector<eng::SceneObject>& markers) {
  int shown = -1;
  for (size_t i = 0; i < markers.size(); ++i) {
    if (markers[i].IsActiveSelf()) {
      if (shown != -1) return -2;  // more than one
      shown = static_cast<int>(i);
    }
  }
  return shown;
}

// --- map store --------------------------------------------------------------

TEST(MapStore, PriceByFloorPurchasesAndLeader) {
  struct Case {
    int floor, buyNum, leader, price;
  };
  const Case cases[] = {
      {20, 0, 0, 25}, {20, 1, 0, 26}, {20, 3, 3, 22},  // 28 x 0.8 = 22.4
      {20, 0, 3, 20}, {5, 0, 0, 20},  {8, 0, 0, 20},  {-10, 0, 0, 50},
      {30, 2, 1, 32}, {40, 0, 2, 35}, {51, 0, 0, 40}, {60, 4, 3, 39},  // 49 x 0.8 = 39.2
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rules::MapStorePrice(rules::ZeroPrice(c.floor), c.buyNum, c.leader), c.price)
        << "floor " << c.floor << ", " << c.buyNum << " bought, leader " << c.leader;
  }
  // Numbers from a damaged save cannot overflow the sum.
  EXPECT_EQ(rules::MapStorePrice(20, INT_MAX, 0), INT_MAX);
}

TEST(MapStore, APurchaseTakesItsPriceOrNothing) {
  struct Case {
    int gold, price;
    bool bought;
    int goldAfter;
  };
  const Case cases[] = {{30, 25, true, 5}, {25, 25, true, 0}, {24, 25, false, 24},
                        {10, 0, true, 10}, {10, -5, false, 10}, {0, INT_MIN, false, 0}};
  for (const Case& c : cases) {
    rules::Numbers n;
    n.gold = c.gold;
    const int at = n.at;
    EXPECT_EQ(rules::Buy(n, rules::kMapGoods[0], c.price), c.bought) << c.gold << " for " << c.price;
    EXPECT_EQ(n.gold, c.goldAfter) << c.gold << " for " << c.price;
    EXPECT_EQ(n.at, c.bought ? at + 3 : at) << c.gold << " for " << c.price;
  }
}

TEST(MapStore, ShowingSelectsTheFirstGoodAndPricesEveryGood) {
  ShopGame g;
  g.save().i_curFloor.Store(20);
  g.mapStore().setSelectIndex(2);
  MapSys::Instance->showMapStore(true);
  EXPECT_EQ(g.mapStore().m_selectIndex, 0);
  EXPECT_EQ(ShownIndex(g.mapStore().img_selectVec), 0);
  EXPECT_EQ(Texts(g.mapStore().text_priceVec), (std::vector<std::string>{"25", "25", "25"}));
  g.mapStore().onItem03Clicked();
  EXPECT_EQ(ShownIndex(g.mapStore().img_selectVec), 2);
}

// Upright, the stores put their goods in two rows of a taller box, and the
// flight list takes half its columns, instead of shrinking the landscape
// layout to the phone's width: their figures stay readable. Turned back to
// landscape, the row comes back.
TEST(Stores, AnUprightPhoneGetsATallerLayoutAtAReadableSize) {
  struct Case {
    const char* wnd;
    // A figure of the first row and one that moves below it upright.
    std::function<std::pair<eng::SceneObject, eng::SceneObject>(WindowRoot&)> figures;
  };
  // Good i's price label.
  const auto price = [](WindowRoot& w, int i) {
    const std::string n = "[" + std::to_string(i) + "]";
    return w.go.Find("bg/item0" + std::to_string(i + 1) + "/btnGood" + n + "/text_priceVec" + n);
  };
  const auto floorNum = [](size_t row) {
    return FlySys::Instance->flyWnd->go_flyItemLayer.GetChild(row).Find("img_Open/text_FloorNum");
  };
  const Case cases[] = {
      {"MapSys.mapStoreWnd", [&](WindowRoot& w) { return std::pair{price(w, 0), price(w, 2)}; }},
      {"MapSys.propStoreWnd", [&](WindowRoot& w) { return std::pair{price(w, 0), price(w, 4)}; }},
      {"FlySys.flyWnd", [&](WindowRoot&) { return std::pair{floorNum(0), floorNum(3)}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wnd);
    test::Game game(FlightTower().root(), {1080, 2340});
    game.NewGame();
    StorySys::Instance->startWnd->SetWndState(false);
    WindowRoot& wnd = *game.root().FindWindow(c.wnd);
    wnd.SetWndState(true);
    game.Frames(1);
    const auto [first, below] = c.figures(wnd);
    ASSERT_TRUE(first && below);
    // About 45 px and more; the landscape layout shrunk to the width drew about 30.
    EXPECT_GE(first.TextPixels(), 44);
    EXPECT_GT(below.ScreenRect().y, first.ScreenRect().y + first.ScreenRect().h);

    eng::InputFrame turned;
    turned.resized = eng::Vec2{2340, 1080};
    game.engine().Frame(turned);
    game.Frames(1);
    EXPECT_EQ(below.ScreenRect().y, first.ScreenRect().y);
  }
}

TEST(MapStore, ExactGoldBuysAndThePriceRises) {
  ShopGame g;
  g.save().i_curFloor.Store(20);
  g.save().setGoldNum(25);
  MapSys::Instance->showMapStore(true);
  g.mapStore().onItem02Clicked();
  g.mapStore().onBtnSureClicked();
  EXPECT_EQ(g.save().i_gold, 0);
  EXPECT_EQ(g.save().i_df, 13);
  EXPECT_EQ(g.save().i_at, 15);
  EXPECT_EQ(g.save().getBuyNum(20), 1);
  EXPECT_EQ(Texts(g.mapStore().text_priceVec), (std::vector<std::string>{"26", "26", "26"}));
  EXPECT_EQ(g.Prompt(), "购买成功！");

  // Too poor: nothing changes.
  g.save().setGoldNum(25);
  g.mapStore().onItem03Clicked();
  g.mapStore().onBtnSureClicked();
  EXPECT_EQ(g.Prompt(), "金币不足！");
  EXPECT_EQ(g.save().i_gold, 25);
  EXPECT_EQ(g.save().i_hp, 500);
  EXPECT_EQ(g.save().getBuyNum(20), 1);
}

TEST(MapStore, PurchasesOnOneFloorLeaveAnotherFloorsPrice) {
  ShopGame g;
  g.save().setGoldNum(1000);
  g.save().i_curFloor.Store(30);
  MapSys::Instance->showMapStore(true);
  g.mapStore().onBtnSureClicked();
  g.mapStore().onBtnSureClicked();
  EXPECT_EQ(g.save().i_gold, 1000 - 30 - 31);
  EXPECT_EQ(g.save().i_at, 21);
  g.save().i_curFloor.Store(40);
  MapSys::Instance->showMapStore(true);
  EXPECT_EQ(g.mapStore().text_priceVec[0].GetText(), "35");
}

TEST(MapStore, APurchasePricesWithTheLeaderOfThatMoment) {
  ShopGame g;
  g.save().i_curFloor.Store(20);
  g.save().setGoldNum(20);
  MapSys::Instance->showMapStore(true);
  EXPECT_EQ(g.mapStore().text_priceVec[0].GetText(), "25");
  g.save().i_leaderIndex.Store(3);
  g.mapStore().onBtnSureClicked();
  EXPECT_EQ(g.save().i_gold, 0);
  EXPECT_EQ(g.mapStore().text_priceVec[0].GetText(), "20");  // 26 x 0.8

  g.mapStore().onBtnCloseClicked();
  EXPECT_FALSE(g.mapStore().IsShown());
}

// --- prop store -------------------------------------------------------------

TEST(PropStore, FixedPricesAndWhatEachGoodAdds) {
  struct Case {
    int gold, index;
    bool bought;
    int goldAfter;
    Counter SaveSys::*counter;
  };
  const Case cases[] = {
      {101, 1, true, 1, &SaveSys::i_jieDuNum},      {50, 2, false, 50, &SaveSys::i_blueKeyNum},
      {1600, 3, true, 0, &SaveSys::i_fanZhuanNum}, {1599, 3, false, 1599, &SaveSys::i_fanZhuanNum},
      {599, 4, true, 0, &SaveSys::i_redKeyNum},   {39, 0, true, 0, &SaveSys::i_yellowKeyNum},
      {139, 2, true, 0, &SaveSys::i_blueKeyNum},
  };
  ShopGame g;
  for (const Case& c : cases) {
    SCOPED_TRACE("good " + std::to_string(c.index) + " with " + std::to_string(c.gold) + " gold");
    g.save().setGoldNum(c.gold);
    const int before = g.save().*c.counter;
    MapSys::Instance->showPropStore(true);
    EXPECT_EQ(g.propStore().m_selectIndex, 0);
    g.propStore().setSelectIndex(c.index);
    g.propStore().onBtnSureClicked();
    EXPECT_EQ(g.save().i_gold, c.goldAfter);
    EXPECT_EQ(g.save().*c.counter, before + (c.bought ? 1 : 0));
    EXPECT_EQ(g.Prompt(), c.bought ? "购买成功！" : "金币不足！");
  }
  // The same good twice costs its price twice.
  g.save().setGoldNum(200);
  g.propStore().setSelectIndex(1);
  g.propStore().onBtnSureClicked();
  g.propStore().onBtnSureClicked();
  EXPECT_EQ(g.save().i_gold, 0);
}

TEST(PropStore, PriceLabelsShowTheTable) {
  ShopGame g;
  MapSys::Instance->showPropStore(true);
  std::vector<std::string> labels;
  const nlohmann::json texts = g.Run("state\n")["texts"];
  for (int i = 0; i < 5; ++i) labels.push_back(texts["MapSys.propStoreWnd.text_priceVec[" + std::to_string(i) + "]"]);
  EXPECT_EQ(labels, (std::vector<std::string>{"39", "100", "139", "1600", "599"}));
}

// --- flight -----------------------------------------------------------------

TEST(Flight, EightyTwoRowsInOrderOpenOnlyWhereReached) {
  ShopGame g;
  for (int f : {1, 2, -3}) g.save().setCurFloor(f);
  // Floor 0 is set last to be the current floor. It is not recorded as reached, so its row stays
  // locked like the floors never visited.
  g.save().setCurFloor(0);
  FlySys::Instance->showFly();
  const auto rows = g.fly().go_flyItemLayer.GetChildren();
  // The fixed indexes below are only valid if all 82 rows exist, so the test has to stop here
  // otherwise.
  ASSERT_EQ(rows.size(), 82u);
  std::vector<int> order;
  for (auto r : rows) {
    ItemFly* item = r.GetComponent<ItemFly>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(r.GetName(), "floor : " + std::to_string(item->m_floorId));
    EXPECT_EQ(item->text_FloorNum.GetText(), std::to_string(item->m_floorId));
    const bool open = item->m_floorId == 1 || item->m_floorId == 2 || item->m_floorId == -3;
    EXPECT_EQ(item->m_flyState, open ? FlyState_Open : FlyState_Lock) << item->m_floorId;
    // The open image stays active on locked rows too, so only the lock image and m_flyState tell
    // the two states apart.
    EXPECT_TRUE(item->img_Open.IsActiveSelf());
    EXPECT_EQ(item->img_Lock.IsActiveSelf(), !open);
    EXPECT_FALSE(item->img_Feng.IsActiveSelf());
    order.push_back(item->m_floorId);
  }
  EXPECT_EQ(order.front(), 1);
  // Index 69 holds floor 70, the ten basement floors fill 70 to 79 from -10 up to -1, and floors 0
  // and 71 take 80 and 81.
  EXPECT_EQ(order[69], 70);
  EXPECT_EQ(order[70], -10);
  EXPECT_EQ(order[80], 0);
  EXPECT_EQ(order.back(), 71);
  EXPECT_EQ(g.fly().text_leftNum.GetText(), "20");
  // Opened on floor 0, near the end of the list, the list starts there.
  EXPECT_GT(g.fly().go_flyItemLayer.GetScrollOffset(), 0.0f);
}

// Finds a row by its floor id, because floor and list position differ, and throws for an unknown
// floor so that the test fails with a message.
ItemFly& Row(FlyWnd& fly, int floor) {
  for (auto r : fly.go_flyItemLayer.GetChildren()) {
    ItemFly* item = r.GetComponent<ItemFly>();
    if (item->m_floorId == floor) return *item;
  }
  throw std::runtime_error("no row");
}

TEST(Flight, AnOpenRowFliesThroughTheFirstTeleporterToThatFloor) {
  ShopGame g;
  // Visiting floor 2 first records it as reached, which opens its row; floor 1 is then current, so
  // the flight changes floor.
  g.save().setCurFloor(2);
  g.save().setCurFloor(1);
  FlySys::Instance->showFly();
  Row(g.fly(), 2).onBtnFloorClicked();
  EXPECT_EQ(g.save().i_JDYNum, 19);
  EXPECT_EQ(g.fly().text_leftNum.GetText(), "19");
  EXPECT_FALSE(g.fly().IsShown());
  EXPECT_EQ(g.save().i_curFloor, 2);
  // (5, 9) comes from the first teleporter row to floor 2; the later one would give (1, 1).
  EXPECT_EQ(g.save().getHeroPos(), std::make_pair(5, 9));
  g.game.Frames(1);
  EXPECT_EQ(g.game.engine().LoadedSceneName(), "Map");
  // The frame loads the map scene. The hero must keep the arrival cell and not go to the floor's
  // start marker.
  EXPECT_EQ(g.save().getHeroPos(), std::make_pair(5, 9));

  // The current floor too: a use spent, the hero on the arrival cell.
  g.save().setHeroPos({0, 0});
  FlySys::Instance->showFly();
  Row(g.fly(), 2).onBtnFloorClicked();
  EXPECT_EQ(g.save().i_JDYNum, 18);
  EXPECT_EQ(g.save().getHeroPos(), std::make_pair(5, 9));
}

TEST(Flight, LockedRowsAndFloorsNoTeleporterReachesStayPut) {
  ShopGame g;
  // Floor 3 is visited only to record it as reached, so its row is open and the missing teleporter
  // is what stops the flight.
  g.save().setCurFloor(3);
  g.save().setCurFloor(1);
  g.save().setCurFloor(0);
  FlySys::Instance->showFly();
  // Both rows are locked: 0 is the current floor but never recorded, and 5 was never visited.
  for (int floor : {0, 5}) {
    Row(g.fly(), floor).onBtnFloorClicked();
    EXPECT_EQ(g.Prompt(), "该楼层无法传送！");
  }
  Row(g.fly(), 3).onBtnFloorClicked();  // reached, but no row leads there
  // The missing route is found before anything is spent: the list stays open, all 20 uses remain
  // and the floor is unchanged.
  EXPECT_TRUE(g.fly().IsShown());
  EXPECT_EQ(g.save().i_JDYNum, 20);
  EXPECT_EQ(g.save().i_curFloor, 0);
}

TEST(Flight, HighestFloorCountsTheBasementAboveTheTower) {
  struct Case {
    std::vector<int> reached;
    int max;
  };
  // A basement floor counts as 81 plus its number, so -10 gives 71, -3 gives 78 and -1 gives 80,
  // all above floor 70. With 35 and -3 reached the result is 78, and with nothing reached it is 0.
  const Case cases[] = {{{1, 2, 3, 35}, 35}, {{1, 2, 3, 35, -3}, 78}, {{}, 0},
                        {{-10}, 71},         {{71, -10}, 71},         {{-1}, 80}};
  ShopGame g;
  for (const Case& c : cases) {
    g.save().m_arriveFloorList = c.reached;
    EXPECT_EQ(FlySys::Instance->getMaxFloor(), c.max);
  }
}

// --- sound and the menu windows ----------------------------------------------

TEST(Sound, MusicRestartsEffectsOverlapSlidersSetTheVolumes) {
  ShopGame g;
  eng::Engine& e = g.game.engine();
  // Sounds from starting the game are drained first, so the three calls below are the only ones
  // counted.
  e.TakeSounds();
  SoundSys::Instance->PlayMusic("Sound/MapBg");
  SoundSys::Instance->PlaySound("Sound/effect_eat_key");
  SoundSys::Instance->PlaySound("Sound/effect_eat_key");
  const auto sounds = e.TakeSounds();
  ASSERT_EQ(sounds.size(), 3u);
  EXPECT_EQ(sounds[0].channel, "music");
  EXPECT_EQ(sounds[1].channel, "effect");
  EXPECT_EQ(sounds[2].channel, "effect");
  // The same track was already playing, yet PlayMusic was logged as a new start. The two equal
  // effects also give two entries, since neither replaces the other.
  EXPECT_EQ(SoundSys::Instance->MusicPlayer.clip(), "Sound/MapBg");

  const nlohmann::json s = g.Run(
      "show MapSys.setWnd\n"
      "slider MapSys.setWnd.musicSlider 0\n"
      "slider MapSys.setWnd.soundSlider 0.25\n"
      "press SetWnd.onSureBtnClicked\n"
      "state\n");
  EXPECT_EQ(s["audio"]["musicVolume"], 0.0);
  // 0 and 0.25 are exact in binary, so the volumes can be compared without a tolerance after
  // passing through text and float.
  EXPECT_EQ(s["audio"]["effectVolume"], 0.25);
  EXPECT_EQ(s["audio"]["music"], "Sound/MapBg");
  EXPECT_EQ(e.MusicVolume(), 0.0f);
  // Reopened, the sliders show the volumes set.
  MapSys::Instance->showSetWnd(true);
  auto& set = dynamic_cast<SetWnd&>(*MapSys::Instance->setWnd);
  EXPECT_EQ(set.musicSlider.GetSliderValue(), 0.0f);
  EXPECT_EQ(set.soundSlider.GetSliderValue(), 0.25f);
}

TEST(OtherWnd, EachButtonOpensItsWindowAndLeavesTheMenu) {
  struct Case {
    void (OtherWnd::*button)();
    // The window the button should open, or null for the close button, which equals none of the
    // three windows and so requires all of them hidden.
    WindowRoot* MapSys::*opens;
  };
  const Case cases[] = {
      {&OtherWnd::onBtn01Clicked, &MapSys::helpWnd},
      {&OtherWnd::onBtn02Clicked, &MapSys::setWnd},
      {&OtherWnd::onBtn03Clicked, &MapSys::aboutWnd},
      {&OtherWnd::onBtnCloseClicked, nullptr},
  };
  ShopGame g;
  MapSys& map = *MapSys::Instance;
  auto& other = dynamic_cast<OtherWnd&>(*map.otherWnd);
  for (const Case& c : cases) {
    map.showOtherWnd(true);
    (other.*c.button)();
    EXPECT_FALSE(other.IsShown());
    for (WindowRoot* MapSys::*w : {&MapSys::helpWnd, &MapSys::setWnd, &MapSys::aboutWnd}) {
      EXPECT_EQ((map.*w)->IsShown(), w == c.opens);
      (map.*w)->Hide();
    }
  }
  // Return to the lobby only asks.
  map.showOtherWnd(true);
  other.onBtn04Clicked();
  EXPECT_TRUE(map.confirmWnd->IsShown());
  EXPECT_EQ(map.confirmWnd->confirmText.GetText(), "是否确定返回首页？");
  // A scene change takes effect on a later frame, so frames must pass to show that the button
  // alone has not queued one.
  g.game.Frames(2);
  EXPECT_EQ(ResSvc::Instance->curSceneName, "Map");
  EXPECT_EQ(g.game.engine().LoadedSceneName(), "Map");
}

TEST(OtherWnd, HelpAndAboutCloseOnATapAnywhere) {
  ShopGame g;
  const nlohmann::json s = g.Run(
      "show MapSys.helpWnd\n"
      "press MapSys.helpWnd\n"
      "show MapSys.aboutWnd\n"
      "state\n"
      "press MapSys.aboutWnd\n");
  // The state is taken after help has closed and while the about window is still open, so one list
  // shows both. The last press comes after it and is checked directly.
  EXPECT_EQ(s["windows"], nlohmann::json::array({"MapSys.mapWnd", "MapSys.aboutWnd"}));
  EXPECT_FALSE(MapSys::Instance->aboutWnd->IsShown());
  EXPECT_FALSE(MapSys::Instance->helpWnd->IsShown());
}

// --- one walk through the stores and the cloud, as a script -------------------

TEST(ShopScript, BuysInBothStoresAndFlies) {
  ShopGame g;
  const nlohmann::json s = g.Run(
      "set i_gold 200\n"
      "warp 2 5 9\n"
      "warp 1 4 9\n"
      "show MapSys.mapStoreWnd\n"
      "press MapStoreWnd.onItem03Clicked\n"
      "press MapStoreWnd.onBtnSureClicked\n"
      "press MapStoreWnd.onBtnCloseClicked\n"
      "show MapSys.propStoreWnd\n"
      "press PropStoreWnd.onItem03Clicked\n"
      "press PropStoreWnd.onBtnSureClicked\n"
      "press PropStoreWnd.onBtnCloseClicked\n"
      "show FlySys.flyWnd\n"
      "press ItemFly.onBtnFloorClicked 2\n"
      "frames 1\n"
      "state\n");
  // The third map store good costs 20 on floor 1 and adds 500 health; the third prop store good is
  // the blue key for 139. That leaves 41 gold. The two warps record floors 2 and 1 as reached,
  // which the flight at the end needs.
  EXPECT_EQ(s["SaveSys"]["i_gold"], 200 - 20 - 139);
  EXPECT_EQ(s["SaveSys"]["i_hp"], 1000);
  EXPECT_EQ(s["SaveSys"]["i_blueKeyNum"], 1);
  // The doubled braces build a JSON object with the floor as a string key. The prop store purchase
  // does not appear, so only the map store counts purchases.
  EXPECT_EQ(s["SaveSys"]["m_buyNumDic"], nlohmann::json({{"1", 1}}));
  EXPECT_EQ(s["SaveSys"]["i_JDYNum"], 19);
  EXPECT_EQ(s["map"]["floor"], 2);
  EXPECT_EQ(s["map"]["hero"], nlohmann::json::array({5, 9}));
  // Only the HUD and the purchase's prompt are left.
  EXPECT_EQ(s["windows"], nlohmann::json::array({"MapSys.mapWnd", "MapSys.tishiWnd"}));
}

TEST(ShopScript, StateShowsTheStoresSelectionAndTheFlightRows) {
  ShopGame g;
  g.save().setCurFloor(1);
  const nlohmann::json s = g.Run(
      "show MapSys.propStoreWnd\n"
      "press PropStoreWnd.onItem04Clicked\n"
      "press PropStoreWnd.onBtnCloseClicked\n"  // the cloud's button lies under the open store
      "show FlySys.flyWnd\n"
      "state\n");
  EXPECT_EQ(s["stores"]["MapSys.propStoreWnd"], 3);
  EXPECT_EQ(s["stores"]["MapSys.mapStoreWnd"], 0);
  const auto& rows = s["rows"]["FlySys.flyWnd.go_flyItemLayer"];
  ASSERT_EQ(rows.size(), 82u);
  EXPECT_EQ(rows[0]["name"], "floor : 1");
  EXPECT_EQ(rows[0]["texts"], nlohmann::json({{"text_FloorNum", "1"}}));
  EXPECT_EQ(rows[0]["images"], nlohmann::json({{"img_Open", "Img/UI/fly_open"}}));
  EXPECT_EQ(rows[1]["images"], nlohmann::json({{"img_Open", "Img/UI/fly_open"}, {"img_Lock", "Img/UI/fly_lock"}}));
  // A row that is not in the list is refused with its reason.
  std::istringstream bad("press ItemFly.onBtnFloorClicked 99\n");
  EXPECT_EQ(g.runner.Run(bad), 2);
  EXPECT_NE(g.err.str().find("99"), std::string::npos);
}

}  // namespace
