/*
 * Answers what a tap, a step, the end of a walk and the floor's attackers do to the hero, as plain
 * values that the caller carries out. Nothing here changes the floor, the flags or the hero's
 * numbers. SpecialAttacks lists the hurts while tracking the falling life, and AfterHits replays
 * that list on a life to get the result.
 */
#include "rules/Stepping.h"

#include <algorithm>
#include <cstdint>

#include "config/Constants.h"

#include "rules/Ids.h"
#include "rules/Items.h"

namespace rules {

namespace {
constexpr int kRangedHurt = 10;
constexpr int kTangJiaoHurt = 10;
}  // namespace

bool FitsGrid(int x, int y, int width, int height) {
  const int64_t right = int64_t{x} + std::max(width, 1);
  const int64_t top = int64_t{y} + std::max(height, 1);
  return x >= 0 && y >= 0 && right <= Constants::tileNumX && top <= Constants::tileNumY;
}

bool Blocks(int objId) { return objId != ids::obj::TangJiao; }

bool FlipRefusedOn(ObjType typeUnderHero) { return typeUnderHero == OT_Teleporter; }

TapOn TapOnObject(int objId, ObjType type, const Numbers& n, bool hasWallTrigger) {
  if (type == OT_Land) return TapOn::Pass;
  // The tap only asks, so KeyFor works on a copy and the hero's own keys cannot be touched. An
  // object without a key field gives null and goes on to the wall test.
  Numbers keys = n;
  if (const int* k = KeyFor(keys, objId); k != nullptr && *k <= 0) return TapOn::NoKey;
  if (type == OT_Wall) return hasWallTrigger ? TapOn::Lift : TapOn::Stay;
  return TapOn::Lift;
}

Collision CollideWith(int objId, ObjType type, bool hasMonsterRow, bool hasWallTrigger) {
  // Asked before the type, so the stone door gives its prompt whatever type its row has.
  if (objId == ids::obj::StoneDoor) return Collision::StoneDoor;
  switch (type) {
    case OT_Wall: return hasWallTrigger ? Collision::WallTrigger : Collision::Pass;
    case OT_Monster: return hasMonsterRow ? Collision::Battle : Collision::SweepMonster;
    case OT_Npc: return objId == ids::obj::FreeGoldNpc ? Collision::FreeGold : Collision::StoryTrigger;
    case OT_Shop: return Collision::Shop;
    default: return Collision::Pass;
  }
}

int FreeGoldPage(bool advertReady) { return advertReady ? ids::page::FreeGoldReady : ids::page::FreeGoldWait; }

Arrival ArrivalAt(int objId, ObjType type) {
  // The type goes first: a monster, character or teleporter never reaches the id tests below, even
  // if its id also names an item.
  switch (type) {
    case OT_Monster: return Arrival::Defeat;
    case OT_Npc: return Arrival::Nothing;
    case OT_Teleporter: return Arrival::Stairs;
    default: break;
  }
  if (IsDoor(objId)) return Arrival::Door;
  if (objId == ids::obj::EndGate) return Arrival::Ending;
  if (objId == ids::obj::TangJiao) return Arrival::Stays;
  return ItemOf(objId) != nullptr ? Arrival::Item : Arrival::Remove;
}

int DoorStory(int doorId, int floor, int x, int y, const Flags& flags) {
  const ids::FloorCell c = ids::cell::RedDoorStory;
  // The flag is only read here, so the same page is returned at each opening until its story value
  // is no longer 0.
  if (doorId == ids::obj::RedDoor && floor == c.floor && x == c.x && y == c.y &&
      flags.Story(StoryFlag::RedDoorStory) == 0) {
    return StoryFlag::RedDoorStory;
  }
  return 0;
}

Hits SpecialAttacks(const Floor& floor, int x, int y, const Numbers& n, const Flags& flags) {
  Hits out;
  int hp = n.hp;
  // Appends one hurt and lowers the running life, which the guards' share reads. At most seven are
  // added (one guard pair, four ranged, poison, scalding), within the eight that Hits holds. The
  // from entries stay unset until the caller fills them and sets sources.
  const auto add = [&](int64_t amount, int kind) -> Hit& {
    Hit& h = out.hit[out.count++];
    h.amount = safe_int::Clamp(amount);
    h.kind = kind;
    h.sources = 0;
    hp = safe_int::Add(hp, -amount);
    return h;
  };
  // Cells beside the grid hold nothing (IdAt answers 0 there); the offsets
  // are taken in 64 bits so a cell at the end of the int range does not wrap.
  const auto skillAt = [&](int dx, int dy) {
    const int64_t cx = int64_t{x} + dx, cy = int64_t{y} + dy;
    if (cx < INT32_MIN || cx > INT32_MAX || cy < INT32_MIN || cy > INT32_MAX) return 0;
    return floor.SkillOf(floor.IdAt(static_cast<int>(cx), static_cast<int>(cy)));
  };
  // Guards strike only as a pair on opposite sides. The left and right pair wins, so a hero
  // between four guards is still struck once.
  const bool leftRight = skillAt(-1, 0) == ids::skill::DoorGuard && skillAt(1, 0) == ids::skill::DoorGuard;
  const bool downUp = !leftRight && skillAt(0, -1) == ids::skill::DoorGuard && skillAt(0, 1) == ids::skill::DoorGuard;
  if (leftRight || downUp) {
    // A share of what is left; life already at or below zero has nothing
    // left to share, and a guard's blow must not heal.
    const int share = flags.Set(StoryFlag::MiddleShield) ? 4 : 2;
    // Life 101 loses 50 without the shield and 25 with it, as the division truncates.
    Hit& h = add(std::max(0, hp / share), 0);
    h.sources = 2;
    if (leftRight) {
      h.from[0] = {-1, 0, FHET_Left01};
      h.from[1] = {1, 0, FHET_Right01};
    } else {
      // y grows upwards, so the guard at dy 1 shows the Up effect.
      h.from[0] = {0, 1, FHET_Up01};
      h.from[1] = {0, -1, FHET_Down01};
    }
  }
  // This shield ends the list, so ranged, poison and scalding hurts all drop out, while the
  // guards' share above still counts.
  if (flags.Set(StoryFlag::UpperShield)) return out;
  static const Hit::From kRanged[] = {
      {-2, 0, FHET_Left02}, {2, 0, FHET_Right02}, {0, -2, FHET_Down02}, {0, 2, FHET_Up02}};
  // Looks exactly two cells away and ignores what stands between; each attacker found lands as its
  // own hurt.
  for (const Hit::From& r : kRanged) {
    if (skillAt(r.dx, r.dy) != ids::skill::Ranged) continue;
    Hit& h = add(kRangedHurt, 0);
    h.from[0] = r;
    h.sources = 1;
  }
  if (n.du > 0) add(n.du, 1);
  if (floor.IdAt(x, y) == ids::obj::TangJiao) add(kTangJiaoHurt, 2);
  return out;
}

// Life 100 between two guards without shields, with one ranged attacker and poison 4, goes 100,
// 50, 40, 36. The result may fall below zero; it is held only at the ends of the int range.
int AfterHits(int hp, const Hits& hits) {
  for (int i = 0; i < hits.count; ++i) hp = safe_int::Add(hp, -int64_t{hits.hit[i].amount});
  return hp;
}

}  // namespace rules
