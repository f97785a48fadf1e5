// Recorded sessions: --record writes what was played as a script that the
// headless game replays to the same state, a whole line at a time.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include "TestSupport.h"
#include "app/Automation.h"
#include "app/Recording.h"

namespace {

namespace fs = std::filesystem;

bool SameInput(const eng::InputFrame& a, const eng::InputFrame& b) {
  // Where the pointer went down or up counts only in a frame where it did.
  return a.quit == b.quit && a.pointerDown == b.pointerDown && a.pointerUp == b.pointerUp &&
         a.pointerHeld == b.pointerHeld && (!a.pointerDown || a.downPos == b.downPos) &&
         (!a.pointerUp || a.upPos == b.upPos) && a.pos == b.pos &&
         a.wheel == b.wheel && a.back == b.back && a.keysDown == b.keysDown && a.keysHeld == b.keysHeld &&
         a.hover == b.hover && a.resized == b.resized && a.redraw == b.redraw && a.background == b.background;
}

// What the window reads, frame after frame, written as `frame` events and
// read back: the very same input, each frame carrying what the one before
// left (the pointer held, a mouse over the window, the keys held).
TEST(Recording, EveryFrameOfTheWindowReadsBackAsItCame) {
  using eng::Key;
  using eng::KeyBit;
  std::vector<eng::InputFrame> frames(12);
  frames[0].resized = eng::Vec2{1366, 705};  // the window's own size comes first
  frames[0].redraw = true;
  frames[1].hover = true;
  frames[1].pos = {100.5f, 200.25f};  // a mouse moved in, on a high-DPI screen
  frames[2] = frames[1];
  frames[2].pointerDown = frames[2].pointerUp = true;  // a click within one frame
  frames[2].downPos = frames[2].upPos = frames[2].pos = {0.1f, 1079.9f};
  frames[3] = frames[2];
  frames[3].pointerUp = false;  // pressed, dragged on in the same frame
  frames[3].pointerHeld = true;
  frames[3].downPos = {300, 300};
  frames[3].pos = {311, 300};
  frames[3].upPos = {};
  frames[4] = frames[3];
  frames[4].pointerDown = false;
  frames[4].pos = {-20, 300};  // held past the window's edge
  frames[5] = frames[4];
  frames[5].pointerHeld = false;
  frames[5].pointerUp = true;
  frames[5].upPos = frames[5].pos = {400, 310};
  frames[6] = frames[5];
  frames[6].pointerUp = false;
  frames[6].keysDown = KeyBit(Key::Up) | KeyBit(Key::Escape);  // an arrow held, Escape tapped
  frames[6].keysHeld = KeyBit(Key::Up);
  frames[6].back = true;
  frames[6].wheel = -1.5f;
  frames[7] = frames[6];
  frames[7].keysDown = 0;
  frames[7].back = true;  // a phone's back button, no Escape
  frames[7].wheel = 0;
  frames[7].keysHeld = KeyBit(Key::Up) | KeyBit(Key::Enter);  // held without going down here
  frames[8] = frames[7];
  frames[8].back = false;
  frames[8].keysHeld = 0;
  frames[8].hover = false;  // a finger took over
  frames[8].pointerDown = true;
  frames[8].pointerHeld = true;
  frames[8].downPos = frames[8].pos = {50, 60};
  frames[9] = frames[8];
  frames[9].pointerDown = false;
  frames[9].background = true;
  frames[10] = frames[9];
  frames[10].background = false;
  frames[10].resized = eng::Vec2{705, 1366};
  frames[11] = frames[10];
  frames[11].resized.reset();
  frames[11].quit = true;

  CarriedInput written, read;
  eng::Vec2 screen = kReplayScreen;
  eng::Vec2 actual = kReplayScreen;
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    if (frames[i].resized) actual = *frames[i].resized;
    const std::string events = EventsOfInput(written, frames[i], screen, actual);
    const std::string line = FrameLine(0.016666668f, i == 4 ? 2.5f : 0.016666668f, events);
    const eng::InputFrame back = InputOfEvents(read, events);
    EXPECT_TRUE(SameInput(back, frames[i])) << line;
  }
  EXPECT_EQ(FrameLine(0.1f, 2.5f, "tap 1 2"), "frame 0.1 2.5 ; tap 1 2");
  EXPECT_EQ(FrameLine(1.0f / 60, 1.0f / 60, ""), "frame 0.016666668");
}

TEST(Recording, ABadEventIsNamed) {
  for (const char* bad : {"tap 1", "jump 1 2", "key home", "hover maybe", "resize 0 10", "move 1 1e9", "wheel x"}) {
    SCOPED_TRACE(bad);
    CarriedInput c;
    EXPECT_THROW(InputOfEvents(c, bad), std::runtime_error);
  }
}

std::string Starter() { return test::StarterArgs(); }

// The window's path, without a window: every frame the engine runs, with
// the input and the length it had, goes into the recording as it comes;
// the binary, replaying it headless, reaches the same state.
TEST(Recording, FramesAsTheyCameReplayToTheSameState) {
  const std::string dir = test::MakeTempDir("frames");
  std::string why;
  std::unique_ptr<Recording> rec = Recording::Open(dir + "/session.txt", why);
  ASSERT_TRUE(rec) << why;
  nlohmann::ordered_json played;
  {
    test::Game game(PILGRIM_SOURCE_DIR "/res", {1920, 1080}, nullptr, dir + "/data", test::StarterCfgDir());
    rec->RecordFrames(game.engine());
    eng::Engine& e = game.engine();
    const auto click = [](eng::Vec2 p) {
      eng::InputFrame in;
      in.pointerDown = in.pointerUp = true;
      in.downPos = in.upPos = in.pos = p;
      in.hover = true;
      return in;
    };
    eng::InputFrame idle;
    idle.hover = true;
    e.Frame(idle, 0.021f, 0.021f);
    e.Frame(idle, 0.033f, 0.9f);  // a stall: the wall clock ran on
    const eng::Rect b = test::FindBound(e, "LobbyScene.onBtnNewClicked").ScreenRect();
    e.Frame(click({b.x + b.w / 2, b.y + b.h / 2}), 0.017f, 0.017f);
    for (float dt : {0.05f, 0.011f, 0.1f}) e.Frame(idle, dt, dt);
    e.Frame(click({960, 540}), 0.04f, 0.04f);  // the opening window
    eng::InputFrame key = idle;
    key.keysDown = key.keysHeld = eng::KeyBit(eng::Key::Up);  // held: the walk goes on
    e.Frame(key, 0.016f, 0.016f);
    key.keysDown = 0;
    for (int i = 0; i < 40; ++i) e.Frame(key, 0.013f + 0.002f * (i % 5), 0.02f);
    idle.resized = eng::Vec2{1080, 2340};
    e.Frame(idle, 0.3f, 0.3f);
    idle.resized.reset();
    for (int i = 0; i < 30; ++i) e.Frame(idle, 0.031f, 0.031f);
    std::ostringstream out, err;
    ScriptRunner runner(game.root(), out, err);
    played = runner.State();
  }
  rec.reset();
  const test::BinaryRun replayed =
      test::RunBinary("--headless " + Starter(), test::ReadFileText(dir + "/session.txt") + "state\n");
  ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
  ASSERT_EQ(replayed.states.size(), 1u);
  nlohmann::json a = nlohmann::json::parse(played.dump());
  nlohmann::json b = replayed.states[0];
  for (const char* key : {"scene", "SaveSys", "windows", "texts", "map", "controls", "live"}) {
    EXPECT_EQ(a[key], b[key]) << key;
  }
  EXPECT_GT(a["SaveSys"]["i_heroPosY"].get<int>(), 1) << "the held key walked on";
  fs::remove_all(dir);
}

// An offscreen session with frames of every length, taps, a drag, a hover,
// keys held and a screenshot, recorded; the headless replay prints the same
// states byte for byte. The recording names no file of the machine.
TEST(Recording, AnOffscreenSessionReplaysHeadlessToTheSameState) {
  const std::string dir = test::MakeTempDir("record");
  const std::string rec = dir + "/session.txt";
  const std::string script =
      "press LobbyScene.onBtnNewClicked\n"
      "press StorySys.startWnd\n"
      "frame 0.013\n"
      "frame 0.07 1.5 ; hover on ; move 700 500\n"
      "tap-cell 8 4   # a walk\n"
      "frame 0.2\n"
      "frame 0.003\n"
      "frame 0.05 ; down 900 540\n"
      "frame 0.031 ; move 960 560\n"
      "frame 0.02 ; up 980 560 ; key-down right\n"
      "frame 0.4\n"
      "frame 0.016 ; key-up right\n"
      "wait 1.3\n"
      "screenshot " + dir + "/shot.png\n"
      "state\n"
      "warp 2 5 9\n"
      "frame 0.5 ; tap 960 300\n"
      "wait 2\n"
      "state\n";
  const test::BinaryRun played = test::RunBinary("--offscreen " + Starter() + " --record " + rec, script);
  ASSERT_EQ(played.exitCode, 0) << played.err;
  ASSERT_EQ(played.states.size(), 2u);
  const std::string recorded = test::ReadFileText(rec);
  EXPECT_EQ(recorded.find(dir), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("screenshot"), std::string::npos);
  EXPECT_NE(recorded.find("frame 0.07 1.5 ; hover on ; move 700 500\n"), std::string::npos) << recorded;

  const test::BinaryRun replayed = test::RunBinary("--headless " + Starter(), recorded);
  ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
  EXPECT_EQ(replayed.out, played.out);
  fs::remove_all(dir);
}

// Killed at any moment, the game leaves a script that runs to its last
// line: every line reaches the file whole. A crash also says where it is.
TEST(Recording, ARunKilledMidWayLeavesAScriptOfWholeLines) {
  const std::string dir = test::MakeTempDir("killed");
  {
    std::ofstream s(dir + "/long.txt");
    s << "press LobbyScene.onBtnNewClicked\npress StorySys.startWnd\n";
    for (int i = 0; i < 200000; ++i) s << "frame 0.016 ; " << (i % 2 ? "key-down up" : "key-up up") << "\nframes 3\n";
  }
  const size_t whole = test::ReadFileText(dir + "/long.txt").size();
  for (const int sig : {SIGKILL, SIGABRT}) {
    SCOPED_TRACE(sig);
    const std::string rec = dir + "/session" + std::to_string(sig) + ".txt";
    const std::string errFile = dir + "/err" + std::to_string(sig) + ".txt";
    const std::string pidFile = dir + "/pid" + std::to_string(sig);
    // No core file of the abort left behind.
    const std::string cmd = "ulimit -c 0; " + std::string(PILGRIM_BINARY) + " --headless " + Starter() + " --data " + dir +
                            "/data --record " + rec + " --script " + dir + "/long.txt >/dev/null 2>" + errFile +
                            " & echo $! > " + pidFile;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    pid_t pid = 0;
    for (int i = 0; i < 200 && pid == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::ifstream(pidFile) >> pid;
    }
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 1000 && test::ReadFileText(rec).size() < 20000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(::kill(pid, sig), 0);
    const std::string note = "pilgrim: crashed; the session so far is recorded in " + rec;
    for (int i = 0; i < 100 && sig == SIGABRT && test::ReadFileText(errFile).find(note) == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (sig == SIGABRT) EXPECT_NE(test::ReadFileText(errFile).find(note), std::string::npos) << test::ReadFileText(errFile);
    const std::string recorded = test::ReadFileText(rec);
    ASSERT_GE(recorded.size(), 20000u);
    ASSERT_LT(recorded.size(), whole) << "killed before the end";
    EXPECT_EQ(recorded.back(), '\n');
    const test::BinaryRun replayed = test::RunBinary("--headless " + Starter(), recorded + "state\n");
    EXPECT_EQ(replayed.exitCode, 0) << replayed.err.substr(0, 2000);
    EXPECT_EQ(replayed.states.size(), 1u);
  }
  fs::remove_all(dir);
}

// A file that cannot be written, or must not be, is refused before the game
// starts; what a link points to is never touched.
TEST(Recording, APathThatCannotBeWrittenIsRefusedBeforeTheGameStarts) {
  const std::string dir = test::MakeTempDir("recpath");
  std::ofstream(dir + "/precious.txt") << "keep me";
  fs::create_symlink(dir + "/precious.txt", dir + "/link.txt");
  fs::create_directory(dir + "/folder");
  for (const std::string& path : {dir + "/link.txt", dir + "/missing/session.txt", dir + "/folder"}) {
    SCOPED_TRACE(path);
    const test::BinaryRun run = test::RunBinary("--headless " + Starter() + " --record " + path, "state\n");
    EXPECT_EQ(run.exitCode, 73);
    EXPECT_NE(run.err.find("error: --record '" + path + "' cannot be written"), std::string::npos) << run.err;
    EXPECT_TRUE(run.states.empty()) << "the game did not start";
  }
  EXPECT_EQ(test::ReadFileText(dir + "/precious.txt"), "keep me");
  // A script error names the recording that holds the session so far.
  const test::BinaryRun bad = test::RunBinary("--headless " + Starter() + " --record " + dir + "/s.txt", "frames 1\nfly\n");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("script:2: unknown command 'fly' (the session so far is recorded in " + dir + "/s.txt)"),
            std::string::npos)
      << bad.err;
  EXPECT_TRUE(test::ReadFileText(dir + "/s.txt").ends_with("\nframes 1\nfly\n"));
  fs::remove_all(dir);
}

}  // namespace
