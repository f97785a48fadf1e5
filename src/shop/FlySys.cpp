#include "shop/FlySys.h"

#include <algorithm>

#include "rules/Climb.h"
#include "shop/FlyWnd.h"
#include "state/SaveSys.h"

FlySys* FlySys::Instance = nullptr;

FlySys::~FlySys() {
  if (Instance == this) Instance = nullptr;
}

void FlySys::InitSys() {
  Instance = this;
  mapIdList.clear();
  mapIdList.assign(rules::kClimb.begin(), rules::kClimb.end());
  jdyConnection_ = SaveSys::Instance != nullptr
                       ? SaveSys::Instance->i_JDYNum.changed.Connect([this](int num) { setJDYNum(num); })
                       : eng::Connection();
}

int FlySys::getMaxFloor() const {
  int max = 0;
  // The basement counts above the tower: -10 .. -1 weigh as 71 .. 80.
  for (int f : SaveSys::Instance->m_arriveFloorList) max = std::max(max, rules::MaxFloorValue(f));
  return max;
}

void FlySys::showFly() {
  if (flyWnd != nullptr) flyWnd->SetWndState(true);
}

void FlySys::closeFly() {
  if (flyWnd != nullptr) flyWnd->SetWndState(false);
}

void FlySys::setJDYNum(int num) {
  if (flyWnd != nullptr) flyWnd->setJDYNum(num);
}
