// The floors in the order the pilgrims climb them, which is also the order of
// the flight list: 1 to 70, the basements -10 to 0, then 71.
#pragma once

#include <algorithm>
#include <array>
#include <span>

#include "rules/SafeInt.h"

namespace rules {

inline constexpr int kFloorCount = 82;
inline constexpr std::array<int, kFloorCount> kClimb = [] {
  std::array<int, kFloorCount> a{};
  int i = 0;
  for (int f = 1; f <= 70; ++f) a[i++] = f;
  for (int f = -10; f <= 0; ++f) a[i++] = f;
  a[i++] = 71;
  return a;
}();

// A floor's place in the climb, -1 for a floor not in it (asked for every
// state the solver meets, so reckoned rather than looked up).
constexpr int ClimbRank(int floor) {
  if (floor >= 1 && floor <= 70) return floor - 1;
  if (floor >= -10 && floor <= 0) return 80 + floor;
  if (floor == 71) return 81;
  return -1;
}
static_assert([] {
  for (int i = 0; i < kFloorCount; ++i) {
    if (ClimbRank(kClimb[i]) != i) return false;
  }
  return ClimbRank(72) == -1 && ClimbRank(-11) == -1;
}());

// How high a reached floor counts for the free gold's advert: the basements
// count above floor 70 (floor -10 as 71, -1 as 80).
constexpr int MaxFloorValue(int floor) { return floor <= 0 ? safe_int::Add(floor, 81) : floor; }

// The highest of the reached floors by that count; 0 when none is reached.
constexpr int MaxFloor(std::span<const int> reached) {
  int max = 0;
  for (int f : reached) max = std::max(max, MaxFloorValue(f));
  return max;
}

}  // namespace rules
