/*
 * Switches the battle and failed windows; showBattle raises the window before passing the monster,
 * since that call may close it again or start its timed blows.
 */
#include "battle/BattleSys.h"

#include <string>

#include "engine/Engine.h"
#include "map/MapObjDate.h"

BattleSys* BattleSys::Instance = nullptr;

BattleSys::~BattleSys() {
  // A newer service may have taken the slot, and its pointer must stay.
  if (Instance == this) Instance = nullptr;
}

void BattleSys::showBattle(std::shared_ptr<MapObjDate> monsterDate) {
  battleWnd->SetWndState(true);
  battleWnd->setMonsterDate(std::move(monsterDate));
}

void BattleSys::closeBattle() { battleWnd->SetWndState(false); }

void BattleSys::showFailed(bool isShow) { failedWnd->SetWndState(isShow); }
