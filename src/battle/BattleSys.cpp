#include "battle/BattleSys.h"

#include <string>

#include "engine/Engine.h"
#include "map/MapObjDate.h"

BattleSys* BattleSys::Instance = nullptr;

BattleSys::~BattleSys() {
  if (Instance == this) Instance = nullptr;
}

void BattleSys::showBattle(std::shared_ptr<MapObjDate> monsterDate) {
  const int id = monsterDate && monsterDate->cfgMapObj ? monsterDate->cfgMapObj->Id : 0;
  eng::E().Log("showBattle " + std::to_string(id));
}
