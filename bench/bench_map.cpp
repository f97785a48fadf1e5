// The floor: search, build and one frame of walking, on generated floors.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "AllocCount.h"
#include "BenchGame.h"
#include "TestSupport.h"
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
  static test::Tower tower;
  tower.AddFloor(test::OpenFloor(1, 0, 0));
  test::FloorArt maze;
  maze.floor = 2;
  maze.rows.assign(std::begin(kMaze), std::end(kMaze));
  tower.AddFloor(maze);
  tower.Write();
  return tower.root();
}

struct MapWorld : BenchGame {
  // The floor goes to BenchGame, which stores it as the current floor before entering the map;
  // both floors come from the one tower folder.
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
  // On the maze the bottom row and the right column are open from end to end, so (0, 0) and (10,
  // 10) are joined along them. A change to the drawing must keep the two corners connected, or the
  // check after the loop reports an error.
  mc.endPos = GridPos{10, 10, 0};
  for (auto _ : state) {
    // These four containers belong to the controller and outlive a search. Emptying them puts each
    // iteration at the same start; otherwise a search would meet the cells and costs of the one
    // before.
    mc.search.Clear();
    mc.cost.Clear();
    mc.pathSave.Clear();
    mc.hadSearch.clear();
    mc.AStarSearchPath();
    benchmark::DoNotOptimize(mc.hasNewTouchPoint);
  }
  if (!mc.hasNewTouchPoint) state.SkipWithError("no route found");
  // Undoes the pretended step while the world still exists.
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
    // EnterMap only asks for the map scene. Applying the load here builds the floor inside the
    // iteration without running a whole frame.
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
    // Declared after the engine and so destroyed before it, the order BenchGame keeps too. Both
    // are torn down inside the iteration, so the time covers the shutdown as well as the start.
    GameRoot root;
    root.Init();
    engine.Frame(eng::InputFrame{});
    benchmark::DoNotOptimize(engine.LoadedSceneName());
  }
}
BENCHMARK(BM_StartToLobbyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
