// The four leaders of the party: who unlocks them, the bonus each brings
// while leading, what lets the lead pass on, and their pictures. A fifth
// leader is one row here plus his pictures.
#pragma once

#include <span>
#include <string>

#include "rules/Numbers.h"

namespace rules {

struct LeaderDef {
  const char* name;
  int unlockFlag;           // story flag that lets him lead; 0: always
  int joinedFlag;           // story flag that lights his HUD portrait
  Field bonus;              // while leading; Field::None for none
  int bonusAmount;
  // What his lead brings when it is no number ("商店八折"), nullptr otherwise.
  const char* perk;
  // Handing the lead on needs the bonus still held in full.
  const char* refusal;      // when it is not
  const char* lockedRefusal;
  // The conversation end pages that announce his joining, and how.
  int joinPages[2];
  Numbers joinGain;
  const char* joinPrompt;
  bool joinImportant;
  // Pictures: HUD portrait (lit, grey), battle portrait, the hero on the map
  // facing up, down, left and right. Tang Seng on the white horse has his own.
  const char* hud;
  const char* hudGrey;
  const char* battle;
  const char* hero[4];
  const char* rideHud;
  const char* rideBattle;
  const char* rideHero[4];
};

// The party's size: the rows of the leader table (checked there), a fixed
// number so that the HUD can hold one portrait per leader.
inline constexpr int kLeaderCount = 4;
std::span<const LeaderDef> Leaders();
const LeaderDef* LeaderOf(int index);
// The white horse speeds and dresses only this leader.
inline constexpr int kRider = 0;
bool Rides(int leader, const Flags& flags);
// Sha Seng's lead lowers the map store's prices.
inline constexpr int kBargainer = 3;

// A switch of the lead to `target`: the refusals to show, in order (the
// second replaces the first in the short prompt), and whether it passes.
struct LeadTest {
  bool ok = false;
  const char* refusal = nullptr;        // the current leader's condition fails
  const char* lockedRefusal = nullptr;  // the target has not joined
};
LeadTest CanLead(const Numbers& n, const Flags& flags, int target);
// Moves the bonus from the current leader to `target` (the caller stores
// the new leader).
void MoveLead(Numbers& n, int target);

// What a leader's lead brings, in the player's words: "攻击+25", or his perk
// ("商店八折"); with `taken`, what handing it on takes ("攻击-25",
// "商店八折结束"). Empty for a leader who brings nothing.
std::string LeadWords(const LeaderDef& l, bool taken);

}  // namespace rules
