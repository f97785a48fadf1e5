// int -> int dictionary that remembers the order in which keys were first
// added: save files list flags in that order, so it must survive a round trip.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

class OrderedIntDict {
 public:
  void Set(int key, int value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
      entries_[it->second].second = value;
      return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, value);
  }
  // 0 for an absent key: absent flags read as "not set".
  int Get(int key) const {
    auto it = index_.find(key);
    return it == index_.end() ? 0 : entries_[it->second].second;
  }
  bool Contains(int key) const { return index_.count(key) != 0; }
  void Clear() {
    entries_.clear();
    index_.clear();
  }
  size_t Size() const { return entries_.size(); }
  const std::vector<std::pair<int, int>>& Entries() const { return entries_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<std::pair<int, int>> entries_;
  std::unordered_map<int, size_t> index_;
};
