// The automation interface: one command a line, driving the game the way a
// player's taps would, and a JSON dump of the state for tests and replays.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"

class GameRoot;

// One line of JSON. Text from tables and logs may hold bytes that are not
// UTF-8; they become U+FFFD instead of failing the dump.
std::string DumpJson(const nlohmann::ordered_json& j);

class ScriptRunner {
 public:
  ScriptRunner(GameRoot& root, std::ostream& out, std::ostream& err);

  // Runs every command; on the first bad one prints "script:LINE: reason" to
  // err and returns 2. Returns 0 when the whole script ran.
  int Run(std::istream& in);

  // One command line (no comment handling); throws std::runtime_error with
  // the reason when the command or its arguments are bad.
  void Execute(const std::string& line);

  nlohmann::ordered_json State() const;

 private:
  void Tap(float x, float y);
  void Drag(eng::Vec2 from, eng::Vec2 to);
  void Key(const std::string& name);
  void Press(const std::string& target, const std::string& arg);
  // Stores, flight, adverts and sound.
  void AdCommand(const std::vector<std::string>& w);
  void SliderCommand(const std::vector<std::string>& w);
  void AddShopState(nlohmann::ordered_json& j) const;
  GameRoot& root_;
  std::ostream& out_;
  std::ostream& err_;
};
