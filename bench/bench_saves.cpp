// Saving into and loading from a slot with a late-game state: 2 000 changed
// cells, 300 flags, 80 floors reached, on an 80-floor tower. The slot lives
// in the system's temporary directory, on this machine's disk, and every
// save is synced. BM_SaveText (the snapshot and its text, no file) and
// BM_WriteUnsynced (the same bytes written and renamed without a sync) split
// BM_SaveSlot into its parts: what is left is the sync.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "map/MapSys.h"
#include "app/GameRoot.h"
#include "TestSupport.h"
#include "state/SaveFile.h"
#include "state/SaveSys.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFloors = 80;
constexpr int kChanges = 2000;

// Every floor open with the hero at (5, 0) and keys on a third of the cells.
std::string WriteTower() {
  static test::Tower tower;
  for (int floor = 1; floor <= kFloors; ++floor) {
    test::FloorArt art = test::OpenFloor(floor, 5, 0);
    for (int y = 0; y < 11; ++y) {
      for (int x = 0; x < 11; ++x) {
        if ((x + y) % 3 == 0 && !(x == 5 && y == 0)) art.rows[10 - y][x] = 'k';
      }
    }
    tower.AddFloor(art);
  }
  tower.Write();
  return tower.root();
}

struct LateGame {
  LateGame() {
    static const std::string tower = WriteTower();
    root = tower;
    eng::EngineOptions options;
    options.resRoot = tower;
    options.dataDir = tower + "/data";
    engine = std::make_unique<eng::Engine>(eng::MakeHeadlessPlatform({1920, 1080}), options);
    game = std::make_unique<GameRoot>();
    game->Init();
    engine->Frame(eng::InputFrame{});
    SaveSys& s = *SaveSys::Instance;
    s.InitSys();
    for (int f = 1; f <= kFloors; ++f) s.setCurFloor(f);
    s.setHeroPos({5, 1});
    s.f_guangGaoTime = 287.25f;
    for (int i = 0; i < 200; ++i) s.setStoryDate(i * 3 + 1, 1);
    for (int i = 0; i < 30; ++i) s.setSelectDate(i + 1, i % 2 + 1);
    for (int i = 0; i < 40; ++i) s.setFanceTriggerDate(i + 1, 1);
    for (int i = 0; i < 30; ++i) s.setBuyNum(i + 1, i % 7);
    for (int i = 0; i < kChanges; ++i) {
      auto c = std::make_shared<CfgMap>();
      c->floor = i % kFloors + 1;
      c->posX = i % 11;
      c->posY = (i / 11) % 11;
      MapSys::Instance->changeDate.push_back(std::move(c));
    }
    engine->TakeLog();
  }
  ~LateGame() {
    game.reset();
    engine.reset();
    // The tower stays for the next benchmark; its saves go.
    std::error_code ec;
    fs::remove_all(root / "data", ec);
  }
  fs::path root;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<GameRoot> game;
};

void BM_SaveSlot(benchmark::State& state) {
  LateGame g;
  for (auto _ : state) {
    if (!SaveSys::Instance->SaveByXml(1)) state.SkipWithError("the save failed");
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(g.root / "data" / SaveSlotFile(1)));
}
BENCHMARK(BM_SaveSlot)->Unit(benchmark::kMillisecond);

void BM_SaveText(benchmark::State& state) {
  LateGame g;
  for (auto _ : state) benchmark::DoNotOptimize(WriteSaveText(SaveSys::Instance->CreateSaveDate()));
}
BENCHMARK(BM_SaveText)->Unit(benchmark::kMillisecond);

void BM_WriteUnsynced(benchmark::State& state) {
  LateGame g;
  const std::string text = WriteSaveText(SaveSys::Instance->CreateSaveDate());
  const fs::path slot = g.root / "data" / SaveSlotFile(1);
  fs::create_directories(slot.parent_path());
  fs::path tmp = slot;
  tmp += ".tmp";
  for (auto _ : state) {
    std::ofstream(tmp, std::ios::binary | std::ios::trunc) << text;
    fs::rename(tmp, slot);
  }
}
BENCHMARK(BM_WriteUnsynced)->Unit(benchmark::kMillisecond);

// Read, check and take the slot: the whole state and the change list are
// replaced and the map scene is requested (it is built on the next frame).
void BM_LoadSlot(benchmark::State& state) {
  LateGame g;
  SaveSys::Instance->SaveByXml(1);
  for (auto _ : state) {
    if (!SaveSys::Instance->LoadByXml(1)) state.SkipWithError("the load failed");
  }
}
BENCHMARK(BM_LoadSlot)->Unit(benchmark::kMillisecond);

}  // namespace
