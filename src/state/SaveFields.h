// One table of the player state's fields: the name, where the field goes in a
// save file, the member, the new-game value and the setter. The new game and
// the automation dump walk it, and so should anything else that goes over
// every field (save snapshots, the writer and the reader, scripted edits), so
// a field added to the state is added here once.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "state/SaveSys.h"

struct SaveDate;

using SaveMember = std::variant<Counter SaveSys::*, int SaveSys::*, float SaveSys::*, HeroDir SaveSys::*, std::vector<int> SaveSys::*,
                                OrderedIntDict SaveSys::*>;

// How a number field is changed by name when setting its counter is not all
// there is to it: the floor's setter also records the floor as reached, and
// the hero's cell is set by a small function (its setter takes both
// coordinates). A counter without one is Set, so it announces; other fields
// are written directly, as the game itself writes them.
using SaveSetter = std::variant<std::monostate, void (SaveSys::*)(int), void (*)(SaveSys&, int)>;

using SaveDateMember = std::variant<std::monostate, int SaveDate::*, float SaveDate::*, std::vector<int> SaveDate::*,
                                    OrderedIntDict SaveDate::*>;

struct SaveField {
  std::string_view name;  // the member's name, also the key of the automation dump ("i_hp")
  // The save file's element: a number's element ("hp"), or the element of
  // each entry of a list or dictionary ("storyDate"). Empty: not saved.
  std::string_view element;
  // Children of an entry: a list's item ("arriveFloorId"), a dictionary's
  // key and value ("storyId", "storyValue").
  std::string_view keyElement;
  std::string_view valueElement;
  // Position of the element among the save file's elements, 1 first; the
  // file's order is not the declaration order. 0 when not saved.
  int fileOrder = 0;
  SaveMember member;
  // New-game value of a number; lists and dictionaries start empty.
  double newGame = 0;
  SaveSetter setter;
  // The snapshot's number, list or dictionary that mirrors the field in a
  // save; none for a field that is not saved.
  SaveDateMember date;
  // Added after saves were already kept: a file without it loads, the field
  // keeping its new-game value.
  bool sinceLater = false;
};

// Every field, in declaration order.
std::span<const SaveField> SaveFields();
// The saved fields, in the order of the save file.
std::vector<const SaveField*> SaveFieldsInFileOrder();
// nullptr for a name that is no field.
const SaveField* FindSaveField(std::string_view name);

// Every field to its new-game value, written directly: nothing is announced.
void ResetToNewGame(SaveSys& s);

// Sets the number field `name` from the decimal text `value` through its
// setter, so that every display follows. Returns the fault ("" when done);
// the state is unchanged on a fault (unknown field, a list or dictionary,
// text that is not a number of the field's type and range).
std::string AssignField(SaveSys& s, std::string_view name, std::string_view value);

// Calls fn with the field's member of s (Counter, int, float, HeroDir,
// std::vector<int> or OrderedIntDict).
template <class S, class F>
void VisitField(S& s, const SaveField& f, F&& fn) {
  std::visit([&](auto member) { fn(s.*member); }, f.member);
}
