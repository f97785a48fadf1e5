#include "shop/FlySys.h"

#include <algorithm>

#include "rules/SafeInt.h"
#include "shop/FlyWnd.h"
#include "state/SaveSys.h"

FlySys* FlySys::Instance = nullptr;

FlySys::~FlySys() {
  if (Instance == this) Instance = nullptr;
}

void FlySys::InitSys() {
  Instance = this;
  mapIdList.clear();
  for (int f = 1; f <= 70; ++f) mapIdList.push_back(f);
  for (int f = -10; f <= 0; ++f) mapIdList.push_back(f);
  mapIdList.push_back(71);
  jdyConnection_ = SaveSys::Instance != nullptr
                       ? SaveSys::Instance->i_JDYNum.changed.Connect([this](int num) { setJDYNum(num); })
                       : eng::Connection();
}

int FlySys::getMaxFloor() const {
  int max = 0;
  // The basement counts above the tower: -10 .. -1 weigh as 71 .. 80.
  for (int f : SaveSys::Instance->m_arriveFloorList) max = std::max(max, f <= 0 ? safe_int::Add(f, 81) : f);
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
