// The map HUD's controls, the leader switch, and the keyboard: what a player
// pressing buttons, swiping the portraits or walking by keys sees change.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "map/RoleController.h"
#include "app/Automation.h"
#include "app/GameRoot.h"
#include "state/SaveSys.h"
#include "ui/WindowDesc.h"
#include "story/PromptWnds.h"
#include "story/StorySys.h"
#include "TestSupport.h"

namespace {

// Floor 1: the hero at (2, 7), a key on its mirrored cell (8, 7), stairs at
// (9, 9), a 2 x 2 object anchored at (6, 2), two scalding tiles, and a wall
// left of (1, 1).
test::Tower& HudTower() {
  static test::Tower* t = [] {
    auto* tower = new test::Tower();
    test::FloorArt art;
    art.floor = 1;
    art.rows = {
        "...........",  // y 10
        ".........S.",  // y 9
        "...........",  // y 8
        "..H.....k..",  // y 7
        "...........",  // y 6
        "...........",  // y 5
        "...T.......",  // y 4
        "...........",  // y 3
        "......B....",  // y 2
        "#......T...",  // y 1
        "...........",  // y 0
    };
    tower->AddFloor(art);
    // Two pages of one conversation.
    tower->AddRows("story",
                   "<s id=\"501\"><speakerId>35</speakerId><words>一</words><numChangeId>0</numChangeId>"
                   "<mapChangeId>0</mapChangeId><nextStoryId>502</nextStoryId><selectId>0</selectId></s>\n"
                   "<s id=\"502\"><speakerId>35</speakerId><words>二</words><numChangeId>0</numChangeId>"
                   "<mapChangeId>0</mapChangeId><nextStoryId>0</nextStoryId><selectId>0</selectId></s>\n");
    tower->Write();
    return tower;
  }();
  return *t;
}

struct HudGame {
  explicit HudGame(eng::Vec2 screen = {1920, 1080}) : game(HudTower().root(), screen) {
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    game.SettleTaps();
    game.engine().TakeLog();
  }
  SaveSys& save() { return *SaveSys::Instance; }
  MapWnd& hud() { return *MapSys::Instance->mapWnd; }
  TiShiWnd& tishi() { return *MapSys::Instance->tishiWnd; }
  // The short prompt's words, or "" when it is not shown.
  std::string Prompt() { return tishi().IsShown() ? tishi().text_TiShi.GetText() : std::string(); }
  void ClearPrompt() { tishi().Hide(); }
  GridPos Hero() { return save().getHeroPosVec3(); }
  void Run(const std::string& line) {
    std::ostringstream out, err;
    ScriptRunner(game.root(), out, err).Execute(line);
  }
  nlohmann::ordered_json State() {
    std::ostringstream out, err;
    return ScriptRunner(game.root(), out, err).State();
  }
  // The centre of a HUD widget on the screen.
  eng::Vec2 Centre(eng::SceneObject o) {
    const eng::Rect r = o.ScreenRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  void TapOn(eng::SceneObject o) {
    const eng::Vec2 c = Centre(o);
    game.Tap(c.x, c.y);
  }
  eng::SceneObject Control(const std::string& handler) { return test::FindBound(game.engine(), "MapWnd." + handler); }
  // Key frames: one with the key going down, then `held` frames holding it.
  void Key(eng::Key k, int held = 0) {
    eng::InputFrame in;
    in.keysDown = in.keysHeld = eng::KeyBit(k);
    game.engine().Frame(in);
    for (int i = 0; i < held; ++i) {
      eng::InputFrame h;
      h.keysHeld = eng::KeyBit(k);
      game.engine().Frame(h);
    }
  }
  test::Game game;
};

// --- Leaders --------------------------------------------------------------------

TEST(HudLeaders, SwitchesMoveTheBonusOrAreRefusedWithTheirPrompt) {
  struct Case {
    const char* what;
    int leader, hp, at, df;
    std::vector<int> flags;
    bool right;  // the right (next) button, else the left one
    int leaderAfter, hpAfter, atAfter, dfAfter;
    const char* prompt;  // the last one shown, "" for none
  };
  const Case cases[] = {
      {"Tang Seng hands over at 1000 life", 0, 1000, 15, 10, {14}, true, 1, 0, 40, 10, ""},
      {"999 life is too little", 0, 999, 15, 10, {14}, true, 0, 999, 15, 10, "血量不足1000，无法切换领队"},
      {"attack 24 cannot hand back", 1, 500, 24, 10, {14}, false, 1, 500, 24, 10, "攻击不足25，无法切换领队"},
      {"a locked target alone", 0, 5000, 15, 10, {}, true, 0, 5000, 15, 10, "孙悟空领队尚未解锁，无法切换"},
      // Both refusals, the locked one last.
      {"too little defence and locked", 2, 500, 15, 10, {67}, true, 2, 500, 15, 10, "沙僧领队尚未解锁，无法切换"},
      {"no leader after Sha Seng", 3, 500, 15, 10, {133}, true, 3, 500, 15, 10, ""},
      {"none before Tang Seng", 0, 5000, 15, 10, {}, false, 0, 5000, 15, 10, ""},
      {"leaving Sha Seng has no condition", 3, 500, 15, 10, {67, 133}, false, 2, 500, 15, 30, ""},
      {"Zhu Bajie back to Wukong", 2, 500, 15, 30, {14, 67}, false, 1, 500, 40, 10, ""},
  };
  HudGame g;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveSys& s = g.save();
    s.m_storyDic.Clear();
    for (int f : c.flags) s.setStoryDate(f, 1);
    s.setLeaderIndex(c.leader);
    s.setHpNum(c.hp);
    s.setAtNum(c.at);
    s.setDfNum(c.df);
    g.ClearPrompt();
    if (c.right) {
      g.hud().onBtnRightLeaderClicked();
    } else {
      g.hud().onBtnLeftLeaderClicked();
    }
    EXPECT_EQ(s.i_leaderIndex, c.leaderAfter);
    EXPECT_EQ(s.i_hp, c.hpAfter);
    EXPECT_EQ(s.i_at, c.atAfter);
    EXPECT_EQ(s.i_df, c.dfAfter);
    EXPECT_EQ(g.Prompt(), c.prompt);
    EXPECT_EQ(g.hud().hpNum.GetText(), std::to_string(c.hpAfter));
    EXPECT_EQ(g.hud().go_leaderHeroLayer.GetLocalPosition().x, -200.0f * c.leaderAfter);
  }
}

TEST(HudLeaders, ASwipeOverThePortraitsSwitchesBothWaysAndRefreshesTheSpeed) {
  HudGame g;
  SaveSys& s = g.save();
  s.setStoryDate(StoryFlag::WuKongJoined, 1);
  s.setStoryDate(StoryFlag::WhiteHorse, 1);  // Tang Seng walks at speed 2
  s.setHpNum(1000);
  const eng::Rect mask = g.hud().headIcon[0].GetParent().ScreenRect();
  const float y = mask.y + mask.h / 2;
  const std::string left = std::to_string(mask.x + 5), right = std::to_string(mask.x + mask.w - 5);
  const auto speed = [&] { return g.hud().speedNum.GetText(); };

  g.Run("drag " + right + " " + std::to_string(y) + " " + left + " " + std::to_string(y));  // towards the left
  EXPECT_EQ(s.i_leaderIndex, 1);
  EXPECT_EQ(s.i_hp, 0);
  EXPECT_EQ(s.i_at, 40);
  EXPECT_EQ(speed(), "1");
  EXPECT_EQ(g.State()["hud"]["leaderStripX"], -200.0);
  EXPECT_EQ(g.Hero(), (GridPos{2, 7, 0})) << "a swipe is no walk";
  const std::vector<std::string>& log = g.game.engine().AllLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2].rfind("******onBeginDrag *****(", 0), 0u) << log[log.size() - 2];
  EXPECT_EQ(log.back().rfind("******onEndDrag*****(", 0), 0u) << log.back();

  g.Run("drag " + left + " " + std::to_string(y) + " " + right + " " + std::to_string(y));  // towards the right
  EXPECT_EQ(s.i_leaderIndex, 0);
  EXPECT_EQ(s.i_hp, 1000);
  EXPECT_EQ(s.i_at, 15);
  EXPECT_EQ(speed(), "2");

  // The buttons alone leave the speed as it was.
  g.hud().onBtnRightLeaderClicked();
  EXPECT_EQ(s.i_leaderIndex, 1);
  EXPECT_EQ(speed(), "2");
}

// --- Items ----------------------------------------------------------------------

TEST(HudItems, TheFlipGoesToTheMirroredCellWhenNothingIsAnchoredThere) {
  struct Case {
    const char* what;
    GridPos hero;
    bool leftRight;
    GridPos heroAfter;
    bool spent;
    const char* prompt;
  };
  const Case cases[] = {
      {"left-right", {2, 6}, true, {8, 6}, true, ""},
      {"up-down", {2, 6}, false, {2, 4}, true, ""},
      {"the middle is its own mirror", {5, 5}, true, {5, 5}, true, ""},
      {"onto a key", {2, 7}, true, {2, 7}, false, "目标点不是空地，无法使用翻转符抵达!"},
      // (7, 2) is covered by the 2 x 2 object anchored at (6, 2), not anchored.
      {"onto a wide object's other cell", {3, 2}, true, {7, 2}, true, ""},
  };
  HudGame g;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.save().setHeroPos({c.hero.x, c.hero.y});
    g.save().setFanZhuanNum(2);
    g.ClearPrompt();
    g.hud().onBtnProp02Clicked();
    ASSERT_TRUE(g.hud().propBtnLayer.IsActiveSelf());
    EXPECT_EQ(g.State()["hud"]["propBtnLayer"], true);
    if (c.leftRight) {
      g.hud().onBtnLeftRightClicked();
    } else {
      g.hud().onBtnUpDownClicked();
    }
    g.game.Frames(1);
    EXPECT_EQ(g.Hero(), c.heroAfter);
    EXPECT_EQ(g.save().i_fanZhuanNum, c.spent ? 1 : 2);
    EXPECT_EQ(g.hud().text_prop02Num.GetText(), c.spent ? "1" : "2");
    EXPECT_EQ(g.Prompt(), c.prompt);
    // A flip enters the floor again, and every entry closes the panel.
    EXPECT_EQ(g.hud().propBtnLayer.IsActiveSelf(), !c.spent);
    g.hud().propBtnLayer.SetActive(false);
  }
}

TEST(HudItems, EachItemButtonRefusesWithItsPromptOrActs) {
  HudGame g;
  SaveSys& s = g.save();
  struct Case {
    const char* what;
    void (MapWnd::*button)();
    std::vector<int> flags;
    int fanZhuan, ZYJ, JDY;
    GridPos hero;
    const char* prompt;
    const char* window;  // shown afterwards, or nullptr
    bool flipPanel;
  };
  const Case cases[] = {
      {"no cloud", &MapWnd::onBtnProp01Clicked, {}, 0, 20, 20, {2, 7}, "尚未获得筋斗云，无法使用该道具！", nullptr, false},
      {"cloud used up", &MapWnd::onBtnProp01Clicked, {325}, 0, 20, 0, {2, 7}, "", "MapSys.confirmWnd", false},
      {"no mirror", &MapWnd::onBtnProp03Clicked, {}, 0, 20, 20, {2, 7}, "尚未获得照妖镜，无法使用该道具！", nullptr, false},
      {"mirror used up", &MapWnd::onBtnProp03Clicked, {326}, 0, 0, 20, {2, 7}, "", "MapSys.confirmWnd", false},
      {"mirror", &MapWnd::onBtnProp03Clicked, {326}, 0, 5, 20, {2, 7}, "", "MonsterSys.monsterInfoWnd", false},
      {"no fan", &MapWnd::onBtnProp04Clicked, {}, 0, 20, 20, {2, 7}, "尚未获得芭蕉扇，无法使用该道具！", nullptr, false},
      {"no talisman", &MapWnd::onBtnProp02Clicked, {}, 0, 20, 20, {2, 7}, "翻转符数量不足", nullptr, false},
      {"talisman on the stairs", &MapWnd::onBtnProp02Clicked, {}, 1, 20, 20, {9, 9}, "处于楼梯上无法使用翻转符", nullptr,
       false},
      {"talisman", &MapWnd::onBtnProp02Clicked, {}, 1, 20, 20, {2, 7}, "", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.m_storyDic.Clear();
    for (int f : c.flags) s.setStoryDate(f, 1);
    s.setFanZhuanNum(c.fanZhuan);
    s.setZYJNum(c.ZYJ);
    s.setJDYNum(c.JDY);
    s.setHeroPos({c.hero.x, c.hero.y});
    g.ClearPrompt();
    (g.hud().*c.button)();
    EXPECT_EQ(g.Prompt(), c.prompt);
    std::vector<std::string> shown;
    const nlohmann::ordered_json state = g.State();
    for (const auto& w : state["windows"]) {
      if (w != "MapSys.mapWnd" && w != "MapSys.tishiWnd") shown.push_back(w);
    }
    EXPECT_EQ(shown, c.window ? std::vector<std::string>{c.window} : std::vector<std::string>{});
    EXPECT_EQ(g.hud().propBtnLayer.IsActiveSelf(), c.flipPanel);
    for (WindowRoot* w : g.game.root().Windows()) {
      if (w->ownerName != "MapSys.mapWnd") w->Hide();
    }
    g.hud().propBtnLayer.SetActive(false);
  }
  // The mirror with uses takes one.
  s.setStoryDate(StoryFlag::DemonMirror, 1);
  s.setZYJNum(5);
  g.hud().onBtnProp03Clicked();
  EXPECT_EQ(s.i_ZYJNum, 4);
}

TEST(HudItems, TheWindowButtonsOpenTheirWindowsOrSayTheyAreNotBuilt) {
  HudGame g;
  struct Case {
    const char* handler;
    const char* owner;
  };
  const Case cases[] = {
      {"onBtn01Clicked", "SaveSys.saveWnd"},
      {"onBtn02Clicked", "SaveSys.readWnd"},
      {"onBtnPropStoreClicked", "MapSys.propStoreWnd"},
      {"onBtnOtherClicked", "MapSys.otherWnd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    g.game.engine().TakeLog();
    g.Control(c.handler).Click();
    if (WindowRoot* w = g.game.root().FindWindow(c.owner)) {
      EXPECT_TRUE(w->IsShown());
      // Escape closes it by its close button.
      EXPECT_TRUE(w->cancelAction);
      g.Run("key escape");
      EXPECT_FALSE(w->IsShown());
    } else {
      const std::vector<std::string> log = g.game.engine().TakeLog();
      EXPECT_EQ(log, std::vector<std::string>{std::string(c.owner) + " is not built yet"});
    }
  }
  // The 1000 gold for nothing is on no control of the HUD.
  EXPECT_FALSE(g.Control("onBtnChargeClicked"));
}

TEST(HudItems, TheFanClearsTheScaldingTilesOnceAndTheAntidoteCuresPoison) {
  HudGame g;
  SaveSys& s = g.save();
  MapController& mc = *MapController::Instance;
  const auto tiles = [&] {
    int n = 0;
    for (const auto& d : mc.mapObjList) n += d->cfgMapObj->Id == test::kTangJiao;
    return n;
  };
  ASSERT_EQ(tiles(), 2);
  s.setStoryDate(StoryFlag::BananaFan, 1);
  g.hud().onBtnProp04Clicked();
  EXPECT_EQ(tiles(), 0);
  const size_t changes = MapSys::Instance->changeDate.size();
  g.hud().onBtnProp04Clicked();
  EXPECT_EQ(MapSys::Instance->changeDate.size(), changes) << "the second wave changes nothing";
  EXPECT_EQ(g.Prompt(), "");

  struct Cure {
    int du, jieDu;
    const char* prompt;
    int duAfter, jieDuAfter;
  };
  for (const Cure& c : {Cure{2, 1, "解毒成功", 0, 0}, Cure{2, 0, "解毒剂不足！", 2, 0}, Cure{0, 3, "当前未中毒", 0, 3}}) {
    SCOPED_TRACE(c.prompt);
    s.setDuNum(c.du);
    s.setJieDuNum(c.jieDu);
    g.ClearPrompt();
    g.hud().onBtnProp06Clicked();
    EXPECT_EQ(g.Prompt(), c.prompt);
    EXPECT_EQ(s.i_duNum, c.duAfter);
    EXPECT_EQ(s.i_jieDuNum, c.jieDuAfter);
    EXPECT_EQ(g.hud().text_prop06Num.GetText(), std::to_string(c.jieDuAfter));
    EXPECT_EQ(g.hud().icon_ZhongDu.front().IsActiveSelf(), c.duAfter > 0);
  }
}

TEST(HudItems, EquipmentStaysLitAfterANewGameAndItemsGreyAgain) {
  HudGame g;
  g.save().setStoryDate(StoryFlag::UpperShield, 1);
  g.save().setStoryDate(StoryFlag::SomersaultCloud, 1);
  EXPECT_FALSE(g.hud().equipIcon[5].IsGrey());
  EXPECT_TRUE(g.hud().equipIcon[0].IsGrey());
  EXPECT_FALSE(g.hud().propIcon[0].IsGrey());
  // The dump shows them as the player does.
  const nlohmann::ordered_json images = g.State()["images"];
  EXPECT_EQ(images["MapSys.mapWnd.equipIcon[5]"]["grey"], false);
  EXPECT_EQ(images["MapSys.mapWnd.equipIcon[0]"]["grey"], true);
  EXPECT_EQ(images["MapSys.mapWnd.propIcon[1]"]["grey"], true);
  EXPECT_EQ(images["MapSys.mapWnd.headIcon[0]"]["picture"], "Img/UI/jue_tang_hui");
  MapSys::Instance->showMapWnd(false);
  LobbyScene().onBtnNewClicked();
  g.game.Frames(1);
  EXPECT_FALSE(g.hud().equipIcon[5].IsGrey());
  EXPECT_TRUE(g.hud().propIcon[0].IsGrey());
}

// Each story flag the HUD shows lights what shows it the moment it is set,
// whoever sets it, and nothing else on the HUD changes.
TEST(HudFlags, EachFlagTheHudShowsChangesItsOwnPictureAndNothingElse) {
  struct Case {
    int flag;
    // Dump key, and its new picture or text ("lit" or "grey" for a picture that only changed its shade).
    std::vector<std::pair<std::string, std::string>> changed;
  };
  const Case cases[] = {
      {1, {{"images/MapSys.mapWnd.headIcon[0]", "Img/UI/jue_tang"}}},
      {14, {{"images/MapSys.mapWnd.headIcon[1]", "Img/UI/jue_wu"}}},
      {67, {{"images/MapSys.mapWnd.headIcon[2]", "Img/UI/jue_zhu"}}},
      {133, {{"images/MapSys.mapWnd.headIcon[3]", "Img/UI/jue_sha"}}},
      // Tang Seng leads: his portrait, his figure on the strip and his speed.
      {110,
       {{"images/MapSys.mapWnd.figure0", "Img/MapObj/bailong01"},
        {"images/MapSys.mapWnd.headIcon[0]", "Img/UI/jue_bai"},
        {"texts/MapSys.mapWnd.speedNum", "2"}}},
      {318, {{"images/MapSys.mapWnd.equipIcon[0]", "lit"}}},
      {316, {{"images/MapSys.mapWnd.equipIcon[1]", "lit"}}},
      {317, {{"images/MapSys.mapWnd.equipIcon[2]", "lit"}}},
      {319, {{"images/MapSys.mapWnd.equipIcon[3]", "lit"}}},
      {320, {{"images/MapSys.mapWnd.equipIcon[4]", "lit"}}},
      {321, {{"images/MapSys.mapWnd.equipIcon[5]", "lit"}}},
      {325, {{"images/MapSys.mapWnd.propIcon[0]", "lit"}}},
      {326, {{"images/MapSys.mapWnd.propIcon[1]", "lit"}}},
      {327, {{"images/MapSys.mapWnd.propIcon[2]", "lit"}}},
      {501, {}},  // a page of the story: shown nowhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    HudGame g;
    const nlohmann::ordered_json before = g.State();
    g.save().setStoryDate(c.flag, 1);
    const nlohmann::ordered_json after = g.State();
    std::vector<std::pair<std::string, std::string>> changed;
    for (const char* part : {"images", "texts"}) {
      for (const auto& item : after[part].items()) {
        if (before[part].contains(item.key()) && before[part][item.key()] == item.value()) continue;
        const nlohmann::ordered_json& v = item.value();
        std::string shown = v.is_string() ? v.get<std::string>() : v["picture"].get<std::string>();
        if (!v.is_string() && before[part].contains(item.key()) && before[part][item.key()]["picture"] == v["picture"]) {
          shown = v["grey"] ? "grey" : "lit";
        }
        changed.emplace_back(std::string(part) + "/" + item.key(), shown);
      }
    }
    EXPECT_EQ(changed, c.changed);
  }
}

// --- Taps and keys --------------------------------------------------------------

TEST(HudInput, ATapOnAControlOrAShownPanelIsNoMapTap) {
  HudGame g({1080, 1920});
  // On an upright phone the panels lie above and below the floor.
  const eng::Rect top = g.hud().go_LeftLayer.ScreenRect();
  const eng::Rect bottom = g.hud().go_RightLayer.ScreenRect();
  EXPECT_NEAR(top.y, 0, 0.5f);
  EXPECT_NEAR(bottom.y + bottom.h, 1920, 0.5f);
  EXPECT_NEAR(top.w, 1080, 0.5f);
  EXPECT_NEAR(MapSys::Instance->mapScale, 1080.0f / 1920.0f, 1e-4);

  // The antidote button answers; the hero does not walk there.
  g.TapOn(g.Control("onBtnProp06Clicked"));
  EXPECT_EQ(g.Prompt(), "当前未中毒");
  g.game.Wait(0.5f);
  EXPECT_EQ(g.Hero(), (GridPos{2, 7, 0}));

  // The short prompt's panel over the floor takes no tap: the one at its
  // centre walks...
  g.game.SettleTaps();
  MapSys::Instance->showTiShi("提示");
  g.TapOn(g.tishi().go.GetChild(0));
  g.game.Wait(0.5f);
  EXPECT_NE(g.Hero(), (GridPos{2, 7, 0}));
  g.game.Wait(3.0f);
  // ... and so does one beside it.
  g.game.TapCell(2, 9);
  g.game.Wait(3.0f);
  EXPECT_EQ(g.Hero(), (GridPos{2, 9, 0}));
}

TEST(HudInput, ArrowKeysWalkOneCellAndAHeldKeyWalksOn) {
  HudGame g;
  g.save().setHeroPos({1, 2});
  MapSys::Instance->EnterMap();
  g.game.Frames(1);
  g.game.SettleTaps();

  g.Key(eng::Key::Up);
  g.game.Wait(0.5f);
  EXPECT_EQ(g.Hero(), (GridPos{1, 3, 0}));
  g.game.SettleTaps();
  g.Key(eng::Key::Down);
  g.game.Wait(0.5f);
  EXPECT_EQ(g.Hero(), (GridPos{1, 2, 0}));

  // The wall left of (1, 1): no road, no step, and a held key stops asking.
  g.game.SettleTaps();
  g.Key(eng::Key::Down);
  g.game.Wait(0.5f);
  g.game.SettleTaps();
  g.game.engine().TakeLog();
  g.Key(eng::Key::Left, 60);
  EXPECT_EQ(g.Hero(), (GridPos{1, 1, 0}));
  int noRoad = 0;
  for (const std::string& line : g.game.engine().TakeLog()) noRoad += line == "No road";
  EXPECT_EQ(noRoad, 1);

  // Held for a second at 0.3 s a step: each step joins the next without a
  // pause, and let go the hero ends the step under way and stops.
  g.game.SettleTaps();
  g.Key(eng::Key::Right, 59);
  EXPECT_EQ(g.Hero(), (GridPos{4, 1, 0}));
  EXPECT_TRUE(RoleController::Instance->isHeroMoving);
  g.game.Frames(1);
  g.game.Wait(0.5f);
  EXPECT_EQ(g.Hero(), (GridPos{5, 1, 0}));
  EXPECT_FALSE(RoleController::Instance->isHeroMoving);

  // Behind a blocking window a key does nothing.
  g.game.root().confirmWnd->SetWndState(true);
  g.Key(eng::Key::Up, 30);
  EXPECT_EQ(g.Hero(), (GridPos{5, 1, 0}));
}

TEST(HudInput, EnterSpaceAndEscapeActOnTheTopWindow) {
  HudGame g;
  MapSys* ms = MapSys::Instance;
  // Enter confirms the important prompt; Space does too.
  for (eng::Key k : {eng::Key::Enter, eng::Key::Space}) {
    ms->showImportantTishi("得到钥匙", true);
    g.Key(k);
    EXPECT_FALSE(ms->importantTiShiWnd->IsShown());
  }
  // Escape on the bare map asks about the lobby, a second one answers no.
  g.Run("key escape");
  EXPECT_TRUE(ms->confirmWnd->IsShown());
  EXPECT_EQ(ms->confirmWnd->m_confirmId, Confirm_01);
  g.Run("key escape");
  EXPECT_FALSE(ms->confirmWnd->IsShown());
  // Enter does not answer a yes/no question.
  ms->showConfirmWnd(Confirm_01, true);
  g.Run("key enter");
  EXPECT_TRUE(ms->confirmWnd->IsShown());
  EXPECT_EQ(g.game.engine().LoadedSceneName(), "Map");
  g.Run("key escape");
  // The opening card moves on with a key, and so do story pages.
  g.game.root().startWnd->SetWndState(true);
  g.Run("key space");
  EXPECT_FALSE(g.game.root().startWnd->IsShown());
  StorySys::Instance->showStory(501);
  g.Run("key enter");
  EXPECT_EQ(g.save().getStoryDate(501), 1);
  EXPECT_EQ(g.save().getStoryDate(502), 0);
  g.Run("key space");
  EXPECT_EQ(g.save().getStoryDate(502), 1);
  EXPECT_FALSE(IsMapBlockedByWindow());

  g.Run("key f11");
  EXPECT_TRUE(g.game.engine().IsFullscreen());
  g.Run("key f11");
  EXPECT_FALSE(g.game.engine().IsFullscreen());
}

}  // namespace
