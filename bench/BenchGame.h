// A headless game standing on a floor of a benchmark's own tower, built the
// way a new game enters the map; the benchmarks time what follows.
#pragma once

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "map/MapSys.h"
#include "app/GameRoot.h"
#include "state/SaveSys.h"

struct BenchGame {
  explicit BenchGame(const std::string& tower, int floor = 1) {
    eng::EngineOptions options;
    options.resRoot = tower;
    options.dataDir = tower + "/data";
    engine = std::make_unique<eng::Engine>(eng::MakeHeadlessPlatform({1920, 1080}), options);
    root = std::make_unique<GameRoot>();
    root->Init();
    engine->Frame(eng::InputFrame{});
    SaveSys::Instance->InitSys();
    SaveSys::Instance->i_curFloor.Store(floor);
    MapSys::Instance->EnterMap();
    for (int i = 0; i < 11; ++i) engine->Frame(eng::InputFrame{});
  }
  ~BenchGame() {
    // The root's windows live in the engine's tree: it goes first.
    root.reset();
    engine.reset();
  }
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;

  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<GameRoot> root;
};
