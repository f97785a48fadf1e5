// The solver on one floor of the shipped tower, from the stairs that lead
// there, with the numbers a winning climb has on arriving: the search that
// writes the walkthroughs, confined to one floor, under a second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Solver.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"

namespace {

// A floor in the middle of the climb; the starter tower has only two.
int MidFloor(const solver::Tower& t) { return t.floors[t.floors.size() / 2]; }

// The numbers of the first walkthrough line on the floor ("# floor F (x, y):
// life ..."), so that the hero meets the floor as a real climb does. Without
// a walkthrough, a hero strong enough to fight the floor's monsters.
solver::Numbers ArrivalNumbers(const solver::Tower& t, int floor) {
  solver::Numbers n;
  const std::filesystem::path dir = std::string(PILGRIM_SOURCE_DIR) + "/res/walkthrough";
  for (const char* name : {"ending2.txt", "ending0.txt", "ending1.txt"}) {
    std::ifstream in(dir / name);
    for (std::string line; std::getline(in, line);) {
      int f, x, y;
      if (std::sscanf(line.c_str(), "# floor %d (%d, %d): life %d, attack %d, defence %d, gold %d, keys %d/%d/%d", &f,
                      &x, &y, &n.hp, &n.at, &n.df, &n.gold, &n.yk, &n.bk, &n.rk) == 10 &&
          f == floor) {
        return n;
      }
    }
  }
  int df = 0, at = 0;
  for (const auto* row : t.Rows(floor)) {
    if (row->upObj == nullptr) continue;
    if (const CfgMonster* m = t.MonsterOf(row->upObj->Id)) {
      df = std::max(df, m->df);
      at = std::max(at, m->at);
    }
  }
  n.hp = 20000;
  n.at = df + 20;
  n.df = at / 2;
  n.yk = n.bk = n.rk = 1;
  return n;
}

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
  o.beam = 1000;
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
  start.n = ArrivalNumbers(tower, floor);
  start.top = solver::ClimbRank(floor);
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
