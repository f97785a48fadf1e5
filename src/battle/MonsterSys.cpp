#include "battle/MonsterSys.h"

#include "config/ResSvc.h"
#include "map/MapController.h"
#include "state/SaveSys.h"

MonsterSys* MonsterSys::Instance = nullptr;

MonsterSys::~MonsterSys() {
  if (Instance == this) Instance = nullptr;
}

void MonsterSys::InitSys() {
  Instance = this;
  zyjConnection_ = SaveSys::Instance != nullptr
                       ? SaveSys::Instance->changed.ZYJNum.Connect([this](int num) { setZYJNum(num); })
                       : eng::Connection();
}

void MonsterSys::setZYJNum(int num) { (void)num; }

int MonsterSys::getMonsterIdFormMapObjId(int mapObjId) const {
  int id = 0;
  for (const auto& row : ResSvc::Instance->monsterCfgDic) {
    if (row->mapObjId == mapObjId) id = row->Id;
  }
  return id;
}

int MonsterSys::getSkillIdFormMapObjId(int mapObjId) const {
  if (mapObjId == 0) return 0;
  const int id = getMonsterIdFormMapObjId(mapObjId);
  if (id == 0) return 0;
  auto row = ResSvc::Instance->GetMonsterCfg(id);
  return row ? row->skillId : 0;
}

int MonsterSys::getCurMapLeaderMonsterCount() const {
  int n = 1;
  if (MapController::Instance == nullptr) return n;
  for (const auto& d : MapController::Instance->mapObjList) {
    if (!d->cfgMapObj || d->cfgMapObj->objType != OT_Monster) continue;
    const int id = getMonsterIdFormMapObjId(d->cfgMapObj->Id);
    if (id == 0) continue;
    auto m = ResSvc::Instance->GetMonsterCfg(id);
    if (m && m->skillId == 10) ++n;
  }
  return n;
}
