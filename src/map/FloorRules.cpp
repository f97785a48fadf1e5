#include "map/FloorRules.h"

#include "battle/MonsterSys.h"
#include "config/Constants.h"
#include "map/MapController.h"
#include "state/SaveSys.h"

CurrentFloor::CurrentFloor(const MapController* mc) : mc_(mc) {}

int CurrentFloor::IdAt(int x, int y) const {
  // Objects stand only on the grid, so a cell beside it holds nothing.
  if (mc_ == nullptr || x < 0 || y < 0 || x >= Constants::tileNumX || y >= Constants::tileNumY) return 0;
  return mc_->getMapObjId(SaveSys::Instance->i_curFloor, x, y);
}

int CurrentFloor::SkillOf(int objId) const { return MonsterSys::Instance->getSkillIdFormMapObjId(objId); }

int CurrentFloor::MonsterCount() const { return mc_ == nullptr ? 0 : mc_->curFloorMonsterCount(); }
