// Sums and products of the player's numbers and the tables' numbers. Both may
// stand anywhere an int reaches (an uncapped table row, a damaged save), so
// the arithmetic is done in 64 bits and held at the ends of the int range
// instead of wrapping round.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace safe_int {

constexpr int Clamp(int64_t v) {
  return static_cast<int>(
      std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// b is wide so that a caller may pass the negation of any int.
constexpr int Add(int a, int64_t b) {
  // |b| beyond 2^32 already saturates; capping it first keeps a + b in range.
  constexpr int64_t kReach = int64_t{1} << 32;
  return Clamp(int64_t{a} + std::clamp<int64_t>(b, -kReach, kReach));
}

constexpr int Sub(int a, int b) { return Clamp(int64_t{a} - b); }

constexpr int Mul(int a, int b) { return Clamp(int64_t{a} * b); }

}  // namespace safe_int
