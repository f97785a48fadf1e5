// The cost of a drawn frame of the map through the software renderer, and of
// one monkey action on the starter tower.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "../tests/TestSupport.h"
#include "AllocCount.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "engine/sdl/SdlPlatform.h"
#include "app/Automation.h"
#include "app/GameRoot.h"

namespace {

namespace fs = std::filesystem;

// A new game on the starter tower with its opening window tapped away: the
// floor and the HUD as a player first sees them.
struct StarterGame {
  explicit StarterGame(std::unique_ptr<eng::Platform> platform) {
    const fs::path data = fs::temp_directory_path() / ("pilgrim-bench-stress-" + std::to_string(::getpid()));
    eng::EngineOptions options;
    options.resRoot = PILGRIM_SOURCE_DIR "/res";
    options.dataDir = data.string();
    engine = std::make_unique<eng::Engine>(std::move(platform), options);
    test::UseStarterTables(*engine);
    root = std::make_unique<GameRoot>();
    root->Init();
    engine->Frame(eng::InputFrame{});
    runner = std::make_unique<ScriptRunner>(*root, out, err);
    runner->Execute("press LobbyScene.onBtnNewClicked");
    runner->Execute("press StorySys.startWnd");
    runner->Execute("wait 0.5");
  }
  ~StarterGame() {
    runner.reset();
    root.reset();
    engine.reset();
  }
  std::ostringstream out, err;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<GameRoot> root;
  std::unique_ptr<ScriptRunner> runner;
};

void BM_SoftwareFrame(benchmark::State& state) {
  eng::SdlOptions options;
  options.screenSize = {1920, 1080};
  options.offscreen = true;
  options.drawEveryFrame = true;
  auto platform = eng::MakeSdlPlatform(options);
  if (!platform) {
    state.SkipWithError("no SDL offscreen renderer");
    return;
  }
  StarterGame game(std::move(platform));
  const uint64_t allocs = bench::Allocations();
  for (auto _ : state) game.engine->Frame(eng::InputFrame{});
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::Allocations() - allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);

// Each iteration is one action with its frames, on its own seed, so the mean
// covers every kind of action.
void BM_MonkeyAction(benchmark::State& state) {
  StarterGame game(eng::MakeHeadlessPlatform({1920, 1080}));
  uint64_t seed = 1;
  for (auto _ : state) game.runner->Execute("monkey 1 " + std::to_string(seed++));
}
BENCHMARK(BM_MonkeyAction)->Unit(benchmark::kMicrosecond);

}  // namespace
