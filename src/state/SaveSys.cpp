#include "state/SaveSys.h"

#include <algorithm>
#include <cmath>

#include "rules/SafeInt.h"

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
  playTimePart_ = 0;
  gameReplaced.Emit();
}

void SaveSys::setCurFloor(int num) {
  // Floor 0 is a passage, never a floor one can fly back to.
  if (!isArriveFloor(num) && num != 0) m_arriveFloorList.push_back(num);
  i_curFloor.Set(num);
}

// Linear search. setCurFloor asks this before appending, so walking 2, 3, 2 adds floor 2 at most
// once.
bool SaveSys::isArriveFloor(int floorId) const {
  return std::find(m_arriveFloorList.begin(), m_arriveFloorList.end(), floorId) != m_arriveFloorList.end();
}

void SaveSys::setHeroPos(std::pair<int, int> pos) {
  i_heroPosX = pos.first;
  i_heroPosY = pos.second;
  heroPosChanged.Emit(GridPos{pos.first, pos.second, 0});
}

GridPos SaveSys::getHeroPosVec3() const { return GridPos{i_heroPosX, i_heroPosY, 0}; }

void SaveSys::countPlayTime(float seconds) {
  if (!(seconds > 0)) return;  // NaN and stalls backwards count nothing
  playTimePart_ += seconds;
  if (playTimePart_ < 1) return;
  const float whole = std::floor(playTimePart_);
  playTimePart_ -= whole;
  i_playTime = safe_int::Add(std::max(i_playTime, 0), static_cast<int64_t>(std::min(whole, 3600.0f)));
}
