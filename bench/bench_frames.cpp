// Whole runs of frames: the shipped tower's ending-2 walkthrough played
// headless, and what an idle frame costs and allocates.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "AllocCount.h"
#include "app/Automation.h"
#include "app/GameRoot.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"

namespace {

namespace fs = std::filesystem;

const char* const kWalkthrough = PILGRIM_SOURCE_DIR "/res/walkthrough/ending2.txt";

// Game seconds a script plays: `wait S` plays S, `frames N` N frames, every
// other command one frame (as tools/check_walkthroughs.py counts them).
double GameSeconds(const std::string& script) {
  std::istringstream lines(script);
  std::string line;
  double seconds = 0;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string cmd;
    if (!(words >> cmd) || cmd[0] == '#') continue;
    if (cmd == "wait") {
      double s = 0;
      words >> s;
      seconds += s;
    } else if (cmd == "frames") {
      long n = 0;
      words >> n;
      seconds += static_cast<double>(n) * eng::kFixedFrame;
    } else {
      seconds += eng::kFixedFrame;
    }
  }
  return seconds;
}

struct Headless {
  explicit Headless(const std::string& data) {
    eng::EngineOptions options;
    options.resRoot = PILGRIM_SOURCE_DIR "/res";
    options.dataDir = data;
    engine = std::make_unique<eng::Engine>(eng::MakeHeadlessPlatform({1920, 1080}), options);
    root = std::make_unique<GameRoot>();
    root->Init();
    engine->Frame(eng::InputFrame{});
    runner = std::make_unique<ScriptRunner>(*root, out, err);
  }
  ~Headless() {
    runner.reset();
    root.reset();
    engine.reset();
  }
  std::ostringstream out, err;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<GameRoot> root;
  std::unique_ptr<ScriptRunner> runner;
};

// The real-time factor: game seconds played per wall second (start-up not
// counted), and the frames drawn of those run.
void BM_Walkthrough(benchmark::State& state) {
  std::ifstream file(kWalkthrough);
  std::stringstream text;
  text << file.rdbuf();
  const std::string script = text.str();
  if (script.empty()) {
    state.SkipWithError("no walkthrough at res/walkthrough/ending2.txt");
    return;
  }
  const double gameSeconds = GameSeconds(script);
  const std::string data = (fs::temp_directory_path() / ("pilgrim-bench-walk-" + std::to_string(::getpid()))).string();
  double wall = 0;
  uint64_t frames = 0, drawn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<Headless>(data);
    std::istringstream in(script);
    const uint64_t frames0 = game->engine->FrameCount(), drawn0 = game->engine->DrawnFrames();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const int code = game->runner->Run(in);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (code != 0) {
      state.SkipWithError(("the walkthrough stopped: " + game->err.str()).c_str());
      break;
    }
    frames += game->engine->FrameCount() - frames0;
    drawn += game->engine->DrawnFrames() - drawn0;
    game.reset();
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["x_real_time"] = wall > 0 ? gameSeconds * runs / wall : 0;
  state.counters["frames"] = static_cast<double>(frames) / runs;
  state.counters["drawn"] = static_cast<double>(drawn) / runs;
  fs::remove_all(data);
}
BENCHMARK(BM_Walkthrough)->Unit(benchmark::kMillisecond)->Iterations(3);

// A frame on the map of a new game with nothing moving: what the window
// runs when it wakes for nothing. It should neither lay out nor allocate.
void BM_IdleMapFrame(benchmark::State& state) {
  const std::string data = (fs::temp_directory_path() / ("pilgrim-bench-idle-" + std::to_string(::getpid()))).string();
  Headless game(data);
  game.runner->Execute("press LobbyScene.onBtnNewClicked");
  game.runner->Execute("press StorySys.startWnd");
  game.runner->Execute("wait 1");
  const uint64_t before = bench::Allocations();
  const uint64_t drawn = game.engine->DrawnFrames();
  for (auto _ : state) game.engine->Frame(eng::InputFrame{});
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
  state.counters["drawn"] = static_cast<double>(game.engine->DrawnFrames() - drawn);
  fs::remove_all(data);
}
BENCHMARK(BM_IdleMapFrame);

}  // namespace
