// The hero: walks a route one timed step at a time, turning towards each
// step and registering each cell it reaches.
#pragma once

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "rules/Types.h"
#include "state/SaveSys.h"

struct MapObjDate;

class RoleController : public eng::Component {
 public:
  static RoleController* Instance;

  ~RoleController() override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void MovePath(std::vector<GridPos>& roleWalkPath);
  void MoveOneStep(GridPos pos);
  void setHeroDir(int heroDir);

  // Stepping onto objects and the harm between steps.
  bool checkNextStepCollisionMapObj(GridPos pos);
  void enterMapObject(GridPos targetPos);
  void checkSpecialAttack();
  void addHurtNum(float hurtNum, int hurtType);
  void addFarHurtEffect(eng::SceneObject parObj, int farHurtEffectType);

  // The cells still to walk: the list MovePath was last given (the map
  // controller's route list itself, so that a tap that clears the route also
  // ends the walk).
  std::vector<GridPos>& m_walkPath();
  // Forgets the walk list when its owner goes away before the hero does.
  void ForgetWalkPath(const std::vector<GridPos>* list);
  float StepTime() const;

  bool isHeroMoving = false;
  GridPos stepTarget;           // cell of the step under way
  bool stepIsLast = false;      // ... and whether it ends the walk

 private:
  // A new leader redraws the hero, facing the same way.
  eng::Connection leaderConnection_;
  void delayMoveNext();
  // The object of a cell for stepping: the first of the floor's list that
  // covers it, whatever else stands there.
  std::shared_ptr<MapObjDate> ObjectOfCell(GridPos pos) const;
  std::vector<GridPos> emptyPath_;
  // Held by reference, as handed over; its owner outlives every step (the
  // map controller, whose destructor calls ForgetWalkPath).
  std::vector<GridPos>* walkPath_ = nullptr;
};

// The hero's picture for a leader and a facing, or nullptr when either is out
// of range.
const char* HeroPicture(int leaderIndex, bool whiteHorse, int heroDir);
