// The battle service; the fight itself comes with the battle window.
#pragma once

class WindowRoot;

class BattleSys {
 public:
  static BattleSys* Instance;
  ~BattleSys();

  void InitSys() { Instance = this; }
  int getBeforeBattleHp() const { return m_beforeBattleHp; }
  void setBeforeBattleHp(int beforeBattleHp) { m_beforeBattleHp = beforeBattleHp; }

  WindowRoot* battleWnd = nullptr;
  WindowRoot* failedWnd = nullptr;
  int m_beforeBattleHp = 0;
};
