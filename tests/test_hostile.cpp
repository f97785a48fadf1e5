// Hostile data at run time: tables with cells anywhere an int reaches, text
// that is not UTF-8, script numbers beyond their range. Nothing may overflow
// (the tests run under UndefinedBehaviorSanitizer), hang or throw.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "map/MapController.h"
#include "map/RoleController.h"
#include "app/Automation.h"
#include "app/GameRoot.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "TestSupport.h"

namespace {

std::string MapRow(int id, long long x, long long y, int obj, int land = 0) {
  return "<row id=\"" + std::to_string(id) + "\"><floor>1</floor><posX>" + std::to_string(x) + "</posX><posY>" +
         std::to_string(y) + "</posY><objId>" + std::to_string(obj) + "</objId><landId>" + std::to_string(land) +
         "</landId></row>\n";
}

struct OffGridCase {
  const char* name;
  std::string mapObjRows;
  std::string mapRow;
  bool withHero;
};

// Each row stands (or reaches) off the 11 x 11 grid: it is left out of the
// floor with one line naming it, the rest of the floor plays, and a tap
// returns at once.
TEST(HostileTables, CellsOffTheGridAreLeftOutOfTheFloor) {
  const int kHugeWall = 200;
  const OffGridCase cases[] = {
      {"wall at the lowest int", "", MapRow(900001, INT_MIN, 0, test::kWall), true},
      {"two-cell object at the highest int", "", MapRow(900001, INT_MAX, 3, test::kBig), true},
      {"object reaching past the top right", "", MapRow(900001, 10, 10, test::kBig), true},
      {"floor tile below the grid", "", MapRow(900001, 3, -1, 0, test::kLand), true},
      {"3000 x 3000 wall",
       "<item id=\"200\"><name>w</name><type>2</type><prefab>wall</prefab>"
       "<width>3000</width><height>3000</height></item>",
       MapRow(900001, 0, 0, kHugeWall), true},
      {"hero marker a million cells left", "", MapRow(900001, -1000000, 5, test::kHero), false},
  };
  for (const OffGridCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::Tower tower;
    test::FloorArt floor = test::OpenFloor(1, 5, 5);
    if (!c.withHero) floor.rows[10 - 5][5] = '.';
    tower.AddFloor(floor);
    tower.AddRows("mapObj", c.mapObjRows);
    tower.AddRows("map", c.mapRow);
    tower.Write();

    test::Game game(tower.root());
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    game.SettleTaps();
    MapController& mc = *MapController::Instance;
    const auto& log = game.engine().AllLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) {
                              return l.find("row 900001: ") != std::string::npos &&
                                     l.find("lies off the floor") != std::string::npos;
                            }),
              1);
    EXPECT_EQ(mc.mapObjList.size(), 0u);
    EXPECT_EQ(mc.obstacle.size(), 0u);
    EXPECT_EQ(mc.landLayer.ChildCount(), 121u);

    game.TapCell(2, 2);
    if (c.withHero) {
      EXPECT_EQ(mc.roleWalkPath.back(), (GridPos{2, 2}));
      game.Wait(3.0f);
      EXPECT_EQ(SaveSys::Instance->getHeroPosVec3(), (GridPos{2, 2}));
    } else {
      EXPECT_EQ(RoleController::Instance, nullptr);
    }
  }
}

// A search asked for from or towards a cell far off the grid answers at once.
TEST(HostileTables, SearchesFromFarOffCellsEndAtOnce) {
  test::Tower& tower = test::OpenTower(5, 5);
  test::Game game(tower.root());
  game.NewGame();
  MapController& mc = *MapController::Instance;
  for (GridPos start : {GridPos{-1000000, 5}, GridPos{INT_MAX, INT_MIN}, GridPos{5, 5}}) {
    for (GridPos end : {GridPos{INT_MIN, 0}, GridPos{2, 2}}) {
      if (start == GridPos{5, 5} && end == GridPos{2, 2}) continue;
      SCOPED_TRACE(std::to_string(start.x) + "," + std::to_string(end.x));
      mc.search.Clear();
      mc.cost.Clear();
      mc.pathSave.Clear();
      mc.hadSearch.clear();
      mc.startPos = start;
      mc.endPos = end;
      game.engine().TakeLog();
      mc.AStarSearchPath();
      EXPECT_EQ(game.engine().TakeLog(), (std::vector<std::string>{"No road"}));
      EXPECT_FALSE(mc.hasNewTouchPoint);
    }
  }
}

// Text from tables and logs may hold any bytes; the state dump replaces what
// is not UTF-8 and keeps the frame's log.
TEST(HostileText, TheStateDumpSurvivesBytesThatAreNotUtf8) {
  test::Tower& tower = test::OpenTower(5, 5);
  test::Game game(tower.root());
  std::ostringstream out, err;
  ScriptRunner runner(game.root(), out, err);
  game.engine().Log("unknown template: Prefab/2_wall\xff\xfe");
  game.engine().Log("after");
  std::istringstream script("state\n");
  ASSERT_EQ(runner.Run(script), 0) << err.str();
  const nlohmann::json j = nlohmann::json::parse(out.str());
  EXPECT_EQ(j["log"][j["log"].size() - 2], "unknown template: Prefab/2_wall\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(j["log"].back(), "after");
}

// A hostile script line stops the run with one short line naming it, at once:
// no wait of years, no line read whole into memory, no raw bytes echoed.
TEST(HostileScripts, OneShortErrorLineAndNoEndlessRun) {
  test::Tower& tower = test::OpenTower(5, 5);
  struct Case {
    std::string script;
    std::string error;
  };
  const Case cases[] = {
      {"wait 1e308\n", "script:1: seconds '1e308' is out of range (at most 3600)\n"},
      {"frames 216001\n", "script:1: frame count '216001' is out of range (at most 216000)\n"},
      {"warp 77 5 5\n", "script:1: floor 77 has no cells\n"},
      {"state\n" + std::string(100000, 'x'), "script:2: line is longer than 4096 bytes\n"},
      {"fo\x01o\xff\xc0\xaf\n", "script:1: unknown command 'fo?o\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd'\n"},
      {std::string(4000, 'y') + "\n", "script:1: unknown command '" + std::string(183, 'y') + "...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script.substr(0, 40));
    test::Game game(tower.root());
    std::ostringstream out, err;
    ScriptRunner runner(game.root(), out, err);
    std::istringstream script(c.script);
    EXPECT_EQ(runner.Run(script), 2);
    EXPECT_EQ(err.str(), c.error);
  }
}

}  // namespace
