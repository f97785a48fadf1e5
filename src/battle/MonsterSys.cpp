/*
 * Finds the monster behind a map object and works out its figures for the present state of the
 * run. Nothing is cached: every query reads the tables, the floor's objects or the save again, so
 * answers follow each change of floor or hero. The queries build on one another, from id lookup to
 * leader count to the monster as fought to the price of killing it. InitSys must run after SaveSys
 * and AdsSvc exist, or the matching signal goes unheard.
 */
#include "battle/MonsterSys.h"

#include "ads/AdsSvc.h"
#include "battle/MonsterInfoWnd.h"
#include "config/ResSvc.h"
#include "engine/Engine.h"
#include "map/MapController.h"
#include "rules/Ids.h"
#include "rules/Monsters.h"
#include "state/SaveSys.h"

MonsterSys* MonsterSys::Instance = nullptr;

namespace {

struct Skill {
  const char* name;
  const char* icon;
};

// Indexed by skill id, so the order is fixed; the two getters at the end accept 0 to 11, and a new
// entry needs both limits raised.
constexpr Skill kSkills[] = {
    {"无", "Img/UI/icon_wu"},          {"中毒", "Img/UI/icon_du"},    {"暴怒", "Img/UI/icon_bao"},
    {"定身", "Img/UI/icon_ding"},      {"先下手为强", "Img/UI/icon_xian"}, {"连突刺", "Img/UI/icon_lian"},
    {"重生", "Img/UI/icon_chong"},     {"无视防御", "Img/UI/icon_wu"}, {"远程", "Img/UI/icon_yuan"},
    {"门神", "Img/UI/icon_men"},       {"引领者", "Img/UI/icon_yin"},  {"狡猾", "Img/UI/icon_jiao"},
};

}  // namespace

MonsterSys::~MonsterSys() {
  if (Instance == this) Instance = nullptr;
}

void MonsterSys::InitSys() {
  Instance = this;
  zyjConnection_ = SaveSys::Instance != nullptr
                       ? SaveSys::Instance->i_ZYJNum.changed.Connect([this](int num) { setZYJNum(num); })
                       : eng::Connection();
  // The mirror's advert gave more uses: the window opens with them.
  adsConnection_ = AdsSvc::Instance != nullptr ? AdsSvc::Instance->rewardGranted.Connect([this](AddsType type) {
    if (type == AddsType_02) showMonsterInfo(true);
  })
                                               : eng::Connection();
}

void MonsterSys::setZYJNum(int num) {
  if (monsterInfoWnd != nullptr) monsterInfoWnd->setZYJNum(num);
}

void MonsterSys::showMonsterInfo(bool isShow) {
  if (monsterInfoWnd != nullptr) monsterInfoWnd->SetWndState(isShow);
}

int MonsterSys::getMonsterIdFormMapObjId(int mapObjId) const {
  int id = 0;
  // The walk does not stop at a match: if rows 4 and 9, in that order, name the same object, the
  // answer is 9.
  for (const auto& row : ResSvc::Instance->monsterCfgDic) {
    if (row->mapObjId == mapObjId) id = row->Id;
  }
  return id;
}

int MonsterSys::getSkillIdFormMapObjId(int mapObjId) const {
  // 0 means no object here, yet a monster row without a map object also holds 0 and would match in
  // the lookup.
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
    // Reads the plain row on purpose: getMonsterDate calls this count, so using it here would
    // recurse without end.
    auto m = ResSvc::Instance->GetMonsterCfg(id);
    if (m && m->skillId == ids::skill::Leader) ++n;
  }
  return n;
}

CfgMonster MonsterSys::getMonsterDate(int monsterId) const {
  auto row = ResSvc::Instance->GetMonsterCfg(monsterId);
  if (!row) {
    eng::E().Log("monster row " + std::to_string(monsterId) + " not found");
    return CfgMonster{};
  }
  const SaveSys* s = SaveSys::Instance;
  // The row is shared and read-only, so the changes go into a copy. With two leaders standing on
  // the floor the count passed is 3.
  return rules::MonsterAsFought(*row, s->i_curFloor, s->i_xinRenNum, getCurMapLeaderMonsterCount());
}

int MonsterSys::getKillMosterPrice(int monsterId) const {
  // Checked first because the empty record getMonsterDate gives for a missing row would otherwise
  // be priced like a real monster.
  if (!ResSvc::Instance->GetMonsterCfg(monsterId)) {
    eng::E().Log("monster row " + std::to_string(monsterId) + " not found");
    return -1;
  }
  const CfgMonster m = getMonsterDate(monsterId);
  const SaveSys* s = SaveSys::Instance;
  // The hero's life is not part of the sum, so the price can be more than he has left.
  return rules::KillPrice(m.hp, m.at, m.df, s->i_at, s->i_df);
}

std::string MonsterSys::getMonsterSkillName(int skillId) const {
  if (skillId < 0 || skillId > 11) return {};
  return kSkills[skillId].name;
}

std::string MonsterSys::getMonsterSkillIconUrl(int skillId) const {
  if (skillId < 0 || skillId > 11) return {};
  return kSkills[skillId].icon;
}
