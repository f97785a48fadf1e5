// The flight window: rebuilding its 82 rows each time it is shown.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "app/GameRoot.h"
#include "shop/FlySys.h"
#include "state/SaveSys.h"

namespace {

void BM_FlyWndInit(benchmark::State& state) {
  eng::EngineOptions options;
  options.resRoot = PILGRIM_SOURCE_DIR "/res";
  options.dataDir = (std::filesystem::temp_directory_path() / "pilgrim-bench-data").string();
  eng::Engine engine(eng::MakeHeadlessPlatform({1920, 1080}), options);
  GameRoot root;
  root.Init();
  engine.Frame(eng::InputFrame{});
  for (int f : {1, 2, 3, 10, 35, -3}) SaveSys::Instance->setCurFloor(f);
  for (auto _ : state) {
    // Showing rebuilds the rows; the frame then lays them out.
    FlySys::Instance->showFly();
    engine.UpdateLayout();
    state.PauseTiming();
    // Releases the rows of the previous showing, as the frame's end does.
    engine.Frame(eng::InputFrame{});
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FlyWndInit)->Unit(benchmark::kMicrosecond);

}  // namespace
