/*
 * Keeps the counters, floor and hero cell of the running game behind one shared instance. InitSys
 * must run before anything reaches the state through Instance, and running it again starts the
 * game over. Each setter here stores before it emits, so a listener calling the getter reads the
 * new value; setting an equal value still emits.
 */
#include "state/SaveSys.h"

#include <algorithm>

#include "state/SaveFields.h"

SaveSys* SaveSys::Instance = nullptr;

SaveSys::~SaveSys() {
  // Another object may have taken over Instance through its own InitSys; destroying this one must
  // not clear that.
  if (Instance == this) Instance = nullptr;
}

void SaveSys::InitSys() {
  Instance = this;
  // Fields are written directly: nothing on screen is refreshed here, the HUD
  // rereads everything when it is next shown.
  ResetToNewGame(*this);
}

void SaveSys::setHpNum(int num) {
  i_hp = num;
  changed.hpNum.Emit(num);
}
void SaveSys::setAtNum(int num) {
  i_at = num;
  changed.atNum.Emit(num);
}
void SaveSys::setDfNum(int num) {
  i_df = num;
  changed.dfNum.Emit(num);
}
void SaveSys::setGoldNum(int num) {
  i_gold = num;
  changed.goldNum.Emit(num);
}
void SaveSys::setYellowKeyNum(int num) {
  i_yellowKeyNum = num;
  changed.yellowKeyNum.Emit(num);
}
void SaveSys::setBlueKeyNum(int num) {
  i_blueKeyNum = num;
  changed.blueKeyNum.Emit(num);
}
void SaveSys::setRedKeyNum(int num) {
  i_redKeyNum = num;
  changed.redKeyNum.Emit(num);
}
void SaveSys::setFanZhuanNum(int num) {
  i_fanZhuanNum = num;
  changed.fanZhuanNum.Emit(num);
}
void SaveSys::setJieDuNum(int num) {
  i_jieDuNum = num;
  changed.jieDuNum.Emit(num);
}
void SaveSys::setXinRenNum(int num) {
  i_xinRenNum = num;
  changed.xinRenNum.Emit(num);
}
void SaveSys::setZYJNum(int num) {
  i_ZYJNum = num;
  changed.ZYJNum.Emit(num);
}
void SaveSys::setJDYNum(int num) {
  i_JDYNum = num;
  changed.JDYNum.Emit(num);
}
void SaveSys::setDuNum(int duNum) {
  i_duNum = duNum;
  changed.duNum.Emit(duNum);
}

void SaveSys::setLeaderIndex(int num) {
  i_leaderIndex = num;
  changed.leaderIndex.Emit(num);
}

void SaveSys::setCurFloor(int num) {
  i_curFloor = num;
  // Floor 0 is a passage, never a floor one can fly back to.
  if (!isArriveFloor(num) && i_curFloor != 0) m_arriveFloorList.push_back(num);
  changed.curFloor.Emit(num);
}

// Linear search. setCurFloor asks this before appending, so walking 2, 3, 2 adds floor 2 at most
// once.
bool SaveSys::isArriveFloor(int floorId) const {
  return std::find(m_arriveFloorList.begin(), m_arriveFloorList.end(), floorId) != m_arriveFloorList.end();
}

void SaveSys::setHeroPos(std::pair<int, int> pos) {
  i_heroPosX = pos.first;
  i_heroPosY = pos.second;
  // One signal after both coordinates, so no listener sees a new x with an old y.
  changed.heroPos.Emit(GridPos{pos.first, pos.second, 0});
}

GridPos SaveSys::getHeroPosVec3() const { return GridPos{i_heroPosX, i_heroPosY, 0}; }
