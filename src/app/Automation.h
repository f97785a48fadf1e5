// The automation interface: one command a line, driving the game the way a
// player's taps would, and a JSON dump of the state for tests and replays.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Recording.h"
#include "engine/Engine.h"

class GameRoot;
class MonkeyDice;

// One line of JSON. Text from tables and logs may hold bytes that are not
// UTF-8; they become U+FFFD instead of failing the dump.
std::string DumpJson(const nlohmann::ordered_json& j);

// Every shown, enabled control that a tap at its centre reaches (nothing
// drawn over it catches the pointer first), the one a tap meets first first:
// the `controls` of the state, and what the monkey taps.
std::vector<eng::SceneObject> ReachableControls();

class WindowRoot;
// A visible text or picture of a shown window as `state` keys it
// ("MapSys.mapStoreWnd.text_priceVec[1]"; a button's caption under its
// button's name), depth first. The rows of its lists are left to `rows`.
struct ShownWidget {
  std::string key;
  eng::SceneObject widget;
  bool text;  // a text, or else a picture
};
std::vector<ShownWidget> ShownWidgets(const WindowRoot& wnd);

class ScriptRunner {
 public:
  ScriptRunner(GameRoot& root, std::ostream& out, std::ostream& err);

  // Runs every command; on the first bad one prints "script:LINE: reason" to
  // err and returns 2. Returns 0 when the whole script ran.
  int Run(std::istream& in);

  // One command line (no comment handling); throws std::runtime_error with
  // the reason when the command or its arguments are bad.
  void Execute(const std::string& line);

  // Writes every command into the recording before it runs (screenshots
  // aside, which change nothing and name a file of the machine).
  void RecordInto(Recording* recording) { recording_ = recording; }
  // A `frame` closed the game: the run ends there.
  bool Closed() const { return closed_; }

  // The `state` line. It takes the log and the sounds since the previous one.
  nlohmann::ordered_json State() const;
  // The same without taking anything: the log holds the lines logged after
  // LogSerial() gave logSerial, the sounds are left out.
  nlohmann::ordered_json PeekState(uint64_t logSerial) const;

 private:
  nlohmann::ordered_json StateWith(nlohmann::ordered_json log, nlohmann::ordered_json sounds) const;
  void Tap(float x, float y);
  // Taps the centre of a cell of the current floor; false when the map scene
  // is not loaded or the cell is not on the screen.
  bool TapCell(int x, int y, bool required);
  // The screen pixel of the centre of a cell; nullopt without the map scene.
  static std::optional<eng::Vec2> CellPixel(int x, int y);
  void Drag(eng::Vec2 from, eng::Vec2 to);
  void Key(const std::string& name);
  void Press(const std::string& target, const std::string& arg);
  // Stores, flight, adverts and sound.
  void AdCommand(const std::vector<std::string>& w);
  void SliderCommand(const std::vector<std::string>& w);
  void AddShopState(nlohmann::ordered_json& j) const;
  // `monkey N SEED` (Monkey.cpp).
  void Monkey(long actions, uint64_t seed);
  bool MonkeySave(uint64_t slot);
  bool MonkeyAdvert(MonkeyDice& dice);
  std::string MonkeyLoad(uint64_t slot, bool& acted);
  // Runs one command of the monkey's, logged first as "monkey K: COMMAND",
  // so that the log of a run is the script that replays it.
  void MonkeyDo(const std::string& command);
  long monkeyAction_ = 0;
  // What the input of one `frame` leaves to the next.
  CarriedInput carried_;
  Recording* recording_ = nullptr;
  bool closed_ = false;
  GameRoot& root_;
  std::ostream& out_;
  std::ostream& err_;
};
