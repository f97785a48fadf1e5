// The game binary: a window by default, or driven by a script offscreen or
// headless (see the README's automation section).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "config/ResSvc.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "engine/sdl/SdlPlatform.h"
#include "shell/Automation.h"
#include "shell/Constants.h"
#include "shell/GameRoot.h"

namespace fs = std::filesystem;

namespace {

// The resource root next to the binary's checkout when "res" is not in the
// working directory, so build/pilgrim starts from anywhere.
std::string DefaultResRoot() {
  if (fs::is_directory("res")) return "res";
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
      if (fs::is_directory(dir / "res" / "ResCfgs")) return (dir / "res").string();
    }
  }
  return "res";
}

// Sizes a phone or a monitor has; beyond them the offscreen surface alone
// would take gigabytes, below them no window is readable.
constexpr int kMinSide = 64;
constexpr int kMaxSide = 16384;

// "WxH" in pixels; an empty string, or the reason it is refused.
std::string ParseSize(const std::string& text, eng::Vec2& size) {
  const size_t x = text.find('x');
  const auto side = [](const std::string& part, int& out) {
    if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(part);
    return true;
  };
  int w = 0, h = 0;
  if (x == std::string::npos || !side(text.substr(0, x), w) || !side(text.substr(x + 1), h)) {
    return "is not WIDTHxHEIGHT in whole pixels (for example 1920x1080)";
  }
  if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) {
    return "is out of range: each side from " + std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) +
           " pixels";
  }
  size = {static_cast<float>(w), static_cast<float>(h)};
  return {};
}

const char* const kTablePaths[] = {
    PathDefine::CfgMapObjUrl,      PathDefine::CfgMapUrl,          PathDefine::CfgTeleporterUrl,
    PathDefine::CfgStoryUrl,       PathDefine::CfgMapChangeUrl,    PathDefine::CfgNumChangeUrl,
    PathDefine::CfgSelectUrl,      PathDefine::CfgMonsterUrl,      PathDefine::CfgStoryTriggerUrl,
    PathDefine::CfgWallTriggerUrl, PathDefine::CfgFenceTriggerUrl,
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Pilgrim: a tower of floors, keys, doors and demons"};
  bool headless = false;
  bool offscreen = false;
  bool echoLog = false;
  std::string script;
  std::string resRoot;
  std::string cfgDir;
  std::string dataDir;
  std::string sizeText = "1920x1080";
  app.add_flag("--headless", headless, "run without SDL: no window, no sound, no pictures");
  app.add_flag("--offscreen", offscreen, "draw frames offscreen (for screenshots) instead of in a window");
  app.add_option("--script", script, "run the automation commands of FILE ('-' for standard input)");
  app.add_option("--res", resRoot, "resource root (default: res)");
  app.add_option("--cfg", cfgDir, "read the eleven tables from DIR (map.xml, mapObj.xml, ...)");
  app.add_option("--data", dataDir, "private data directory (save files)");
  app.add_option("--size", sizeText, "screen size in pixels, WxH (default 1920x1080)");
  app.add_flag("--log", echoLog, "print the diagnostic log on standard error");
  CLI11_PARSE(app, argc, argv);

  if (headless && offscreen) {
    std::cerr << "error: choose one of --headless and --offscreen" << std::endl;
    return 64;
  }
  if ((headless || offscreen) && script.empty()) {
    std::cerr << "error: --headless and --offscreen need --script FILE" << std::endl;
    return 64;
  }
  eng::Vec2 size;
  if (const std::string fault = ParseSize(sizeText, size); !fault.empty()) {
    std::cerr << "error: --size '" << sizeText << "' " << fault << std::endl;
    return 64;
  }
  if (resRoot.empty()) resRoot = DefaultResRoot();
  if (!fs::is_directory(resRoot)) {
    std::cerr << "error: resource root '" << resRoot << "' is not a directory" << std::endl;
    return 66;
  }
  if (!cfgDir.empty() && !fs::is_directory(cfgDir)) {
    std::cerr << "error: --cfg '" << cfgDir << "' is not a directory" << std::endl;
    return 66;
  }

  if (std::error_code ec; !dataDir.empty() && fs::exists(dataDir, ec) && !fs::is_directory(dataDir, ec)) {
    std::cerr << "error: --data '" << dataDir << "' is not a directory" << std::endl;
    return 66;
  }

  std::unique_ptr<eng::Platform> platform;
  if (headless) {
    platform = eng::MakeHeadlessPlatform(size);
  } else {
    eng::SdlOptions options;
    options.screenSize = size;
    options.offscreen = offscreen;
    platform = eng::MakeSdlPlatform(options);
    if (!platform) return 69;
  }

  std::ifstream scriptFile;
  if (!script.empty() && script != "-") {
    scriptFile.open(script);
    if (!scriptFile) {
      std::cerr << "error: cannot read script '" << script << "'" << std::endl;
      return 66;
    }
  }

  eng::EngineOptions engineOptions;
  engineOptions.resRoot = resRoot;
  engineOptions.dataDir = dataDir;
  eng::Engine engine(std::move(platform), engineOptions);
  engine.SetEchoLog(echoLog || script.empty());
  if (!cfgDir.empty()) {
    for (const char* path : kTablePaths) {
      const std::string name = fs::path(path).filename().string();
      engine.OverrideTextResource(path, (fs::path(cfgDir) / (name + ".xml")).string());
    }
  }

  GameRoot root;
  try {
    root.Init();
  } catch (const TableError& err) {
    std::cerr << "error: " << err.what() << std::endl;
    return 65;
  }

  if (script.empty()) {
    while (engine.Frame()) {
    }
    return 0;
  }
  ScriptRunner runner(root, std::cout, std::cerr);
  // The lobby is requested by start-up; let it load before the first command.
  engine.Frame(eng::InputFrame{});
  return runner.Run(script == "-" ? std::cin : scriptFile);
}
