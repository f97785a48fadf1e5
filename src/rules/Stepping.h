// A step of the hero: whether the next cell lets him in, what he finds on the
// cell where a walk ends, and the harm the floor does between steps.
#pragma once

#include "config/Cfg.h"
#include "rules/Numbers.h"

// The kinds of attack effect; the direction names where the attacker stands
// as seen from the hero. The 01 effects are the door guards', the 02 effects
// the ranged attackers'.
enum FarHurtEffectType : int {
  FHET_Up01 = 0,
  FHET_Down01 = 1,
  FHET_Left01 = 2,
  FHET_Right01 = 3,
  FHET_Up02 = 4,
  FHET_Down02 = 5,
  FHET_Left02 = 6,
  FHET_Right02 = 7,
};

namespace rules {

// Whether an object of width x height cells anchored at (x, y) stands on the
// grid; one that does not is left out of the floor. An object of no size
// still needs its own cell. Wide arithmetic: table numbers may be anything an
// int holds.
bool FitsGrid(int x, int y, int width, int height);

// Whether an object of the floor stands in the way of the route search:
// every one does but the scalding tile, which is walked over.
bool Blocks(int objId);
// The flip talisman cannot be used standing on stairs.
bool FlipRefusedOn(ObjType typeUnderHero);

// What one object covering a tapped cell makes of the tap, the objects
// asked in the floor's order: the first that does not pass decides.
enum class TapOn {
  Pass,   // a floor tile: the next object decides
  NoKey,  // a door without its key: told so, and the next object decides
  Lift,   // the target is taken off the obstacles for the search
  Stay,   // a wall without a trigger: the target stays an obstacle
};
TapOn TapOnObject(int objId, ObjType type, const Numbers& n, bool hasWallTrigger);

// What walking into the next cell does.
enum class Collision {
  Pass,           // he steps in
  StoneDoor,      // the prompt that a guard keeps it shut
  WallTrigger,    // the wall's map change runs instead
  Battle,         // a monster with a row: the battle opens
  SweepMonster,   // a monster object without a row: removed, and he steps in
  FreeGold,       // the advert character: page 329 or 330
  StoryTrigger,   // any other character: its cell's story trigger
  Shop,           // the map store opens
};
// hasMonsterRow: the object stands for a monster row; hasWallTrigger: a wall
// trigger names the object's cell.
Collision CollideWith(int objId, ObjType type, bool hasMonsterRow, bool hasWallTrigger);
// The page of the advert character.
int FreeGoldPage(bool advertReady);

// What the cell where a walk ends does.
enum class Arrival {
  Nothing,
  Defeat,    // a monster came to stand there: it falls without a fight
  Stairs,    // the teleporter of the cell
  Door,      // opens with a key of its colour
  Ending,    // ending 2; the gate stays
  Stays,     // the scalding tile: it stays, its harm comes with the step
  Item,      // an ItemDef row: taken
  Remove,    // anything else is simply taken away
};
Arrival ArrivalAt(int objId, ObjType type);
// The story a door tells when it opens, 0 for none.
int DoorStory(int doorId, int floor, int x, int y, const Flags& flags);

// One hurt of the floor between steps.
// Left unset beyond count (they are asked for on every step of a search).
struct Hit {
  int amount;
  int kind;  // the floating number: 0 guards and archers, 1 poison, 2 scalding
  // The monsters that struck, as offsets from the hero's cell, with the
  // attack effect each shows.
  struct From {
    int dx, dy, effect;
  };
  From from[2];
  int sources;
};
struct Hits {
  Hit hit[8];
  int count = 0;
};
// The hurts in the order they land, each reckoned on the life the one before
// left. (x, y): the hero's cell.
Hits SpecialAttacks(const Floor& floor, int x, int y, const Numbers& n, const Flags& flags);
// The life left after the hits.
int AfterHits(int hp, const Hits& hits);

}  // namespace rules
