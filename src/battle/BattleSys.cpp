#include "battle/BattleSys.h"

#include <string>

#include "engine/Engine.h"
#include "map/MapObjDate.h"
#include "shell/WindowRoot.h"

BattleSys* BattleSys::Instance = nullptr;

BattleSys::~BattleSys() {
  if (Instance == this) Instance = nullptr;
}

// The fight itself comes with the battle window; until it exists the request
// is only logged.
void BattleSys::showBattle(std::shared_ptr<MapObjDate> monsterDate) {
  if (battleWnd != nullptr) battleWnd->SetWndState(true);
  const int id = monsterDate && monsterDate->cfgMapObj ? monsterDate->cfgMapObj->Id : 0;
  eng::E().Log("showBattle " + std::to_string(id));
}
