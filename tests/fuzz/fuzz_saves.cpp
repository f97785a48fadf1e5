// Feeds arbitrary files to the load of a save slot in a running game on the
// starter tower. A file that is refused must leave the game exactly as it
// was; one that is taken must give a game that saves and reads back the same;
// nothing may crash, hang or overflow, including the floor built from it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "../TestSupport.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "app/GameRoot.h"
#include "state/SaveFile.h"
#include "state/SaveSys.h"

namespace {

struct World {
  World() {
    dir = (std::filesystem::temp_directory_path() / ("pilgrim-fuzz-saves-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    eng::EngineOptions options;
    options.resRoot = PILGRIM_SOURCE_DIR "/res";
    options.dataDir = dir;
    engine = std::make_unique<eng::Engine>(eng::MakeHeadlessPlatform({1280, 720}), options);
    // The seed saves are starter-tower games.
    test::UseStarterTables(*engine);
    root = std::make_unique<GameRoot>();
    root->Init();
    engine->Frame(eng::InputFrame{});
  }
  ~World() {
    root.reset();
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<GameRoot> root;
};

std::string Snapshot() {
  const SaveSys& s = *SaveSys::Instance;
  return WriteSaveText(s.CreateSaveDate()) + std::to_string(s.m_heroDir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  {
    std::ofstream out(world.dir + "/" + SaveSlotFile(1), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  SaveSys& s = *SaveSys::Instance;
  const std::string before = Snapshot();
  const SaveBaseInfo info = s.loadBaseInfo(1);
  const bool loaded = s.LoadByXml(1);
  if (loaded != (info.kind == SaveBaseInfo::Kind::Saved)) __builtin_trap();
  if (!loaded) {
    if (Snapshot() != before) __builtin_trap();  // a refused file changed the game
  } else {
    const std::string text = WriteSaveText(s.CreateSaveDate());
    SaveDate again;
    if (!ParseSaveText(text, again).empty() || WriteSaveText(again) != text) __builtin_trap();
    // The saved floor is built, every change replayed.
    world.engine->Frame(eng::InputFrame{});
  }
  world.engine->TakeLog();
  world.engine->TakeSounds();
  return 0;
}
