// The floor: search, build and one frame of walking, on generated floors.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "AllocCount.h"
#include "BenchGame.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/RoleController.h"
#include "app/GameRoot.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"

namespace fs = std::filesystem;

namespace {

// Floor 1 is open, floor 2 a maze of walls with objects on the rest of its
// cells; both have a row for every one of the 121 cells.
const char* const kMaze[11] = {
    ".#.........", ".#.#######.", ".#.#.....#.", ".#.#.###.#.", ".#.#.#.#.#.", ".#.#.#.#.#.",
    ".#...#...#.", ".#######.#.", ".........#.", "#########..", "H..........",
};

std::string WriteTower() {
  const fs::path root = fs::temp_directory_path() / ("pilgrim-bench-map-" + std::to_string(::getpid()));
  fs::create_directories(root / "ResCfgs");
  std::ostringstream map;
  int id = 1;
  const auto cell = [&](int floor, int x, int y, int obj) {
    map << "<r id=\"" << id++ << "\"><floor>" << floor << "</floor><posX>" << x << "</posX><posY>" << y
        << "</posY><objId>" << obj << "</objId><landId>1</landId></r>\n";
  };
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 11; ++x) cell(1, x, y, x == 0 && y == 0 ? 35 : 0);
  }
  for (int row = 0; row < 11; ++row) {
    for (int x = 0; x < 11; ++x) {
      const char c = kMaze[row][x];
      cell(2, x, 10 - row, c == '#' ? 2 : c == 'H' ? 35 : 0);
    }
  }
  const auto write = [&](const std::string& name, const std::string& rows) {
    std::ofstream(root / "ResCfgs" / (name + ".xml")) << "<root>\n" << rows << "</root>\n";
  };
  write("mapObj",
        "<o id=\"1\"><type>1</type><prefab>land</prefab><width>1</width><height>1</height></o>"
        "<o id=\"2\"><type>2</type><prefab>wall</prefab><width>1</width><height>1</height></o>"
        "<o id=\"35\"><type>0</type><prefab>tangsheng_01</prefab><width>1</width><height>1</height></o>");
  write("map", map.str());
  for (const char* name : {"teleporter", "story", "mapchange", "numChange", "select", "monster", "storyTrigger",
                           "wallTrigger", "fenceTrigger"}) {
    write(name, "");
  }
  return root.string();
}

struct MapWorld : BenchGame {
  explicit MapWorld(int floor) : BenchGame(Tower(), floor) {}
  static const std::string& Tower() {
    static const std::string tower = WriteTower();
    return tower;
  }
};

void SearchCornerToCorner(benchmark::State& state, int floor) {
  MapWorld world(floor);
  MapController& mc = *MapController::Instance;
  RoleController& hero = *RoleController::Instance;
  // As during a step: the search runs alone, nothing is drawn or walked.
  hero.isHeroMoving = true;
  hero.stepTarget = GridPos{0, 0, 0};
  mc.endPos = GridPos{10, 10, 0};
  for (auto _ : state) {
    mc.search.Clear();
    mc.cost.Clear();
    mc.pathSave.Clear();
    mc.hadSearch.clear();
    mc.AStarSearchPath();
    benchmark::DoNotOptimize(mc.hasNewTouchPoint);
  }
  if (!mc.hasNewTouchPoint) state.SkipWithError("no route found");
  hero.isHeroMoving = false;
}

void BM_AStarOpenFloor(benchmark::State& state) { SearchCornerToCorner(state, 1); }
BENCHMARK(BM_AStarOpenFloor);

void BM_AStarMaze(benchmark::State& state) { SearchCornerToCorner(state, 2); }
BENCHMARK(BM_AStarMaze);

void BM_FloorBuild(benchmark::State& state) {
  MapWorld world(2);
  for (auto _ : state) {
    MapSys::Instance->EnterMap();
    world.engine->ApplyPendingLoad();
  }
}
BENCHMARK(BM_FloorBuild);

void BM_MapFrame(benchmark::State& state) {
  MapWorld world(1);
  eng::Engine& e = *world.engine;
  bool toFar = true;
  const uint64_t allocs = bench::Allocations();
  for (auto _ : state) {
    eng::InputFrame in;
    RoleController* hero = RoleController::Instance;
    if (!hero->isHeroMoving && MapController::Instance->lastClickTime > 0.1f) {
      const GridPos target = toFar ? GridPos{10, 10, 0} : GridPos{0, 0, 0};
      toFar = !toFar;
      const WorldPos p = MapController::Instance->getWorldPosFormTilePos(target);
      in.pointerDown = in.pointerUp = true;
      in.downPos = in.upPos = in.pos = e.WorldToScreen({p.x, p.y, 0});
    }
    e.Frame(in);
  }
  // The walk's own work included: a search and its route markers per tap,
  // a continuation and a tween per step.
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::Allocations() - allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MapFrame);

void BM_StartToLobbyFrame(benchmark::State& state) {
  const std::string res = PILGRIM_SOURCE_DIR "/res";
  for (auto _ : state) {
    eng::EngineOptions options;
    options.resRoot = res;
    options.dataDir = fs::temp_directory_path() / "pilgrim-bench-data";
    eng::Engine engine(eng::MakeHeadlessPlatform({1920, 1080}), options);
    GameRoot root;
    root.Init();
    engine.Frame(eng::InputFrame{});
    benchmark::DoNotOptimize(engine.LoadedSceneName());
  }
}
BENCHMARK(BM_StartToLobbyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
