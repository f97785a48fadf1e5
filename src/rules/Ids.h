// The ids the game's rules name: map objects, story pages, table rows,
// monsters, skills and cells. The tables give every other id its meaning;
// these are the ones the code itself depends on, written once so that the
// game, the solver and the tools (through --dump-rules) read the same.
#pragma once

#include "rules/StoryFlags.h"

namespace ids {

// Map objects.
namespace obj {
inline constexpr int Hero = 35;
inline constexpr int YellowKey = 22;
inline constexpr int BlueKey = 23;
inline constexpr int RedKey = 24;
inline constexpr int KeyBundle = 116;
inline constexpr int YellowDoor = 25;
inline constexpr int BlueDoor = 26;
inline constexpr int RedDoor = 27;
// Opens only by a map change, once its stone guard has fallen.
inline constexpr int StoneDoor = 83;
// The character who hands out gold for an advert.
inline constexpr int FreeGoldNpc = 217;
// Standing on it ends the game (ending 2).
inline constexpr int EndGate = 216;
// The scalding tile: not an obstacle, it hurts on every step onto it.
inline constexpr int TangJiao = 135;
}  // namespace obj

// Story pages the code opens or reacts to by number (the pages that end a
// conversation with an event are listed in rules/Story.cpp).
namespace page {
inline constexpr int CunningFled = 315;    // a cunning monster got away
inline constexpr int FreeGoldReady = 329;  // the gold character, advert ready
inline constexpr int FreeGoldWait = 330;   // ... and while it cools down
// Page 62 goes on to page 63 only once page 55 has been read.
inline constexpr int ComputedFollowUp = 62;
inline constexpr int ComputedFollowUpNext = 63;
inline constexpr int ComputedFollowUpCondition = 55;
}  // namespace page

// Rows of the tables named by the code.
namespace row {
inline constexpr int ReturnTeleporter = 193;  // where page 283 sends the hero
inline constexpr int Floor9MapChange = 167;   // run when the foe of floor 9 (6, 9) falls
}  // namespace row

// The choice that needs an antidote on its first button.
inline constexpr int AntidoteSelect = 7;

// Monsters (rows of the monster table).
namespace monster {
inline constexpr int Patrol = 12;          // numbers by floor, always 20 gold
inline constexpr int TrustWeakened = 75;   // weakened by the hero's trust
inline constexpr int FleesOnceA = 19;      // flees at half life until page 46 is read
inline constexpr int FleesOnceB = 50;      // ... until page 167 is read
inline constexpr int Followers[] = {2, 4, 63};  // grow with the floor's leaders
}  // namespace monster

// Monster skills that act in the game.
namespace skill {
inline constexpr int Poison = 1;
inline constexpr int Ranged = 8;
inline constexpr int DoorGuard = 9;
inline constexpr int Leader = 10;
inline constexpr int Cunning = 11;
inline constexpr int Count = 12;  // skills 0 to 11 have names
}  // namespace skill

// Cells the rules name.
struct FloorCell {
  int floor, x, y;
};
namespace cell {
// The red door whose opening tells story 324.
inline constexpr FloorCell RedDoorStory{-4, 6, 1};
// The foe whose fall also runs map change 167.
inline constexpr FloorCell Floor9Foe{9, 6, 9};
// The scripted battles of pages 49 and 176.
inline constexpr FloorCell Page49Battle{23, 1, 2};
inline constexpr FloorCell Page176Battle{62, 4, 5};
}  // namespace cell

}  // namespace ids
