// The image of a save file and its text: what a slot holds, how it is
// written, and how a file is read back and judged before the game trusts it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "state/OrderedDict.h"

class ResSvc;

// One changed map cell as saved: the state of the cell after the change.
struct MapObjChangeDate {
  int Id = 0;
  int floor = 0;
  int posX = 0;
  int posY = 0;
  int upObjId = 0;    // 0: nothing stands on the cell
  int landObjId = 0;  // 0: no floor tile
  bool operator==(const MapObjChangeDate&) const = default;
};

// Created empty (every number 0) and filled from the game or from a file.
// The numbers carry the names of their elements in the file.
struct SaveDate {
  int curFloor = 0;
  int heroPosX = 0;
  int heroPosY = 0;
  int yellowKeyNum = 0;
  int blueKeyNum = 0;
  int redKeyNum = 0;
  int fanZhuanNum = 0;
  int jieDuNum = 0;
  int hp = 0;
  int at = 0;
  int df = 0;
  int gold = 0;
  int duNum = 0;
  int xinRenNum = 0;
  int leaderIndex = 0;
  int ZYJNum = 0;
  int JDYNum = 0;
  float guangGaoTime = 0;
  int killNum = 0;
  int playTime = 0;
  std::vector<MapObjChangeDate> ChangeList;
  std::vector<int> arriveFloorList;
  OrderedIntDict storyDic;
  OrderedIntDict selectDic;
  OrderedIntDict fanceTriggerDic;
  OrderedIntDict buyNumDic;
};

// Every tower's saves may take this much; a larger tower's saves may take
// more (SaveByteLimit).
inline constexpr size_t kMaxSaveBytes = size_t{1} << 20;
// Deeper than any save the game writes (three levels) by a wide margin.
inline constexpr int kMaxSaveDepth = 16;

// "byXML2.txt": the slot's file in the private data directory.
std::string SaveSlotFile(int saveIndex);

// Keeps only the last change of each cell, where they were: a floor is built
// from the last change of each of its cells, so the others change nothing,
// and a game that changes one cell again and again saves no more for it.
void CompactChanges(std::vector<MapObjChangeDate>& changes);

// The document of a snapshot, byte for byte as the game writes it.
std::string WriteSaveText(const SaveDate& date);

// The largest save this tower's game can write: a file larger than this is
// not a save of it and is not read further. Every entry of a save's lists
// stands for a row of the tower's tables, so the bound grows with the tower.
size_t SaveByteLimit(const ResSvc& res);

// Reads a whole document into `out`. Returns the fault in one line ("" when
// the text is a save); `out` is only meaningful then.
std::string ParseSaveText(std::string_view text, SaveDate& out, size_t maxBytes = kMaxSaveBytes);

// The values a well-formed file may still hold that this tower cannot take:
// a hero cell off the grid, a floor the map table has no rows for, a leader
// that does not exist. Returns the fault, "" when the game can take it.
std::string CheckSaveDate(const SaveDate& date, const ResSvc& res);

// The two as a load of the running game applies them: within its tower's
// limit (kMaxSaveBytes without a tower), then checked against its tables.
size_t SlotByteLimit();
std::string SlotLoadFault(std::string_view text, SaveDate& out);

// What a slot shows on its label.
struct SaveBaseInfo {
  enum class Kind { Empty, Damaged, Saved };
  Kind kind = Kind::Empty;
  int curFloor = 0;
  int heroPosX = 0;
  int heroPosY = 0;
  std::string fault;  // why a damaged slot is damaged
  // Whether the slot has a file at all, damaged or not.
  explicit operator bool() const { return kind != Kind::Empty; }
};

// "12层（5，3）", "无数据" or "存档已损坏".
std::string SaveSlotLabel(const SaveBaseInfo& info);
