// The solver's model of a game in progress: the tower as the tables hold it,
// the numbers, flags and changed cells of one moment of play, and the moves
// that change them. The rules themselves are the game's own (src/rules); the
// model only keeps the state they act on and the script that replays a plan
// through the game.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/ResSvc.h"
#include "rules/Climb.h"
#include "rules/Monsters.h"
#include "rules/Numbers.h"

namespace solver {

inline constexpr int kSide = 11;
inline constexpr int kCells = kSide * kSide;

inline bool InGrid(int x, int y) { return x >= 0 && x < kSide && y >= 0 && y < kSide; }
inline int CellIndex(int x, int y) { return y * kSide + x; }

struct Cell {
  int floor = 0, x = 0, y = 0;
  auto operator<=>(const Cell&) const = default;
};

// The hero's numbers, as the rules read and write them.
using Numbers = rules::Numbers;
using rules::ClimbRank;

// One moment of play between two player actions.
struct State {
  Numbers n;
  int floor = 1;
  int hx = -1, hy = -1;
  std::vector<int> flags;                  // story pages passed, sorted
  std::vector<int> fences;                 // fence triggers fired, sorted
  std::vector<std::pair<Cell, int>> changes;  // cell -> object id there now (0: none), sorted
  std::vector<std::pair<int, int>> buys;   // floor -> purchases in its store, sorted
  int storeFloor = 0;                      // the map store is open (on floor storeFloor) when storeOpen
  bool storeOpen = false;
  int ending = -1;                         // the end window shows this ending
  int top = 0;                             // the highest floor reached, as its place in the climb
  // Windows waiting for the player after an action; settled before the next.
  int leftPage = 0, rightPage = 0;
  bool important = false, confirm = false;
  bool tishi = false;   // the short prompt shows: its panel takes taps for a second
  bool broken = false;  // the action reached a case the plan must not rely on
  // Moves in a row that changed nothing but where the hero stands (a walk
  // to a store left without buying, a word with someone who has said all):
  // the search's order holds them back so that they cannot fill it.
  int idle = 0;

  bool Flag(int id) const;
  void SetFlag(int id);
  int ChangeAt(const Cell& c, int fallback) const;
  void SetChange(const Cell& c, int objId);
  int Buys(int floor) const;
  void AddBuy(int floor);
  bool Fired(int fence) const;
  void Fire(int fence);
};

// A state between two moves as text, and back: a search can be resumed from
// where another stopped. Read returns false on a malformed text.
std::string StateText(const State& s);
bool ReadStateText(const std::string& text, State& s);

// An object placed on a floor, in the order the game's map builds them.
struct Placed {
  int id = 0;
  int x = 0, y = 0, w = 1, h = 1;
  ObjType type = OT_Null;
  bool Covers(int cx, int cy) const { return cx >= x && cx < x + w && cy >= y && cy < y + h; }
};

// One floor as the game builds it from its rows and the changed cells.
struct FloorView {
  int floor = 0;
  std::vector<Placed> objs;
  std::array<int16_t, kCells> cover;   // first object in list order covering the cell, -1
  std::array<int16_t, kCells> anchor;  // last object anchored on the cell, -1
  std::array<bool, kCells> blocked;    // on the path search's obstacle list

  // Anchored object id, 0 for none or off the grid.
  int IdAt(int x, int y) const {
    const Placed* p = AnchorAt(x, y);
    return p == nullptr ? 0 : p->id;
  }
  const Placed* CoverAt(int x, int y) const {
    const int i = InGrid(x, y) ? cover[CellIndex(x, y)] : -1;
    return i < 0 ? nullptr : &objs[i];
  }
  const Placed* AnchorAt(int x, int y) const {
    const int i = InGrid(x, y) ? anchor[CellIndex(x, y)] : -1;
    return i < 0 ? nullptr : &objs[i];
  }
  int MonsterCount() const;
  // Rebuilds the cell lookups from objs.
  void Reindex();
};

// The tables, indexed for the questions the rules ask.
class Tower {
 public:
  explicit Tower(const ResSvc& res);

  const ResSvc& res;
  std::vector<int> floors;  // every floor that has rows, ascending
  int startX = -1, startY = -1;

  const std::vector<const CfgMap*>& Rows(int floor) const;
  // The last monster row naming the map object, or nullptr.
  const CfgMonster* MonsterOf(int mapObjId) const;
  int SkillOf(int mapObjId) const;
  const CfgTeleporter* FindTeleporter(int floor, int x, int y) const;
  FloorView View(const State& s, int floor) const;

 private:
  std::map<int, std::vector<const CfgMap*>> rows_;
  std::map<int, const CfgMonster*> monsterByObj_;
  static constexpr int kFlatIds = 1024;
  std::array<const CfgMonster*, kFlatIds> flatMonsters_{};
  std::vector<const CfgMap*> none_;
};

// The plan's text as the automation script plays it. Waits accumulate and
// are written just before the next command, with a little room for frames.
class Script {
 public:
  void Line(const std::string& line);
  void Comment(const std::string& text);
  void Wait(double seconds) { pending_ += seconds; }
  void Flush();
  const std::vector<std::string>& Lines() const { return lines_; }
  double GameSeconds() const { return seconds_; }
  void Append(const Script& other);

 private:
  std::vector<std::string> lines_;
  double pending_ = 0;
  double seconds_ = 0;
};

// The result of a route walked on one floor.
struct Walk {
  bool ok = false;
  std::vector<std::pair<int, int>> route;  // first step first, target last
};

// The route between two cells of a floor, the target lifted from the
// obstacles: the rulebook's search (rules/Route.h), the one the map walks.
Walk FindRoute(const FloorView& v, int sx, int sy, int tx, int ty);

// Applies the game's rules to a state; writes what the player does to a
// script when one is given. Every operation keeps the state consistent and
// sets State::broken when the plan would lean on a case left undefined.
class Game {
 public:
  // known: the view of the state's current floor, when the caller has it
  // (copied: building a floor again costs more than copying it).
  Game(const Tower& t, State& s, Script* out, const FloorView* known = nullptr);

  // A tap on a cell of the current floor and the walk that follows, up to
  // the resolution of the target; false when the game would not walk.
  bool Tap(int tx, int ty);
  // Resolves one waiting window without a choice: false when none waits or
  // a choice is needed.
  bool SettleOne();
  // The page waiting for a choice, and in which window; 0 when none.
  int ChoicePage(bool* right) const;
  bool Choose(int button);
  // The map store: buy one of the three goods (0 attack, 1 defence, 2 life),
  // or close it.
  bool Buy(int good);
  void CloseStore();
  // The prop store, opened from the HUD anywhere: one of its five goods
  // (yellow key, antidote, blue key, flip talisman, red key), then closed.
  bool PropBuy(int good);
  int StorePrice() const;
  // HUD actions.
  bool SwitchLeader(int target);
  bool UseAntidote();
  bool UseFan();
  // The flip talisman from the hero's cell: 0 left-right, 1 up-down.
  bool Flip(int dir);

  const FloorView& Cur();
  // The view of the current floor, handed over (the game must not be used
  // after this).
  FloorView TakeView() {
    Cur();
    return std::move(*view_);
  }
  double StepTime() const;

  // Lowest life the hero fell to during the operations so far, and the
  // steps walked.
  int minHp = 0;
  int steps = 0;
  // What the operations cost in fights and in the floor's harm, for the
  // walkthroughs' comments (the curve of the climb is read from them).
  struct FightNote {
    int floor = 0, x = 0, y = 0;
    int monster = 0, hp = 0, at = 0, df = 0;  // as fought
    int heroAt = 0, heroDf = 0;
    int exchanges = 0, lost = 0;
    bool escaped = false;
  };
  std::vector<FightNote> fights;
  std::vector<std::pair<int, int>> hurts;  // floor, life lost there, in the order met

 private:
  void Hurt(int amount);
  void SpecialAttack(int x, int y);
  bool Collide(int x, int y);
  void Enter(int x, int y);
  void Battle(const Placed& o);
  // What a monster's fall brings once its object has left the floor.
  void Defeat(const Placed& o, const CfgMonster* row, const CfgMonster* fought);
  void DeleteObj(const Placed& o);
  void FenceCheck(int floor, int x, int y);
  void MapChangeChain(int id);
  void NumChangeChain(int id);
  bool NumChangeEnough(int id) const;
  void ShowStory(int page, bool right);
  void StoryTrigger(int floor, int x, int y);
  void EndEvent(int page);
  void Teleport(const CfgTeleporter* t);
  void Press(const std::string& what);
  void Invalidate() { view_.reset(); }

  const Tower& t_;
  State& s_;
  Script* out_;
  std::optional<FloorView> view_;
};

// Whether taking the object only ever helps: a key, a potion, a gem, gold,
// a piece of equipment or an item (not a door, a monster or the ending).
bool IsFreePickup(int objId);

// What the game would compute for a monster on the current floor.
CfgMonster FoughtMonster(const Tower& t, const State& s, const FloorView& v, const CfgMonster& row);

// The state's story flags and a floor view, as the rules ask about them.
class StateFlags : public rules::Flags {
 public:
  explicit StateFlags(const State& s) : s_(s) {}
  int Story(int id) const override { return s_.Flag(id) ? 1 : 0; }

 private:
  const State& s_;
};
class ViewFloor : public rules::Floor {
 public:
  ViewFloor(const Tower& t, const FloorView& v) : t_(t), v_(v) {}
  int IdAt(int x, int y) const override { return v_.IdAt(x, y); }
  int SkillOf(int objId) const override { return t_.SkillOf(objId); }
  int MonsterCount() const override { return v_.MonsterCount(); }

 private:
  const Tower& t_;
  const FloorView& v_;
};

}  // namespace solver
