#include "map/RoleController.h"

#include <algorithm>
#include <cstdint>

#include "battle/BattleSys.h"
#include "battle/MonsterSys.h"
#include "config/ResSvc.h"
#include "map/FloorRules.h"
#include "map/HurtEffects.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/PickupTexts.h"
#include "config/Constants.h"
#include "rules/Items.h"
#include "rules/Leaders.h"
#include "rules/SafeInt.h"
#include "rules/Stepping.h"
#include "rules/StoryFlags.h"
#include "sound/SoundSys.h"
#include "state/SaveNumbers.h"
#include "story/StorySys.h"

// Set by the newest hero's Awake; delayMoveNext compares it with this to learn whether the hero is
// still the current one.
RoleController* RoleController::Instance = nullptr;

const char* HeroPicture(int leaderIndex, bool whiteHorse, int heroDir) {
  const rules::LeaderDef* l = rules::LeaderOf(leaderIndex);
  if (l == nullptr || heroDir < 0 || heroDir > 3) return nullptr;
  return whiteHorse && l->rideHero[heroDir] != nullptr ? l->rideHero[heroDir] : l->hero[heroDir];
}

RoleController::~RoleController() {
  // A new hero's Awake may run before the old hero is destroyed; the test keeps the old one from
  // clearing the new one's pointer.
  if (Instance == this) Instance = nullptr;
}

void RoleController::Awake() {
  Instance = this;
  isHeroMoving = false;
  leaderConnection_ = SaveSys::Instance->i_leaderIndex.changed.Connect(
      [this](int) { setHeroDir(SaveSys::Instance->m_heroDir); });
}

// The handler captures this, so it must be cut off before the component goes, or a later leader
// change would call into a dead hero.
void RoleController::OnDestroy() { leaderConnection_.Disconnect(); }

void RoleController::Start() {
  setHeroDir(SaveSys::Instance->m_heroDir);
  // Placed by a near-instant move so that it lands on the registered cell
  // even when the floor registered it after creating the hero.
  const WorldPos p = MapController::Instance->getWorldPosFormTilePos(SaveSys::Instance->getHeroPosVec3());
  // The saved cell is turned into a world position by the map controller, which therefore has to
  // exist before Start runs.
  eng::E().MoveTo(Owner(), {p.x, p.y, p.z}, 0.001f);
}

// Returns the list given to MovePath, or the map controller's route when none was given. With
// neither, the caller gets a private list, emptied on each call because callers may write to what
// they are handed.
std::vector<GridPos>& RoleController::m_walkPath() {
  if (walkPath_ != nullptr) return *walkPath_;
  if (MapController::Instance == nullptr) {
    emptyPath_.clear();
    return emptyPath_;
  }
  return MapController::Instance->roleWalkPath;
}

float RoleController::StepTime() const {
  const SaveSys& s = *SaveSys::Instance;
  return rules::Rides(s.i_leaderIndex, SaveFlags(s)) ? Constants::RoleMoveOneStepTime / 2
                                                      : Constants::RoleMoveOneStepTime;
}

// When HeroPicture has no entry the old picture stays, but the facing is stored all the same.
void RoleController::setHeroDir(int heroDir) {
  SaveSys* s = SaveSys::Instance;
  if (const char* picture = HeroPicture(s->i_leaderIndex, s->getStoryDate(StoryFlag::WhiteHorse) == 1, heroDir)) {
    Owner().SetPicture(picture);
  }
  s->m_heroDir = static_cast<HeroDir>(heroDir);
}

// Compares addresses and never reads the list, so an owner can call it from its destructor. If the
// hero has since been given another list, that one is kept.
void RoleController::ForgetWalkPath(const std::vector<GridPos>* list) {
  if (walkPath_ == list) walkPath_ = nullptr;
}

// Keeps the address of the caller's vector and no copy. An empty route is remembered but starts no
// step.
void RoleController::MovePath(std::vector<GridPos>& roleWalkPath) {
  walkPath_ = &roleWalkPath;
  if (!roleWalkPath.empty()) MoveOneStep(roleWalkPath.front());
}

// Starts one step: checks the cell, turns the hero, and starts the movement and the timer that
// ends it. The cell comes in by value, so it stays good even if the collision check leads to a
// change in the route it was taken from.
void RoleController::MoveOneStep(GridPos pos) {
  const GridPos cur = SaveSys::Instance->getHeroPosVec3();
  // A refused step starts no timer, so the walk ends here; what the hero bumped into has already
  // been dealt with inside the check.
  if (!checkNextStepCollisionMapObj(pos)) return;
  // The larger x is right and the larger y is up: from (3, 4) to (3, 5) he faces up. x is compared
  // first, and down is also what remains when both cells are the same.
  HeroDir dir = Dir_Down;
  if (cur.x < pos.x) {
    dir = Dir_Right;
  } else if (cur.x > pos.x) {
    dir = Dir_Left;
  } else if (cur.y < pos.y) {
    dir = Dir_Up;
  }
  setHeroDir(dir);
  // Read once and used for both the movement and the timer, so that the step is registered when
  // the picture arrives.
  const float t = StepTime();
  const WorldPos p = MapController::Instance->getWorldPosFormTilePos(pos);
  eng::E().MoveTo(Owner(), {p.x, p.y, p.z}, t);
  isHeroMoving = true;
  // A tap may clear the route while the hero is between cells. These two fields keep what
  // delayMoveNext then needs: where the step leads and whether it was the last. With two cells
  // left stepIsLast is false; with just this one it is true.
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
    } else if (MapController::IsBlockingWindowShown()) {
      // A window opened during the step (a store, the flight list, the
      // "other" menu) holds the player: walking on behind it would fight,
      // talk or climb where he cannot see. The walk ends here, its markers
      // with it.
      walk.clear();
      mc->pathLayer.DestroyChildren();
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
  // A route that waited behind a step whose end opened a prompt, a dialogue
  // or a battle would walk the hero on behind that window.
  if (redirect && stillHere && mc->hasNewTouchPoint && !MapController::IsBlockingWindowShown()) {
    mc->ShowPath();
  } else {
    mc->hasNewTouchPoint = false;
  }
}


// Hands out shared ownership, so callers can go on reading the object after deleteMapObj has taken
// it off the map.
std::shared_ptr<MapObjDate> RoleController::ObjectOfCell(GridPos pos) const {
  MapController* mc = MapController::Instance;
  if (mc == nullptr) return nullptr;
  for (const auto& d : mc->mapObjList) {
    if (mc->checkIsContainPos(*d, pos)) return d;
  }
  return nullptr;
}

bool RoleController::checkNextStepCollisionMapObj(GridPos pos) {
  const std::shared_ptr<MapObjDate> obj = ObjectOfCell(pos);
  if (!obj) return true;
  const CfgMapObj& cfg = *obj->cfgMapObj;
  MapSys* ms = MapSys::Instance;
  const int wallTrigger =
      cfg.objType == OT_Wall ? ms->checkWallTrigger(obj->floor, obj->tilePos.x, obj->tilePos.y) : 0;
  const bool hasMonster =
      cfg.objType == OT_Monster && MonsterSys::Instance->getMonsterIdFormMapObjId(cfg.Id) != 0;
  switch (rules::CollideWith(cfg.Id, cfg.objType, hasMonster, wallTrigger != 0)) {
    case rules::Collision::StoneDoor:
      ms->showTiShi("需击败门前的石头守卫才能开启石门");
      return false;
    case rules::Collision::WallTrigger:
      if (auto trigger = ResSvc::Instance->GetWallTriggerCfg(wallTrigger)) {
        StorySys::Instance->checkMapChange(trigger->mapChangeId);
      }
      return false;
    case rules::Collision::Battle:
      BattleSys::Instance->showBattle(obj);
      SoundSys::Instance->PlaySound(Constants::Sound_Battle);
      return false;
    case rules::Collision::SweepMonster:
      MapController::Instance->deleteMapObj(obj);
      return true;
    case rules::Collision::FreeGold:
      StorySys::Instance->showStory(rules::FreeGoldPage(SaveSys::Instance->f_guangGaoTime <= 0.01f));
      return false;
    case rules::Collision::StoryTrigger:
      StorySys::Instance->checkStoryTrigger(obj->floor, obj->tilePos.x, obj->tilePos.y);
      return false;
    case rules::Collision::Shop:
      ms->showMapStore(true);
      return false;
    case rules::Collision::Pass:
      return true;
  }
  return true;
}

void RoleController::enterMapObject(GridPos targetPos) {
  const std::shared_ptr<MapObjDate> obj = ObjectOfCell(targetPos);
  if (!obj) return;
  // What the arrival gives or spends is said over the hero as it is stored.
  const PickupTexts::Telling telling;
  const CfgMapObj& cfg = *obj->cfgMapObj;
  MapController* mc = MapController::Instance;
  MapSys* ms = MapSys::Instance;
  SaveSys* s = SaveSys::Instance;
  switch (rules::ArrivalAt(cfg.Id, cfg.objType)) {
    case rules::Arrival::Defeat:
      // A monster that came to stand on the hero's target while it walked
      // falls as a fought one does, without the prompt.
      mc->deleteMapObj(obj);
      BattleSys::Instance->monsterDefeated(*obj, false);
      return;
    case rules::Arrival::Nothing:
    case rules::Arrival::Stays:  // its harm comes with every step onto it
      return;
    case rules::Arrival::Stairs:
      ms->teleportMap(ms->findTeleporterId(s->i_curFloor, obj->tilePos.x, obj->tilePos.y));
      SoundSys::Instance->PlaySound(Constants::Sound_EatStair);
      return;
    case rules::Arrival::Door: {
      // Without a key nothing happens (the tap filter never sends the hero
      // there keyless).
      rules::Numbers n = NumbersOf(*s);
      if (!rules::OpenDoor(n, cfg.Id)) return;
      StoreNumbers(*s, n);
      mc->deleteMapObj(obj);
      SoundSys::Instance->PlaySound(Constants::Sound_OpenDoor);
      const int story = rules::DoorStory(cfg.Id, s->i_curFloor, obj->tilePos.x, obj->tilePos.y, SaveFlags(*s));
      if (story != 0) StorySys::Instance->showStory(story);
      return;
    }
    case rules::Arrival::Ending:
      StorySys::Instance->showEndWnd(true, 2);
      return;
    case rules::Arrival::Remove:
      mc->deleteMapObj(obj);
      return;
    case rules::Arrival::Item:
      break;
  }
  const rules::ItemDef& item = *rules::ItemOf(cfg.Id);
  rules::Numbers n = NumbersOf(*s);
  rules::Take(n, item);
  StoreNumbers(*s, n);
  mc->deleteMapObj(obj);
  if (item.sound != nullptr) SoundSys::Instance->PlaySound(item.sound);
  if (item.shortPrompt != nullptr) ms->showTiShi(item.shortPrompt);
  if (item.importantPrompt != nullptr) ms->showImportantTishi(item.importantPrompt, true);
  if (item.flag != 0) s->setStoryDate(item.flag, 1);
}

void RoleController::checkSpecialAttack() {
  SaveSys* s = SaveSys::Instance;
  MapController* mc = MapController::Instance;
  const int floor = s->i_curFloor;
  const rules::Hits hits =
      rules::SpecialAttacks(CurrentFloor(mc), s->i_heroPosX, s->i_heroPosY, NumbersOf(*s), SaveFlags(*s));
  for (int i = 0; i < hits.count; ++i) {
    const rules::Hit& h = hits.hit[i];
    s->setHpNum(safe_int::Add(s->i_hp, -int64_t{h.amount}));
    addHurtNum(static_cast<float>(h.amount), h.kind);
    for (int k = 0; k < h.sources; ++k) {
      const int64_t cx = int64_t{s->i_heroPosX} + h.from[k].dx, cy = int64_t{s->i_heroPosY} + h.from[k].dy;
      const bool onGrid = cx >= 0 && cy >= 0 && cx < Constants::tileNumX && cy < Constants::tileNumY;
      addFarHurtEffect(onGrid && mc != nullptr ? mc->getMapObj(floor, static_cast<int>(cx), static_cast<int>(cy))
                                               : eng::SceneObject(),
                       h.from[k].effect);
    }
  }
}

void RoleController::addHurtNum(float hurtNum, int hurtType) {
  const char* templ = HurtNumTemplate(hurtType);
  if (*templ == '\0') return;  // no such kind: nothing to show
  eng::SceneObject obj = eng::E().Instantiate(templ, Owner());
  obj.SetName("heroHurtNum");
  obj.SetParent(Owner());
  if (HeroHurtNum* num = obj.GetComponent<HeroHurtNum>()) {
    // Counts the hero's other numbers younger than 0.05 s, those of the same step, and raises this
    // one by a stack step for each. The first is drawn at 0, the second one step up, the third
    // two, so they do not overlap. The new number may already be in the list, so it is left out.
    int together = 0;
    for (const LiveHurt& h : LiveHurts()) {
      if (h.num != nullptr && h.num != num && h.obj.GetParent() == Owner() && h.num->Age() < 0.05f) ++together;
    }
    num->lift = HurtNumStackStep() * static_cast<float>(together);
    num->setType(hurtType);
    num->setNum(hurtNum);
  }
}

void RoleController::addFarHurtEffect(eng::SceneObject parObj, int farHurtEffectType) {
  const char* templ = FarHurtEffectTemplate(farHurtEffectType);
  if (*templ != '\0' && parObj) {
    eng::SceneObject obj = eng::E().Instantiate(templ, parObj);
    obj.SetName("farHurtEffectType");
    obj.SetParent(parObj);
  }
  // Played even when no effect could be attached, and once per call, so a pair of guards sounds
  // twice.
  SoundSys::Instance->PlaySound(Constants::Sound_SpecialAttack);
}
