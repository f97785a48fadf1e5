// A fresh engine and game root per test, on small fixture towers written to
// a temporary resource root.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/Tables.h"
#include "engine/Engine.h"
#include "app/GameRoot.h"
#include "rules/Ids.h"

namespace test {

// Map object ids of the fixture towers.
enum FixtureObj : int {
  kLand = 1,
  kWall = 2,
  kStair = 10,
  kYellowKey = ids::obj::YellowKey,
  kYellowDoor = ids::obj::YellowDoor,
  kHero = ids::obj::Hero,
  kMonster = 40,
  kNpc = 90,
  kBig = 120,  // 2 x 2 object
  kTangJiao = ids::obj::TangJiao,
};

// One floor drawn as 11 rows of 11 characters, top row (y = 10) first:
// '.' floor, ' ' no floor tile, '#' wall, 'H' hero, 'k' yellow key, 'Y' yellow door,
// 'M' monster, 'N' character, 'S' stairs, 'B' anchor of a 2 x 2 object,
// 'T' scalding tile; a tower's own objects by the characters of `more`.
struct FloorArt {
  int floor = 1;
  std::vector<std::string> rows;
  std::map<char, int> more;  // character -> map object id (its row added with Tower::AddRows)
};

class Tower {
 public:
  Tower();
  ~Tower();
  Tower(const Tower&) = delete;
  Tower& operator=(const Tower&) = delete;

  void AddFloor(const FloorArt& art);
  // Extra rows for a table, as raw XML inside <root>.
  void AddRows(const std::string& table, const std::string& rowsXml);
  // Writes the eleven tables under root()/ResCfgs/.
  void Write();
  const std::string& root() const { return root_; }
  std::string DataDir() const { return root_ + "/data"; }

 private:
  std::string root_;
  std::string mapRows_;
  std::map<std::string, std::string> extra_;
};

// A 11 x 11 floor with nothing but floor tiles and the hero at (hx, hy).
FloorArt OpenFloor(int floor, int hx, int hy);
// The tower of that one open floor 1, written once per test process: for
// the tests that need nothing more (and write nothing into it but saves).
Tower& OpenTower(int hx, int hy);

// The two-floor starter tower many tests play on: its tables live apart from
// the shipped tower (tools/gen_tables.py writes them), its pictures are the
// game's own under res/.
inline std::string StarterCfgDir() { return PILGRIM_SOURCE_DIR "/tests/fixtures/starter/ResCfgs"; }
// The shipped resource root, read with the starter's tables instead of its own.
inline std::string StarterArgs() { return "--res " PILGRIM_SOURCE_DIR "/res --cfg " + StarterCfgDir(); }
// Points an engine's eleven tables at cfgDir (the starter's by default), as
// --cfg does; call before the tables load.
inline void UseTables(eng::Engine& engine, const std::string& cfgDir) {
  for (const TableInfo& t : kTables) engine.OverrideTextResource(t.path, cfgDir + "/" + t.fileName);
}
inline void UseStarterTables(eng::Engine& engine) { UseTables(engine, StarterCfgDir()); }

class Game {
 public:
  // Builds an engine (headless unless a platform is given) and a started
  // game root, and runs the first frame so the lobby is loaded. With cfgDir,
  // the tables come from there instead of resRoot/ResCfgs.
  explicit Game(const std::string& resRoot, eng::Vec2 screen = {1920, 1080},
                std::unique_ptr<eng::Platform> platform = nullptr, const std::string& dataDir = {},
                const std::string& cfgDir = {});
  ~Game();

  eng::Engine& engine() { return *engine_; }
  GameRoot& root() { return *root_; }

  void Frames(int n);
  void Wait(float seconds);
  // One frame with the primary pointer going down and up at a screen pixel.
  void Tap(float x, float y);
  void TapCell(int x, int y);
  // The lobby's new-game button, then one frame so the map is loaded.
  void NewGame();
  // Lets the tap cool-down of a fresh map scene run out.
  void SettleTaps() { Frames(8); }

 private:
  std::unique_ptr<eng::Engine> engine_;
  std::unique_ptr<GameRoot> root_;
};

// One run of the game binary.
struct BinaryRun {
  int exitCode = -1;  // -1 when it did not exit by itself
  std::string out, err;
  // Each non-empty line of the output parsed as JSON (the `state` lines); a
  // line that is not JSON is kept as a string.
  std::vector<nlohmann::json> states;
};
// Runs the game binary with args and, when there is one, `--script` of the
// script (written byte for byte to a file of its own). Without a `--data`
// among the args, the run gets a fresh data directory.
BinaryRun RunBinary(const std::string& args, const std::optional<std::string>& script = std::nullopt);

std::string MakeTempDir(const std::string& tag);
// The live control bound to a handler ("LobbyScene.onBtnNewClicked"), or an
// invalid handle.
eng::SceneObject FindBound(eng::Engine& engine, const std::string& bindName);
std::string ReadFileText(const std::string& path);

}  // namespace test
