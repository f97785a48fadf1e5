// The records of the eleven configuration tables and the table that holds
// them: rows in file order (every walk of the game depends on it) plus an
// index by id for the lookups.
#pragma once

#include <algorithm>
#include <cassert>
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

// Ids in ascending order with the position of their row. A lookup is a
// binary search and building it at worst one sort, whatever the ids: a hash
// index can be made to pile chosen ids into one probe chain, which turned a
// large table's load from a fraction of a second into many seconds. Tables
// nearly always list their ids in ascending order, and then nothing is
// sorted at all.
class IdIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Only on a sorted index (see Sort).
  uint32_t Find(int id) const {
    assert(sorted_);
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                     [](const Entry& e, int v) { return e.id < v; });
    return it != entries_.end() && it->id == id ? it->pos : kNone;
  }
  void Append(int id, uint32_t pos) {
    if (!entries_.empty() && id <= entries_.back().id) sorted_ = false;
    entries_.push_back({id, pos});
  }
  // Sorts what came out of order. Returns the first position, in row order,
  // whose id an earlier row already has (kNone when every id is unique) and
  // in *earlier* the position of that earlier row.
  uint32_t Sort(uint32_t* earlier = nullptr);
  // Forgets the rows from position n on. Only on a sorted index.
  void Truncate(uint32_t n);
  void Reserve(size_t n) { entries_.reserve(n); }
  void Clear() {
    entries_.clear();
    sorted_ = true;
  }

 private:
  struct Entry {
    int id;
    uint32_t pos;
  };
  std::vector<Entry> entries_;
  bool sorted_ = true;
};

inline uint32_t IdIndex::Sort(uint32_t* earlier) {
  if (!sorted_) {
    // Positions are unique, so the order is total and equal ids end up
    // side by side in row order.
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.id != b.id ? a.id < b.id : a.pos < b.pos; });
    sorted_ = true;
  }
  uint32_t first = kNone;
  for (size_t i = 1; i < entries_.size(); ++i) {
    if (entries_[i].id == entries_[i - 1].id && entries_[i].pos < first) {
      first = entries_[i].pos;
      if (earlier != nullptr) *earlier = entries_[i - 1].pos;
    }
  }
  return first;
}

inline void IdIndex::Truncate(uint32_t n) {
  assert(sorted_);
  std::erase_if(entries_, [n](const Entry& e) { return e.pos >= n; });
}

}  // namespace cfg_detail

// What every table knows beside its records: the file its rows came from and
// where in it each row starts, for messages that point at the row.
class CfgTableBase {
 public:
  const std::string& File() const { return file_; }
  // The 1-based line of the row at pos; 0 when unknown. Lines are counted
  // only when first asked for (from the file, read again), so that loading
  // does not pay for messages it almost never writes. (Defined with the
  // reader, which knows the files.)
  int LineAt(size_t pos) const;
  size_t size() const { return offsets_.size(); }
  bool empty() const { return offsets_.empty(); }

 protected:
  void ForgetLines() {
    lineEnds_.clear();
    linesCounted_ = false;
  }

  std::string file_;
  std::vector<uint32_t> offsets_;  // parallel to the rows: byte offset in file_
  cfg_detail::IdIndex index_;      // id -> position of the row

 private:
  mutable std::vector<uint32_t> lineEnds_;  // offset of every line break of file_
  mutable bool linesCounted_ = false;
};

// Records are shared read-only once loaded; whoever wants to change numbers
// copies the record first.
template <class T>
class CfgTable : public CfgTableBase {
 public:
  using Ptr = std::shared_ptr<const T>;
  using const_iterator = typename std::vector<Ptr>::const_iterator;

  Ptr Get(int id) const {
    const uint32_t pos = index_.Find(id);
    return pos == cfg_detail::IdIndex::kNone ? nullptr : rows_[pos];
  }
  bool Contains(int id) const { return index_.Find(id) != cfg_detail::IdIndex::kNone; }
  // The line of the row with that id, 0 when there is none.
  int LineOf(int id) const {
    const uint32_t pos = index_.Find(id);
    return pos == cfg_detail::IdIndex::kNone ? 0 : LineAt(pos);
  }
  const std::vector<Ptr>& Rows() const { return rows_; }

  void clear() {
    rows_.clear();
    offsets_.clear();
    index_.Clear();
    file_.clear();
    ForgetLines();
  }
  void reserve(size_t n) {
    rows_.reserve(n);
    offsets_.reserve(n);
    index_.Reserve(n);
  }
  const_iterator begin() const { return rows_.begin(); }
  const_iterator end() const { return rows_.end(); }

  // Building a table: rows are added in file order, then Seal makes the
  // lookups work and finds a repeated id (the loader refuses the table from
  // that row on). An empty pointer is not added.
  void SetFile(std::string file) {
    file_ = std::move(file);
    ForgetLines();
  }
  // offset: where the row starts in the file (UINT32_MAX: unknown).
  void Add(std::shared_ptr<T> row, uint32_t offset = UINT32_MAX) {
    if (!row) return;
    // Room first, so that the three lists never disagree after a failed
    // allocation.
    const size_t n = rows_.size() + 1;
    if (n > rows_.capacity()) reserve(std::max<size_t>(16, 2 * rows_.capacity()));
    index_.Append(row->Id, static_cast<uint32_t>(rows_.size()));
    rows_.push_back(std::move(row));
    offsets_.push_back(offset);
  }
  // The position of the first row whose id an earlier row (*earlier) already
  // has, or npos.
  size_t Seal(size_t* earlier = nullptr) {
    uint32_t first = 0;
    const uint32_t dup = index_.Sort(&first);
    if (dup == cfg_detail::IdIndex::kNone) return npos;
    if (earlier != nullptr) *earlier = first;
    return dup;
  }
  // Keeps the rows before position n.
  void Truncate(size_t n) {
    if (n >= rows_.size()) return;
    rows_.resize(n);
    offsets_.resize(n);
    index_.Truncate(static_cast<uint32_t>(n));
  }
  static constexpr size_t npos = static_cast<size_t>(-1);

 private:
  std::vector<Ptr> rows_;
};
