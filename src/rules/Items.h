// What the hero takes from the floor: one row per kind of object, the
// numbers it gives, how the game tells of it and the flag it sets. A new
// kind of pickup is one row here (plus its pictures and its map object).
#pragma once

#include <span>

#include "rules/Numbers.h"

namespace rules {

// Which HUD bar lights up once the flag is set.
enum class Bar { None, Equip, Prop };

struct ItemDef {
  int id;          // map object
  Numbers gain;    // added to the hero's numbers (leader ignored)
  const char* sound;            // or a prompt: the game tells of it one way
  const char* shortPrompt;
  const char* importantPrompt;  // stays until confirmed
  int flag;        // story flag set to 1 on taking it, 0 for none
  Bar bar;
  int slot;        // the icon on that bar, -1 for none
};

std::span<const ItemDef> Items();
const ItemDef* ItemOf(int objId);
// Adds what the item gives, field by field in the order of Numbers.
void Take(Numbers& n, const ItemDef& item);

// The equipment bar's icons in their order, by flag.
std::span<const int> EquipFlags();
// The item bar's icons in their order (cloud, mirror, fan), by flag.
std::span<const int> PropFlags();

// Doors: the key a door of this id takes (Field::None for no door), and its
// count in the numbers (nullptr for no door).
Field KeyField(int doorId);
int* KeyFor(Numbers& n, int doorId);
bool IsDoor(int objId);
// Opens the door with one key of its colour: false (and nothing spent)
// without one.
bool OpenDoor(Numbers& n, int doorId);

// The antidote on the HUD: cures the poison, taking one antidote.
enum class Cure { Cured, NoAntidote, NotPoisoned };
Cure UseAntidote(Numbers& n);

// The flip talisman's target: the mirrored column or row on the 11 x 11
// grid (wide, so that a cell off the grid cannot wrap).
inline constexpr int64_t Mirror(int64_t v) { return 10 - v; }

}  // namespace rules
