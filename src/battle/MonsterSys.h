// The monster service: which monster a map object is, and the monster as
// fought on the current floor (its floor, trust and leader changes applied).
#pragma once

#include <cstdint>
#include <string>

#include "config/Cfg.h"
#include "engine/Signal.h"

class MonsterInfoWnd;

enum MonsterSkillType : int {
  M_Skill_01 = 0,
  M_Skill_02 = 1,
  M_Skill_03 = 2,
  M_Skill_04 = 3,
  M_Skill_05 = 4,
  M_Skill_06 = 5,
  M_Skill_07 = 6,
  M_Skill_08 = 7,
  M_Skill_09 = 8,
  M_Skill_10 = 9,
  M_Skill_11 = 10,
  M_Skill_12 = 11,
};

class MonsterSys {
 public:
  static MonsterSys* Instance;
  ~MonsterSys();

  // Also starts listening to the mirror's uses.
  void InitSys();
  // Relays the mirror's uses to the monster information window.
  void setZYJNum(int num);
  void showMonsterInfo(bool isShow);

  // The last monster row naming this map object, or 0.
  int getMonsterIdFormMapObjId(int mapObjId) const;
  int getSkillIdFormMapObjId(int mapObjId) const;
  // 1 plus the leader monsters (skill 10) on the current floor.
  int getCurMapLeaderMonsterCount() const;
  // A fresh copy of the row with the run-time changes; an id without a row
  // gives an empty record (and a log line).
  CfgMonster getMonsterDate(int monsterId) const;
  // Life the hero loses killing the monster now, or -1 when it cannot be hurt
  // (also for an id without a row).
  int getKillMosterPrice(int monsterId) const;
  std::string getMonsterSkillName(int skillId) const;
  std::string getMonsterSkillIconUrl(int skillId) const;

  MonsterInfoWnd* monsterInfoWnd = nullptr;

 private:
  eng::Connection zyjConnection_;
  eng::Connection adsConnection_;
};
