// The floor: building it, finding routes, taps and the hero's walk, triggers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "config/ResSvc.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "map/RoleController.h"
#include "app/GameRoot.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StorySys.h"
#include "TestSupport.h"

namespace {

using Route = std::vector<GridPos>;

// A game on the given floors, started, the opening window dismissed and the
// tap cool-down run out.
struct MapGame {
  explicit MapGame(test::Tower& tower, eng::Vec2 screen = {1920, 1080}) : game(tower.root(), screen) {
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    game.SettleTaps();
    game.engine().TakeLog();
    game.engine().TakeSounds();
  }
  MapController& mc() { return *MapController::Instance; }
  SaveSys& save() { return *SaveSys::Instance; }
  GridPos Hero() { return save().getHeroPosVec3(); }
  GridPos HeroDrawn() {
    eng::Vec3 p = RoleController::Instance->Owner().GetLocalPosition();
    return mc().getTilePosFormWorldPos({p.x, p.y, 0});
  }
  std::vector<GridPos> Markers() {
    std::vector<GridPos> out;
    for (auto m : mc().pathLayer.GetChildren()) {
      eng::Vec3 p = m.GetLocalPosition();
      out.push_back(mc().getTilePosFormWorldPos({p.x, p.y, 0}));
    }
    return out;
  }
  bool Logged(const std::string& line) {
    const auto& log = game.engine().AllLog();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  test::Game game;
};

struct SearchCase {
  const char* name;
  GridPos start, target;
  std::vector<GridPos> obstacles;
  bool found;
  Route route;
};

TEST(PathSearch, RoutesFollowTheSearchsOwnOrder) {
  const SearchCase cases[] = {
      {"up-right", {5, 5}, {7, 7}, {}, true, {{6, 5}, {7, 5}, {7, 6}, {7, 7}}},
      {"down-left", {5, 5}, {3, 3}, {}, true, {{4, 5}, {4, 4}, {4, 3}, {3, 3}}},
      {"up-left", {5, 5}, {3, 7}, {}, true, {{4, 5}, {3, 5}, {3, 6}, {3, 7}}},
      {"around a wall",
       {5, 5},
       {7, 5},
       {{6, 4}, {6, 5}, {6, 6}},
       true,
       {{5, 4}, {5, 3}, {6, 3}, {7, 3}, {7, 4}, {7, 5}}},
      {"cells are never re-opened",
       {6, 9},
       {0, 10},
       {{1, 10}},
       true,
       {{5, 9}, {4, 9}, {4, 10}, {3, 10}, {2, 10}, {2, 9}, {1, 9}, {0, 9}, {0, 10}}},
      {"target is the start", {5, 5}, {5, 5}, {}, true, {}},
      {"off the grid", {5, 5}, {11, 5}, {}, false, {}},
      {"below the grid", {5, 5}, {5, -1}, {}, false, {}},
      {"target is an obstacle", {5, 5}, {5, 7}, {{5, 7}}, false, {}},
  };
  MapGame g(test::OpenTower(5, 5));
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    MapController& mc = g.mc();
    RoleController::Instance->isHeroMoving = false;
    mc.obstacle = c.obstacles;
    g.save().setHeroPos({c.start.x, c.start.y});
    mc.search.Clear();
    mc.cost.Clear();
    mc.pathSave.Clear();
    mc.hadSearch.clear();
    mc.roleWalkPath.clear();
    mc.endPos = c.target;
    g.game.engine().TakeLog();
    g.game.engine().TakeSounds();
    mc.AStarSearchPath();
    const auto log = g.game.engine().TakeLog();
    const auto sounds = g.game.engine().TakeSounds();
    if (c.found) {
      EXPECT_EQ(mc.roleWalkPath, c.route);
      ASSERT_EQ(sounds.size(), 1u);
      EXPECT_EQ(sounds[0].path, "Sound/effect_btn_clicked");
      EXPECT_EQ(g.Markers().size(), c.route.size());
    } else {
      EXPECT_TRUE(mc.roleWalkPath.empty());
      EXPECT_EQ(log, (std::vector<std::string>{"No road"}));
      EXPECT_TRUE(sounds.empty());
    }
  }
}

TEST(PathSearch, OpenSetReusesTheLastFreedSlotFirst) {
  OpenSet set;
  set.Add({0, 0}, 5);
  set.Add({1, 0}, 3);
  set.Add({2, 0}, 3);
  EXPECT_EQ(set.Take(set.BestSlot()), (GridPos{1, 0}));  // first of the equal lowest
  EXPECT_EQ(set.Take(0), (GridPos{0, 0}));
  set.Add({3, 0}, 3);  // takes slot 0, freed last
  set.Add({4, 0}, 3);  // takes slot 1
  EXPECT_EQ(set.Take(set.BestSlot()), (GridPos{3, 0}));
  EXPECT_EQ(set.Take(set.BestSlot()), (GridPos{4, 0}));
}

// Neighbours asked for outside a search see the obstacles as they are now,
// not as the previous search (or none) left them.
TEST(PathSearch, NeighboursOutsideASearchReadTheCurrentObstacles) {
  MapGame g(test::OpenTower(5, 5));
  MapController& mc = g.mc();
  mc.obstacle = {{5, 6}, {4, 5}};
  EXPECT_EQ(mc.GetNeighbors({5, 5}), (Route{{6, 5}, {5, 4}}));
  mc.obstacle.clear();
  EXPECT_EQ(mc.GetNeighbors({5, 5}), (Route{{5, 6}, {6, 5}, {4, 5}, {5, 4}}));
  // Corners, and the ends of the int range, stay within their bounds.
  EXPECT_EQ(mc.GetNeighbors({0, 0}), (Route{{0, 1}, {1, 0}}));
  EXPECT_EQ(mc.GetNeighbors({10, 10}), (Route{{9, 10}, {10, 9}}));
  EXPECT_EQ(mc.GetNeighbors({INT_MAX, INT_MIN}), (Route{{INT_MAX, INT_MIN + 1}, {INT_MAX - 1, INT_MIN}}));
  EXPECT_EQ(mc.GetHeuristic({INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}), INT_MAX);
}

// The hero walks the list it was handed, by reference: a list other than the
// map controller's is walked to its end, and clearing it ends the walk.
TEST(Walk, TheHeroWalksTheListItWasGiven) {
  MapGame g(test::OpenTower(5, 5));
  g.mc().roleWalkPath.clear();
  Route given{{6, 5}, {7, 5}, {8, 5}};
  RoleController::Instance->MovePath(given);
  g.game.Wait(2.0f);
  EXPECT_EQ(g.Hero(), (GridPos{8, 5}));
  EXPECT_TRUE(given.empty());

  Route cut{{8, 6}, {8, 7}, {8, 8}};
  RoleController::Instance->MovePath(cut);
  g.game.Frames(8);
  cut.clear();
  g.game.Wait(2.0f);
  EXPECT_EQ(g.Hero(), (GridPos{8, 6}));
  EXPECT_FALSE(RoleController::Instance->isHeroMoving);
  RoleController::Instance->MovePath(g.mc().roleWalkPath);  // nothing points at the local lists any more
}

// y = 10 at the top. A door shuts off the upper half; a key lies left of the
// hero and a wall to its right.
test::Tower& Keyed() {
  static test::Tower* t = [] {
    auto* tower = new test::Tower();
    test::FloorArt art;
    art.floor = 1;
    art.rows = {
        "...........", "...........", "...........", "...........", "...........", "...........",
        "...........", "...........", "#####Y#####", "...........", "...k.H.##..",
    };
    tower->AddFloor(art);
    // The wall at (8, 0) opens when walked into.
    tower->AddRows("wallTrigger", "<r id=\"7\"><floor>1</floor><posX>8</posX><posY>0</posY><mapChangeId>1</mapChangeId></r>");
    tower->AddRows("mapchange",
                   "<r id=\"1\"><floor>1</floor><posX>8</posX><posY>0</posY><old_ObjId>2</old_ObjId>"
                   "<new_ObjId>0</new_ObjId><nextMapChangId>0</nextMapChangId></r>");
    tower->Write();
    return tower;
  }();
  return *t;
}

TEST(TapInput, CoolDownAndBlockingWindows) {
  MapGame g(Keyed());
  g.game.TapCell(5, 1);
  EXPECT_EQ(g.mc().roleWalkPath, (Route{{5, 1}}));
  g.game.Wait(0.5f);
  // A second tap within 0.1 s of an accepted one is ignored.
  g.game.TapCell(4, 1);
  g.game.Frames(2);
  g.game.TapCell(6, 1);
  EXPECT_EQ(g.mc().roleWalkPath, (Route{{4, 1}}));
  g.game.Wait(0.5f);
  EXPECT_EQ(g.Hero(), (GridPos{4, 1}));
  // While a blocking window is shown nothing is read; the short prompt does not block.
  g.game.root().confirmWnd->SetWndState(true);
  g.game.TapCell(3, 1);
  EXPECT_FALSE(RoleController::Instance->isHeroMoving);
  g.game.root().confirmWnd->SetWndState(false);
  MapSys::Instance->showTiShi("x");
  g.game.SettleTaps();
  g.game.TapCell(3, 1);
  EXPECT_TRUE(RoleController::Instance->isHeroMoving);
}

TEST(TapInput, DoorsWithoutKeysAndWalls) {
  MapGame g(Keyed());
  const auto obstaclesBefore = g.mc().obstacle;
  g.game.TapCell(5, 2);
  EXPECT_TRUE(g.game.root().tishiWnd->IsShown());
  EXPECT_EQ(g.game.root().tishiWnd->text_TiShi.GetText(), "钥匙数量不足，无法开门！");
  EXPECT_TRUE(g.Logged("No road"));
  EXPECT_TRUE(g.mc().roleWalkPath.empty());
  EXPECT_FALSE(RoleController::Instance->isHeroMoving);

  g.game.SettleTaps();
  g.game.TapCell(7, 0);  // a plain wall: no prompt, no route
  EXPECT_TRUE(g.mc().roleWalkPath.empty());

  g.game.SettleTaps();
  g.game.TapCell(8, 0);  // a wall with a trigger is a target
  EXPECT_FALSE(g.mc().roleWalkPath.empty());
  EXPECT_EQ(g.mc().roleWalkPath.back(), (GridPos{8, 0}));
  // Lifted for the one search, then back on the list.
  auto after = g.mc().obstacle;
  auto sorted = [](std::vector<GridPos> v) {
    std::sort(v.begin(), v.end(), [](GridPos a, GridPos b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return v;
  };
  EXPECT_EQ(sorted(after), sorted(obstaclesBefore));

  g.game.Wait(2.0f);
  g.game.SettleTaps();
  g.save().setYellowKeyNum(1);
  g.game.TapCell(5, 2);  // with a key the door is a target
  ASSERT_FALSE(g.mc().roleWalkPath.empty());
  EXPECT_EQ(g.mc().roleWalkPath.back(), (GridPos{5, 2}));
}

TEST(Walk, StepsAreTimedTurnedAndRegistered) {
  MapGame g(test::OpenTower(5, 5));
  g.game.TapCell(5, 7);
  EXPECT_EQ(g.mc().roleWalkPath, (Route{{5, 6}, {5, 7}}));
  EXPECT_TRUE(RoleController::Instance->isHeroMoving);
  EXPECT_EQ(g.save().m_heroDir, Dir_Up);
  g.game.Frames(17);
  EXPECT_EQ(g.Hero(), (GridPos{5, 5}));
  g.game.Frames(1);  // 0.3 s after the tap
  EXPECT_EQ(g.Hero(), (GridPos{5, 6}));
  EXPECT_EQ(g.Markers(), (std::vector<GridPos>{{5, 7}}));
  g.game.Frames(18);
  EXPECT_EQ(g.Hero(), (GridPos{5, 7}));
  EXPECT_FALSE(RoleController::Instance->isHeroMoving);
  EXPECT_EQ(g.HeroDrawn(), g.Hero());
  EXPECT_TRUE(g.Markers().empty());

  // Tang Seng on the white horse takes half the time per step; turning follows x first.
  g.save().setStoryDate(StoryFlag::WhiteHorse, 1);
  g.game.TapCell(4, 7);
  EXPECT_EQ(g.save().m_heroDir, Dir_Left);
  g.game.Frames(9);
  EXPECT_EQ(g.Hero(), (GridPos{4, 7}));
  g.save().setLeaderIndex(1);
  g.game.SettleTaps();
  g.game.TapCell(5, 7);
  EXPECT_EQ(g.save().m_heroDir, Dir_Right);
  g.game.Frames(9);
  EXPECT_EQ(g.Hero(), (GridPos{4, 7}));
  g.game.Frames(9);
  EXPECT_EQ(g.Hero(), (GridPos{5, 7}));
}

TEST(Walk, ATapDuringAStepRedirectsAtItsEnd) {
  MapGame g(test::OpenTower(5, 5));
  g.game.TapCell(5, 8);
  g.game.Frames(8);
  g.game.TapCell(7, 6);  // accepted mid-step: nothing redrawn yet
  EXPECT_EQ(g.Markers().size(), 3u);
  EXPECT_TRUE(g.mc().roleWalkPath.empty());
  g.game.Frames(10);  // the step ends: the new route starts from its cell
  EXPECT_EQ(g.Hero(), (GridPos{5, 6}));
  EXPECT_EQ(g.mc().roleWalkPath.front(), (GridPos{6, 6}));
  EXPECT_EQ(g.mc().roleWalkPath.back(), (GridPos{7, 6}));
  g.game.Wait(1.0f);
  EXPECT_EQ(g.Hero(), (GridPos{7, 6}));
  EXPECT_EQ(g.HeroDrawn(), g.Hero());
}

TEST(Walk, ATapOnCellZeroZeroDuringAStepIsNotLost) {
  MapGame g(test::OpenTower(1, 1));
  g.game.TapCell(1, 4);
  g.game.Frames(8);
  g.game.TapCell(0, 0);
  g.game.Wait(2.0f);
  EXPECT_EQ(g.Hero(), (GridPos{0, 0}));
  EXPECT_EQ(g.HeroDrawn(), g.Hero());
}

TEST(Walk, ASecondTapWithoutARoadStopsTheHeroCleanlyAfterTheStep) {
  MapGame g(test::OpenTower(5, 5));
  g.game.TapCell(5, 8);
  g.game.Frames(8);
  g.game.TapCell(8, 8);  // found: waits for the step's end
  g.game.Frames(7);
  g.mc().addObstacle({2, 2});
  g.game.TapCell(2, 2);  // a blocked cell: no road, replaces the waiting route
  g.game.Wait(1.0f);
  EXPECT_EQ(g.Hero(), (GridPos{5, 6}));
  EXPECT_EQ(g.HeroDrawn(), g.Hero());
  EXPECT_FALSE(RoleController::Instance->isHeroMoving);
  // Only the marker of the cell reached goes; the rest of the old route stays drawn.
  EXPECT_EQ(g.Markers(), (std::vector<GridPos>{{5, 8}, {5, 7}}));
}

TEST(Walk, AWalkEndingOnAKeyTakesIt) {
  MapGame g(Keyed());
  g.game.TapCell(3, 0);
  EXPECT_EQ(g.mc().roleWalkPath, (Route{{4, 0}, {3, 0}}));
  g.game.Wait(1.0f);
  EXPECT_EQ(g.Hero(), (GridPos{3, 0}));
  EXPECT_EQ(g.save().i_yellowKeyNum, 1);
  EXPECT_EQ(g.mc().getMapObjId(1, 3, 0), 0);
  EXPECT_TRUE(g.Markers().empty());
  EXPECT_EQ(g.HeroDrawn(), g.Hero());
}

TEST(Floor, BuildReplaysChangesAndPlacesLargeObjects) {
  test::Tower tower;
  test::FloorArt art;
  art.floor = 1;
  art.rows = {
      "...........", "...........", "...........", "...........", "...........", "...........",
      "....B......", "...........", "..T.......T", "...........", "...k.H.#...",
  };
  tower.AddFloor(art);
  tower.AddFloor(test::OpenFloor(2, 0, 0));
  tower.Write();
  MapGame g(tower);
  MapController& mc = g.mc();
  // The 2 x 2 object anchored at (4, 4) blocks four cells and is drawn centred on them.
  for (GridPos p : {GridPos{4, 4}, GridPos{4, 5}, GridPos{5, 4}, GridPos{5, 5}}) {
    EXPECT_NE(std::find(mc.obstacle.begin(), mc.obstacle.end(), p), mc.obstacle.end());
  }
  auto big = mc.getObjDateFormPos(1, 4, 4);
  ASSERT_TRUE(big);
  // A map object without a template of its own is a sprite of its picture.
  EXPECT_EQ(big->maoObj.GetPicture(), "Img/MapObj/big");
  EXPECT_NEAR(big->maoObj.GetLocalPosition().x, -0.49f, 1e-5);
  EXPECT_NEAR(big->maoObj.GetLocalPosition().y, -0.49f, 1e-5);
  EXPECT_EQ(mc.getMapObjId(1, 5, 5), 0);
  EXPECT_TRUE(mc.checkIsContainPos(*big, {5, 5, 0}));
  EXPECT_FALSE(mc.checkIsContainPos(*big, {5, 5, 1}));
  // Scalding tiles never block, and removing them records one change each.
  EXPECT_EQ(std::find(mc.obstacle.begin(), mc.obstacle.end(), GridPos{2, 2}), mc.obstacle.end());
  const auto obstacles = mc.obstacle;
  mc.deleteAllTangJiao();
  EXPECT_EQ(mc.obstacle, obstacles);
  EXPECT_EQ(MapSys::Instance->changeDate.size(), 2u);
  EXPECT_EQ(mc.getMapObjId(1, 2, 2), 0);

  // The later of two changes of one cell wins when the floor is built again;
  // a change on another floor does not show here.
  auto change = [](int floor, int x, int y, int obj) {
    auto c = std::make_shared<CfgMap>();
    c->floor = floor;
    c->posX = x;
    c->posY = y;
    c->upObj = ResSvc::Instance->GetMapObjCfg(obj);
    return c;
  };
  MapSys::Instance->changeDate.push_back(change(1, 3, 0, test::kWall));
  MapSys::Instance->changeDate.push_back(change(1, 3, 0, test::kMonster));
  MapSys::Instance->changeDate.push_back(change(2, 7, 0, 0));
  MapSys::Instance->EnterMap();
  g.game.Frames(1);
  EXPECT_EQ(MapController::Instance->getMapObjId(1, 3, 0), test::kMonster);
  EXPECT_EQ(MapController::Instance->getMapObjId(1, 7, 0), test::kWall);
  EXPECT_EQ(MapController::Instance->getMapObjId(1, 2, 2), 0);
  // Another floor's lookups find nothing.
  EXPECT_EQ(MapController::Instance->getMapObjId(2, 3, 0), 0);
}

TEST(Floor, PositionConversions) {
  MapGame g(test::OpenTower(5, 5));
  struct Case {
    WorldPos world;
    GridPos cell;
  };
  for (const Case& c : {Case{{0, 0}, {5, 5}}, Case{{4.9f, 4.9f}, {10, 10}}, Case{{-5.5f, -5.5f}, {0, 0}},
                        Case{{-4.9f, 0.0f}, {0, 5}}}) {
    EXPECT_EQ(g.mc().getTilePosFormWorldPos(c.world), c.cell);
  }
  EXPECT_EQ(g.mc().getWorldPosFormTilePos({5, 5}), (WorldPos{0, 0, 0}));
  const WorldPos corner = g.mc().getWorldPosFormTilePos({0, 10});
  EXPECT_NEAR(corner.x, -4.9f, 1e-6);
  EXPECT_NEAR(corner.y, 4.9f, 1e-6);
}

TEST(Floor, FitsTheScreen) {
  struct Case {
    eng::Vec2 screen;
    float scale;
  };
  for (const Case& c : {Case{{1920, 1080}, 1.0f}, Case{{1280, 720}, 1.0f}, Case{{2340, 1080}, 1.0f},
                        Case{{1024, 768}, (1024.0f - 640.0f * 768.0f / 1080.0f) / 768.0f},
                        // Upright phone: the panels go above and below, the floor
                        // takes the whole width.
                        Case{{1080, 1920}, 1080.0f / 1920.0f},
                        // Taller than the canvas's narrowest shape: still the
                        // screen's width, not wider.
                        Case{{1080, 2640}, 1080.0f / 2640.0f}}) {
    SCOPED_TRACE(c.screen.x);
    MapGame g(test::OpenTower(5, 5), c.screen);
    EXPECT_NEAR(MapSys::Instance->mapScale, c.scale, 1e-4);
    EXPECT_NEAR(g.mc().objLayer.GetLocalScale().x, c.scale, 1e-4);
    // A tap still lands on the cell it is drawn on, past the HUD.
    g.game.TapCell(5, 7);
    ASSERT_FALSE(g.mc().roleWalkPath.empty());
    EXPECT_EQ(g.mc().roleWalkPath.back(), (GridPos{5, 7}));
  }
}

TEST(Triggers, AFenceFiresOnceWhenBothWatchedCellsAreEmpty) {
  test::Tower tower;
  test::FloorArt art;
  art.floor = 1;
  art.rows = {
      "...........", "...........", "...........", "...........", "...........", "...........",
      "...........", "...........", "..M.M......", "...........", ".....H.....",
  };
  tower.AddFloor(art);
  tower.AddRows("fenceTrigger",
                "<r id=\"3\"><tirgger01_Floor>1</tirgger01_Floor><tirgger01_PosX>2</tirgger01_PosX>"
                "<tirgger01_PosY>2</tirgger01_PosY><tirgger01_MapObjId>0</tirgger01_MapObjId>"
                "<tirgger02_Floor>1</tirgger02_Floor><tirgger02_PosX>4</tirgger02_PosX>"
                "<tirgger02_PosY>2</tirgger02_PosY><tirgger02_MapObjId>0</tirgger02_MapObjId>"
                "<mapChangeId>5</mapChangeId></r>");
  tower.AddRows("mapchange",
                "<r id=\"5\"><floor>1</floor><posX>9</posX><posY>9</posY><old_ObjId>0</old_ObjId>"
                "<new_ObjId>22</new_ObjId><nextMapChangId>0</nextMapChangId></r>");
  tower.Write();
  MapGame g(tower);
  g.mc().deleteMapObj(g.mc().getObjDateFormPos(1, 2, 2));
  EXPECT_EQ(g.save().getFanceTriggeDate(3), 0);
  EXPECT_EQ(MapSys::Instance->changeDate.size(), 1u);
  g.mc().deleteMapObj(g.mc().getObjDateFormPos(1, 4, 2));
  EXPECT_EQ(g.save().getFanceTriggeDate(3), 1);
  ASSERT_EQ(MapSys::Instance->changeDate.size(), 3u);
  EXPECT_EQ(MapSys::Instance->changeDate.back()->upObj->Id, test::kYellowKey);
  EXPECT_TRUE(g.game.engine().HasPendingLoad());
  g.game.Frames(1);
  EXPECT_EQ(MapController::Instance->getMapObjId(1, 9, 9), test::kYellowKey);
  // Never again, whatever is removed from the watched cells later.
  MapController::Instance->deleteMapObj(MapController::Instance->getObjDateFormPos(1, 9, 9));
  MapSys::Instance->checkFenceTrigger(1, 2, 2);
  EXPECT_EQ(MapSys::Instance->changeDate.size(), 4u);
}

TEST(Prompts, TheShortPromptHidesOneSecondAfterTheFirstOfARun) {
  MapGame g(test::OpenTower(5, 5));
  TiShiWnd& tishi = *g.game.root().tishiWnd;
  MapSys::Instance->showTiShi("one");
  g.game.Wait(0.6f);
  MapSys::Instance->showTiShi("two");
  g.game.Wait(0.3f);
  EXPECT_TRUE(tishi.IsShown());
  EXPECT_EQ(tishi.text_TiShi.GetText(), "two");
  g.game.Wait(0.12f);
  EXPECT_FALSE(tishi.IsShown());
  MapSys::Instance->showTiShi("three");
  g.game.Wait(0.95f);
  EXPECT_TRUE(tishi.IsShown());
  g.game.Wait(0.06f);
  EXPECT_FALSE(tishi.IsShown());
}

TEST(Prompts, ImportantPromptAndConfirmationIgnoreASecondRequest) {
  MapGame g(test::OpenTower(5, 5));
  MapSys::Instance->showImportantTishi("first", true);
  MapSys::Instance->showImportantTishi("second", true);
  EXPECT_EQ(g.game.root().importantTiShiWnd->text_TiShi.GetText(), "first");
  g.game.root().importantTiShiWnd->onBtnSureClicked();
  EXPECT_FALSE(g.game.root().importantTiShiWnd->IsShown());

  ConfirmWnd& confirm = *g.game.root().confirmWnd;
  MapSys::Instance->showConfirmWnd(Confirm_03, true);
  MapSys::Instance->showConfirmWnd(Confirm_01, true);
  EXPECT_EQ(confirm.m_confirmId, Confirm_03);
  EXPECT_EQ(confirm.confirmText.GetText(), "是否增加筋斗云使用次数20次？");
  confirm.onBtnCancleClicked();
  EXPECT_FALSE(confirm.IsShown());
  EXPECT_EQ(g.game.engine().LoadedSceneName(), "Map");

  MapSys::Instance->showConfirmWnd(Confirm_01, true);
  confirm.onBtnSureClicked();
  EXPECT_FALSE(confirm.IsShown());
  EXPECT_FALSE(g.game.root().mapWnd->IsShown());
  EXPECT_EQ(ResSvc::Instance->curSceneName, "Lobby");
  g.game.Frames(1);
  EXPECT_EQ(g.game.engine().LoadedSceneName(), "Lobby");
  EXPECT_EQ(MapController::Instance, nullptr);
  EXPECT_EQ(RoleController::Instance, nullptr);
}

}  // namespace

namespace {

TEST(Prompts, TheBackKeyAsksBeforeReturningToTheLobby) {
  MapGame g(test::OpenTower(5, 5));
  g.game.root().mapSys->changeDate.clear();
  eng::InputFrame back;
  back.back = true;
  g.game.engine().Frame(back);
  ConfirmWnd& confirm = *g.game.root().confirmWnd;
  ASSERT_TRUE(confirm.IsShown());
  EXPECT_EQ(confirm.m_confirmId, Confirm_01);
  g.game.engine().Frame(back);
  EXPECT_FALSE(confirm.IsShown());
  EXPECT_EQ(g.game.engine().LoadedSceneName(), "Map");
}

}  // namespace

namespace {

// A map change aimed at the cell of the hero's marker, from the tower or
// brought by a save, leaves the hero on the floor: drawn, registered, and
// taking taps.
TEST(FloorBuild, AChangeOnTheHeroMarkersCellLeavesTheHero) {
  test::Tower tower;
  tower.AddFloor(test::OpenFloor(1, 5, 5));
  tower.AddRows("mapchange",
                "<r id=\"5\"><floor>1</floor><posX>5</posX><posY>5</posY><old_ObjId>35</old_ObjId>"
                "<new_ObjId>2</new_ObjId><nextMapChangId>0</nextMapChangId></r>");
  tower.Write();
  const std::string data = test::MakeTempDir("heromarker");
  {
    test::Game game(tower.root(), {1920, 1080}, nullptr, data);
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    game.SettleTaps();
    game.TapCell(7, 5);
    game.Wait(1.5f);
    StorySys::Instance->checkMapChange(5);
    game.Frames(2);
    ASSERT_NE(RoleController::Instance, nullptr) << "the hero is gone from the floor";
    EXPECT_EQ(SaveSys::Instance->getHeroPos(), std::make_pair(7, 5));
    const eng::Vec3 p = RoleController::Instance->Owner().GetLocalPosition();
    EXPECT_EQ(MapController::Instance->getTilePosFormWorldPos({p.x, p.y, 0}), (GridPos{7, 5, 0}));
    game.SettleTaps();
    game.TapCell(7, 3);
    game.Wait(1.5f);
    EXPECT_EQ(SaveSys::Instance->getHeroPos(), std::make_pair(7, 3));
    ASSERT_TRUE(SaveSys::Instance->SaveByXml(1));
  }
  // The change stays in the save, and the game it loads keeps the hero.
  test::Game game(tower.root(), {1920, 1080}, nullptr, data);
  game.Frames(1);
  ASSERT_TRUE(SaveSys::Instance->LoadByXml(1));
  game.Frames(2);
  ASSERT_EQ(MapSys::Instance->changeDate.size(), 1u);
  ASSERT_NE(RoleController::Instance, nullptr) << "the loaded game has no hero on the floor";
  const eng::Vec3 p = RoleController::Instance->Owner().GetLocalPosition();
  EXPECT_EQ(MapController::Instance->getTilePosFormWorldPos({p.x, p.y, 0}), (GridPos{7, 3, 0}));
  std::filesystem::remove_all(data);
}

}  // namespace
