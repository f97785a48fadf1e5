// The game binary driven through its automation interface, as tests,
// replays and the walkthrough use it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

using GameRun = test::BinaryRun;

// tower: the resource root and tables the game reads; the starter unless said.
GameRun RunGame(const std::string& script, const std::string& extraArgs = {},
                const std::string& tower = test::StarterArgs()) {
  return test::RunBinary("--headless " + tower + " " + extraArgs, script);
}

TEST(Binary, NewGameState) {
  // The remark after the first press is part of the script, so this run also shows that a trailing
  // # comment is accepted.
  const GameRun run = RunGame(
      "state\n"
      "press LobbyScene.onBtnNewClicked  # into the map\n"
      "state\n"
      "press StorySys.startWnd\n"
      "state\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // ASSERT rather than EXPECT, because the indexing below would read past the end of a shorter
  // vector.
  ASSERT_EQ(run.states.size(), 3u);
  const auto& lobby = run.states[0];
  EXPECT_EQ(lobby["scene"], "Lobby");
  EXPECT_EQ(lobby["loaded"], "Lobby");
  // operator[] on a const json object requires the key to exist, so a missing key has to be asked
  // for with contains.
  EXPECT_FALSE(lobby.contains("map"));
  EXPECT_EQ(lobby["sounds"][0]["path"], "Sound/LobbyBg");

  const auto& map = run.states[1];
  EXPECT_EQ(map["scene"], "Map");
  EXPECT_EQ(map["loaded"], "Map");
  const auto& s = map["SaveSys"];
  EXPECT_EQ(s["i_hp"], 500);
  EXPECT_EQ(s["i_at"], 15);
  EXPECT_EQ(s["i_df"], 10);
  EXPECT_EQ(s["i_curFloor"], 1);
  EXPECT_EQ(s["i_ZYJNum"], 20);
  EXPECT_EQ(s["i_JDYNum"], 20);
  EXPECT_EQ(s["m_heroDir"], 0);
  EXPECT_TRUE(s["m_storyDic"].is_object());
  EXPECT_TRUE(map["map"]["hero"][0] >= 0);
  EXPECT_NE(std::find(map["windows"].begin(), map["windows"].end(), "StorySys.startWnd"), map["windows"].end());
  // The HUD text must agree with i_hp above: the number 500 in the save, the string "500" on the
  // screen.
  EXPECT_EQ(map["texts"]["MapSys.mapWnd.hpNum"], "500");
  EXPECT_EQ(map["texts"]["MapSys.mapWnd.floorNum"], "1层");
  EXPECT_EQ(map["sounds"].back()["path"], "Sound/MapBg");
  EXPECT_EQ(map["map"]["mapScale"], 1.0);
  // Compares the whole object, so an added or missing hud key fails as well as a wrong value.
  EXPECT_EQ(map["hud"], nlohmann::json({{"propBtnLayer", false}, {"leaderStripX", 0.0}}));

  const auto& after = run.states[2];
  // The same search as in the state before, now expected to reach end(): the press in between
  // closed the window.
  EXPECT_EQ(std::find(after["windows"].begin(), after["windows"].end(), "StorySys.startWnd"), after["windows"].end());
}

// `controls` lists what a tap can reach, the control it meets first first,
// so an outside driver finds a button by its handler and taps its centre.
TEST(Binary, ControlsListWhatATapReachesWithTheirScreenRectangles) {
  const GameRun run = RunGame(
      "state\n"
      "press LobbyScene.onBtnNewClicked\n"
      "state\n"
      "press StorySys.startWnd\n"
      "state\n"
      "key escape\n"
      "state\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.states.size(), 4u);
  const auto handlers = [](const nlohmann::json& state) {
    std::vector<std::string> out;
    for (const auto& c : state["controls"]) out.push_back(c["handler"]);
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(handlers(run.states[0]), (Names{"LobbyScene.onBtnOldClicked", "LobbyScene.onBtnNewClicked"}));
  EXPECT_EQ(run.states[0]["controls"][1]["path"], "LobbyCanvas.bg/content/btnNew");
  // The opening window covers everything: it alone is reached.
  EXPECT_EQ(run.states[1]["controls"],
            nlohmann::json::parse(R"([{"path": "StorySys.startWnd", "handler": "StartWnd.onTapped",
                                       "rect": [0.0, 0.0, 1920.0, 1080.0]}])"));
  const nlohmann::json* save = nullptr;
  for (const auto& c : run.states[2]["controls"]) {
    if (c["handler"] == "MapWnd.onBtn01Clicked") save = &c;
  }
  ASSERT_NE(save, nullptr) << run.states[2]["controls"];
  EXPECT_EQ((*save)["path"], "MapSys.mapWnd.go_RightLayer/content/btnSave");
  // Under the confirmation nothing of the HUD is reached.
  EXPECT_EQ(handlers(run.states[3]), (Names{"ConfirmWnd.onBtnCancleClicked", "ConfirmWnd.onBtnSureClicked"}));

  // A tap at the centre of the rectangle presses the control.
  const auto& r = (*save)["rect"];
  const double x = r[0].get<double>() + r[2].get<double>() / 2, y = r[1].get<double>() + r[3].get<double>() / 2;
  const GameRun tapped = RunGame("press LobbyScene.onBtnNewClicked\npress StorySys.startWnd\ntap " +
                                 std::to_string(x) + " " + std::to_string(y) + "\nstate\n");
  ASSERT_EQ(tapped.exitCode, 0) << tapped.err;
  EXPECT_NE(std::find(tapped.states[0]["windows"].begin(), tapped.states[0]["windows"].end(), "SaveSys.saveWnd"),
            tapped.states[0]["windows"].end());
}

TEST(Binary, TheHeroWalksARouteOnTheStarterTower) {
  const GameRun run = RunGame(
      "press LobbyScene.onBtnNewClicked\n"
      "press StorySys.startWnd\n"
      "wait 0.2\n"
      "tap-cell 8 4\n"
      "state\n"
      "wait 3\n"
      "state\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.states.size(), 2u);
  const auto& walking = run.states[0]["map"];
  EXPECT_EQ(walking["isHeroMoving"], true);
  EXPECT_EQ(walking["roleWalkPath"].back(), nlohmann::json::array({8, 4}));
  EXPECT_EQ(walking["markers"].size(), walking["roleWalkPath"].size());
  EXPECT_EQ(run.states[0]["sounds"].back()["path"], "Sound/effect_btn_clicked");
  const auto& arrived = run.states[1]["map"];
  EXPECT_EQ(arrived["hero"], nlohmann::json::array({8, 4}));
  EXPECT_EQ(arrived["heroDrawn"], arrived["hero"]);
  EXPECT_EQ(arrived["isHeroMoving"], false);
  EXPECT_TRUE(arrived["markers"].empty());

  // A driver outside taps the pixel `cellScreen` gives, as a finger would,
  // and the hero sets out for the same cell.
  const auto& cells = run.states[0]["map"]["cellScreen"];
  ASSERT_TRUE(cells.is_object()) << run.states[0]["map"];
  EXPECT_LT(cells["step"][1].get<double>(), 0);
  const double x = cells["origin"][0].get<double>() + 8 * cells["step"][0].get<double>();
  const double y = cells["origin"][1].get<double>() + 4 * cells["step"][1].get<double>();
  const GameRun tapped = RunGame("press LobbyScene.onBtnNewClicked\npress StorySys.startWnd\nwait 0.2\ntap " +
                                 std::to_string(x) + " " + std::to_string(y) + "\nstate\n");
  ASSERT_EQ(tapped.exitCode, 0) << tapped.err;
  EXPECT_EQ(tapped.states[0]["map"]["roleWalkPath"], walking["roleWalkPath"]);
}

// Flattens the dump's sound entries to their paths, in order, so a test can look for a sound
// anywhere in the list instead of just at its end.
std::vector<std::string> SoundPaths(const nlohmann::json& state) {
  std::vector<std::string> out;
  for (const auto& s : state["sounds"]) out.push_back(s["path"]);
  return out;
}

// Matches whole strings, not parts of them.
bool Has(const std::vector<std::string>& v, const std::string& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

// The whole tower's first floor as a player meets it:
// tests/scripts/tower_floor1.txt.
TEST(Binary, FloorOneOfTheWholeTowerIsPlayedToFloorTwo) {
  const GameRun run = RunGame(test::ReadFileText(PILGRIM_SOURCE_DIR "/tests/scripts/tower_floor1.txt"),
                              "", "--res " PILGRIM_SOURCE_DIR "/res");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.states.size(), 3u);
  const auto& blessed = run.states[0];
  EXPECT_EQ(blessed["SaveSys"]["i_hp"], 1500);  // Guanyin's thousand
  EXPECT_TRUE(blessed["story"].empty());
  // She has stepped aside: the hall's gap is free, she stands by the start.
  EXPECT_EQ(blessed["changeDate"], nlohmann::json::parse("[[1, 5, 2, 0], [1, 4, 1, 99]]"));

  const auto& opened = run.states[1];
  EXPECT_EQ(opened["map"]["hero"], nlohmann::json::array({1, 8}));
  EXPECT_EQ(opened["SaveSys"]["i_yellowKeyNum"], 0);
  EXPECT_EQ(opened["SaveSys"]["i_hp"], 1650);

  const auto& upstairs = run.states[2];
  EXPECT_EQ(upstairs["map"]["floor"], 2);
  EXPECT_EQ(upstairs["map"]["hero"], nlohmann::json::array({1, 9}));  // the earth god bars the way on
}

// The script a player's first minutes would be: tests/scripts/floor1_to_stairs.txt.
TEST(Binary, FloorOneOfTheStarterTowerIsPlayedToTheStairs) {
  const GameRun run = RunGame(test::ReadFileText(PILGRIM_SOURCE_DIR "/tests/scripts/floor1_to_stairs.txt"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.states.size(), 6u);
  const auto& talked = run.states[0];
  EXPECT_EQ(talked["SaveSys"]["i_gold"], 20);  // the monk's gift
  EXPECT_TRUE(talked["story"].empty());

  const auto& opened = run.states[1];
  EXPECT_EQ(opened["map"]["hero"], nlohmann::json::array({2, 4}));
  EXPECT_EQ(opened["SaveSys"]["i_redKeyNum"], 0);
  EXPECT_EQ(opened["SaveSys"]["i_jieDuNum"], 1);
  const auto doorSounds = SoundPaths(opened);
  EXPECT_TRUE(Has(doorSounds, "Sound/effect_eat_key") && Has(doorSounds, "Sound/effect_open_door"));

  const auto& fighting = run.states[2];
  // Has takes a vector of strings, so the JSON array is converted first.
  EXPECT_TRUE(Has(fighting["windows"].get<std::vector<std::string>>(), "BattleSys.battleWnd"));
  EXPECT_TRUE(Has(SoundPaths(fighting), "Sound/effect_battle"));
  // Still the cell of the previous dump: the battle opens without the hero having moved on.
  EXPECT_EQ(fighting["map"]["hero"], nlohmann::json::array({2, 4}));
  const auto& won = run.states[3];
  EXPECT_FALSE(Has(won["windows"].get<std::vector<std::string>>(), "BattleSys.battleWnd"));
  // The monk's 20 plus 5 gained since.
  EXPECT_EQ(won["SaveSys"]["i_gold"], 25);
  // Checks each remaining object, since the entry must be gone wherever it stood in the list.
  for (const auto& o : won["map"]["mapObjList"]) EXPECT_NE(o, nlohmann::json::array({40, 1, 4}));

  const auto& shot = run.states[4];
  EXPECT_EQ(shot["map"]["hero"], nlohmann::json::array({8, 7}));
  // Measured against the dump after the battle, so the test fixes the loss of 10 without fixing
  // what the battle itself cost.
  EXPECT_EQ(shot["SaveSys"]["i_hp"], won["SaveSys"]["i_hp"].get<int>() - 10);
  EXPECT_EQ(shot["SaveSys"]["i_blueKeyNum"], 1);
  EXPECT_EQ(shot["SaveSys"]["i_yellowKeyNum"], 1);
  // Array comparison respects order: the number comes first, then the effect, and nothing else may
  // be listed.
  EXPECT_EQ(shot["hurt"], nlohmann::json::parse(R"([{"kind": "num", "hurtType": 0, "text": "-10"},
      {"kind": "effect", "type": "FHET_Right02", "cell": [10, 7]}])"));
  EXPECT_TRUE(Has(SoundPaths(shot), "Sound/effect_special_attack"));

  const auto& upstairs = run.states[5];
  EXPECT_EQ(upstairs["map"]["floor"], 2);
  EXPECT_EQ(upstairs["map"]["hero"], nlohmann::json::array({5, 9}));
  EXPECT_EQ(upstairs["texts"]["MapSys.mapWnd.floorNum"], "2层");
  // The previous dump held one yellow key, so it was spent on the way here.
  EXPECT_EQ(upstairs["SaveSys"]["i_yellowKeyNum"], 0);
  EXPECT_TRUE(Has(SoundPaths(upstairs), "Sound/effect_eat_stair"));
  EXPECT_TRUE(upstairs["hurt"].empty());
}

TEST(Binary, BadScriptLinesStopWithTheirLine) {
  struct Case {
    const char* script;
    const char* reason;
  };
  for (const Case& c : {Case{"state\nfly 3\n", "script:2: unknown command 'fly'"},
                        Case{"wait x\n", "script:1: seconds 'x' is not a number"},
                        Case{"# fine\n\npress LobbyScene.nothing\n", "script:3: no control is bound to LobbyScene.nothing"},
                        Case{"press MapSys.confirmWnd\n", "script:1: MapSys.confirmWnd is not shown"},
                        Case{"tap-cell 1 1\n", "script:1: tap-cell needs the map scene"},
                        // A press reaches only what a tap could: nothing under a modal window.
                        Case{"press LobbyScene.onBtnNewClicked\npress MapWnd.onBtn01Clicked\n",
                             "script:2: MapWnd.onBtn01Clicked is under the modal window StorySys.startWnd"},
                        Case{"press LobbyScene.onBtnOldClicked\npress LobbyScene.onBtnNewClicked\n",
                             "script:2: LobbyScene.onBtnNewClicked is under the modal window SaveSys.readWnd"},
                        // Nor does a show: no opener can be tapped there either.
                        Case{"press LobbyScene.onBtnNewClicked\nshow SaveSys.saveWnd\n",
                             "script:2: SaveSys.saveWnd cannot be shown under the modal window StorySys.startWnd"},
                        Case{"press LobbyScene.onBtnNewClicked\npress StorySys.startWnd\nwait 0.2\nbattle 1 4\n"
                             "show SaveSys.readWnd\n",
                             "script:5: SaveSys.readWnd cannot be shown under the modal window BattleSys.battleWnd"},
                        Case{"screenshot a.png\n", "script:1: screenshot needs --offscreen or the window"},
                        // Numbers beyond their type are refused, never wrapped into a real cell.
                        Case{"press LobbyScene.onBtnNewClicked\npress StorySys.startWnd\n"
                             "tap-cell 4294967301 4294967297\n",
                             "script:3: cell x '4294967301' is out of range"},
                        Case{"tap 1e300 5\n", "script:1: x '1e300' is out of range"},
                        Case{"frames 99999999999999999999\n",
                             "script:1: frame count '99999999999999999999' is out of range"},
                        Case{"key home\n", "script:1: unknown key 'home'"},
                        Case{"drag 1 1 5\n", "script:1: usage: drag X1 Y1 X2 Y2"},
                        Case{"drag 1 1 5 -3\n", "script:1: point (5.000000, -3.000000) is off the screen"}}) {
    const GameRun run = RunGame(c.script);
    EXPECT_EQ(run.exitCode, 2) << c.script;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
}

// Whatever is wrong with the command line, the exit code is the one of a
// usage error, so a caller can tell it from a broken table or script.
TEST(Binary, CommandLineFaultsAreUsageErrors) {
  for (const char* args : {"--no-such-option", "--size 0x0", "--size 99999999x99999999"}) {
    const GameRun run = RunGame("state\n", args);
    EXPECT_EQ(run.exitCode, 64) << args << ": " << run.err;
    // The script asks for a state at once, so an empty list shows that the run was refused before
    // the script began.
    EXPECT_TRUE(run.states.empty()) << args;
  }
}

TEST(Binary, ABrokenTableStopsStartUpWithOneClearLine) {
  const std::string cfg = test::MakeTempDir("cfg");
  // Works on a copy so that one table can be spoiled while the starter's own stay as they are.
  for (const auto& entry : fs::directory_iterator(test::StarterCfgDir())) {
    fs::copy_file(entry.path(), cfg + "/" + entry.path().filename().string());
  }
  // Opening the stream truncates the copied table, so this must follow the copying; copy_file
  // would fail on a file that already exists. The bad value 7.0 stands on the fourth line, which
  // is the line the message must name.
  std::ofstream(cfg + "/monster.xml") << "<?xml version=\"1.0\"?>\n<root>\n<m id=\"1\">\n<hp>7.0</hp>\n</m>\n</root>\n";
  const GameRun run = RunGame("state\n", "", "--res " PILGRIM_SOURCE_DIR "/res --cfg " + cfg);
  EXPECT_EQ(run.exitCode, 65);
  EXPECT_TRUE(run.states.empty());
  EXPECT_NE(run.err.find("monster.xml:4:"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  fs::remove_all(cfg);
}

// --check on the shipped tower, on the starter, on one whose stairs lead nowhere, and on
// one with a malformed table, which is the one fault it can report.
// A table that is there but no file (a FIFO, a folder) is read by nobody:
// the check says what it is rather than that it is missing, and never waits
// on it.
TEST(Binary, CheckNamesATableThatIsNoRegularFile) {
  const std::string cfg = test::MakeTempDir("check-fifo");
  for (const auto& entry : fs::directory_iterator(test::StarterCfgDir())) {
    fs::copy_file(entry.path(), cfg + "/" + entry.path().filename().string());
  }
  fs::remove(cfg + "/select.xml");
  ASSERT_EQ(::mkfifo((cfg + "/select.xml").c_str(), 0600), 0);
  fs::remove(cfg + "/fenceTrigger.xml");
  fs::create_directory(cfg + "/fenceTrigger.xml");
  const GameRun run = test::RunBinary("--check --res " PILGRIM_SOURCE_DIR "/res --cfg " + cfg);
  EXPECT_EQ(run.exitCode, 65);
  EXPECT_NE(run.out.find(cfg + "/select.xml:1: the table is not a regular file\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(cfg + "/fenceTrigger.xml:1: the table is not a regular file\n"), std::string::npos) << run.out;

  // So is a font: the window passes over it; the check names it.
  const std::string res = test::MakeTempDir("check-font");
  fs::create_directories(res + "/Font");
  ASSERT_EQ(::mkfifo((res + "/Font/hang.TTF").c_str(), 0600), 0);
  const GameRun fonts = test::RunBinary("--check --res " + res + " --cfg " + test::StarterCfgDir());
  EXPECT_EQ(fonts.exitCode, 65);
  EXPECT_NE(fonts.out.find(res + "/Font/hang.TTF:1: the font is not a regular file, and is passed over\n"),
            std::string::npos)
      << fonts.out;
}

TEST(Binary, CheckReportsEachFaultWithItsFileAndLine) {
  const std::string cfg = test::MakeTempDir("check");
  for (const auto& entry : fs::directory_iterator(test::StarterCfgDir())) {
    fs::copy_file(entry.path(), cfg + "/" + entry.path().filename().string());
  }
  const auto check = [&](const std::string& args) {
    return test::RunBinary("--check --res " PILGRIM_SOURCE_DIR "/res " + args);
  };
  GameRun run = check("");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "check: 0 faults\n");
  // So is the starter the tests play on.
  run = check("--cfg " + test::StarterCfgDir());
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out, "");

  // A monster no hero of the tower can finish in time.
  const std::string monsters = test::ReadFileText(cfg + "/monster.xml");
  std::string endless = monsters;
  endless.replace(endless.find("<hp>35</hp>"), 11, "<hp>2147483647</hp>");
  std::ofstream(cfg + "/monster.xml") << endless;
  run = check("--cfg " + cfg);
  EXPECT_EQ(run.exitCode, 65);
  EXPECT_EQ(run.out.rfind(cfg + "/monster.xml:3: row 1: monster '青泥怪' (life 2147483647, defence 1) takes ", 0), 0u)
      << run.out;
  EXPECT_NE(run.out.find("exchanges to finish, more than 10000"), std::string::npos) << run.out;

  // A misspelt field: the game reads past it, every row it is in pays no
  // gold, and --check names each with its line.
  std::string misspelt = monsters;
  for (size_t at = 0; (at = misspelt.find("dead_gold>", at)) != std::string::npos;) misspelt.replace(at, 10, "deadGold>");
  std::ofstream(cfg + "/monster.xml") << misspelt;
  run = check("--cfg " + cfg);
  EXPECT_EQ(run.exitCode, 65);
  std::istringstream misspeltLines(run.out);
  int misspeltFaults = 0;
  for (std::string line; std::getline(misspeltLines, line); ++misspeltFaults) {
    EXPECT_EQ(line.rfind(cfg + "/monster.xml:", 0), 0u) << line;
    EXPECT_NE(line.find(": element <deadGold> is no field of this table and is ignored"), std::string::npos) << line;
  }
  EXPECT_EQ(misspeltFaults, 9) << run.out;
  std::ofstream(cfg + "/monster.xml") << monsters;

  std::ofstream(cfg + "/teleporter.xml") << "<root/>\n";
  run = check("--cfg " + cfg);
  EXPECT_EQ(run.exitCode, 65);
  std::istringstream lines(run.out);
  int faults = 0;
  for (std::string line; std::getline(lines, line); ++faults) {
    EXPECT_EQ(line.rfind(cfg + "/map.xml:", 0), 0u) << line;
    // Each stair without its row, then each floor no stair leads to.
    EXPECT_TRUE(line.find(": stairs (object ") != std::string::npos ||
                line.find(" cannot be reached from floor 1 by stairs or by the story") != std::string::npos)
        << line;
  }
  EXPECT_GE(faults, 2);
  EXPECT_EQ(run.err, "check: " + std::to_string(faults) + " faults\n");

  // Pictures are decoded as the window would: a few bytes claiming a vast
  // picture, and bytes that are no picture, are reported on their objects.
  const std::string res = cfg + "/res";
  fs::create_directories(res + "/Img");
  fs::copy(PILGRIM_SOURCE_DIR "/res/Img/MapObj", res + "/Img/MapObj");
  std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x5d\xc0\0\0\x5d\xc0\x08\x06\0\0\0\0\0\0\0", 33);
  std::ofstream(res + "/Img/MapObj/land01.png", std::ios::binary) << huge;
  std::ofstream(res + "/Img/MapObj/wall01.png", std::ios::binary) << "\x89PNG\r\n\x1a\n but nothing else";
  // A picture only the code names (a window's) is checked all the same.
  fs::create_directories(res + "/Img/UI");
  std::ofstream(res + "/Img/UI/bg.png", std::ios::binary) << "GIF89a";
  {
    const std::string cmd = std::string(PILGRIM_BINARY) + " --check --res " + res + " --cfg " +
                            test::StarterCfgDir() + " >" + cfg + "/out.txt 2>" + cfg + "/err.txt";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 65);
    const std::string out = test::ReadFileText(cfg + "/out.txt");
    EXPECT_NE(out.find("/mapObj.xml:3: row 1: picture " + res +
                       "/Img/MapObj/land01.png is 24000 x 24000 pixels, more than 4096 x 4096\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("/mapObj.xml:17: row 3: picture " + res +
                       "/Img/MapObj/wall01.png is not a PNG picture: no image header\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(res + "/Img/UI/bg.png:1: the picture is not a PNG or JPEG picture\n"), std::string::npos)
        << out;
    // Each bad picture once, on the row that names it where one does.
    size_t land = 0;
    for (size_t at = out.find("land01.png"); at != std::string::npos; at = out.find("land01.png", at + 1)) ++land;
    EXPECT_EQ(land, 1u) << out;
  }

  std::ofstream(cfg + "/monster.xml") << "<root>\n<m id=\"1\"><hp>7.0</hp></m>\n</root>\n";
  run = check("--cfg " + cfg);
  EXPECT_EQ(run.exitCode, 65);
  EXPECT_EQ(run.out, cfg + "/monster.xml:2: row 1: element <hp>: '7.0' is not an integer\n");
  fs::remove_all(cfg);
}

}  // namespace
