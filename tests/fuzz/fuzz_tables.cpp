// Feeds arbitrary text to the table loaders: a broken table must end in a
// TableError (or load), never in a crash, a hang or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "config/ResSvc.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "shell/Constants.h"

namespace {

struct World {
  World() {
    dir = (std::filesystem::temp_directory_path() / ("pilgrim-fuzz-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir + "/ResCfgs");
    eng::EngineOptions options;
    options.resRoot = dir;
    options.dataDir = dir + "/data";
    engine = std::make_unique<eng::Engine>(eng::MakeHeadlessPlatform({640, 360}), options);
  }
  std::string dir;
  std::unique_ptr<eng::Engine> engine;
};

using Loader = void (ResSvc::*)(const std::string&);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  static const std::pair<const char*, Loader> kTables[] = {
      {PathDefine::CfgMapObjUrl, &ResSvc::InitMapObjCfg},
      {PathDefine::CfgMapUrl, &ResSvc::InitMapCfg},
      {PathDefine::CfgTeleporterUrl, &ResSvc::InitTeleporterCfg},
      {PathDefine::CfgStoryUrl, &ResSvc::InitStoryCfg},
      {PathDefine::CfgMapChangeUrl, &ResSvc::InitMapChangeCfg},
      {PathDefine::CfgNumChangeUrl, &ResSvc::InitNumChangeCfg},
      {PathDefine::CfgSelectUrl, &ResSvc::InitSelectCfg},
      {PathDefine::CfgMonsterUrl, &ResSvc::InitMonsterCfg},
      {PathDefine::CfgStoryTriggerUrl, &ResSvc::InitStoryTriggerCfg},
      {PathDefine::CfgWallTriggerUrl, &ResSvc::InitWallTriggerCfg},
      {PathDefine::CfgFenceTriggerUrl, &ResSvc::InitFenceTriggerCfg},
  };
  if (size == 0) return 0;
  // The first byte picks the table, the rest is its file.
  const auto& [path, loader] = kTables[data[0] % std::size(kTables)];
  {
    std::ofstream out(world.dir + "/" + path + ".xml", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  ResSvc res;
  try {
    (res.*loader)(path);
  } catch (const TableError& err) {
    // Every fault names the file and a line.
    const std::string what = err.what();
    if (what.find(".xml:") == std::string::npos) __builtin_trap();
  }
  world.engine->TakeLog();
  return 0;
}
