// The monster service: which monster a map object is, and the monster as
// fought on the current floor.
#pragma once

class WindowRoot;

class MonsterSys {
 public:
  static MonsterSys* Instance;
  ~MonsterSys();

  void InitSys() { Instance = this; }
  // Relays the mirror's uses to the monster information window, once it exists.
  void setZYJNum(int num);
  int getMonsterIdFormMapObjId(int mapObjId) const;
  // 1 plus the leader monsters (skill 10) on the current floor.
  int getCurMapLeaderMonsterCount() const;

  WindowRoot* monsterInfoWnd = nullptr;
};
