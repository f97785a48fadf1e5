// The battle service: opens and closes the battle and failed windows and
// remembers the hero's life before the latest fight (for the revive).
#pragma once

#include <memory>

#include "battle/BattleWnd.h"
#include "engine/Signal.h"

struct MapObjDate;

class BattleSys {
 public:
  static BattleSys* Instance;
  ~BattleSys();

  // Listens for the revive advert's reward.
  void InitSys();
  void showBattle(std::shared_ptr<MapObjDate> monsterDate);
  void closeBattle();
  // What the fall of the monster of this object brings, once the object has
  // left the floor: its map change, its page, its gold (with the prompt that
  // names it when `announce`), the floor's leader labels and the cell's own
  // follow-up. The one way a monster dies, fought or not.
  void monsterDefeated(const MapObjDate& monster, bool announce);
  void showFailed(bool isShow);
  int getBeforeBattleHp() const { return m_beforeBattleHp; }
  void setBeforeBattleHp(int beforeBattleHp) { m_beforeBattleHp = beforeBattleHp; }

  BattleWnd* battleWnd = nullptr;
  FailedWnd* failedWnd = nullptr;
  int m_beforeBattleHp = 0;
  // Heard before a fight begins, while nothing of it has happened yet (its
  // poison included).
  eng::Signal<> battleOpening;

 private:
  eng::Connection reviveConnection_;
  eng::Connection replacedConnection_;
};
