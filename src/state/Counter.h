// A number of the player state that owns its announcement: Set stores the
// value as it is (no clamping: callers check affordability) and then tells
// every listener, so whatever shows the number follows at once and the state
// knows nothing of who listens.
#pragma once

#include "engine/Signal.h"

class Counter {
 public:
  Counter() = default;
  explicit Counter(int value) : value_(value) {}
  // The listeners belong to this one number of this one state.
  Counter(const Counter&) = delete;
  Counter& operator=(const Counter&) = delete;

  int Get() const { return value_; }
  operator int() const { return value_; }  // reads stay plain arithmetic

  void Set(int value) {
    value_ = value;
    changed.Emit(value);
  }
  // Stores without a word: a new game or a loaded save, after which the HUD
  // rereads everything when it is next shown.
  void Store(int value) { value_ = value; }

  // Heard after the value is stored, with the new value, in the order the
  // listeners connected (the services connect at start-up, before any scene
  // component, so the HUD is redrawn before the hero).
  eng::Signal<int> changed;

 private:
  int value_ = 0;
};
