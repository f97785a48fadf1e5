#include "battle/BattleWnd.h"

#include <string>

#include "ads/AdsSvc.h"
#include "battle/BattleSys.h"
#include "battle/MonsterSys.h"
#include "config/ResSvc.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "config/Constants.h"
#include "rules/Leaders.h"
#include "rules/Monsters.h"
#include "rules/SafeInt.h"
#include "state/SaveNumbers.h"
#include "state/SaveSys.h"
#include "story/StorySys.h"

namespace {

constexpr float kRoundSeconds = 0.1f;
// Ten seconds of exchanges are played blow by blow; the rest at once.
constexpr int kPlayedExchanges = 100;
constexpr float kHitSeconds = 0.06f;
constexpr float kHurtSeconds = 0.085f;
constexpr eng::Color kPlain{255, 255, 255, 255};
constexpr eng::Color kHit{255, 110, 100, 255};

std::string MapPicture(int mapObjId) {
  auto obj = ResSvc::Instance->GetMapObjCfg(mapObjId);
  // An empty string means no picture, and setMonsterId then hides the portrait.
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
  // Kept for the whole fight, as the outcome needs the object again. The lines below read the
  // member because the parameter is empty once moved from.
  m_monsetDate = std::move(monsterDate);
  m_monsterId = MonsterSys::Instance->getMonsterIdFormMapObjId(m_monsetDate->cfgMapObj->Id);
  setMonsterId(m_monsterId);
}

void BattleWnd::setMonsterId(int monsterId) {
  // A fight replaces any exchange still waiting from an earlier one, and the
  // portraits start from their resting look.
  eng::E().Cancel(round_);
  exchanges_ = 0;
  for (eng::SceneObject img : {img_self, img_enemyHead}) img.SetColor(kPlain);
  for (eng::SceneObject hurt : {selfHurt_, enemyHurt_}) hurt.SetActive(false);
  go_selfLayer.SetLayout(selfRest_);
  go_enemyLayer.SetLayout(enemyRest_);

  SaveSys* s = SaveSys::Instance;
  const SaveFlags flags(*s);
  const CfgMonster m = MonsterSys::Instance->getMonsterDate(monsterId);
  const rules::FightStart start = rules::StartFight(m, NumbersOf(*s), flags);
  monsterCurHp = start.monsterHp;
  monsterAt = m.at;
  monsterDf = m.df;
  text_enemyLife.SetText(std::to_string(monsterCurHp));
  text_enemyName.SetText(m.name);
  // Without a map object there is no picture: better none than the last foe's.
  const std::string picture = MapPicture(m.mapObjId);
  if (!picture.empty()) img_enemyHead.SetPicture(picture);
  img_enemyHead.SetActive(!picture.empty());

  // A leader outside the four leaves the window as it was.
  if (const rules::LeaderDef* l = rules::LeaderOf(s->i_leaderIndex)) {
    text_selfName.SetText(l->name);
    img_self.SetPicture(rules::Rides(s->i_leaderIndex, flags) && l->rideBattle != nullptr ? l->rideBattle : l->battle);
  }

  selfCurHp = s->i_hp;
  BattleSys::Instance->m_beforeBattleHp = s->i_hp;
  selfAt = s->i_at;
  selfDf = s->i_df;
  text_selfLife.SetText(std::to_string(selfCurHp));

  if (start.stalemate) {
    battleFail();
    return;
  }
  oneRound();
  if (start.poisons) s->setDuNum(safe_int::Add(s->i_duNum, rules::kPoisonPerFight));
}

void BattleWnd::oneRound() {
  // Owned by the window: hiding it ends a waiting exchange.
  round_ = eng::E().After(go, kRoundSeconds, [this] { onceAttack(); });
}

void BattleWnd::onceAttack() {
  if (++exchanges_ == kPlayedExchanges + 1 && skipToLastExchange()) {
    oneRound();
    return;
  }
  const int monsterBefore = monsterCurHp;
  monsterCurHp = rules::AfterBlow(monsterCurHp, selfAt, monsterDf);
  if (monsterCurHp <= 0) {
    battleSuccess();
    return;
  }
  const int selfBefore = selfCurHp;
  selfCurHp = rules::AfterBlow(selfCurHp, monsterAt, selfDf);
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

bool BattleWnd::skipToLastExchange() {
  // The outcome is fixed when the fight starts, so a long fight is not
  // watched to its end: the exchanges that change nothing but the two lives
  // are taken at once, and the last is played as ever, with all it brings.
  const rules::Fight rest = rules::ResolveFight(
      selfCurHp, selfAt, selfDf, rules::FightStart{monsterCurHp}, monsterAt, monsterDf,
      rules::FlightsOf(MonsterSys::Instance->getMonsterDate(m_monsterId), SaveFlags(*SaveSys::Instance)));
  const int64_t skipped = int64_t{rest.exchanges} - 1;
  if (skipped <= 0) return false;
  monsterCurHp = rules::AfterBlows(monsterCurHp, selfAt, monsterDf, skipped);
  selfCurHp = rules::AfterBlows(selfCurHp, monsterAt, selfDf, skipped);
  text_enemyLife.SetText(std::to_string(monsterCurHp));
  text_selfLife.SetText(std::to_string(selfCurHp));
  return true;
}

bool BattleWnd::checkEscape() {
  SaveSys* s = SaveSys::Instance;
  const rules::Flights flights = rules::FlightsOf(MonsterSys::Instance->getMonsterDate(m_monsterId), SaveFlags(*s));
  bool escaped = false;
  for (int i = 0; i < flights.count; ++i) {
    const rules::Flight& f = flights.way[i];
    if (monsterCurHp > f.below) continue;
    StorySys::Instance->showStory(f.story);
    if (f.leavesFloor && MapController::Instance != nullptr) MapController::Instance->deleteMapObj(m_monsetDate);
    escaped = true;
  }
  return escaped;
}

void BattleWnd::battleSuccess() {
  SaveSys::Instance->setHpNum(selfCurHp);
  BattleSys::Instance->closeBattle();
  if (MapController::Instance != nullptr) MapController::Instance->deleteMapObj(m_monsetDate);
  BattleSys::Instance->monsterDefeated(*m_monsetDate, true);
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
  // The hero's side jolts left and the monster's right. Both edges move by the same amount, so the
  // side keeps its width.
  const float dx = side == go_selfLayer ? -14.0f : 14.0f;
  shaken.offsetMin.x += dx;
  shaken.offsetMax.x += dx;
  side.SetLayout(shaken);
  img.SetColor(kHit);
  // The resting layout is captured by value, so the timer restores the place the side had when it
  // was struck.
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

// Only asks for the advert; the failed window is left up and no life is restored here.
void FailedWnd::onBtnReliveClicked() { AdsSvc::Instance->showAds(AddsType_01); }

// The load window lies over this one; a load hides it (BattleSys hears the
// game replaced), closing the load window leaves the defeat as it was.
void FailedWnd::onBtnReadClicked() { SaveSys::Instance->showReadWnd(true); }
