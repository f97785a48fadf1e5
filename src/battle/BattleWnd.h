// The battle window, where a fight runs by itself one exchange every 0.1 s,
// and the window shown after a lost fight.
#pragma once

#include <cstdint>
#include <memory>

#include "map/MapObjDate.h"
#include "ui/WindowRoot.h"

struct WindowDesc;

class BattleWnd : public WindowRoot {
 public:
  // Lays the window out for the screen's shape.
  void Arrange();

  void setMonsterDate(std::shared_ptr<MapObjDate> monsterDate);
  void setMonsterId(int monsterId);
  void oneRound();
  void onceAttack();
  // After kPlayedExchanges: brings both lives to the eve of the exchange that
  // ends the fight, shows them, and says whether there was anything to skip.
  bool skipToLastExchange();
  bool checkEscape();
  void battleSuccess();
  void battleFail();

  eng::SceneObject go_selfLayer;
  eng::SceneObject text_selfName;
  eng::SceneObject text_selfLife;
  eng::SceneObject img_self;
  eng::SceneObject go_enemyLayer;
  eng::SceneObject text_enemyName;
  eng::SceneObject text_enemyLife;
  eng::SceneObject img_enemyHead;

  int selfCurHp = 0;
  int selfAt = 0;
  int selfDf = 0;
  // Shared with the floor's list while the object stands there, and kept
  // alive here after it was removed (a won fight, a fleeing fox): the fight
  // reads its cell until the window is done with it.
  std::shared_ptr<MapObjDate> m_monsetDate;
  int m_monsterId = 0;
  int monsterCurHp = 0;
  int monsterAt = 0;
  int monsterDf = 0;

 protected:
  void InitWnd() override {}
  void Bind(WindowBinder& b) override;

 private:
  // A short flash and shake of the side that lost life, so every exchange
  // can be followed by eye.
  void Struck(eng::SceneObject side, int64_t lifeLost);
  eng::TimerId round_;
  int exchanges_ = 0;  // of this fight so far
  eng::RectLayout selfRest_, enemyRest_;  // where the two sides stand between hits
  eng::SceneObject box_, vs_, selfHurt_, enemyHurt_;
};

class FailedWnd : public WindowRoot {
 public:
  void Arrange();
  void onBtnRestarClicked();
  void onBtnReliveClicked();
  // Opens the load window over this one: a loaded game replaces the lost one.
  void onBtnReadClicked();

 protected:
  void Bind(WindowBinder& b) override;

 private:
  eng::SceneObject box_, title_, tip_, btnRestar_, btnRead_, btnRelive_;
};

WindowDesc BattleWndDesc();
WindowDesc FailedWndDesc();
