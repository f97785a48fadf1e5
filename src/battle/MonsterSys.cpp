#include "battle/MonsterSys.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/MonsterInfoWnd.h"
#include "config/ResSvc.h"
#include "engine/Engine.h"
#include "map/MapController.h"
#include "rules/SafeInt.h"
#include "state/SaveSys.h"

MonsterSys* MonsterSys::Instance = nullptr;

namespace {

struct FloorNumbers {
  int floors[3];
  int hp, at, df;
};

// Monster 12 grows with the tower; on floors not listed it keeps its row.
constexpr FloorNumbers kMonster12[] = {
    {{6, 6, 6}, 160, 70, 19},       {{9, 10, 11}, 200, 90, 21},     {{15, 16, 16}, 400, 100, 80},
    {{18, 18, 18}, 600, 110, 90},   {{21, 21, 21}, 600, 170, 140},  {{31, 31, 31}, 1000, 250, 180},
    {{37, 37, 37}, 1100, 260, 210}, {{39, 40, 40}, 1200, 260, 210}, {{46, 46, 46}, 1300, 300, 220},
    {{51, 51, 51}, 1400, 350, 230}, {{59, 59, 59}, 1400, 360, 280}, {{65, 65, 65}, 1300, 450, 300},
};

struct Skill {
  const char* name;
  const char* icon;
};

constexpr Skill kSkills[] = {
    {"无", "Img/UI/icon_wu"},          {"中毒", "Img/UI/icon_du"},    {"暴怒", "Img/UI/icon_bao"},
    {"定身", "Img/UI/icon_ding"},      {"先下手为强", "Img/UI/icon_xian"}, {"连突刺", "Img/UI/icon_lian"},
    {"重生", "Img/UI/icon_chong"},     {"无视防御", "Img/UI/icon_wu"}, {"远程", "Img/UI/icon_yuan"},
    {"门神", "Img/UI/icon_men"},       {"引领者", "Img/UI/icon_yin"},  {"狡猾", "Img/UI/icon_jiao"},
};

bool IsFollower(int id) { return id == 2 || id == 4 || id == 63; }

// Trust weakens monster 75 in single precision, as the numbers have always
// been shown; a value beyond the int range is clamped instead of converted.
int Weakened(int value, int trust) {
  const float f = static_cast<float>(100 - static_cast<int64_t>(trust)) * static_cast<float>(value) / 100.0f;
  if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (f < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(f);  // truncates toward zero
}

}  // namespace

MonsterSys::~MonsterSys() {
  if (Instance == this) Instance = nullptr;
}

void MonsterSys::InitSys() {
  Instance = this;
  zyjConnection_ = SaveSys::Instance != nullptr
                       ? SaveSys::Instance->i_ZYJNum.changed.Connect([this](int num) { setZYJNum(num); })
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

CfgMonster MonsterSys::getMonsterDate(int monsterId) const {
  auto row = ResSvc::Instance->GetMonsterCfg(monsterId);
  if (!row) {
    eng::E().Log("monster row " + std::to_string(monsterId) + " not found");
    return CfgMonster{};
  }
  const SaveSys* s = SaveSys::Instance;
  return MonsterAsFought(*row, s->i_curFloor, s->i_xinRenNum, getCurMapLeaderMonsterCount());
}

CfgMonster MonsterAsFought(const CfgMonster& row, int floor, int trust, int leaderCount) {
  CfgMonster m = row;
  if (m.Id == 75) {
    m.hp = Weakened(row.hp, trust);
    m.at = Weakened(row.at, trust);
    m.df = Weakened(row.df, trust);
  }
  if (m.Id == 12) {
    m.dead_gold = 20;
    for (const FloorNumbers& f : kMonster12) {
      if (std::find(std::begin(f.floors), std::end(f.floors), floor) == std::end(f.floors)) continue;
      m.hp = f.hp;
      m.at = f.at;
      m.df = f.df;
      break;
    }
  }
  const int n = leaderCount;
  if (n != 0 && row.skillId != 10 && IsFollower(row.Id)) {
    m.hp = safe_int::Mul(m.hp, n);
    m.at = safe_int::Mul(m.at, n);
    m.df = safe_int::Mul(m.df, n);
  }
  return m;
}

// Every hero blow but the last is answered by one monster blow, so the loss
// is (blows - 1) x the monster's blow; counted, not looped, so that a monster
// of two billion life against a blow of 1 costs no time.
int KillPrice(int mHp, int mAt, int mDf, int at, int df) {
  if (mDf >= at) return -1;
  const int64_t heroBlow = static_cast<int64_t>(at) - mDf;  // at least 1
  const int64_t rest = static_cast<int64_t>(mHp) - heroBlow;
  if (rest < 1) return 0;
  const int64_t answers = (rest + heroBlow - 1) / heroBlow;  // hero blows after the first
  const int64_t monsterBlow = std::max<int64_t>(0, static_cast<int64_t>(mAt) - df);
  // answers < 2^31 and monsterBlow < 2^32: the product fits in 64 bits.
  return safe_int::Clamp(answers * monsterBlow);
}

int MonsterSys::getKillMosterPrice(int monsterId) const {
  if (!ResSvc::Instance->GetMonsterCfg(monsterId)) {
    eng::E().Log("monster row " + std::to_string(monsterId) + " not found");
    return -1;
  }
  const CfgMonster m = getMonsterDate(monsterId);
  const SaveSys* s = SaveSys::Instance;
  return KillPrice(m.hp, m.at, m.df, s->i_at, s->i_df);
}

std::string MonsterSys::getMonsterSkillName(int skillId) const {
  if (skillId < 0 || skillId > 11) return {};
  return kSkills[skillId].name;
}

std::string MonsterSys::getMonsterSkillIconUrl(int skillId) const {
  if (skillId < 0 || skillId > 11) return {};
  return kSkills[skillId].icon;
}
