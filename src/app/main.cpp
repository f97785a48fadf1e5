// The game binary: a window by default, or driven by a script offscreen or
// headless (see the README's automation section).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstring>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "ads/AdNetwork.h"
#include "ads/AdsSvc.h"
#include "config/ResSvc.h"
#include "config/TableCheck.h"
#include "config/Tables.h"
#include "rules/FightCheck.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlPng.h"
#include "app/Automation.h"
#include "app/DumpRules.h"
#include "app/Recording.h"
#include "rules/TableFacts.h"
#include "config/Constants.h"
#include "app/GameRoot.h"
#include "ui/WindowDesc.h"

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

// A custom tower: the eleven tables from DIR instead of the resource root.
void OverrideTables(eng::Engine& engine, const std::string& cfgDir) {
  if (cfgDir.empty()) return;
  for (const TableInfo& t : kTables) engine.OverrideTextResource(t.path, (fs::path(cfgDir) / t.fileName).string());
}

// --check: loads the tables as the game does and reports every fault found
// in them, and in the pictures they name, one "FILE:LINE: fault" a line.
int CheckData(const std::string& resRoot, const std::string& cfgDir) {
  eng::EngineOptions options;
  options.resRoot = resRoot;
  options.dataDir = (fs::temp_directory_path() / "pilgrim-check").string();
  eng::Engine engine(eng::MakeHeadlessPlatform({1920, 1080}), options);
  OverrideTables(engine, cfgDir);
  ResSvc svc;
  try {
    svc.InitSvc();
  } catch (const TableError& err) {
    // The loader stops at the first malformed table, as the game would.
    std::cout << err.what() << std::endl;
    std::cerr << "check: a malformed table stops the load; the tables after it were not checked" << std::endl;
    return 65;
  }
  std::vector<TableNote> faults;
  for (const TableInfo& t : kTables) {
    std::error_code ec;
    const std::string file = engine.TextResourceFile(t.path);
    // A FIFO or a folder in a table's place is passed over like a missing
    // file, but its author should hear what it is.
    if (!fs::is_regular_file(file, ec)) {
      faults.push_back({file, 1, fs::exists(file, ec) ? "the table is not a regular file" : "the table does not exist"});
    }
  }
  // Pictures are decoded as the window would: one that claims too many
  // pixels, or does not decode, is never drawn.
  std::set<std::string> probed;
  const PictureProbe probe = [&probed](const std::string& file) {
    std::error_code ec;
    probed.insert(fs::weakly_canonical(file, ec).string());
    return eng::sdl::PictureFault(file);
  };
  for (TableNote& n : CheckTables(svc, rules::CheckFacts(), probe)) faults.push_back(std::move(n));
  // The pictures the code names (windows, portraits) are every other one
  // under Img/; those the tables name were reported on their rows.
  std::vector<fs::path> pictures;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(fs::path(resRoot) / "Img", ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string ext = it->path().extension().string();
    if ((ext == ".png" || ext == ".jpg") && !it->is_directory(ec)) pictures.push_back(it->path());
  }
  std::sort(pictures.begin(), pictures.end());
  for (const fs::path& file : pictures) {
    if (probed.count(fs::weakly_canonical(file, ec).string())) continue;
    if (std::string fault = eng::sdl::PictureFault(file.string()); !fault.empty()) {
      faults.push_back({file.string(), 1, "the picture " + fault});
    }
  }
  // A font that is no regular file (a FIFO named like one) is passed over
  // by the window, which then shows a system font or no text at all.
  for (auto it = fs::directory_iterator(fs::path(resRoot) / "Font", ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if ((ext == ".ttf" || ext == ".ttc" || ext == ".otf") && !fs::is_regular_file(it->path(), ec)) {
      faults.push_back({it->path().string(), 1, "the font is not a regular file, and is passed over"});
    }
  }
  ec.clear();
  // Fights end after ten seconds anyway; a monster no hero can finish in
  // reasonable time is a fault of the tower's numbers all the same.
  for (TableNote& n : rules::LongFights(svc)) faults.push_back(std::move(n));
  for (const TableNote& n : faults) std::cout << n.Text() << '\n';
  std::cout.flush();
  std::cerr << "check: " << faults.size() << (faults.size() == 1 ? " fault" : " faults") << std::endl;
  return faults.empty() ? 0 : 65;
}

// A crash names the recording it leaves behind; the message is made before,
// as a signal handler may only write it.
char g_crashNote[512];
size_t g_crashNoteLength = 0;

extern "C" void OnCrash(int sig) {
  if (g_crashNoteLength > 0) {
    const ssize_t ignored = ::write(STDERR_FILENO, g_crashNote, g_crashNoteLength);
    (void)ignored;
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void NameRecordingOnCrash(const std::string& path) {
  const std::string note = "pilgrim: crashed; the session so far is recorded in " + path + "\n";
  g_crashNoteLength = std::min(note.size(), sizeof g_crashNote);
  std::memcpy(g_crashNote, note.data(), g_crashNoteLength);
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, OnCrash);
}

// The first lines of a recording: how to replay it. No path of the machine
// goes into it; the tables and the save slots must be the session's own.
void WriteRecordingHeader(Recording& rec, bool window, const std::string& ads, const std::string& size) {
  std::string replay = "pilgrim --headless";
  if (!window && size != "1920x1080") replay += " --size " + size;
  if (ads != "scripted") replay += " --ads " + ads;
  rec.Line(std::string("# A session ") + (window ? "played in the window" : "run from a script") + ", recorded by --record.");
  rec.Line("# Replay: " + replay + " --script FILE, with the same tables (--cfg) and the save slots the session began with (--data).");
}

#ifdef __EMSCRIPTEN__
// The page's state, for the browser tests: only read; what they do, they do
// by touch and keys, as a player would.
std::unique_ptr<ScriptRunner> g_stateReader;
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
extern "C" EMSCRIPTEN_KEEPALIVE const char* pilgrim_state() {
  static std::string text;
  text = g_stateReader ? DumpJson(g_stateReader->PeekState(eng::E().LogSerial())) : "null";
  return text.c_str();
}
#endif

int main(int argc, char** argv) {
  CLI::App app{"Pilgrim: a tower of floors, keys, doors and demons"};
  bool headless = false;
  bool offscreen = false;
  bool echoLog = false;
  bool check = false;
  bool dumpRules = false;
  std::string script;
  std::string recordFile;
  std::string resRoot;
  std::string cfgDir;
  std::string dataDir;
  std::string sizeText = "1920x1080";
  app.add_flag("--headless", headless, "run without SDL: no window, no sound, no pictures");
  app.add_flag("--offscreen", offscreen, "draw frames offscreen (for screenshots) instead of in a window");
  app.add_option("--script", script, "run the automation commands of FILE ('-' for standard input)");
  app.add_option("--record", recordFile, "write the session as it is played into FILE, as an automation script");
  app.add_option("--res", resRoot, "resource root (default: res)");
  app.add_option("--cfg", cfgDir, "read the eleven tables from DIR (map.xml, mapObj.xml, ...)");
  app.add_option("--data", dataDir, "private data directory (save files)");
  app.add_option("--size", sizeText, "screen size in pixels, WxH (default 1920x1080)");
  std::string adsProvider;
  app.add_option("--ads", adsProvider, "advert network: offline, demo or scripted (default: demo in the window, "
                                       "scripted with --headless or --offscreen)")
      ->check(CLI::IsMember({"offline", "demo", "scripted"}));
  app.add_flag("--log", echoLog, "print the diagnostic log on standard error");
  app.add_flag("--check", check,
               "check the tables and the pictures they name; each fault as FILE:LINE: fault, exit 65 if any");
  app.add_flag("--dump-rules", dumpRules,
               "print, as JSON, the tables' fields, the climb, the fixed ids and the rules' tables, then exit");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help is a success; any other fault of the command line is a usage
    // error like the ones below, whatever number the parser picked for it.
    const int code = app.exit(e);
    return code == 0 ? 0 : 64;
  }

  if (dumpRules) {
    std::cout << DumpRules();
    return 0;
  }
  if (headless && offscreen) {
    std::cerr << "error: choose one of --headless and --offscreen" << std::endl;
    return 64;
  }
  if ((headless || offscreen) && script.empty()) {
    std::cerr << "error: --headless and --offscreen need --script FILE" << std::endl;
    return 64;
  }
  if (!recordFile.empty() && !script.empty() && !headless && !offscreen) {
    // A script in the window runs on the window's real clock, which its
    // commands do not write down.
    std::cerr << "error: --record with --script needs --headless or --offscreen" << std::endl;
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
  if (check) return CheckData(resRoot, cfgDir);

  // Before the game starts: a recording that cannot be written says so at
  // once, not after an hour of play.
  std::unique_ptr<Recording> recording;
  if (!recordFile.empty()) {
    std::string why;
    recording = Recording::Open(recordFile, why);
    if (!recording) {
      std::cerr << "error: --record '" << recordFile << "' cannot be written: " << why << std::endl;
      return 73;
    }
    NameRecordingOnCrash(recordFile);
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
  // On the heap: in the browser the window's frames run after main() has
  // returned (RunWindowLoop).
  auto engineOwner = std::make_unique<eng::Engine>(std::move(platform), engineOptions);
  eng::Engine& engine = *engineOwner;
  if (!engine.DataDirRefused().empty()) {
    // Saves there could be read or replaced by someone else.
    std::cerr << "error: " << engine.DataDirRefused() << std::endl;
    return 66;
  }
  engine.SetEchoLog(echoLog || script.empty());
  OverrideTables(engine, cfgDir);

  if (adsProvider.empty()) adsProvider = (headless || offscreen) ? "scripted" : "demo";
  std::unique_ptr<GameRoot> rootOwner;
  try {
    rootOwner = std::make_unique<GameRoot>();
    rootOwner->adsSvc->UseNetwork(ads::MakeAdNetwork(adsProvider));
    rootOwner->Init();
  } catch (const TableError& err) {
    std::cerr << "error: " << err.what() << std::endl;
    return 65;
  } catch (const WindowError& err) {
    // A window description that does not resolve: the build's fault, not the data's.
    std::cerr << "error: window " << err.what() << std::endl;
    return 70;
  }
  GameRoot& root = *rootOwner;
  if (recording) WriteRecordingHeader(*recording, script.empty(), adsProvider, sizeText);

  if (script.empty()) {
#ifdef __EMSCRIPTEN__
    static std::ostringstream sink;
    g_stateReader = std::make_unique<ScriptRunner>(root, sink, sink);
#endif
    // The game goes before the engine it stands on.
    struct Session {
      std::unique_ptr<eng::Engine> engine;
      std::unique_ptr<GameRoot> root;
#ifdef __EMSCRIPTEN__
      ~Session() { g_stateReader.reset(); }
#endif
    };
    auto session = std::make_shared<Session>();
    session->engine = std::move(engineOwner);
    session->root = std::move(rootOwner);
    if (recording) {
      // The replay loads the lobby in a frame of the fixed clock before its
      // first line; so does the recorded session, and its first recorded
      // frame is drawn afresh in both (its resize, in the replay).
      session->engine->Frame(eng::InputFrame{}, eng::kFixedFrame, eng::kFixedFrame);
      recording->RecordFrames(*session->engine);
      std::shared_ptr<Recording> rec = std::move(recording);
      bool first = true;
      const auto frame = [session, rec, first]() mutable {
        if (!first) return session->engine->Frame();
        first = false;
        eng::InputFrame in = session->engine->GetPlatform().PollInput(0);
        in.redraw = true;
        return session->engine->Frame(in);
      };
      try {
        eng::RunWindowLoop(frame);
      } catch (const std::exception& ex) {
        std::cerr << "error: " << ex.what() << " (the session so far is recorded in " << recordFile << ")" << std::endl;
        return 70;
      }
      return 0;
    }
    eng::RunWindowLoop([session] { return session->engine->Frame(); });
    return 0;
  }
  ScriptRunner runner(root, std::cout, std::cerr);
  runner.RecordInto(recording.get());
  // The lobby is requested by start-up; let it load before the first command.
  engine.Frame(eng::InputFrame{});
  return runner.Run(script == "-" ? std::cin : scriptFile);
}
