#include "battle/BattleSys.h"

BattleSys* BattleSys::Instance = nullptr;

BattleSys::~BattleSys() {
  if (Instance == this) Instance = nullptr;
}
