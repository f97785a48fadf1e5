// A fresh engine and game root per test, on small fixture towers written to
// a temporary resource root.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "shell/GameRoot.h"

namespace test {

// Map object ids of the fixture towers.
enum FixtureObj : int {
  kLand = 1,
  kWall = 2,
  kStair = 10,
  kYellowKey = 22,
  kYellowDoor = 25,
  kHero = 35,
  kMonster = 40,
  kNpc = 90,
  kBig = 120,  // 2 x 2 object
  kTangJiao = 135,
};

// One floor drawn as 11 rows of 11 characters, top row (y = 10) first:
// '.' floor, ' ' no floor tile, '#' wall, 'H' hero, 'k' yellow key, 'Y' yellow door,
// 'M' monster, 'N' character, 'S' stairs, 'B' anchor of a 2 x 2 object,
// 'T' scalding tile.
struct FloorArt {
  int floor = 1;
  std::vector<std::string> rows;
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

class Game {
 public:
  // Builds an engine (headless unless a platform is given) and a started
  // game root, and runs the first frame so the lobby is loaded.
  explicit Game(const std::string& resRoot, eng::Vec2 screen = {1920, 1080},
                std::unique_ptr<eng::Platform> platform = nullptr, const std::string& dataDir = {});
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

std::string MakeTempDir(const std::string& tag);
// The live control bound to a handler ("LobbyScene.onBtnNewClicked"), or an
// invalid handle.
eng::SceneObject FindBound(eng::Engine& engine, const std::string& bindName);
std::string ReadFileText(const std::string& path);

}  // namespace test
