// The battle service; the fight itself comes with the battle window.
#pragma once

#include <memory>

class WindowRoot;
struct MapObjDate;

class BattleSys {
 public:
  static BattleSys* Instance;
  ~BattleSys();

  void InitSys() { Instance = this; }
  // Until the battle window exists a fight is only logged.
  void showBattle(std::shared_ptr<MapObjDate> monsterDate);
  int getBeforeBattleHp() const { return m_beforeBattleHp; }
  void setBeforeBattleHp(int beforeBattleHp) { m_beforeBattleHp = beforeBattleHp; }

  WindowRoot* battleWnd = nullptr;
  WindowRoot* failedWnd = nullptr;
  int m_beforeBattleHp = 0;
};
