// The whole game under stress: the monkey's long runs on the starter tower,
// the same script replaying byte for byte, a breach stopping the run with
// what is needed to replay it, and hostile input to the binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "app/Automation.h"

namespace {

namespace fs = std::filesystem;

using GameRun = test::BinaryRun;

// The binary on the starter tower, with a fresh data directory unless the
// options name one.
GameRun RunScript(const std::string& script, const std::string& mode = "--headless") {
  return test::RunBinary(mode + " " + test::StarterArgs(), script);
}

class MonkeyLongRun : public testing::TestWithParam<int> {};

// Twenty thousand random actions from the lobby on: every invariant holds
// after each, and the game ends in a state that still parses.
TEST_P(MonkeyLongRun, TwentyThousandActionsOnTheStarterTower) {
  const GameRun run = RunScript("monkey 20000 " + std::to_string(GetParam()) + "\nstate\n");
  ASSERT_EQ(run.exitCode, 0) << run.err.substr(0, 4000);
  const auto state = nlohmann::json::parse(run.out);
  EXPECT_TRUE(state["live"]["objects"].is_number_unsigned());
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyLongRun, testing::Values(1, 20261224, 987654321));

// The same script, random play included, gives the same final state byte for
// byte, headless and offscreen.
TEST(Monkey, TheSameScriptReplaysByteForByte) {
  const std::string script =
      "monkey 1000 5\nstate\nmonkey 1000 6\nstate\n";
  for (const char* mode : {"--headless", "--offscreen --size 1280x720"}) {
    const GameRun first = RunScript(script, mode);
    const GameRun second = RunScript(script, mode);
    ASSERT_EQ(first.exitCode, 0) << mode << ": " << first.err.substr(0, 4000);
    ASSERT_EQ(second.exitCode, 0) << mode << ": " << second.err.substr(0, 4000);
    EXPECT_EQ(first.out, second.out) << mode;
  }
}

// The commands a monkey run logs, "monkey K: COMMAND", without the prefix.
std::vector<std::string> MonkeyTrace(const nlohmann::json& state) {
  std::vector<std::string> out;
  for (const auto& l : state["log"]) {
    const std::string line = l;
    const size_t colon = line.find(": ");
    if (line.rfind("monkey ", 0) == 0 && line.rfind("monkey: ", 0) != 0 && colon != std::string::npos) {
      out.push_back(line.substr(colon + 2));
    }
  }
  return out;
}

// What the monkey did is in its log as a script: run as one, it plays the
// same game to the same state.
TEST(Monkey, ItsLogIsTheScriptThatReplaysIt) {
  const GameRun run = RunScript("monkey 400 11\nstate\n");
  ASSERT_EQ(run.exitCode, 0) << run.err.substr(0, 4000);
  const nlohmann::json played = nlohmann::json::parse(run.out);
  std::string script;
  for (const std::string& command : MonkeyTrace(played)) script += command + "\n";
  const GameRun replay = RunScript(script + "state\n");
  ASSERT_EQ(replay.exitCode, 0) << replay.err.substr(0, 4000);
  const nlohmann::json replayed = nlohmann::json::parse(replay.out);
  for (const char* key : {"scene", "SaveSys", "windows", "texts", "map", "changeDate", "controls"}) {
    EXPECT_EQ(played[key], replayed[key]) << key;
  }
}

// A seed plays the same under every compiler: each draw of the generator
// is a statement of its own, never one of two arguments of a call, whose
// order of evaluation the compiler picks (GCC and Clang differ). The digest
// is that of the commands of seed 11's first 300 actions on the starter
// tower; one that changes on purpose (the monkey or what it can reach was
// changed) is replaced by the one the failure names.
constexpr uint64_t kSeed11Digest = 9930663762291861658ull;

TEST(Monkey, ASeedPlaysTheSameUnderEveryCompiler) {
  const GameRun run = RunScript("monkey 300 11\nstate\n");
  ASSERT_EQ(run.exitCode, 0) << run.err.substr(0, 4000);
  const std::vector<std::string> trace = MonkeyTrace(nlohmann::json::parse(run.out));
  uint64_t digest = 14695981039346656037ull;  // FNV-1a
  std::string shown;
  for (const std::string& command : trace) {
    for (const char c : command + "\n") digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    if (shown.size() < 2000) shown += command + "\n";
  }
  EXPECT_EQ(digest, kSeed11Digest) << "the first commands:\n" << shown;
}

// A breach stops the run at the first action after it, naming the action,
// the seed and the state, as a script error.
TEST(Monkey, TheFirstBreachStopsTheRunWithItsActionAndSeed) {
  const GameRun run = RunScript(
      "press LobbyScene.onBtnNewClicked\npress StorySys.startWnd\nset i_heroPosX 50\nmonkey 40 7\nstate\n");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err.rfind("script:4: monkey action 1 of 40, seed 7: the hero's registered cell [50,", 0), 0u)
      << run.err;
  // The state at the breach, whole, as the one line on standard output.
  const auto state = nlohmann::json::parse(run.out);
  EXPECT_EQ(state["scene"], "Map");
  EXPECT_EQ(state["map"]["hero"][0], 50);
}

// A slot written by hand (spaces about a number, a name of its own) loads as
// well as the game's own, though no save writes its bytes again: no breach.
TEST(Monkey, ASlotWrittenByHandIsNoBreach) {
  const std::string data = test::MakeTempDir("monkey-hand");
  std::ofstream(data + "/byXML4.txt")
      << "<save name=\"存档四\"><curFloor>1</curFloor><heroPosX>5</heroPosX><heroPosY>0</heroPosY>"
         "<yellowKeyNum>0</yellowKeyNum><blueKeyNum>0</blueKeyNum><redKeyNum>0</redKeyNum>"
         "<fanZhuanNum>0</fanZhuanNum><jieDuNum>0</jieDuNum><hp> 12 </hp><at>15</at><df>10</df><gold>1136</gold>"
         "<duNum>0</duNum><leaderIndex>0</leaderIndex><xinRenNum>0</xinRenNum><ZYJNum>20</ZYJNum>"
         "<JDYNum>20</JDYNum><guangGaoTime>0</guangGaoTime></save>\n";
  const GameRun run = RunScript("monkey 500 1\n", "--headless --data " + data);
  EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 4000);
  fs::remove_all(data);
}

TEST(Monkey, BadArgumentsAreScriptErrors) {
  for (const auto& [line, reason] : {std::pair{"monkey 10\n", "usage: monkey N SEED"},
                                     std::pair{"monkey -1 3\n", "action count must not be negative"},
                                     std::pair{"monkey 5 x\n", "seed 'x' is not an integer"}}) {
    const GameRun run = RunScript(line);
    EXPECT_EQ(run.exitCode, 2) << line;
    EXPECT_NE(run.err.find(std::string("script:1: ") + reason), std::string::npos) << run.err;
  }
}

// The counts of live objects, continuations and tweens follow what the game
// holds: a floor's worth of objects comes and goes with the map scene.
TEST(Monkey, TheStateCountsLiveObjectsTimersAndTweens) {
  test::Game game(PILGRIM_SOURCE_DIR "/res", {1920, 1080}, nullptr, {}, test::StarterCfgDir());
  std::ostringstream out, err;
  ScriptRunner runner(game.root(), out, err);
  const auto live = [&] { return runner.State()["live"]; };
  const auto lobby = live();
  runner.Execute("press LobbyScene.onBtnNewClicked");
  runner.Execute("press StorySys.startWnd");
  runner.Execute("wait 0.2");
  runner.Execute("tap-cell 8 4");
  const auto walking = live();
  EXPECT_GE(walking["objects"].get<size_t>(), lobby["objects"].get<size_t>() + 121);
  EXPECT_GE(walking["timers"].get<size_t>(), 1u);
  EXPECT_EQ(walking["tweens"], 1);
  runner.Execute("wait 4");
  EXPECT_EQ(live()["tweens"], 0);
}

// The save window on a disk that fails: the slot keeps the save it had, the
// player is told, and the game plays on; once the disk is well, saves work.
class FailingDisk : public eng::FileOps {
 public:
  enum Step { AtOpen, AtWrite, AtRename };
  explicit FailingDisk(Step step) : step_(step) {}
  int Open(const std::string& path) override {
    if (step_ == AtOpen) return Fail(EROFS);
    return FileOps::Open(path);
  }
  long Write(int fd, const char* data, size_t size) override {
    if (step_ == AtWrite) return Fail(ENOSPC);
    return FileOps::Write(fd, data, size);
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (step_ == AtRename) return Fail(EIO);
    return FileOps::Rename(from, to);
  }

 private:
  static int Fail(int err) {
    errno = err;
    return -1;
  }
  Step step_;
};

bool Says(const nlohmann::ordered_json& state, const std::string& text) {
  for (const auto& [key, value] : state["texts"].items()) {
    if (value == text) return true;
  }
  return false;
}

TEST(SaveFaults, AFailedSaveKeepsTheSlotTellsThePlayerAndTheGamePlaysOn) {
  for (FailingDisk::Step step : {FailingDisk::AtOpen, FailingDisk::AtWrite, FailingDisk::AtRename}) {
    SCOPED_TRACE(static_cast<int>(step));
    const std::string data = test::MakeTempDir("savefault");
    test::Game game(PILGRIM_SOURCE_DIR "/res", {1920, 1080}, nullptr, data, test::StarterCfgDir());
    std::ostringstream out, err;
    ScriptRunner runner(game.root(), out, err);
    for (const char* line : {"press LobbyScene.onBtnNewClicked", "press StorySys.startWnd", "wait 0.2",
                             "show SaveSys.saveWnd", "press SaveWnd.onBtn01Clciked", "wait 1.5"}) {
      runner.Execute(line);
    }
    const std::string before = test::ReadFileText(data + "/byXML1.txt");
    ASSERT_FALSE(before.empty());

    game.engine().SetFileOps(std::make_shared<FailingDisk>(step));
    runner.Execute("tap-cell 8 4");
    runner.Execute("wait 3");
    runner.Execute("show SaveSys.saveWnd");
    runner.Execute("press SaveWnd.onBtn01Clciked");
    const auto failed = runner.State();
    EXPECT_TRUE(Says(failed, "保存失败")) << failed["texts"].dump();
    EXPECT_EQ(test::ReadFileText(data + "/byXML1.txt"), before);
    EXPECT_FALSE(fs::exists(data + "/byXML1.txt.tmp"));
    EXPECT_FALSE(fs::exists(data + "/byXML2.txt"));
    bool logged = false;
    for (const auto& line : failed["log"]) logged = logged || line.get<std::string>().rfind("cannot save ", 0) == 0;
    EXPECT_TRUE(logged) << failed["log"].dump();

    // Still playing: the hero walks back, and a save on a well disk is new.
    runner.Execute("wait 1.5");
    runner.Execute("tap-cell 5 1");
    runner.Execute("wait 3");
    EXPECT_EQ(runner.State()["map"]["hero"], nlohmann::ordered_json::array({5, 1}));
    game.engine().SetFileOps(nullptr);
    runner.Execute("show SaveSys.saveWnd");
    runner.Execute("press SaveWnd.onBtn01Clciked");
    EXPECT_TRUE(Says(runner.State(), "保存成功"));
    EXPECT_NE(test::ReadFileText(data + "/byXML1.txt"), before);
    fs::remove_all(data);
  }
}

// A script of random bytes stops at its first line with one clear message
// the terminal can show; so does one endless line.
TEST(HostileInput, AScriptOfRandomBytesIsOneClearError) {
  std::mt19937_64 gen(77);
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(gen() & 0xff));
  bytes[0] = '\x01';  // no blank or comment before the first word
  for (const std::string& script : {bytes, std::string(300000, 'z')}) {
    const GameRun run = RunScript(script);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.rfind("script:1: ", 0), 0u) << run.err.substr(0, 300);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err.substr(0, 300);
    // No control byte reaches the terminal.
    EXPECT_TRUE(std::all_of(run.err.begin(), run.err.end() - 1, [](char c) {
      return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
    }));
  }
}

TEST(HostileInput, ScreenSizesBeyondAnyScreenAreRefused) {
  for (const char* size : {"0x0", "1x1", "100000x100000", "-1920x1080", "1920x-5", "x", "1920x1080x3", "99999999999x5"}) {
    const GameRun run = RunScript("state\n", std::string("--headless --size ") + size);
    EXPECT_EQ(run.exitCode, 64) << size;
    EXPECT_EQ(run.err.rfind(std::string("error: --size '") + size + "' ", 0), 0u) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  // The smallest and the largest allowed sizes start.
  for (const char* size : {"64x64", "16384x64"}) {
    const GameRun run = RunScript("monkey 20 1\nstate\n", std::string("--headless --size ") + size);
    EXPECT_EQ(run.exitCode, 0) << size << ": " << run.err;
  }
}

TEST(HostileInput, ADataPathThatIsAFileIsRefused) {
  const std::string dir = test::MakeTempDir("datafile");
  std::ofstream(dir + "/save") << "not a folder";
  const GameRun run = RunScript("state\n", "--headless --data " + dir + "/save");
  EXPECT_EQ(run.exitCode, 66);
  EXPECT_EQ(run.err, "error: --data '" + dir + "/save' is not a directory\n");
  EXPECT_EQ(test::ReadFileText(dir + "/save"), "not a folder");
  fs::remove_all(dir);
}

}  // namespace
