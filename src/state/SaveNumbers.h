// The player state as the rules see it: its numbers as plain data and its
// story dictionary as flags, and the numbers stored back.
#pragma once

#include "rules/Numbers.h"

class SaveSys;

rules::Numbers NumbersOf(const SaveSys& s);
// Stores each number that differs through its setter, which announces it,
// in the order of rules::Field (the leader is stored by its own setter).
void StoreNumbers(SaveSys& s, const rules::Numbers& n);

// The story flags of the running game.
class SaveFlags : public rules::Flags {
 public:
  explicit SaveFlags(const SaveSys& s) : s_(s) {}
  int Story(int id) const override;

 private:
  const SaveSys& s_;
};
