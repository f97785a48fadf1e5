// The path search's open set. Entries live in numbered slots: a new entry
// takes the most recently freed slot, else a new one at the end, and scans go
// in slot order. The search takes the first of equally scored cells in that
// order, so the slot order decides which of several equal routes is walked.
#pragma once

#include <cstdint>
#include <vector>

#include "config/Constants.h"
#include "rules/Types.h"

class OpenSet {
 public:
  struct Slot {
    GridPos pos;
    int score = 0;
    bool used = false;
  };

  void Add(GridPos pos, int score) {
    if (!freeSlots_.empty()) {
      const uint32_t i = freeSlots_.back();
      freeSlots_.pop_back();
      slots_[i] = Slot{pos, score, true};
    } else {
      slots_.push_back(Slot{pos, score, true});
    }
    ++count_;
  }

  // Index of the entry with the strictly lowest score, the first one in slot
  // order among equals; -1 when empty.
  int BestSlot() const {
    int best = -1;
    int bestScore = 2147483647;
    for (size_t i = 0; i < slots_.size(); ++i) {
      const Slot& s = slots_[i];
      if (s.used && s.score < bestScore) {
        bestScore = s.score;
        best = static_cast<int>(i);
      }
    }
    return best;
  }

  GridPos Take(int slot) {
    Slot& s = slots_[slot];
    s.used = false;
    freeSlots_.push_back(static_cast<uint32_t>(slot));
    --count_;
    return s.pos;
  }

  void Clear() {
    slots_.clear();
    freeSlots_.clear();
    count_ = 0;
  }
  bool Empty() const { return count_ == 0; }
  size_t Size() const { return count_; }
  const std::vector<Slot>& Slots() const { return slots_; }

 private:
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  size_t count_ = 0;
};

// A map keyed by cell, backed by the floor's grid: the search touches every
// cell at most once and must stay cheap. Cells off the grid are kept aside.
template <class T>
class CellMap {
 public:
  static constexpr int kSide = Constants::tileNumX;

  void Clear() {
    for (auto& p : present_) p = false;
    outside_.clear();
  }
  bool Contains(GridPos p) const {
    if (Inside(p)) return present_[Index(p)];
    for (const auto& e : outside_)
      if (e.first == p) return true;
    return false;
  }
  T& operator[](GridPos p) {
    if (Inside(p)) {
      const int i = Index(p);
      if (!present_[i]) {
        present_[i] = true;
        values_[i] = T{};
      }
      return values_[i];
    }
    for (auto& e : outside_)
      if (e.first == p) return e.second;
    outside_.emplace_back(p, T{});
    return outside_.back().second;
  }
  const T* Find(GridPos p) const {
    if (Inside(p)) return present_[Index(p)] ? &values_[Index(p)] : nullptr;
    for (const auto& e : outside_)
      if (e.first == p) return &e.second;
    return nullptr;
  }

 private:
  static constexpr int kRows = Constants::tileNumY;
  static bool Inside(GridPos p) { return p.z == 0 && p.x >= 0 && p.x < kSide && p.y >= 0 && p.y < kRows; }
  static int Index(GridPos p) { return p.y * kSide + p.x; }
  bool present_[kSide * kRows] = {};
  T values_[kSide * kRows] = {};
  std::vector<std::pair<GridPos, T>> outside_;
};
