/*
 * Puts the battle and failed windows up or away and settles what a dead monster leaves behind.
 * BattleWnd plays the fight itself and calls back here: showFailed on a loss, monsterDefeated on a
 * win once the object is off the floor. InitSys also ties these windows to the advert's reward and
 * to a replaced game.
 */
#include "battle/BattleSys.h"

#include <string>

#include "ads/AdsSvc.h"
#include "engine/Engine.h"
#include "battle/MonsterSys.h"
#include "config/ResSvc.h"
#include "map/MapController.h"
#include "map/MapObjDate.h"
#include "map/MapSys.h"
#include "rules/Monsters.h"
#include "rules/SafeInt.h"
#include "state/SaveSys.h"
#include "story/StorySys.h"

BattleSys* BattleSys::Instance = nullptr;

BattleSys::~BattleSys() {
  if (Instance == this) Instance = nullptr;
}

void BattleSys::InitSys() {
  Instance = this;
  reviveConnection_ = AdsSvc::Instance != nullptr ? AdsSvc::Instance->rewardGranted.Connect([this](AddsType type) {
    if (type != AddsType_01) return;
    // battleFail saved the life the hero ended with; this puts back the figure
    // BattleWnd::setMonsterId noted at the start, so one who went in with 300 has 300 again.
    SaveSys::Instance->setHpNum(m_beforeBattleHp);
    showFailed(false);
  })
                                                  : eng::Connection();
  // A game loaded (from the failed window, say) or begun anew replaces the
  // lost one: its fight and its defeat go with it.
  replacedConnection_ = SaveSys::Instance != nullptr ? SaveSys::Instance->gameReplaced.Connect([this] {
    if (battleWnd != nullptr && battleWnd->IsShown()) closeBattle();
    if (failedWnd != nullptr && failedWnd->IsShown()) showFailed(false);
  })
                                                     : eng::Connection();
}

void BattleSys::showBattle(std::shared_ptr<MapObjDate> monsterDate) {
  battleOpening.Emit();
  // Shown before it gets its monster: setMonsterDate may close the window at once, with nobody to
  // fight or a stalemate, and showing it afterwards would bring it back.
  battleWnd->SetWndState(true);
  battleWnd->setMonsterDate(std::move(monsterDate));
}

void BattleSys::closeBattle() { battleWnd->SetWndState(false); }

void BattleSys::showFailed(bool isShow) { failedWnd->SetWndState(isShow); }

void BattleSys::monsterDefeated(const MapObjDate& monster, bool announce) {
  MonsterSys* monsters = MonsterSys::Instance;
  const int id = monster.cfgMapObj ? monsters->getMonsterIdFormMapObjId(monster.cfgMapObj->Id) : 0;
  const auto row = id != 0 ? ResSvc::Instance->GetMonsterCfg(id) : nullptr;
  // The monster as fought pays: monster 12 its 20 whatever its row says.
  const CfgMonster fought = row ? monsters->getMonsterDate(id) : CfgMonster{};
  // An object without a monster row still passes its floor and cell to the rules, but adds nothing
  // to the kill count.
  const rules::Defeat d = rules::DefeatOf(row.get(), row ? &fought : nullptr, monster.floor, monster.tilePos.x,
                                          monster.tilePos.y);
  if (row) SaveSys::Instance->i_killNum = safe_int::Add(SaveSys::Instance->i_killNum, 1);
  StorySys* story = StorySys::Instance;
  if (d.mapChange != 0) story->checkMapChange(d.mapChange);
  if (d.story != 0) story->showStory(d.story);
  if (d.gold != 0) {
    SaveSys* s = SaveSys::Instance;
    s->setGoldNum(safe_int::Add(s->i_gold, d.gold));
    if (announce) MapSys::Instance->showTiShi("成功击杀【" + row->name + "】， 获得钱币 +" + std::to_string(d.gold));
  }
  if (d.leaderFell && MapController::Instance != nullptr) MapController::Instance->reflushLeaderMonsterNum();
  if (d.thenMapChange != 0) story->checkMapChange(d.thenMapChange);
}
