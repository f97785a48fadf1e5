#include "map/RoleController.h"

#include <algorithm>

#include "map/MapController.h"
#include "shell/Constants.h"
#include "shell/StoryFlags.h"

RoleController* RoleController::Instance = nullptr;

const char* HeroPicture(int leaderIndex, bool whiteHorse, int heroDir) {
  static const char* kPictures[5][4] = {
      {"Img/MapObj/bailong02", "Img/MapObj/bailong01", "Img/MapObj/bailong03", "Img/MapObj/bailong04"},
      {"Img/MapObj/tangsheng_02", "Img/MapObj/tangsheng_01", "Img/MapObj/tangsheng_03", "Img/MapObj/tangsheng_04"},
      {"Img/MapObj/wukong02", "Img/MapObj/wukong01", "Img/MapObj/wukong03", "Img/MapObj/wukong04"},
      {"Img/MapObj/zhubajie02", "Img/MapObj/zhubajie01", "Img/MapObj/zhubajie03", "Img/MapObj/zhubajie04"},
      {"Img/MapObj/shaseng02", "Img/MapObj/shaseng01", "Img/MapObj/shaseng03", "Img/MapObj/shaseng04"},
  };
  if (leaderIndex < 0 || leaderIndex > 3 || heroDir < 0 || heroDir > 3) return nullptr;
  const int row = leaderIndex == 0 ? (whiteHorse ? 0 : 1) : leaderIndex + 1;
  return kPictures[row][heroDir];
}

RoleController::~RoleController() {
  if (Instance == this) Instance = nullptr;
}

void RoleController::Awake() {
  Instance = this;
  isHeroMoving = false;
  leaderConnection_ = SaveSys::Instance->changed.leaderIndex.Connect(
      [this](int) { setHeroDir(SaveSys::Instance->m_heroDir); });
}

void RoleController::OnDestroy() { leaderConnection_.Disconnect(); }

void RoleController::Start() {
  setHeroDir(SaveSys::Instance->m_heroDir);
  // Placed by a near-instant move so that it lands on the registered cell
  // even when the floor registered it after creating the hero.
  const WorldPos p = MapController::Instance->getWorldPosFormTilePos(SaveSys::Instance->getHeroPosVec3());
  eng::E().MoveTo(Owner(), {p.x, p.y, p.z}, 0.001f);
}

std::vector<GridPos>& RoleController::m_walkPath() {
  if (walkPath_ != nullptr) return *walkPath_;
  if (MapController::Instance == nullptr) {
    emptyPath_.clear();
    return emptyPath_;
  }
  return MapController::Instance->roleWalkPath;
}

float RoleController::StepTime() const {
  SaveSys* s = SaveSys::Instance;
  if (s->i_leaderIndex == 0 && s->getStoryDate(StoryFlag::WhiteHorse) == 1) return Constants::RoleMoveOneStepTime / 2;
  return Constants::RoleMoveOneStepTime;
}

void RoleController::setHeroDir(int heroDir) {
  SaveSys* s = SaveSys::Instance;
  if (const char* picture = HeroPicture(s->i_leaderIndex, s->getStoryDate(StoryFlag::WhiteHorse) == 1, heroDir)) {
    Owner().SetPicture(picture);
  }
  s->m_heroDir = static_cast<HeroDir>(heroDir);
}

void RoleController::ForgetWalkPath(const std::vector<GridPos>* list) {
  if (walkPath_ == list) walkPath_ = nullptr;
}

void RoleController::MovePath(std::vector<GridPos>& roleWalkPath) {
  walkPath_ = &roleWalkPath;
  if (!roleWalkPath.empty()) MoveOneStep(roleWalkPath.front());
}

void RoleController::MoveOneStep(GridPos pos) {
  const GridPos cur = SaveSys::Instance->getHeroPosVec3();
  if (!checkNextStepCollisionMapObj(pos)) return;
  HeroDir dir = Dir_Down;
  if (cur.x < pos.x) {
    dir = Dir_Right;
  } else if (cur.x > pos.x) {
    dir = Dir_Left;
  } else if (cur.y < pos.y) {
    dir = Dir_Up;
  }
  setHeroDir(dir);
  const float t = StepTime();
  const WorldPos p = MapController::Instance->getWorldPosFormTilePos(pos);
  eng::E().MoveTo(Owner(), {p.x, p.y, p.z}, t);
  isHeroMoving = true;
  stepTarget = pos;
  const auto& walk = m_walkPath();
  stepIsLast = walk.size() == 1 && walk.front() == pos;
  // Owned by the hero's object: a new map scene ends the step with the hero.
  eng::E().After(Owner(), t, [this] { delayMoveNext(); });
}

void RoleController::delayMoveNext() {
  isHeroMoving = false;
  MapController* mc = MapController::Instance;
  SaveSys* s = SaveSys::Instance;
  std::vector<GridPos>& walk = m_walkPath();

  if (!walk.empty()) {
    const GridPos c = walk.front();
    s->setHeroPos({c.x, c.y});
    mc->removeOneWalkPath();
    checkSpecialAttack();
    auto it = std::find(walk.begin(), walk.end(), c);
    if (it != walk.end()) walk.erase(it);
    if (walk.empty()) {
      enterMapObject(GridPos{s->i_heroPosX, s->i_heroPosY, 0});
    } else {
      MovePath(walk);
    }
    return;
  }

  // A tap during this step cut the walk. The step still completes as it
  // would have, so the hero never stands still between two cells or on a cell
  // other than the registered one; then the new route, if the tap found one,
  // takes over from here.
  const bool redirect = mc->hasNewTouchPoint;
  s->setHeroPos({stepTarget.x, stepTarget.y});
  mc->removeOneWalkPath();
  checkSpecialAttack();
  if (stepIsLast) enterMapObject(stepTarget);
  // The arrival may have changed the floor; the route belongs to this one.
  const bool stillHere = Instance == this && !eng::E().HasPendingLoad();
  if (redirect && stillHere && mc->hasNewTouchPoint) {
    mc->ShowPath();
  } else {
    mc->hasNewTouchPoint = false;
  }
}

// Until objects can be stepped onto, the hero stops before anything that
// stands in the way.
bool RoleController::checkNextStepCollisionMapObj(GridPos pos) {
  const auto& obstacle = MapController::Instance->obstacle;
  return std::find(obstacle.begin(), obstacle.end(), pos) == obstacle.end();
}

void RoleController::enterMapObject(GridPos targetPos) { (void)targetPos; }

void RoleController::checkSpecialAttack() {}
