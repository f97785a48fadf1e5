// The monster service: which monster a map object is, and the monster as
// fought on the current floor.
#pragma once

#include "engine/Signal.h"

class WindowRoot;

class MonsterSys {
 public:
  static MonsterSys* Instance;
  ~MonsterSys();

  // Also starts listening to the mirror's uses.
  void InitSys();
  // Relays the mirror's uses to the monster information window, once it exists.
  void setZYJNum(int num);
  int getMonsterIdFormMapObjId(int mapObjId) const;
  int getSkillIdFormMapObjId(int mapObjId) const;
  // 1 plus the leader monsters (skill 10) on the current floor.
  int getCurMapLeaderMonsterCount() const;

  WindowRoot* monsterInfoWnd = nullptr;

 private:
  eng::Connection zyjConnection_;
};
