#include "map/RoleController.h"

#include <algorithm>
#include <cstdint>

#include "battle/BattleSys.h"
#include "battle/MonsterSys.h"
#include "config/ResSvc.h"
#include "map/HurtEffects.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "config/Constants.h"
#include "rules/SafeInt.h"
#include "rules/StoryFlags.h"
#include "sound/SoundSys.h"
#include "story/StorySys.h"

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
  leaderConnection_ = SaveSys::Instance->i_leaderIndex.changed.Connect(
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
  // A route that waited behind a step whose end opened a prompt, a dialogue
  // or a battle would walk the hero on behind that window.
  if (redirect && stillHere && mc->hasNewTouchPoint && !MapController::IsBlockingWindowShown()) {
    mc->ShowPath();
  } else {
    mc->hasNewTouchPoint = false;
  }
}


namespace {

constexpr int kStoneDoor = 83;
constexpr int kFreeGoldNpc = 217;
constexpr int kYellowDoor = 25, kBlueDoor = 26, kRedDoor = 27;
constexpr int kEnding = 216;
constexpr int kTangJiao = 135;
constexpr int kDoorGuard = 9;
constexpr int kRanged = 8;
constexpr int kRangedHurt = 10;
constexpr int kTangJiaoHurt = 10;

// What each object gives when the hero stands on it: the numbers first,
// then the removal, the sound or the prompt, and the flag (which the HUD's
// icons follow).
struct Pickup {
  int id;
  int hp, at, df, gold, yellow, blue, red, fanZhuan, jieDu;
  const char* sound;
  const char* shortPrompt;
  const char* importantPrompt;
  int flag;
};

const Pickup kPickups[] = {
    {22, 0, 0, 0, 0, 1, 0, 0, 0, 0, Constants::Sound_EatKey, nullptr, nullptr, 0},
    {23, 0, 0, 0, 0, 0, 1, 0, 0, 0, Constants::Sound_EatKey, nullptr, nullptr, 0},
    {24, 0, 0, 0, 0, 0, 0, 1, 0, 0, Constants::Sound_EatKey, nullptr, nullptr, 0},
    {116, 0, 0, 0, 0, 1, 1, 1, 0, 0, Constants::Sound_EatKey, nullptr, nullptr, 0},
    {31, 150, 0, 0, 0, 0, 0, 0, 0, 0, Constants::Sound_EatMedcine, nullptr, nullptr, 0},
    {32, 400, 0, 0, 0, 0, 0, 0, 0, 0, Constants::Sound_EatMedcine, nullptr, nullptr, 0},
    {171, 600, 0, 0, 0, 0, 0, 0, 0, 0, Constants::Sound_EatMedcine, nullptr, nullptr, 0},
    {172, 0, 0, 0, 0, 0, 0, 0, 0, 1, Constants::Sound_EatMedcine, nullptr, nullptr, 0},
    {33, 0, 2, 0, 0, 0, 0, 0, 0, 0, Constants::Sound_EatStone, nullptr, nullptr, 0},
    {34, 0, 0, 2, 0, 0, 0, 0, 0, 0, Constants::Sound_EatStone, nullptr, nullptr, 0},
    {163, 0, 0, 0, 0, 0, 0, 0, 1, 0, Constants::Sound_EatStone, nullptr, nullptr, 0},
    {214, 0, 0, 0, 200, 0, 0, 0, 0, 0, Constants::Sound_EatStone, nullptr, nullptr, 0},
    {161, 0, 40, 0, 0, 0, 0, 0, 0, 0, nullptr, "获得降妖宝杖，攻击+40", nullptr, StoryFlag::DemonStaff},
    {164, 0, 20, 0, 0, 0, 0, 0, 0, 0, nullptr, "获得金箍棒，攻击+20", nullptr, StoryFlag::GoldenHoopRod},
    {165, 0, 30, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, "获得九齿钉耙，攻击+30，防止狐狸逃跑",
     StoryFlag::NineToothRake},
    {166, 0, 0, 20, 0, 0, 0, 0, 0, 0, nullptr, "获得下品盾牌，防御+20", nullptr, StoryFlag::LowerShield},
    {167, 0, 0, 30, 0, 0, 0, 0, 0, 0, nullptr, nullptr, "获得中品盾牌，防御+30，门神伤害减半",
     StoryFlag::MiddleShield},
    {168, 0, 0, 40, 0, 0, 0, 0, 0, 0, nullptr, nullptr, "获得上品盾牌，防御+40，免疫远程伤害",
     StoryFlag::UpperShield},
    {84, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr,
     "获得照妖镜，可点击右边道具栏使用，查看当前楼层怪物信息", StoryFlag::DemonMirror},
    {170, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr,
     "获得筋斗云，可点击右边道具栏使用，在已到达的楼层间任意穿梭", StoryFlag::SomersaultCloud},
    {215, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr,
     "获得芭蕉扇，可点击右边道具栏使用，消除当前所在楼层的烫脚地块", StoryFlag::BananaFan},
};

void Take(const Pickup& p) {
  SaveSys* s = SaveSys::Instance;
  if (p.hp != 0) s->setHpNum(safe_int::Add(s->i_hp, p.hp));
  if (p.at != 0) s->setAtNum(safe_int::Add(s->i_at, p.at));
  if (p.df != 0) s->setDfNum(safe_int::Add(s->i_df, p.df));
  if (p.gold != 0) s->setGoldNum(safe_int::Add(s->i_gold, p.gold));
  if (p.yellow != 0) s->setYellowKeyNum(safe_int::Add(s->i_yellowKeyNum, p.yellow));
  if (p.blue != 0) s->setBlueKeyNum(safe_int::Add(s->i_blueKeyNum, p.blue));
  if (p.red != 0) s->setRedKeyNum(safe_int::Add(s->i_redKeyNum, p.red));
  if (p.fanZhuan != 0) s->setFanZhuanNum(safe_int::Add(s->i_fanZhuanNum, p.fanZhuan));
  if (p.jieDu != 0) s->setJieDuNum(safe_int::Add(s->i_jieDuNum, p.jieDu));
}

// A door opens with one key of its colour and is gone; without one nothing
// happens (the tap filter never sends the hero there keyless).
bool OpenDoor(int id, const std::shared_ptr<MapObjDate>& door) {
  SaveSys* s = SaveSys::Instance;
  int keys = id == kYellowDoor ? s->i_yellowKeyNum : id == kBlueDoor ? s->i_blueKeyNum : s->i_redKeyNum;
  if (keys < 1) return false;
  --keys;
  if (id == kYellowDoor) s->setYellowKeyNum(keys);
  if (id == kBlueDoor) s->setBlueKeyNum(keys);
  if (id == kRedDoor) s->setRedKeyNum(keys);
  MapController::Instance->deleteMapObj(door);
  SoundSys::Instance->PlaySound(Constants::Sound_OpenDoor);
  return true;
}

}  // namespace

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
  if (cfg.Id == kStoneDoor) {
    MapSys::Instance->showTiShi("需击败门前的石头守卫才能开启石门");
    return false;
  }
  switch (cfg.objType) {
    case OT_Wall: {
      const int id = MapSys::Instance->checkWallTrigger(obj->floor, obj->tilePos.x, obj->tilePos.y);
      if (id == 0) return true;
      if (auto trigger = ResSvc::Instance->GetWallTriggerCfg(id)) {
        StorySys::Instance->checkMapChange(trigger->mapChangeId);
      }
      return false;
    }
    case OT_Monster:
      if (MonsterSys::Instance->getMonsterIdFormMapObjId(cfg.Id) != 0) {
        BattleSys::Instance->showBattle(obj);
        SoundSys::Instance->PlaySound(Constants::Sound_Battle);
        return false;
      }
      MapController::Instance->deleteMapObj(obj);
      return true;
    case OT_Npc:
      if (cfg.Id == kFreeGoldNpc) {
        StorySys::Instance->showStory(SaveSys::Instance->f_guangGaoTime <= 0.01f ? 329 : 330);
      } else {
        StorySys::Instance->checkStoryTrigger(obj->floor, obj->tilePos.x, obj->tilePos.y);
      }
      return false;
    case OT_Shop:
      MapSys::Instance->showMapStore(true);
      return false;
    default:
      return true;
  }
}

void RoleController::enterMapObject(GridPos targetPos) {
  const std::shared_ptr<MapObjDate> obj = ObjectOfCell(targetPos);
  if (!obj) return;
  const CfgMapObj& cfg = *obj->cfgMapObj;
  MapController* mc = MapController::Instance;
  MapSys* ms = MapSys::Instance;
  SaveSys* s = SaveSys::Instance;
  switch (cfg.objType) {
    case OT_Monster: {
      // A monster that came to stand on the hero's target while it walked.
      mc->deleteMapObj(obj);
      const int monsterId = MonsterSys::Instance->getMonsterIdFormMapObjId(cfg.Id);
      auto m = monsterId != 0 ? ResSvc::Instance->GetMonsterCfg(monsterId) : nullptr;
      if (!m) return;
      if (m->dead_mapChange != 0) StorySys::Instance->checkMapChange(m->dead_mapChange);
      if (m->dead_story != 0) StorySys::Instance->showStory(m->dead_story);
      if (m->dead_gold != 0) s->setGoldNum(safe_int::Add(s->i_gold, m->dead_gold));
      return;
    }
    case OT_Npc:
      return;
    case OT_Teleporter:
      ms->teleportMap(ms->findTeleporterId(s->i_curFloor, obj->tilePos.x, obj->tilePos.y));
      SoundSys::Instance->PlaySound(Constants::Sound_EatStair);
      return;
    default:
      break;
  }

  if (cfg.Id == kYellowDoor || cfg.Id == kBlueDoor || cfg.Id == kRedDoor) {
    const bool opened = OpenDoor(cfg.Id, obj);
    if (opened && cfg.Id == kRedDoor && s->i_curFloor == -4 && obj->tilePos.x == 6 && obj->tilePos.y == 1 &&
        s->getStoryDate(StoryFlag::RedDoorStory) == 0) {
      StorySys::Instance->showStory(StoryFlag::RedDoorStory);
    }
    return;
  }
  if (cfg.Id == kEnding) {
    StorySys::Instance->showEndWnd(true, 2);
    return;
  }
  if (cfg.Id == kTangJiao) return;  // it stays; its harm comes with every step onto it

  const Pickup* pickup = nullptr;
  for (const Pickup& p : kPickups) {
    if (p.id == cfg.Id) pickup = &p;
  }
  if (pickup != nullptr) Take(*pickup);
  mc->deleteMapObj(obj);
  if (pickup == nullptr) return;
  if (pickup->sound != nullptr) SoundSys::Instance->PlaySound(pickup->sound);
  if (pickup->shortPrompt != nullptr) ms->showTiShi(pickup->shortPrompt);
  if (pickup->importantPrompt != nullptr) ms->showImportantTishi(pickup->importantPrompt, true);
  if (pickup->flag != 0) s->setStoryDate(pickup->flag, 1);
}

void RoleController::checkSpecialAttack() {
  SaveSys* s = SaveSys::Instance;
  MapController* mc = MapController::Instance;
  MonsterSys* monsters = MonsterSys::Instance;
  const int floor = s->i_curFloor;
  const int64_t x = s->i_heroPosX;
  const int64_t y = s->i_heroPosY;
  // Objects stand only on the grid, so a cell beside it holds nothing.
  const auto onGrid = [](int64_t cx, int64_t cy) {
    return cx >= 0 && cy >= 0 && cx < Constants::tileNumX && cy < Constants::tileNumY;
  };
  const auto idAt = [&](int64_t cx, int64_t cy) {
    return onGrid(cx, cy) ? mc->getMapObjId(floor, static_cast<int>(cx), static_cast<int>(cy)) : 0;
  };
  const auto skillAt = [&](int64_t cx, int64_t cy) { return monsters->getSkillIdFormMapObjId(idAt(cx, cy)); };
  const auto objAt = [&](int64_t cx, int64_t cy) {
    return onGrid(cx, cy) ? mc->getMapObj(floor, static_cast<int>(cx), static_cast<int>(cy)) : eng::SceneObject();
  };
  const auto hurt = [&](int64_t amount, int kind) {
    s->setHpNum(safe_int::Add(s->i_hp, -amount));
    addHurtNum(static_cast<float>(amount), kind);
  };

  const bool leftRight = skillAt(x - 1, y) == kDoorGuard && skillAt(x + 1, y) == kDoorGuard;
  const bool downUp = !leftRight && skillAt(x, y - 1) == kDoorGuard && skillAt(x, y + 1) == kDoorGuard;
  if (leftRight || downUp) {
    // A share of what is left; life already at or below zero has nothing
    // left to share, and a guard's blow must not heal.
    const int share = s->getStoryDate(StoryFlag::MiddleShield) == 1 ? 4 : 2;
    hurt(std::max(0, s->i_hp / share), 0);
    if (leftRight) {
      addFarHurtEffect(objAt(x - 1, y), FHET_Left01);
      addFarHurtEffect(objAt(x + 1, y), FHET_Right01);
    } else {
      addFarHurtEffect(objAt(x, y + 1), FHET_Up01);
      addFarHurtEffect(objAt(x, y - 1), FHET_Down01);
    }
  }
  if (s->getStoryDate(StoryFlag::UpperShield) == 1) return;

  struct Ranged {
    int64_t dx, dy;
    FarHurtEffectType effect;
  };
  static const Ranged kRangedCells[] = {
      {-2, 0, FHET_Left02}, {2, 0, FHET_Right02}, {0, -2, FHET_Down02}, {0, 2, FHET_Up02}};
  for (const Ranged& r : kRangedCells) {
    if (skillAt(x + r.dx, y + r.dy) != kRanged) continue;
    hurt(kRangedHurt, 0);
    addFarHurtEffect(objAt(x + r.dx, y + r.dy), r.effect);
  }
  if (s->i_duNum > 0) hurt(s->i_duNum, 1);
  if (idAt(x, y) == kTangJiao) hurt(kTangJiaoHurt, 2);
}

void RoleController::addHurtNum(float hurtNum, int hurtType) {
  const char* templ = HurtNumTemplate(hurtType);
  if (*templ == '\0') return;  // no such kind: nothing to show
  eng::SceneObject obj = eng::E().Instantiate(templ, Owner());
  obj.SetName("heroHurtNum");
  obj.SetParent(Owner());
  if (HeroHurtNum* num = obj.GetComponent<HeroHurtNum>()) {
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
  SoundSys::Instance->PlaySound(Constants::Sound_SpecialAttack);
}
