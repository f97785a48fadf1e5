// Slot 4, the automatic save: written on every arrival on a floor (and after
// every load), and when the window is closed or the game sent to the
// background, without a word to the player.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/Engine.h"
#include "engine/Signal.h"

struct SaveDate;

class AutoSave {
 public:
  // Listens to the services, which must be started, and to the engine.
  AutoSave();
  ~AutoSave();
  AutoSave(const AutoSave&) = delete;
  AutoSave& operator=(const AutoSave&) = delete;

  // Writes an arrival's save once the floor stands and nothing is under way
  // (called at every frame's start).
  void Tick();
  // Writes slot 4 now, when there is a game a load can resume; false when
  // nothing was written (no game, a lost fight, or the write failed).
  bool WriteNow();

 private:
  // The state a load of slot 4 can resume, or nothing when there is none.
  std::optional<SaveDate> Resumable() const;
  // A fight, its defeat, a dialogue or the ending is under way: the state
  // in memory is in the middle of something a load could not take up.
  static bool Busy();

  // The state when the fight or dialogue under way began.
  std::unique_ptr<SaveDate> before_;
  bool arrived_ = false;
  std::vector<eng::Connection> connections_;
};
