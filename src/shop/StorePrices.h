// The stores' prices.
#pragma once

#include <array>

#include "rules/SafeInt.h"

namespace shop {

// The map store's base price on a floor.
constexpr int ZeroPrice(int floor) {
  switch (floor) {
    case -10: return 50;
    case 8: return 20;
    case 20: return 25;
    case 30: return 30;
    case 40: return 35;
    case 51: return 40;
    case 60: return 45;
    default: return 20;
  }
}

inline constexpr int kShaSengLeader = 3;

// The base plus one per earlier purchase on the floor; Sha Seng pays four
// fifths, computed in single precision and truncated (0.8f is a hair above
// 0.8, so the truncation never drops below the exact four fifths).
constexpr int MapStorePrice(int zeroPrice, int buyNum, int leaderIndex) {
  const int price = safe_int::Add(zeroPrice, buyNum);
  if (leaderIndex != kShaSengLeader) return price;
  return static_cast<int>(static_cast<float>(price) * 0.8f);
}

// The prop store: yellow key, antidote, blue key, flip talisman, red key.
inline constexpr std::array<int, 5> kPropPrices{39, 49, 139, 666, 599};

}  // namespace shop
