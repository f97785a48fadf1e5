// Feeds arbitrary text to the table loaders: a broken table must end in a
// TableError (or load and be checked), never in a crash, a hang or undefined
// behaviour.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "config/TableCheck.h"
#include "rules/TableFacts.h"
#include "config/Tables.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;

  if (size == 0) return 0;
  // The first byte picks the table, the rest is its file.
  const TableInfo& table = kTables[data[0] % kTables.size()];
  {
    std::ofstream out(world.dir + "/" + table.path + ".xml", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  ResSvc res;
  try {
    (res.*table.load)(table.path);
    // What loads is checked as --check would: hostile numbers must not
    // overflow there either.
    for (const TableNote& n : CheckTables(res, rules::CheckFacts())) {
      if (n.Text().find(".xml:") == std::string::npos) __builtin_trap();
    }
  } catch (const TableError& err) {
    // Every fault names the file and a line.
    const std::string what = err.what();
    if (what.find(".xml:") == std::string::npos) __builtin_trap();
  }
  world.engine->TakeLog();
  return 0;
}
