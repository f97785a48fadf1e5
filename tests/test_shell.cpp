// Start-up, scene flow, the window base and the player state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads/AdsSvc.h"
#include "battle/BattleSys.h"
#include "battle/MonsterSys.h"
#include "config/ResSvc.h"
#include "engine/headless/HeadlessPlatform.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "app/GameRoot.h"
#include "ui/WindowRoot.h"
#include "shop/FlySys.h"
#include "sound/SoundSys.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StorySys.h"
#include "TestSupport.h"

namespace {

// Everything here is read straight after start-up, before any click or extra frame, so the values
// are the defaults a new player state begins with.
TEST(Boot, ReachesTheLobbyWithAFreshStateAndEveryService) {
  test::Game game(test::OpenTower(5, 0).root());
  EXPECT_EQ(ResSvc::Instance->curSceneName, "Lobby");
  EXPECT_EQ(game.engine().LoadedSceneName(), "Lobby");
  EXPECT_FALSE(ResSvc::Instance->mapObjDic.empty());
  EXPECT_EQ(ResSvc::Instance->mapCfgDic.size(), 121u);
  // The services have unrelated types, so their pointers are cast to const void* to share one
  // list. EXPECT rather than ASSERT lets the loop go on after a null one and report the others
  // too.
  for (const void* instance : {static_cast<const void*>(AdsSvc::Instance), static_cast<const void*>(SaveSys::Instance),
                               static_cast<const void*>(MapSys::Instance), static_cast<const void*>(BattleSys::Instance),
                               static_cast<const void*>(StorySys::Instance), static_cast<const void*>(FlySys::Instance),
                               static_cast<const void*>(MonsterSys::Instance),
                               static_cast<const void*>(SoundSys::Instance)}) {
    EXPECT_NE(instance, nullptr);
  }
  const SaveSys& s = *SaveSys::Instance;
  EXPECT_EQ(s.i_hp, 500);
  EXPECT_EQ(s.i_at, 15);
  EXPECT_EQ(s.i_df, 10);
  EXPECT_EQ(s.i_curFloor, 1);
  // (-1, -1) means that no hero stands on a map yet. The real cell appears only once the map scene
  // has loaded, as the new-game test below shows.
  EXPECT_EQ(s.getHeroPos(), std::make_pair(-1, -1));
  EXPECT_EQ(s.i_ZYJNum, 20);
  EXPECT_EQ(s.i_JDYNum, 20);
  EXPECT_EQ(MapSys::Instance->mapScale, 1.0f);
  EXPECT_EQ(FlySys::Instance->mapIdList.size(), 82u);
  auto sounds = game.engine().TakeSounds();
  // ASSERT ends the test here if nothing was played, since back() on an empty list is undefined.
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.back().path, "Sound/LobbyBg");
  EXPECT_EQ(sounds.back().channel, "music");
}

// Tables load in sequence and an error leaves the earlier work in place: the map table is
// complete, the story table keeps the one good row before the bad id, and the monster table is
// never reached.
TEST(Boot, AMalformedTableStopsStartUpAfterTheTablesBeforeIt) {
  test::Tower tower;
  tower.AddFloor(test::OpenFloor(1, 5, 0));
  tower.Write();
  // This must follow tower.Write() so that the broken table is the one left on disk. The temporary
  // stream closes at the end of the statement, so the text is flushed before Init reads it.
  std::ofstream(tower.root() + "/ResCfgs/story.xml") << "<root><row id=\"1\"><words>a</words></row><row id=\"x\"/></root>";
  eng::EngineOptions options;
  options.resRoot = tower.root();
  options.dataDir = tower.DataDir();
  eng::Engine engine(eng::MakeHeadlessPlatform({1920, 1080}), options);
  // Declared after the engine, so it is destroyed first and the engine outlives it.
  GameRoot root;
  EXPECT_THROW(root.Init(), TableError);
  EXPECT_EQ(ResSvc::Instance->mapCfgDic.size(), 121u);
  EXPECT_EQ(ResSvc::Instance->storyCfgDic.size(), 1u);
  EXPECT_TRUE(ResSvc::Instance->monsterCfgDic.empty());
  EXPECT_EQ(AdsSvc::Instance, nullptr);
  EXPECT_EQ(SaveSys::Instance, nullptr);
  // A frame after the failed start must still run, and it must find no scene waiting to load.
  engine.Frame(eng::InputFrame{});
  EXPECT_EQ(engine.LoadedSceneName(), "");
}

TEST(SceneFlow, NewGameLoadsTheMapOnlyAfterTheButtonHasReturned) {
  test::Game game(test::OpenTower(5, 0).root());
  // This and the next line dirty the state left by start-up. Without them, the later checks for
  // 500 health and an empty change list would pass even if a new game reset nothing.
  SaveSys::Instance->setHpNum(7);
  MapSys::Instance->changeDate.push_back(std::make_shared<CfgMap>());
  eng::SceneObject button = test::FindBound(game.engine(), "LobbyScene.onBtnNewClicked");
  ASSERT_TRUE(button);
  button.Click();
  // The click switches the scene name, the window and the player state at once, while the engine
  // keeps the lobby loaded until the next frame. The scene that owns the button is therefore not
  // replaced inside its own callback.
  EXPECT_EQ(ResSvc::Instance->curSceneName, "Map");
  EXPECT_EQ(game.engine().LoadedSceneName(), "Lobby");
  EXPECT_TRUE(game.root().mapWnd->IsShown());
  EXPECT_EQ(SaveSys::Instance->i_hp, 500);
  EXPECT_TRUE(MapSys::Instance->changeDate.empty());
  game.Frames(1);
  EXPECT_EQ(game.engine().LoadedSceneName(), "Map");
  EXPECT_TRUE(game.root().startWnd->IsShown());
  EXPECT_EQ(game.engine().CurrentMusic(), "Sound/MapBg");
  // The new floor placed the hero from its marker.
  EXPECT_EQ(SaveSys::Instance->getHeroPos(), std::make_pair(5, 0));
}

TEST(SceneFlow, AdvertCoolDownCountsDownInEveryScene) {
  test::Game game(test::OpenTower(5, 0).root());
  SaveSys::Instance->f_guangGaoTime = 0.05f;
  // Two frames leave part of the 0.05 s and four use it up, so the crossing below zero falls
  // within the second pair.
  game.Frames(2);
  EXPECT_NEAR(SaveSys::Instance->f_guangGaoTime, 0.05f - 2 * eng::kFixedFrame, 1e-5);
  game.Frames(2);
  // Not clamped: the last frame leaves a small negative rest.
  EXPECT_LT(SaveSys::Instance->f_guangGaoTime, 0.0f);
  const float rest = SaveSys::Instance->f_guangGaoTime;
  game.Frames(3);
  // Exact equality holds because the countdown stops once the value is no longer positive, so
  // nothing more is subtracted.
  EXPECT_EQ(SaveSys::Instance->f_guangGaoTime, rest);
}

// A window that stalled: the frame counts at most 0.1 s for the animations,
// while 3 s went by on the wall.
class StalledPlatform : public eng::Platform {
 public:
  StalledPlatform() : inner_(eng::MakeHeadlessPlatform({1920, 1080})) {}
  const char* Name() const override { return "stalled"; }
  eng::Vec2 ScreenSize() const override { return inner_->ScreenSize(); }
  eng::InputFrame PollInput(double waitSeconds) override { return inner_->PollInput(waitSeconds); }
  float FrameSeconds() override { return stalled ? 0.1f : eng::kFixedFrame; }
  std::optional<float> ElapsedSeconds() override { return stalled ? 3.0f : eng::kFixedFrame; }
  void Render(const eng::Engine& engine, bool changed) override { inner_->Render(engine, changed); }
  // Public so that a test can switch it on after start-up. While set, each frame reports another 3
  // s, so the number of frames run matters.
  bool stalled = false;

 private:
  std::unique_ptr<eng::Platform> inner_;
};

// The cool-down is time on the wall: a stall counts whole, however little
// the frame lets the animations move.
TEST(SceneFlow, AdvertCoolDownCountsTheRealTimeOfAStall) {
  auto platform = std::make_unique<StalledPlatform>();
  // Taken before the move, because the unique_ptr is empty afterwards. The game owns the platform,
  // so this pointer must not be used after the game is gone.
  StalledPlatform* stall = platform.get();
  test::Game game(test::OpenTower(5, 0).root(), {1920, 1080}, std::move(platform));
  SaveSys::Instance->f_guangGaoTime = 300;
  stall->stalled = true;
  game.Frames(1);
  // 300 - 3 = 297. Counting by the frame's own 0.1 s would give 299.9 and fail.
  EXPECT_NEAR(SaveSys::Instance->f_guangGaoTime, 297.0f, 1e-3);
  EXPECT_NEAR(game.engine().DeltaTime(), 0.1f, 1e-6);
}

// Counts how often the base class calls each hook, which is the only way to see a call that leaves
// the shown state unchanged.
class CountingWnd : public WindowRoot {
 public:
  int inits = 0, clears = 0;

 protected:
  void InitWnd() override { ++inits; }
  void ClearWnd() override { ++clears; }
};

TEST(WindowBase, HooksRunOnEveryCallWhateverTheShownState) {
  eng::EngineOptions options;
  options.dataDir = test::MakeTempDir("wnd");
  eng::Engine engine(eng::MakeHeadlessPlatform({800, 600}), options);
  CountingWnd w;
  w.go = engine.CreateObject("w", {}, eng::Space::UI);
  // Starting hidden makes the first SetWndState(false) a call with no change of state, and
  // ClearWnd must run even so.
  w.go.SetActive(false);
  w.SetWndState(false);
  EXPECT_FALSE(w.IsShown());
  EXPECT_EQ(w.clears, 1);
  w.SetWndState(true);
  w.SetWndState(true);
  EXPECT_TRUE(w.IsShown());
  EXPECT_EQ(w.inits, 2);
  // Hide only deactivates the object: clears stays at 1, whereas SetWndState(false) would have
  // raised it to 2.
  w.Hide();
  EXPECT_FALSE(w.IsShown());
  EXPECT_EQ(w.clears, 1);
}

TEST(WindowBase, SafeAreaPanelCoversItsParentOnAnyScreen) {
  for (eng::Vec2 screen : {eng::Vec2{1920, 1080}, eng::Vec2{1024, 768}, eng::Vec2{2340, 1080}}) {
    eng::EngineOptions options;
    options.dataDir = test::MakeTempDir("safe");
    eng::Engine engine(eng::MakeHeadlessPlatform(screen), options);
    eng::SceneObject canvas = engine.CreateObject("canvas", {}, eng::Space::UI);
    eng::SceneObject panel = engine.CreateObject("panel", canvas, eng::Space::UI);
    eng::RectLayout l;
    // With zero offsets the rectangle depends on the anchors alone, so anchors of 0 and 1 give
    // exactly the parent's area.
    l.offsetMin = l.offsetMax = {0, 0};
    panel.SetLayout(l);
    panel.AddComponent<SafeAreaPanel>();
    EXPECT_EQ(panel.GetLayout().anchorMin, (eng::Vec2{0, 0}));
    EXPECT_EQ(panel.GetLayout().anchorMax, (eng::Vec2{1, 1}));
    // The anchors are already set when the component is added, but the screen rectangle is read
    // only after a layout pass.
    engine.UpdateLayout();
    EXPECT_EQ(panel.ScreenRect(), (eng::Rect{0, 0, screen.x, screen.y}));
  }
}

TEST(PlayerState, EdgeCases) {
  test::Game game(test::OpenTower(5, 0).root());
  SaveSys& s = *SaveSys::Instance;
  // Floor 1 is the current floor at start, yet it does not count as reached, because the list is
  // filled by setCurFloor and not by the default.
  EXPECT_FALSE(s.isArriveFloor(1));
  s.setCurFloor(0);
  EXPECT_EQ(s.i_curFloor, 0);
  EXPECT_TRUE(s.m_arriveFloorList.empty());
  s.setCurFloor(5);
  s.setCurFloor(5);
  // Floor 0 is stored but not listed, the second 5 adds no duplicate, and a negative floor is
  // listed like any other, which gives {5, -3}.
  s.setCurFloor(-3);
  EXPECT_EQ(s.m_arriveFloorList, (std::vector<int>{5, -3}));
  EXPECT_EQ(game.root().mapWnd->floorNum.GetText(), "-3层");

  // An id that was never set reads as 0.
  EXPECT_EQ(s.getStoryDate(999), 0);
  s.setStoryDate(999, 1);
  s.setStoryDate(18, 1);
  s.setStoryDate(3, 1);
  s.setStoryDate(999, 2);
  EXPECT_EQ(s.getStoryDate(999), 2);
  // Copied to a vector so that order is compared as well as content. Entries keep the order of
  // first insertion, and setting 999 again changes its value in place; a map sorted by key would
  // give 3, 18, 999.
  std::vector<std::pair<int, int>> order(s.m_storyDic.begin(), s.m_storyDic.end());
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{999, 2}, {18, 1}, {3, 1}}));

  // Health is not clamped at zero, and the label shows the negative number as it is.
  s.setHpNum(-30);
  EXPECT_EQ(s.i_hp, -30);
  EXPECT_EQ(game.root().mapWnd->hpNum.GetText(), "-30");
  // The four amounts differ, so a setter wired to another one's label would show the wrong number.
  s.setGoldNum(12);
  s.setYellowKeyNum(3);
  s.setFanZhuanNum(2);
  s.setJieDuNum(4);
  EXPECT_EQ(game.root().mapWnd->goldNum.GetText(), "12");
  EXPECT_EQ(game.root().mapWnd->yellowKeyNum.GetText(), "3");
  EXPECT_EQ(game.root().mapWnd->text_prop02Num.GetText(), "2");
  EXPECT_EQ(game.root().mapWnd->text_prop06Num.GetText(), "4");
  s.setDuNum(2);
  EXPECT_TRUE(game.root().mapWnd->icon_ZhongDu[0].IsActiveSelf());
  s.setDuNum(0);
  EXPECT_FALSE(game.root().mapWnd->icon_ZhongDu[0].IsActiveSelf());

  // In the lobby there is no hero: only the field and the HUD relay change.
  s.setLeaderIndex(2);
  EXPECT_EQ(s.i_leaderIndex, 2);
  // The mirror's and the cloud's uses are shown elsewhere, not on the HUD.
  const std::string hp = game.root().mapWnd->hpNum.GetText();
  s.setZYJNum(5);
  s.setJDYNum(12);
  EXPECT_EQ(s.i_ZYJNum, 5);
  EXPECT_EQ(s.i_JDYNum, 12);
  EXPECT_EQ(game.root().mapWnd->hpNum.GetText(), hp);

  // Initialising again clears the story and floor lists as well as the numbers, so health returns
  // from -30 to 500.
  s.InitSys();
  EXPECT_EQ(s.i_hp, 500);
  EXPECT_TRUE(s.m_storyDic.Entries().empty());
  EXPECT_TRUE(s.m_arriveFloorList.empty());
}

}  // namespace
