// Every number and flag of the game in progress. Setters store values as they
// are (no clamping: callers check affordability) and then announce them, so
// whatever shows a number follows at once; the state knows nothing of who
// listens.
#pragma once

#include <utility>
#include <vector>

#include "engine/Signal.h"
#include "rules/Types.h"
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

  // Announced by the setters after the value is stored, with the new value.
  // Listeners hear it in the order they connected: the services connect at
  // start-up, before any scene component, so the HUD is redrawn before the
  // hero.
  struct Changes {
    eng::Signal<int> hpNum, atNum, dfNum, goldNum;
    eng::Signal<int> yellowKeyNum, blueKeyNum, redKeyNum;
    eng::Signal<int> fanZhuanNum, jieDuNum, xinRenNum;
    eng::Signal<int> ZYJNum, JDYNum, duNum;
    eng::Signal<int> leaderIndex;
    // After the floor is stored and, unless it is 0, recorded as reached.
    eng::Signal<int> curFloor;
    eng::Signal<GridPos> heroPos;
  };
  Changes changed;

  // Counters, each relayed to its display.
  void setHpNum(int num);
  int getHpNum() const { return i_hp; }
  void setAtNum(int num);
  int getAtNum() const { return i_at; }
  void setDfNum(int num);
  int getDfNum() const { return i_df; }
  void setGoldNum(int num);
  int getGoldNum() const { return i_gold; }
  void setYellowKeyNum(int num);
  int getYellowKeyNum() const { return i_yellowKeyNum; }
  void setBlueKeyNum(int num);
  int getBlueKeyNum() const { return i_blueKeyNum; }
  void setRedKeyNum(int num);
  int getRedKeyNum() const { return i_redKeyNum; }
  void setFanZhuanNum(int num);
  int getFanZhuanNum() const { return i_fanZhuanNum; }
  void setJieDuNum(int num);
  int getJieDuNum() const { return i_jieDuNum; }
  void setXinRenNum(int num);
  int getXinRenNum() const { return i_xinRenNum; }
  void setZYJNum(int num);
  int getZYJNum() const { return i_ZYJNum; }
  void setJDYNum(int num);
  int getJDYNum() const { return i_JDYNum; }
  void setDuNum(int duNum);
  int getDuNum() const { return i_duNum; }
  void setGuangGaoTime(float num) { f_guangGaoTime = num; }
  float getGuangGaoTime() const { return f_guangGaoTime; }

  void setLeaderIndex(int num);
  int getLeaderIndex() const { return i_leaderIndex; }
  void setCurFloor(int num);
  int getCurFloor() const { return i_curFloor; }
  bool isArriveFloor(int floorId) const;
  void setHeroPos(std::pair<int, int> pos);
  std::pair<int, int> getHeroPos() const { return {i_heroPosX, i_heroPosY}; }
  GridPos getHeroPosVec3() const;

  void setStoryDate(int storyId, int storyValue) { m_storyDic.Set(storyId, storyValue); }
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
  // Reads the whole file, so that a damaged slot is told apart from a saved
  // one; only the floor and cell are kept.
  SaveBaseInfo loadBaseInfo(int saveIndex) const;
  bool LoadByXml(int saveIndex);
  void readSaveDate(const SaveDate& saveDate);

  // Save and load windows (SaveWnds.cpp): showing one reads every slot
  // again for its label.
  void showSaveWnd(bool isShow);
  void ReflushSaveWnd();
  void showReadWnd(bool isShow);
  void ReflushReadWnd();
  SaveWnd* saveWnd = nullptr;
  ReadWnd* readWnd = nullptr;

  // The state, in declaration order.
  std::vector<int> m_arriveFloorList;
  OrderedIntDict m_storyDic;
  OrderedIntDict m_selectDic;
  OrderedIntDict m_fanceTriggerDic;
  OrderedIntDict m_buyNumDic;
  int i_yellowKeyNum = 0;
  int i_blueKeyNum = 0;
  int i_redKeyNum = 0;
  int i_fanZhuanNum = 0;
  int i_jieDuNum = 0;
  int i_hp = 500;
  int i_at = 15;
  int i_df = 10;
  int i_gold = 0;
  int i_curFloor = 1;
  int i_heroPosX = -1;
  int i_heroPosY = -1;
  HeroDir m_heroDir = Dir_Up;
  int i_duNum = 0;
  int i_leaderIndex = 0;
  int i_xinRenNum = 0;
  int i_ZYJNum = 20;
  int i_JDYNum = 20;
  float f_guangGaoTime = 0;
};
