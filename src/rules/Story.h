// The story's rules: number changes, the walk of a chain of rows, the page
// after a page, the trigger that fires on a cell, the events that end a
// conversation and the stories a cleared floor tells.
#pragma once

#include <span>
#include <string>
#include <unordered_set>

#include "config/Cfg.h"
#include "rules/Ids.h"
#include "rules/Numbers.h"

namespace rules {

// The field a number change of this type adds to (types 1 to 9; 8 and
// unknown types change nothing).
Field NumChangeField(int changeType);
inline constexpr int kGoldChange = 4;
void ApplyNumChange(Numbers& n, const CfgNumChange& row);
// Whether one link can be paid: only gold is ever tested, each link against
// the gold held now.
bool Affordable(const Numbers& n, const CfgNumChange& row);

// How the walk of a chain ended.
struct ChainEnd {
  enum Kind { Done, NoRow, Loop, Stopped } kind = Done;
  int id = 0;  // the row that was missing or came back
};
// Walks a chain of rows from `first` (table.Get(id) gives a row or null,
// next(row) the next id, 0 ending it), calling visit(row) on each until it
// answers false. The tables are expected to end every chain with 0 and to
// name only rows that exist; a chain that breaks that promise stops where it
// breaks, and the links already visited stay visited.
template <class Table, class Next, class Visit>
ChainEnd WalkChain(const Table& table, int first, Next next, Visit visit) {
  // Chains are short: the first links are remembered without allocating.
  constexpr int kNear = 16;
  int near[kNear];
  int nearCount = 0;
  std::unordered_set<int> far;
  const auto firstVisit = [&](int id) {
    for (int i = 0; i < nearCount; ++i) {
      if (near[i] == id) return false;
    }
    if (far.count(id) != 0) return false;
    if (nearCount < kNear) {
      near[nearCount++] = id;
    } else {
      far.insert(id);
    }
    return true;
  };
  for (int id = first;;) {
    const auto row = table.Get(id);
    if (!row) return {ChainEnd::NoRow, id};
    if (!firstVisit(id)) return {ChainEnd::Loop, id};
    if (!visit(*row)) return {ChainEnd::Stopped, id};
    id = next(*row);
    if (id == 0) return {};
  }
}
// "ResCfgs/numChange: no row 5, the chain stops there", or empty when done.
std::string ChainFault(const char* table, const ChainEnd& end);

// Whether the whole chain from `first` can be paid (checkNumChangeEnough):
// silent about broken links, which the run itself reports.
template <class Table>
bool ChainAffordable(const Table& table, int first, const Numbers& n) {
  bool ok = true;
  if (first == 0) return true;
  WalkChain(table, first, [](const CfgNumChange& r) { return r.nextChangeId; }, [&](const CfgNumChange& r) {
    ok = Affordable(n, r);
    return ok;
  });
  return ok;
}

// The page that follows a page tapped past, 0 when the conversation ends.
int NextPage(const CfgStory& page, const Flags& flags);

// Whether a story trigger row fires now (its switches).
bool TriggerPasses(const CfgStoryTrigger& row, const Flags& flags);
// The first trigger of the cell that fires, or null.
template <class Rows>
const CfgStoryTrigger* PickStoryTrigger(const Rows& rows, int floor, int x, int y, const Flags& flags) {
  for (const auto& row : rows) {
    if (row->floor != floor || row->posX != x || row->posY != y) continue;
    if (TriggerPasses(*row, flags)) return &*row;
  }
  return nullptr;
}

// The wall trigger of a cell: the first row naming it, when the first
// object anchored there is a wall (wallAnchored); otherwise none.
template <class Rows>
const CfgWallTrigger* WallTriggerAt(const Rows& rows, int floor, int x, int y, bool wallAnchored) {
  if (!wallAnchored) return nullptr;
  for (const auto& row : rows) {
    if (row->floor == floor && row->posX == x && row->posY == y) return &*row;
  }
  return nullptr;
}

// Whether a fence trigger not yet fired fires as an object leaves (floor,
// x, y): one of its two cells, and both cells hold the objects it names now.
// idAt(floor, x, y) answers the object anchored there (0 off the floor shown).
template <class IdAt>
bool FenceFires(const CfgFenceTrigger& row, int floor, int x, int y, IdAt idAt) {
  const bool first = floor == row.tirgger01_Floor && x == row.tirgger01_PosX && y == row.tirgger01_PosY;
  const bool second = floor == row.tirgger02_Floor && x == row.tirgger02_PosX && y == row.tirgger02_PosY;
  if (!first && !second) return false;
  return idAt(row.tirgger01_Floor, row.tirgger01_PosX, row.tirgger01_PosY) == row.tirgger01_MapObjId &&
         idAt(row.tirgger02_Floor, row.tirgger02_PosX, row.tirgger02_PosY) == row.tirgger02_MapObjId;
}

// A choice's first button on the antidote choice takes one antidote, and is
// refused without one.
bool ChoiceNeedsAntidote(int selectId, int answer);

// What a conversation ending on a page does.
struct EndEvent {
  int page = 0;
  Numbers gain = kNoGain;  // added to the hero (leader ignored)
  int setFlag = 0;         // a story flag set to 1
  const char* prompt = nullptr;
  bool important = false;  // the prompt stays until confirmed
  ids::FloorCell battle{0, -1, -1};  // a scripted battle with the object there (x -1: none)
  int ending = -1;         // the end window with this ending
  int teleporter = 0;      // a teleporter row the hero takes
  int confirm = -1;        // a question window (ConfirmId), -1 for none
};
std::span<const EndEvent> EndEvents();
const EndEvent* EndEventOf(int page);
void ApplyEndEvent(Numbers& n, const EndEvent& e);

// A story a floor tells once it is cleared, tested after each object
// leaves it.
struct ClearedStory {
  int floor;
  int story;
  int monstersLeft;   // when this many monsters are left ...
  bool byRedDoor;     // ... or, instead, when the red door cell of -4 is empty
};
std::span<const ClearedStory> ClearedStories();
// The stories to show, in order, after an object left the current floor.
inline constexpr int kMaxClearedStories = 8;
struct Pages {
  int page[kMaxClearedStories];
  int count = 0;
};
Pages ClearedStoriesNow(int floor, const Floor& f, const Flags& flags);

}  // namespace rules
