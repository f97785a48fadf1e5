// The two stores: the map store's price by floor, purchases and leader, and
// the goods of both.
#pragma once

#include <array>

#include "rules/Leaders.h"
#include "rules/Numbers.h"
#include "rules/SafeInt.h"

namespace rules {

// The map store's base price on a floor.
struct FloorPrice {
  int floor, price;
};
inline constexpr std::array<FloorPrice, 7> kFloorPrices{
    {{-10, 50}, {8, 20}, {20, 25}, {30, 30}, {40, 35}, {51, 40}, {60, 45}}};
inline constexpr int kDefaultFloorPrice = 20;

constexpr int ZeroPrice(int floor) {
  for (const FloorPrice& p : kFloorPrices) {
    if (p.floor == floor) return p.price;
  }
  return kDefaultFloorPrice;
}

// The base plus one per earlier purchase on the floor; Sha Seng pays four
// fifths, computed in single precision and truncated (0.8f is a hair above
// 0.8, so the truncation never drops below the exact four fifths).
constexpr int MapStorePrice(int zeroPrice, int buyNum, int leaderIndex) {
  const int price = safe_int::Add(zeroPrice, buyNum);
  if (leaderIndex != kBargainer) return price;
  return static_cast<int>(static_cast<float>(price) * 0.8f);
}

struct Good {
  Field field;
  int amount;
  int price;  // the prop store's; the map store's comes from the floor
};
// The map store: attack, defence, life.
inline constexpr std::array<Good, 3> kMapGoods{{{Field::At, 3, 0}, {Field::Df, 3, 0}, {Field::Hp, 500, 0}}};
// The prop store: yellow key, antidote, blue key, flip talisman, red key.
// The antidote and the talisman are dear: at the first prices the climb's
// poison and its sealed rooms were no puzzles, as one was bought wherever one
// served. The yellow key stays cheap, the way out of a first floor's doors.
inline constexpr std::array<Good, 5> kPropGoods{{{Field::YellowKey, 1, 39},
                                                 {Field::JieDu, 1, 100},
                                                 {Field::BlueKey, 1, 139},
                                                 {Field::FanZhuan, 1, 1600},
                                                 {Field::RedKey, 1, 599}}};

// The prop store's good that adds to this field, -1 for none.
constexpr int PropGoodOf(Field f) {
  for (size_t i = 0; i < kPropGoods.size(); ++i) {
    if (kPropGoods[i].field == f) return static_cast<int>(i);
  }
  return -1;
}

// One purchase: false (nothing changed) when the gold does not reach the
// price, or the price is below nothing (a purchase would pay the hero).
inline bool Buy(Numbers& n, const Good& g, int price) {
  if (price < 0 || n.gold < price) return false;
  n.gold = safe_int::Sub(n.gold, price);
  Add(n, g.field, g.amount);
  return true;
}

}  // namespace rules
