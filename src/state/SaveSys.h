// Every number and flag of the game in progress. The numbers are counters
// that store what they are given and announce it (Counter.h); the story flags
// announce their ids; the state knows nothing of who listens.
#pragma once

#include <utility>
#include <vector>

#include "engine/Signal.h"
#include "rules/Types.h"
#include "state/Counter.h"
#include "state/OrderedDict.h"

class SaveWnd;
class ReadWnd;
struct SaveDate;
struct SaveBaseInfo;

enum HeroDir : int { Dir_Up = 0, Dir_Down = 1, Dir_Left = 2, Dir_Right = 3 };

class SaveSys {
 public:
  static SaveSys* Instance;
  ~SaveSys();

  void InitSys();

  // The numbers' setters, each the thin caller of its counter (the counters
  // announce; see Counter.h).
  void setHpNum(int num) { i_hp.Set(num); }
  int getHpNum() const { return i_hp; }
  void setAtNum(int num) { i_at.Set(num); }
  int getAtNum() const { return i_at; }
  void setDfNum(int num) { i_df.Set(num); }
  int getDfNum() const { return i_df; }
  void setGoldNum(int num) { i_gold.Set(num); }
  int getGoldNum() const { return i_gold; }
  void setYellowKeyNum(int num) { i_yellowKeyNum.Set(num); }
  int getYellowKeyNum() const { return i_yellowKeyNum; }
  void setBlueKeyNum(int num) { i_blueKeyNum.Set(num); }
  int getBlueKeyNum() const { return i_blueKeyNum; }
  void setRedKeyNum(int num) { i_redKeyNum.Set(num); }
  int getRedKeyNum() const { return i_redKeyNum; }
  void setFanZhuanNum(int num) { i_fanZhuanNum.Set(num); }
  int getFanZhuanNum() const { return i_fanZhuanNum; }
  void setJieDuNum(int num) { i_jieDuNum.Set(num); }
  int getJieDuNum() const { return i_jieDuNum; }
  void setXinRenNum(int num) { i_xinRenNum.Set(num); }
  int getXinRenNum() const { return i_xinRenNum; }
  void setZYJNum(int num) { i_ZYJNum.Set(num); }
  int getZYJNum() const { return i_ZYJNum; }
  void setJDYNum(int num) { i_JDYNum.Set(num); }
  int getJDYNum() const { return i_JDYNum; }
  void setDuNum(int duNum) { i_duNum.Set(duNum); }
  int getDuNum() const { return i_duNum; }
  void setGuangGaoTime(float num) { f_guangGaoTime = num; }
  float getGuangGaoTime() const { return f_guangGaoTime; }

  void setLeaderIndex(int num) { i_leaderIndex.Set(num); }
  int getLeaderIndex() const { return i_leaderIndex; }
  // Records the floor as reached (unless it is 0) before i_curFloor announces it.
  void setCurFloor(int num);
  int getCurFloor() const { return i_curFloor; }
  bool isArriveFloor(int floorId) const;
  void setHeroPos(std::pair<int, int> pos);
  std::pair<int, int> getHeroPos() const { return {i_heroPosX, i_heroPosY}; }
  GridPos getHeroPosVec3() const;
  // Heard after both coordinates are stored.
  eng::Signal<GridPos> heroPosChanged;
  // Heard when the game in progress has been replaced whole: a new game, a
  // loaded save.
  eng::Signal<> gameReplaced;

  // A story flag (a page tapped past, a piece of equipment or an item taken)
  // announces its id once stored, so what shows it follows.
  void setStoryDate(int storyId, int storyValue) {
    m_storyDic.Set(storyId, storyValue);
    storyChanged.Emit(storyId);
  }
  eng::Signal<int> storyChanged;
  int getStoryDate(int storyId) const { return m_storyDic.Get(storyId); }
  void setSelectDate(int selectId, int selectValue) { m_selectDic.Set(selectId, selectValue); }
  int getSelectDate(int selectId) const { return m_selectDic.Get(selectId); }
  void setFanceTriggerDate(int fanceTriggerId, int value) { m_fanceTriggerDic.Set(fanceTriggerId, value); }
  int getFanceTriggeDate(int fanceTriggerId) const { return m_fanceTriggerDic.Get(fanceTriggerId); }
  void setBuyNum(int floor, int num) { m_buyNumDic.Set(floor, num); }
  int getBuyNum(int floor) const { return m_buyNumDic.Get(floor); }

  // Save slots (SaveSlots.cpp). A save writes the slot whole or not at all
  // and says which; a load reads and checks the whole file before anything
  // of the game is replaced, and says whether it did.
  SaveDate CreateSaveDate() const;
  bool SaveByXml(int saveIndex);
  // Slot 4, the automatic save: written as the others are, without a word to
  // the player; a failure is only logged. The caller picks the snapshot (the
  // state a load can resume).
  static constexpr int kAutoSlot = 4;
  bool AutoSaveByXml(const SaveDate& date);
  // Reads the whole file, so that a damaged slot is told apart from a saved
  // one; only the floor and cell are kept.
  SaveBaseInfo loadBaseInfo(int saveIndex) const;
  bool LoadByXml(int saveIndex);
  void readSaveDate(const SaveDate& saveDate);
  // Heard after a slot has been loaded and "读档成功" shown.
  eng::Signal<> slotLoaded;

  // Save and load windows (SaveWnds.cpp): showing one reads every slot
  // again for its label.
  void showSaveWnd(bool isShow);
  void ReflushSaveWnd();
  void showReadWnd(bool isShow);
  void ReflushReadWnd();
  SaveWnd* saveWnd = nullptr;
  ReadWnd* readWnd = nullptr;

 private:
  // Writes the snapshot into the slot whole or not at all; on failure `why`
  // says what failed and the log has its line.
  bool WriteSlot(int saveIndex, const SaveDate& date);

 public:

  // The state, in declaration order.
  std::vector<int> m_arriveFloorList;
  OrderedIntDict m_storyDic;
  OrderedIntDict m_selectDic;
  OrderedIntDict m_fanceTriggerDic;
  OrderedIntDict m_buyNumDic;
  Counter i_yellowKeyNum{0};
  Counter i_blueKeyNum{0};
  Counter i_redKeyNum{0};
  Counter i_fanZhuanNum{0};
  Counter i_jieDuNum{0};
  Counter i_hp{500};
  Counter i_at{15};
  Counter i_df{10};
  Counter i_gold{0};
  Counter i_curFloor{1};
  int i_heroPosX = -1;
  int i_heroPosY = -1;
  HeroDir m_heroDir = Dir_Up;
  Counter i_duNum{0};
  Counter i_leaderIndex{0};
  Counter i_xinRenNum{0};
  Counter i_ZYJNum{20};
  Counter i_JDYNum{20};
  float f_guangGaoTime = 0;
  // What the end window tells of the run: the monsters defeated and the
  // whole seconds spent on the map.
  int i_killNum = 0;
  int i_playTime = 0;

  // The map's frames count into i_playTime; the part of a second not yet
  // counted waits here (not saved: a load starts a fresh second).
  void countPlayTime(float seconds);

 private:
  float playTimePart_ = 0;
};
