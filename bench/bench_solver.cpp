// The solver on one floor of the shipped tower, from the stairs that lead
// there: every undominated way through it, under a second.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "Solver.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"

namespace {

// A floor in the middle of the climb; the starter tower has only two.
int MidFloor(const solver::Tower& t) { return t.floors[t.floors.size() / 2]; }

void BM_SolverFloor(benchmark::State& state) {
  eng::EngineOptions options;
  options.resRoot = std::string(PILGRIM_SOURCE_DIR) + "/res";
  options.dataDir = (std::filesystem::temp_directory_path() / "pilgrim-bench-solver").string();
  eng::Engine engine(eng::MakeHeadlessPlatform({1920, 1080}), options);
  ResSvc res;
  res.InitSvc();
  const solver::Tower tower(res);
  const int floor = MidFloor(tower);
  solver::Solver::Options o;
  o.onlyFloor = floor;
  o.maxSeconds = 5;
  const solver::Solver s(tower, o);
  solver::State start = s.NewGame();
  for (const auto& t : res.teleporterCfgDic) {
    if (t->targetFloor == floor) {
      start.floor = floor;
      start.hx = t->targetPosX;
      start.hy = t->targetPosY;
      break;
    }
  }
  size_t explored = 0;
  for (auto _ : state) {
    const auto rep = s.Search(start);
    explored = rep.explored;
    benchmark::DoNotOptimize(rep.kept);
  }
  state.counters["floor"] = floor;
  state.counters["states"] = static_cast<double>(explored);
}
BENCHMARK(BM_SolverFloor)->Unit(benchmark::kMillisecond);

}  // namespace
