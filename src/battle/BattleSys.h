// The battle service: opens and closes the battle and failed windows and
// remembers the hero's life before the latest fight (for the revive).
#pragma once

#include <memory>

#include "battle/BattleWnd.h"

struct MapObjDate;

class BattleSys {
 public:
  static BattleSys* Instance;
  ~BattleSys();

  void InitSys() { Instance = this; }
  void showBattle(std::shared_ptr<MapObjDate> monsterDate);
  void closeBattle();
  void showFailed(bool isShow);
  int getBeforeBattleHp() const { return m_beforeBattleHp; }
  void setBeforeBattleHp(int beforeBattleHp) { m_beforeBattleHp = beforeBattleHp; }

  BattleWnd* battleWnd = nullptr;
  FailedWnd* failedWnd = nullptr;
  int m_beforeBattleHp = 0;
};
