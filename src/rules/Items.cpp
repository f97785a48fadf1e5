/*
 * Holds the table of pickups and the arithmetic that applies them to the hero's Numbers. ItemOf
 * finds the row of a map object and Take adds its gain; the row's flag, sound and prompt are left
 * to the caller. The bar icon lists are derived from the same rows. Doors and the antidote spend
 * from the same Numbers and change nothing when they refuse.
 */
#include "rules/Items.h"

#include <array>

#include "config/Constants.h"
#include "rules/Ids.h"

namespace rules {

namespace {

using namespace ids::obj;

// Writes all nine fields that Take adds, zeros included, so that no default of Numbers slips into
// a gain. The other fields keep their defaults, which Take does not read.
constexpr Numbers Gain(int hp, int at, int df, int gold, int yk, int bk, int rk, int jieDu, int fanZhuan) {
  Numbers n{};
  n.hp = hp, n.at = at, n.df = df, n.gold = gold;
  n.yk = yk, n.bk = bk, n.rk = rk;
  n.jieDu = jieDu, n.fanZhuan = fanZhuan;
  return n;
}
constexpr Numbers Hp(int v) { return Gain(v, 0, 0, 0, 0, 0, 0, 0, 0); }
constexpr Numbers At(int v) { return Gain(0, v, 0, 0, 0, 0, 0, 0, 0); }
constexpr Numbers Df(int v) { return Gain(0, 0, v, 0, 0, 0, 0, 0, 0); }
constexpr Numbers Nothing() { return Gain(0, 0, 0, 0, 0, 0, 0, 0, 0); }

using namespace Constants;
namespace F = StoryFlag;

// Each row fills exactly one of sound, short prompt and important prompt. The bars go by slot, not
// by row order: the equipment row with slot 2 comes before the one with slot 0.
const ItemDef kItems[] = {
    {YellowKey, Gain(0, 0, 0, 0, 1, 0, 0, 0, 0), Sound_EatKey, nullptr, nullptr, 0, Bar::None, -1},
    {BlueKey, Gain(0, 0, 0, 0, 0, 1, 0, 0, 0), Sound_EatKey, nullptr, nullptr, 0, Bar::None, -1},
    {RedKey, Gain(0, 0, 0, 0, 0, 0, 1, 0, 0), Sound_EatKey, nullptr, nullptr, 0, Bar::None, -1},
    {KeyBundle, Gain(0, 0, 0, 0, 1, 1, 1, 0, 0), Sound_EatKey, nullptr, nullptr, 0, Bar::None, -1},
    {31, Hp(150), Sound_EatMedcine, nullptr, nullptr, 0, Bar::None, -1},
    {32, Hp(400), Sound_EatMedcine, nullptr, nullptr, 0, Bar::None, -1},
    {171, Hp(600), Sound_EatMedcine, nullptr, nullptr, 0, Bar::None, -1},
    {172, Gain(0, 0, 0, 0, 0, 0, 0, 1, 0), Sound_EatMedcine, nullptr, nullptr, 0, Bar::None, -1},
    {33, At(2), Sound_EatStone, nullptr, nullptr, 0, Bar::None, -1},
    {34, Df(2), Sound_EatStone, nullptr, nullptr, 0, Bar::None, -1},
    {163, Gain(0, 0, 0, 0, 0, 0, 0, 0, 1), Sound_EatStone, nullptr, nullptr, 0, Bar::None, -1},
    {214, Gain(0, 0, 0, 200, 0, 0, 0, 0, 0), Sound_EatStone, nullptr, nullptr, 0, Bar::None, -1},
    {161, At(40), nullptr, "获得降妖宝杖，攻击+40", nullptr, F::DemonStaff, Bar::Equip, 2},
    {164, At(20), nullptr, "获得金箍棒，攻击+20", nullptr, F::GoldenHoopRod, Bar::Equip, 0},
    {165, At(30), nullptr, nullptr, "获得九齿钉耙，攻击+30，防止狐狸逃跑", F::NineToothRake, Bar::Equip, 1},
    {166, Df(20), nullptr, "获得下品盾牌，防御+20", nullptr, F::LowerShield, Bar::Equip, 3},
    {167, Df(30), nullptr, nullptr, "获得中品盾牌，防御+30，门神伤害减半", F::MiddleShield, Bar::Equip, 4},
    {168, Df(40), nullptr, nullptr, "获得上品盾牌，防御+40，免疫远程伤害", F::UpperShield, Bar::Equip, 5},
    {84, Nothing(), nullptr, nullptr, "获得照妖镜，可点击右边道具栏使用，查看当前楼层怪物信息", F::DemonMirror,
     Bar::Prop, 1},
    {170, Nothing(), nullptr, nullptr, "获得筋斗云，可点击右边道具栏使用，在已到达的楼层间任意穿梭",
     F::SomersaultCloud, Bar::Prop, 0},
    {215, Nothing(), nullptr, nullptr, "获得芭蕉扇，可点击右边道具栏使用，消除当前所在楼层的烫脚地块",
     F::BananaFan, Bar::Prop, 2},
};

// The bars' icons by slot, from the rows above.
template <Bar B, size_t N>
std::array<int, N> SlotFlags() {
  std::array<int, N> flags{};
  for (const ItemDef& i : kItems) {
    // A slot that no row claims stays 0, and of two rows claiming one slot the later wins. The
    // bounds test keeps -1 out of the array.
    if (i.bar == B && i.slot >= 0 && static_cast<size_t>(i.slot) < N) flags[static_cast<size_t>(i.slot)] = i.flag;
  }
  return flags;
}

}  // namespace

std::span<const ItemDef> Items() { return kItems; }

const ItemDef* ItemOf(int objId) {
  // Asked for every cell around the hero in the solver's search: a flat
  // table for the ids a tower uses.
  static const auto flat = [] {
    // Built once, on the first call, with nullptr for ids that have no row. Ids outside 0 to 1023
    // go to the scan below instead, so a row with such an id is still found.
    std::array<const ItemDef*, 1024> t{};
    for (const ItemDef& i : kItems) {
      if (i.id >= 0 && i.id < 1024) t[static_cast<size_t>(i.id)] = &i;
    }
    return t;
  }();
  if (objId >= 0 && objId < 1024) return flat[static_cast<size_t>(objId)];
  for (const ItemDef& i : kItems) {
    if (i.id == objId) return &i;
  }
  return nullptr;
}

void Take(Numbers& n, const ItemDef& item) {
  const Numbers& g = item.gain;
  n.hp = safe_int::Add(n.hp, g.hp);
  n.at = safe_int::Add(n.at, g.at);
  n.df = safe_int::Add(n.df, g.df);
  n.gold = safe_int::Add(n.gold, g.gold);
  n.yk = safe_int::Add(n.yk, g.yk);
  n.bk = safe_int::Add(n.bk, g.bk);
  n.rk = safe_int::Add(n.rk, g.rk);
  n.jieDu = safe_int::Add(n.jieDu, g.jieDu);
  n.fanZhuan = safe_int::Add(n.fanZhuan, g.fanZhuan);
}

std::span<const int> EquipFlags() {
  // Static because the returned span only points at the array; a local one would be gone before
  // the caller read it.
  static const auto flags = SlotFlags<Bar::Equip, 6>();
  return flags;
}

std::span<const int> PropFlags() {
  static const auto flags = SlotFlags<Bar::Prop, 3>();
  return flags;
}

Field KeyField(int doorId) {
  switch (doorId) {
    case YellowDoor: return Field::YellowKey;
    case BlueDoor: return Field::BlueKey;
    case RedDoor: return Field::RedKey;
    // StoneDoor lands here too, so IsDoor is false for it and no key opens it.
    default: return Field::None;
  }
}

int* KeyFor(Numbers& n, int doorId) {
  const Field f = KeyField(doorId);
  return f == Field::None ? nullptr : FieldOf(n, f);
}

bool IsDoor(int objId) { return KeyField(objId) != Field::None; }

bool OpenDoor(Numbers& n, int doorId) {
  int* keys = KeyFor(n, doorId);
  if (keys == nullptr || *keys < 1) return false;
  *keys -= 1;
  return true;
}

Cure UseAntidote(Numbers& n) {
  // Poison is tested first, so a hero with neither poison nor antidote gets NotPoisoned. One
  // antidote clears any amount: du 3 and jieDu 2 become 0 and 1.
  if (n.du <= 0) return Cure::NotPoisoned;
  if (n.jieDu <= 0) return Cure::NoAntidote;
  n.jieDu -= 1;
  n.du = 0;
  return Cure::Cured;
}

}  // namespace rules
