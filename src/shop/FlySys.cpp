/*
 * Connects the flight window to the saved count of the cloud's uses and to advert rewards. InitSys
 * must run once SaveSys and AdsSvc have their instances, otherwise the signal concerned stays
 * unconnected. The window may be absent, so each call to it is guarded.
 */
#include "shop/FlySys.h"

#include <algorithm>

#include "ads/AdsSvc.h"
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
  // The cloud's advert gave more uses: the flight opens with them.
  adsConnection_ = AdsSvc::Instance != nullptr ? AdsSvc::Instance->rewardGranted.Connect([this](AddsType type) {
    if (type == AddsType_03) showFly();
  })
                                               : eng::Connection();
}

int FlySys::getMaxFloor() const { return rules::MaxFloor(SaveSys::Instance->m_arriveFloorList); }

void FlySys::showFly() {
  // Showing a window that is already open runs its InitWnd again, which rebuilds the floor rows
  // and the count.
  if (flyWnd != nullptr) flyWnd->SetWndState(true);
}

void FlySys::closeFly() {
  if (flyWnd != nullptr) flyWnd->SetWndState(false);
}

void FlySys::setJDYNum(int num) {
  if (flyWnd != nullptr) flyWnd->setJDYNum(num);
}
