// The records of the eleven configuration tables and the table that holds
// them: rows in file order (every walk of the game depends on it) plus an
// index by id for the lookups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct BaseData {
  int Id = 0;
};

// Stored as its number: a table may hold a type the game does not know yet.
enum ObjType : int {
  OT_Null = 0,
  OT_Land = 1,
  OT_Wall = 2,
  OT_Monster = 3,
  OT_Npc = 4,
  OT_Teleporter = 5,
  OT_Shop = 6,
};

struct CfgMapObj : BaseData {
  std::string name;
  ObjType objType = OT_Null;
  std::string prefab;
  int width = 0;
  int height = 0;
};

struct CfgMap : BaseData {
  int floor = 0;
  int posX = 0;
  int posY = 0;
  std::shared_ptr<const CfgMapObj> upObj;    // empty: nothing stands on the cell
  std::shared_ptr<const CfgMapObj> landObj;  // empty: no floor tile
};

struct CfgTeleporter : BaseData {
  int fromFloor = 0;
  int fromPosX = 0;
  int fromPosY = 0;
  int targetFloor = 0;
  int targetPosX = 0;
  int targetPosY = 0;
};

struct CfgStory : BaseData {
  int speakerId = 0;
  std::string words;
  int numChangeId = 0;
  int mapChangeId = 0;
  int nextStoryId = 0;
  int selectId = 0;
};

struct CfgMapChange : BaseData {
  int floor = 0;
  int posX = 0;
  int posY = 0;
  int old_ObjId = 0;
  int new_ObjId = 0;
  int nextMapChangId = 0;
};

struct CfgNumChange : BaseData {
  int changeType = 0;
  int changeNum = 0;
  int nextChangeId = 0;
};

struct CfgSelect : BaseData {
  int speakerId = 0;
  std::string words;
  std::string select01_Text;
  int select01_numChangeId = 0;
  int select01_nextStoryId = 0;
  std::string select02_Text;
  int select02_numChangeId = 0;
  int select02_nextStoryId = 0;
};

struct CfgMonster : BaseData {
  std::string name;
  int mapObjId = 0;
  int hp = 0;
  int at = 0;
  int df = 0;
  int skillId = 0;
  int dead_gold = 0;
  int dead_story = 0;
  int dead_mapChange = 0;
};

struct CfgStoryTrigger : BaseData {
  int floor = 0;
  int posX = 0;
  int posY = 0;
  int storyId = 0;
  int switchOn = 0;
  int switchOff = 0;
};

struct CfgWallTrigger : BaseData {
  int floor = 0;
  int posX = 0;
  int posY = 0;
  int mapChangeId = 0;
};

struct CfgFenceTrigger : BaseData {
  int tirgger01_Floor = 0;
  int tirgger01_PosX = 0;
  int tirgger01_PosY = 0;
  int tirgger01_MapObjId = 0;
  int tirgger02_Floor = 0;
  int tirgger02_PosX = 0;
  int tirgger02_PosY = 0;
  int tirgger02_MapObjId = 0;
  int mapChangeId = 0;
};

namespace cfg_detail {

// Open addressing over a power-of-two array: one allocation for the whole
// index instead of one per row, which is what the big map table needs.
class IdIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  uint32_t Find(int id) const {
    if (count_ == 0) return kNone;
    for (size_t i = Home(id);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.pos == kNone) return kNone;
      if (s.id == id) return s.pos;
    }
  }
  // False (and nothing changed) when the id is already there.
  bool Insert(int id, uint32_t pos) {
    if ((count_ + 1) * 4 > slots_.size() * 3) Grow(count_ + 1);
    for (size_t i = Home(id);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.pos == kNone) {
        s = {id, pos};
        ++count_;
        return true;
      }
      if (s.id == id) return false;
    }
  }
  void Reserve(size_t n) {
    if (n * 4 > slots_.size() * 3) Grow(n);
  }
  void Clear() {
    slots_.clear();
    mask_ = 0;
    count_ = 0;
  }

 private:
  struct Slot {
    int id = 0;
    uint32_t pos = kNone;
  };
  size_t Home(int id) const {
    // Fibonacci hashing: ids are mostly consecutive, so spread them.
    return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(id)) * 0x9E3779B97F4A7C15ull) >> 32) &
           mask_;
  }
  void Grow(size_t n) {
    size_t size = 16;
    while (size * 3 < n * 4 + 4) size *= 2;  // at most three quarters full
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    count_ = 0;
    for (const Slot& s : old) {
      if (s.pos != kNone) Insert(s.id, s.pos);
    }
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
};

}  // namespace cfg_detail

// Records are shared read-only once loaded; whoever wants to change numbers
// copies the record first.
template <class T>
class CfgTable {
 public:
  using Ptr = std::shared_ptr<const T>;
  using const_iterator = typename std::vector<Ptr>::const_iterator;

  Ptr Get(int id) const {
    const uint32_t pos = index_.Find(id);
    return pos == cfg_detail::IdIndex::kNone ? nullptr : rows_[pos];
  }
  bool Contains(int id) const { return index_.Find(id) != cfg_detail::IdIndex::kNone; }
  const std::vector<Ptr>& Rows() const { return rows_; }

  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  void clear() {
    rows_.clear();
    index_.Clear();
  }
  void reserve(size_t n) {
    rows_.reserve(n);
    index_.Reserve(n);
  }
  const_iterator begin() const { return rows_.begin(); }
  const_iterator end() const { return rows_.end(); }

  // Appends the row; refuses (returns false, table unchanged) an id already
  // present or an empty pointer.
  bool Add(std::shared_ptr<T> row) {
    if (!row) return false;
    rows_.push_back(std::move(row));
    bool added = false;
    try {
      added = index_.Insert(rows_.back()->Id, static_cast<uint32_t>(rows_.size() - 1));
    } catch (...) {
      rows_.pop_back();
      throw;
    }
    if (!added) rows_.pop_back();
    return added;
  }

 private:
  std::vector<Ptr> rows_;
  cfg_detail::IdIndex index_;  // id -> position in rows_
};
