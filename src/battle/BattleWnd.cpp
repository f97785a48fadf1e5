#include "battle/BattleWnd.h"

#include <algorithm>
#include <string>

#include "ads/AdsSvc.h"
#include "battle/BattleSys.h"
#include "battle/MonsterSys.h"
#include "config/ResSvc.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "config/Constants.h"
#include "rules/SafeInt.h"
#include "rules/StoryFlags.h"
#include "state/SaveSys.h"
#include "story/StorySys.h"

namespace {

constexpr float kRoundSeconds = 0.1f;
constexpr float kHitSeconds = 0.06f;
constexpr float kHurtSeconds = 0.085f;
constexpr eng::Color kPlain{255, 255, 255, 255};
constexpr eng::Color kHit{255, 110, 100, 255};

struct Portrait {
  const char* name;
  const char* picture;
};

// nullptr for a leader outside the four: the window keeps what it shows.
const Portrait* LeaderPortrait(int leaderIndex, bool whiteHorse) {
  static const Portrait kTang{"唐僧", "Img/MapObj/tangsheng_01"};
  static const Portrait kTangHorse{"唐僧", "Img/MapObj/bailong01"};
  static const Portrait kOthers[] = {
      {"孙悟空", "Img/MapObj/wukong01"}, {"猪八戒", "Img/MapObj/zhubajie01"}, {"沙僧", "Img/MapObj/shaseng01"}};
  if (leaderIndex == 0) return whiteHorse ? &kTangHorse : &kTang;
  if (leaderIndex >= 1 && leaderIndex <= 3) return &kOthers[leaderIndex - 1];
  return nullptr;
}

// A blow takes attack minus defence, never less than 0; life never wraps.
int AfterBlow(int life, int attack, int defence) {
  const int64_t blow = std::max<int64_t>(0, static_cast<int64_t>(attack) - defence);
  return safe_int::Clamp(static_cast<int64_t>(life) - blow);
}

std::string MapPicture(int mapObjId) {
  auto obj = ResSvc::Instance->GetMapObjCfg(mapObjId);
  return obj ? "Img/MapObj/" + obj->prefab : std::string();
}

}  // namespace

// --- BattleWnd ----------------------------------------------------------------

void BattleWnd::setMonsterDate(std::shared_ptr<MapObjDate> monsterDate) {
  if (!monsterDate || !monsterDate->cfgMapObj) {
    // Only a story page pointing at an empty cell gets here: there is no one
    // to fight, so the window does not stay up waiting for a blow.
    eng::E().Log("showBattle: no map object to fight");
    BattleSys::Instance->closeBattle();
    return;
  }
  m_monsetDate = std::move(monsterDate);
  m_monsterId = MonsterSys::Instance->getMonsterIdFormMapObjId(m_monsetDate->cfgMapObj->Id);
  setMonsterId(m_monsterId);
}

void BattleWnd::setMonsterId(int monsterId) {
  // A fight replaces any exchange still waiting from an earlier one, and the
  // portraits start from their resting look.
  eng::E().Cancel(round_);
  for (eng::SceneObject img : {img_self, img_enemyHead}) img.SetColor(kPlain);
  for (eng::SceneObject hurt : {selfHurt_, enemyHurt_}) hurt.SetActive(false);
  go_selfLayer.SetLayout(selfRest_);
  go_enemyLayer.SetLayout(enemyRest_);

  SaveSys* s = SaveSys::Instance;
  const CfgMonster m = MonsterSys::Instance->getMonsterDate(monsterId);
  monsterCurHp = m.hp;
  if ((m.Id == 19 && s->getStoryDate(StoryFlag::Monster19Fled) == 1) ||
      (m.Id == 50 && s->getStoryDate(StoryFlag::Monster50Fled) == 1)) {
    // Having fled once, these two come back with half their life.
    monsterCurHp = m.hp / 2;
  }
  monsterAt = m.at;
  monsterDf = m.df;
  text_enemyLife.SetText(std::to_string(monsterCurHp));
  text_enemyName.SetText(m.name);
  // Without a map object there is no picture: better none than the last foe's.
  const std::string picture = MapPicture(m.mapObjId);
  if (!picture.empty()) img_enemyHead.SetPicture(picture);
  img_enemyHead.SetActive(!picture.empty());

  if (const Portrait* p = LeaderPortrait(s->i_leaderIndex, s->getStoryDate(StoryFlag::WhiteHorse) == 1)) {
    text_selfName.SetText(p->name);
    img_self.SetPicture(p->picture);
  }

  selfCurHp = s->i_hp;
  BattleSys::Instance->m_beforeBattleHp = s->i_hp;
  selfAt = s->i_at;
  selfDf = s->i_df;
  text_selfLife.SetText(std::to_string(selfCurHp));

  if (selfAt <= monsterDf && monsterAt <= selfDf) {
    battleFail();
    return;
  }
  oneRound();
  if (m.skillId == 1) s->setDuNum(safe_int::Add(s->i_duNum, 2));
}

void BattleWnd::oneRound() {
  // Owned by the window: hiding it ends a waiting exchange.
  round_ = eng::E().After(go, kRoundSeconds, [this] { onceAttack(); });
}

void BattleWnd::onceAttack() {
  const int monsterBefore = monsterCurHp;
  monsterCurHp = AfterBlow(monsterCurHp, selfAt, monsterDf);
  if (monsterCurHp <= 0) {
    battleSuccess();
    return;
  }
  const int selfBefore = selfCurHp;
  selfCurHp = AfterBlow(selfCurHp, monsterAt, selfDf);
  if (selfCurHp <= 0) {
    battleFail();
    return;
  }
  text_enemyLife.SetText(std::to_string(monsterCurHp));
  text_selfLife.SetText(std::to_string(selfCurHp));
  if (monsterCurHp != monsterBefore) Struck(go_enemyLayer, int64_t{monsterBefore} - monsterCurHp);
  if (selfCurHp != selfBefore) Struck(go_selfLayer, int64_t{selfBefore} - selfCurHp);
  if (checkEscape()) {
    BattleSys::Instance->closeBattle();
    return;
  }
  oneRound();
}

bool BattleWnd::checkEscape() {
  SaveSys* s = SaveSys::Instance;
  const CfgMonster m = MonsterSys::Instance->getMonsterDate(m_monsterId);
  bool escaped = false;
  if (m.skillId == 11 && s->getStoryDate(StoryFlag::NineToothRake) != 1 && monsterCurHp <= m.hp / 5) {
    StorySys::Instance->showStory(315);
    if (MapController::Instance != nullptr) MapController::Instance->deleteMapObj(m_monsetDate);
    escaped = true;
  }
  if (m.Id == 19 && monsterCurHp <= m.hp / 2 && s->getStoryDate(StoryFlag::Monster19Fled) == 0) {
    StorySys::Instance->showStory(StoryFlag::Monster19Fled);
    escaped = true;
  }
  if (m.Id == 50 && monsterCurHp <= m.hp / 2 && s->getStoryDate(StoryFlag::Monster50Fled) == 0) {
    StorySys::Instance->showStory(StoryFlag::Monster50Fled);
    return true;
  }
  return escaped;
}

void BattleWnd::battleSuccess() {
  SaveSys* s = SaveSys::Instance;
  s->setHpNum(selfCurHp);
  BattleSys::Instance->closeBattle();
  MapController* mc = MapController::Instance;
  if (mc != nullptr) mc->deleteMapObj(m_monsetDate);
  const int id = MonsterSys::Instance->getMonsterIdFormMapObjId(m_monsetDate->cfgMapObj->Id);
  if (auto r = id != 0 ? ResSvc::Instance->GetMonsterCfg(id) : nullptr) {
    if (r->dead_mapChange != 0) StorySys::Instance->checkMapChange(r->dead_mapChange);
    if (r->dead_story != 0) StorySys::Instance->showStory(r->dead_story);
    const int gold = MonsterSys::Instance->getMonsterDate(id).dead_gold;
    if (gold != 0) {
      s->setGoldNum(safe_int::Add(s->i_gold, gold));
      MapSys::Instance->showTiShi("成功击杀【" + r->name + "】， 获得钱币 +" + std::to_string(gold));
    }
    if (r->skillId == 10 && mc != nullptr) mc->reflushLeaderMonsterNum();
  }
  if (m_monsetDate->floor == 9 && m_monsetDate->tilePos.x == 6 && m_monsetDate->tilePos.y == 9) {
    StorySys::Instance->checkMapChange(167);
  }
}

void BattleWnd::battleFail() {
  eng::E().Log("*************** battleFail ********************");
  SaveSys::Instance->setHpNum(selfCurHp);
  BattleSys::Instance->showFailed(true);
  BattleSys::Instance->closeBattle();
}

void BattleWnd::Struck(eng::SceneObject side, int64_t lifeLost) {
  const bool self = side == go_selfLayer;
  eng::SceneObject img = self ? img_self : img_enemyHead;
  eng::SceneObject hurt = self ? selfHurt_ : enemyHurt_;
  hurt.SetText("-" + std::to_string(lifeLost));
  hurt.SetActive(true);
  const eng::RectLayout rest = side == go_selfLayer ? selfRest_ : enemyRest_;
  eng::RectLayout shaken = rest;
  const float dx = side == go_selfLayer ? -14.0f : 14.0f;
  shaken.offsetMin.x += dx;
  shaken.offsetMax.x += dx;
  side.SetLayout(shaken);
  img.SetColor(kHit);
  eng::E().After(side, kHitSeconds, [side, img, rest]() mutable {
    side.SetLayout(rest);
    img.SetColor(kPlain);
  });
  // Up a little longer than the shake, gone before the next blow.
  eng::E().After(hurt, kHurtSeconds, [hurt]() mutable { hurt.SetActive(false); });
}

// --- FailedWnd ----------------------------------------------------------------

void FailedWnd::onBtnRestarClicked() {
  BattleSys::Instance->showFailed(false);
  MapSys::Instance->showMapWnd(false);
  ResSvc::Instance->LoadScene(Constants::SceneLobby);
}

void FailedWnd::onBtnReliveClicked() { AdsSvc::Instance->showAds(AddsType_01); }
