// The monster as fought, the fight and what a monster's fall brings.
#pragma once

#include <cstdint>
#include <span>

#include "config/Cfg.h"
#include "rules/Numbers.h"

namespace rules {

// Monster 12's numbers on the floors where they differ from its row.
struct PatrolFloor {
  int floors[3];
  int hp, at, df;
};
std::span<const PatrolFloor> PatrolFloors();
inline constexpr int kPatrolGold = 20;
bool IsFollower(int monsterId);

// The demon mirror lists, besides a floor's monsters, the one hidden behind
// a marker while the marker stands on its cell.
struct HiddenMonster {
  int floor, x, y;
  int marker;   // the object that must stand on the cell
  int shownObj; // the map object of the monster listed then
};
std::span<const HiddenMonster> MirrorHidden();

// The monster of a row as fought on a floor, with the hero's trust and the
// floor's leader count (1 plus its leader monsters) applied.
CfgMonster MonsterAsFought(const CfgMonster& row, int floor, int trust, int leaderCount);

// The life the hero (attack at, defence df) loses killing a monster (mHp,
// mAt, mDf), striking first; -1 when he cannot hurt it.
int KillPrice(int mHp, int mAt, int mDf, int at, int df);

// A blow takes attack minus defence, never less than 0; life never wraps.
int AfterBlow(int life, int attack, int defence);
// The life left after that many such blows.
int AfterBlows(int life, int attack, int defence, int64_t blows);

// The start of a fight against the monster as fought.
struct FightStart {
  int monsterHp = 0;       // the monsters that fled once come back with half
  bool stalemate = false;  // neither side can hurt the other: lost at once
  bool poisons = false;    // the hero's poison rises by kPoisonPerFight
};
inline constexpr int kPoisonPerFight = 2;
FightStart StartFight(const CfgMonster& fought, const Numbers& hero, const Flags& flags);

// The ways a monster may flee, each with the life at or below which it does
// (tested after every exchange the hero survives) and the page it shows.
struct Flight {
  int story = 0;
  int below = 0;
  bool leavesFloor = false;  // its object is taken off the floor
};
struct Flights {
  Flight way[3];
  int count = 0;
  // The ways that hold at this life, in the order the game shows them.
  bool Any(int monsterHp) const;
};
Flights FlightsOf(const CfgMonster& fought, const Flags& flags);

// A fight resolved in one go: the hero strikes first every exchange.
struct Fight {
  enum Outcome { Win, Escape, Lose } outcome = Lose;
  int exchanges = 0;
  int hpAfter = 0;      // the hero's life written back (escape: unchanged)
  int monsterHp = 0;    // the monster's life at the end
};
Fight ResolveFight(int hp, int at, int df, const FightStart& start, int mAt, int mDf, const Flights& flights);

// What a monster's fall brings, in the order it happens.
struct Defeat {
  int mapChange = 0;     // its row's map change, 0 for none
  int story = 0;         // its row's page
  int gold = 0;          // the monster as fought pays (monster 12: 20)
  bool leaderFell = false;  // the floor's leader labels change
  int thenMapChange = 0;    // the cell's own follow-up (floor 9, (6, 9))
};
// row: the monster's row, fought: it as fought (both null for an object that
// names no monster: only the cell's follow-up is left).
Defeat DefeatOf(const CfgMonster* row, const CfgMonster* fought, int floor, int x, int y);

// 1 plus the leader monsters among the monster rows of a floor's monster
// objects (null entries: objects without a row).
template <class Rows>
int LeaderCount(const Rows& rowsOfMonsterObjects);

}  // namespace rules

#include "rules/Ids.h"

template <class Rows>
int rules::LeaderCount(const Rows& rows) {
  int n = 1;
  for (const CfgMonster* m : rows) n += m != nullptr && m->skillId == ids::skill::Leader;
  return n;
}
