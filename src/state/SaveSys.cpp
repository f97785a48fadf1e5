#include "state/SaveSys.h"

#include <algorithm>

#include "battle/MonsterSys.h"
#include "engine/Engine.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/RoleController.h"
#include "shell/Types.h"
#include "shell/WindowRoot.h"
#include "shop/FlySys.h"

SaveSys* SaveSys::Instance = nullptr;

SaveSys::~SaveSys() {
  if (Instance == this) Instance = nullptr;
}

void SaveSys::InitSys() {
  Instance = this;
  // Fields are written directly: nothing on screen is refreshed here, the HUD
  // rereads everything when it is next shown.
  i_yellowKeyNum = 0;
  i_blueKeyNum = 0;
  i_redKeyNum = 0;
  i_fanZhuanNum = 0;
  i_jieDuNum = 0;
  i_hp = 500;
  i_at = 15;
  i_df = 10;
  i_gold = 0;
  i_curFloor = 1;
  i_heroPosX = -1;
  i_heroPosY = -1;
  m_heroDir = Dir_Up;
  i_duNum = 0;
  i_leaderIndex = 0;
  i_xinRenNum = 0;
  i_ZYJNum = 20;
  i_JDYNum = 20;
  f_guangGaoTime = 0;
  m_arriveFloorList.clear();
  m_storyDic.Clear();
  m_selectDic.Clear();
  m_fanceTriggerDic.Clear();
  m_buyNumDic.Clear();
}

void SaveSys::setHpNum(int num) {
  i_hp = num;
  MapSys::Instance->setHpNum(num);
}
void SaveSys::setAtNum(int num) {
  i_at = num;
  MapSys::Instance->setAtNum(num);
}
void SaveSys::setDfNum(int num) {
  i_df = num;
  MapSys::Instance->setDfNum(num);
}
void SaveSys::setGoldNum(int num) {
  i_gold = num;
  MapSys::Instance->setGoldNum(num);
}
void SaveSys::setYellowKeyNum(int num) {
  i_yellowKeyNum = num;
  MapSys::Instance->setYellowKeyNum(num);
}
void SaveSys::setBlueKeyNum(int num) {
  i_blueKeyNum = num;
  MapSys::Instance->setBlueKeyNum(num);
}
void SaveSys::setRedKeyNum(int num) {
  i_redKeyNum = num;
  MapSys::Instance->setRedKeyNum(num);
}
void SaveSys::setFanZhuanNum(int num) {
  i_fanZhuanNum = num;
  MapSys::Instance->setFanZhuanNum(num);
}
void SaveSys::setJieDuNum(int num) {
  i_jieDuNum = num;
  MapSys::Instance->setJieDuNum(num);
}
void SaveSys::setXinRenNum(int num) {
  i_xinRenNum = num;
  MapSys::Instance->setXinRenNum(num);
}
void SaveSys::setZYJNum(int num) {
  i_ZYJNum = num;
  MonsterSys::Instance->setZYJNum(num);
}
void SaveSys::setJDYNum(int num) {
  i_JDYNum = num;
  FlySys::Instance->setJDYNum(num);
}
void SaveSys::setDuNum(int duNum) {
  i_duNum = duNum;
  MapSys::Instance->reflushZhongDuState(duNum);
}

void SaveSys::setLeaderIndex(int num) {
  i_leaderIndex = num;
  MapSys::Instance->reflushLeaderIndex();
  if (RoleController::Instance != nullptr) RoleController::Instance->setHeroDir(m_heroDir);
}

void SaveSys::setCurFloor(int num) {
  i_curFloor = num;
  // Floor 0 is a passage, never a floor one can fly back to.
  if (!isArriveFloor(num) && i_curFloor != 0) m_arriveFloorList.push_back(num);
  MapSys::Instance->initCurFloorCfgDic();
}

bool SaveSys::isArriveFloor(int floorId) const {
  return std::find(m_arriveFloorList.begin(), m_arriveFloorList.end(), floorId) != m_arriveFloorList.end();
}

void SaveSys::setHeroPos(std::pair<int, int> pos) {
  i_heroPosX = pos.first;
  i_heroPosY = pos.second;
  if (MapController::Instance != nullptr) MapController::Instance->startPos = GridPos{pos.first, pos.second, 0};
}

GridPos SaveSys::getHeroPosVec3() const { return GridPos{i_heroPosX, i_heroPosY, 0}; }

void SaveSys::showSaveWnd(bool isShow) {
  if (saveWnd != nullptr) saveWnd->SetWndState(isShow);
}

void SaveSys::showReadWnd(bool isShow) {
  if (readWnd != nullptr) readWnd->SetWndState(isShow);
}
