// Shared by the engine's own translation units; not part of the interface.
#pragma once

#include <functional>

#include "engine/Engine.h"

namespace eng {

struct Engine::Timer {
  uint64_t id = 0;
  ObjectId owner = 0;
  uint32_t epoch = 0;  // owner's activationEpoch when scheduled
  double deadline = 0;
  std::function<void()> fn;
};

struct Engine::Tween {
  ObjectId obj = 0;
  Vec3 start;
  Vec3 target;
  float seconds = 0;
  float elapsed = 0;
};

namespace detail {

inline uint32_t SlotOf(ObjectId id) { return static_cast<uint32_t>(id & 0xffffffffu); }

inline bool ActiveInHierarchy(const Engine& e, const Node* n) {
  while (n) {
    if (!n->activeSelf) return false;
    n = n->parent ? e.Resolve(n->parent) : nullptr;
  }
  return true;
}

// NaN becomes 0, so a bad value never leaves the 0..1 range.
inline float Clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

}  // namespace detail
}  // namespace eng
