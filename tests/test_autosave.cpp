// Slot 4, the automatic save: written on arrival on a floor and when the
// game is closed or sent away, always a state a load can resume, never a word
// to the player; and loaded from the lobby or from a lost fight.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "app/Automation.h"
#include "engine/Engine.h"
#include "state/SaveFile.h"

namespace {

namespace fs = std::filesystem;

// A new game on the starter tower, driven as a script drives it.
struct AutoGame {
  AutoGame()
      : data(test::MakeTempDir("autosave")),
        game(PILGRIM_SOURCE_DIR "/res", {1920, 1080}, nullptr, data, test::StarterCfgDir()),
        runner(game.root(), out, err) {
    Run({"press LobbyScene.onBtnNewClicked", "press StorySys.startWnd", "wait 0.2"});
  }
  ~AutoGame() {
    std::error_code ec;
    fs::remove_all(data, ec);
  }
  void Run(std::initializer_list<const char*> lines) {
    for (const char* line : lines) runner.Execute(line);
  }
  std::string Slot4() const { return test::ReadFileText(data + "/" + SaveSlotFile(4)); }
  SaveDate Slot4Date() const {
    SaveDate d;
    EXPECT_EQ(ParseSaveText(Slot4(), d), "");
    return d;
  }
  nlohmann::ordered_json State() { return runner.State(); }

  std::string data;
  test::Game game;
  std::ostringstream out, err;
  ScriptRunner runner;
};

nlohmann::ordered_json Cell(int x, int y) { return nlohmann::ordered_json::array({x, y}); }

bool Shows(const nlohmann::ordered_json& state, const char* window) {
  for (const auto& w : state["windows"]) {
    if (w == window) return true;
  }
  return false;
}

TEST(AutoSave, AnArrivalOnAFloorWritesSlotFourWithoutAWord) {
  AutoGame g;
  EXPECT_FALSE(fs::exists(g.data + "/" + SaveSlotFile(4)));  // a new game is no arrival
  g.Run({"tap-cell 8 4", "wait 3"});
  g.Run({"warp 2 5 9", "frames 2"});
  const SaveDate d = g.Slot4Date();
  EXPECT_EQ(std::make_tuple(d.curFloor, d.heroPosX, d.heroPosY), std::make_tuple(2, 5, 9));
  const auto s = g.State();
  EXPECT_EQ(s["windows"], nlohmann::ordered_json::array({"MapSys.mapWnd"})) << "no prompt for it";
  // The save window keeps its three slots; the load window names the fourth.
  g.Run({"show SaveSys.saveWnd"});
  EXPECT_FALSE(g.State()["texts"].contains("SaveSys.saveWnd.text_save4"));
  g.Run({"press SaveWnd.onBtnCloseClciked", "show SaveSys.readWnd"});
  EXPECT_EQ(g.State()["texts"]["SaveSys.readWnd.text_read4"], "自动 2层（5，9）");
}

// What a close or a move to the background keeps: the state a load of slot
// 4 takes up, whatever was under way.
TEST(AutoSave, LeavingKeepsTheStateALoadCanResume) {
  struct Case {
    const char* what;
    std::vector<const char*> setup;
    const char* leave;
    bool heroMoved;                    // the hero's cell is the one he has reached, not the first one
    std::vector<const char*> finish;  // what ends the matter under way before the load
  };
  const Case cases[] = {
      // Mid-glide: the cell he is leaving, the step not yet taken.
      {"walk", {"tap-cell 5 4", "wait 0.45"}, "frame 0.016 ; close", true, {}},
      // Mid-fight with a poison monster: its poison came as the fight began,
      // the life stays in the battle window until the end; the save is the
      // state before the fight.
      {"fight", {"battle 9 0", "frames 3"}, "frame 0.016 ; close", false, {"wait 12"}},
      // In a talk three pages long, one passed: the state as the talk began.
      {"talk", {"tap-cell 3 0", "wait 2", "press StorySys.storyWnd"}, "frame 0.02 0.5 ; background", true,
       {"press StorySys.storyWndRight", "press StorySys.storyWnd", "wait 0.5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AutoGame g;
    const auto calm = g.State();
    for (const char* line : c.setup) g.runner.Execute(line);
    const auto busy = g.State();
    g.runner.Execute(c.leave);
    EXPECT_EQ(g.runner.Closed(), std::string(c.leave).ends_with("close"));
    const SaveDate d = g.Slot4Date();
    EXPECT_EQ(Cell(d.heroPosX, d.heroPosY), (c.heroMoved ? busy : calm)["map"]["hero"]);
    EXPECT_EQ(d.duNum, calm["SaveSys"]["i_duNum"]);
    EXPECT_EQ(d.hp, calm["SaveSys"]["i_hp"]);
    EXPECT_EQ(d.storyDic.Size(), calm["SaveSys"]["m_storyDic"].size());
    if (std::string(c.what) == "fight") EXPECT_EQ(busy["SaveSys"]["i_duNum"], 2) << "the fight had begun";
    if (std::string(c.what) == "talk") EXPECT_FALSE(busy["SaveSys"]["m_storyDic"].empty()) << "a page was passed";
    for (const char* line : c.finish) g.runner.Execute(line);

    // Loaded, the game stands there, still, with nothing under way.
    g.Run({"show SaveSys.readWnd", "press ReadWnd.onBtn04Clciked", "wait 0.5"});
    const auto back = g.State();
    EXPECT_EQ(back["map"]["hero"], Cell(d.heroPosX, d.heroPosY));
    EXPECT_FALSE(back["map"]["isHeroMoving"].get<bool>());
    EXPECT_EQ(back["windows"], nlohmann::ordered_json::array({"MapSys.mapWnd", "MapSys.tishiWnd"}));
  }
}

// A lost game is never kept, in the lobby nothing is: slot 4 stays the way
// back, and the failed window's "读档" takes it.
TEST(AutoSave, ALostFightLoadsSlotFourFromTheFailedWindow) {
  AutoGame g;
  g.Run({"warp 2 5 9", "frames 2"});
  const std::string arrival = g.Slot4();
  g.Run({"set i_hp 1", "set i_at 1", "set i_df 0", "battle 1 9", "wait 3"});
  ASSERT_TRUE(Shows(g.State(), "BattleSys.failedWnd"));
  g.Run({"frame 0.016 ; background"});
  EXPECT_EQ(g.Slot4(), arrival);

  g.Run({"press FailedWnd.onBtnReadClicked"});
  // The load window lies over the failed one, and a tap reaches its slots.
  const auto over = g.State();
  EXPECT_EQ(over["texts"]["SaveSys.readWnd.text_read4"], "自动 2层（5，9）");
  bool reached = false;
  for (const auto& c : over["controls"]) reached = reached || c["handler"] == "ReadWnd.onBtn04Clciked";
  EXPECT_TRUE(reached) << over["controls"].dump();
  g.Run({"press ReadWnd.onBtn04Clciked", "wait 0.5"});
  const auto loaded = g.State();
  EXPECT_FALSE(Shows(loaded, "BattleSys.failedWnd"));
  EXPECT_EQ(loaded["map"]["floor"], 2);
  EXPECT_EQ(loaded["map"]["hero"], Cell(5, 9));
  EXPECT_EQ(loaded["SaveSys"]["i_hp"], g.Slot4Date().hp);
  EXPECT_GT(loaded["SaveSys"]["i_hp"].get<int>(), 1);

  // Lost again and restarted: the lobby writes nothing, and loads slot 4.
  g.Run({"set i_hp 1", "battle 1 9", "wait 3", "press FailedWnd.onBtnRestarClicked", "frames 2"});
  const std::string kept = g.Slot4();
  g.Run({"frame 0.016 ; background", "press LobbyScene.onBtnOldClicked"});
  EXPECT_EQ(g.Slot4(), kept);
  g.Run({"press ReadWnd.onBtn04Clciked", "wait 0.5"});
  const auto resumed = g.State();
  EXPECT_EQ(resumed["loaded"], "Map");
  EXPECT_EQ(resumed["map"]["hero"], Cell(5, 9));
  EXPECT_EQ(resumed["audio"]["music"], "Sound/MapBg");
}

// A disk that takes nothing (a read-only data directory): the automatic
// save fails with a log line, and nothing else happens.
class ReadOnlyDisk : public eng::FileOps {
 public:
  int Open(const std::string&) override {
    errno = EROFS;
    return -1;
  }
};

TEST(AutoSave, AFailedAutomaticSaveIsLoggedAndPlayGoesOn) {
  AutoGame g;
  g.game.engine().SetFileOps(std::make_shared<ReadOnlyDisk>());
  g.Run({"warp 2 5 9", "wait 0.2"});
  const auto s = g.State();
  EXPECT_FALSE(fs::exists(g.data + "/" + SaveSlotFile(4)));
  EXPECT_EQ(s["windows"], nlohmann::ordered_json::array({"MapSys.mapWnd"}));
  bool logged = false;
  for (const auto& line : s["log"]) logged = logged || line.get<std::string>().rfind("cannot save ", 0) == 0;
  EXPECT_TRUE(logged) << s["log"].dump();
  g.Run({"tap-cell 5 8", "wait 2"});
  EXPECT_EQ(g.State()["map"]["hero"], Cell(5, 8));
}

}  // namespace
