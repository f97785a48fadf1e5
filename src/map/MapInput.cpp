// Taps on the floor: which windows swallow them, the cool-down, and what a tap
// on a door, a wall or an object lifts before the search.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "map/MapController.h"
#include "map/MapCursor.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "map/RoleController.h"
#include "ui/WindowDesc.h"
#include "rules/Stepping.h"
#include "state/SaveNumbers.h"
#include "state/SaveSys.h"

// Which windows block is part of each window's description.
bool MapController::IsBlockingWindowShown() { return IsMapBlockedByWindow(); }

void MapController::Update(float /*dt*/) {
  eng::Engine& e = eng::E();
  if (!(e.ScreenSize() == fittedScreen_)) {
    // The window was resized or the phone turned: fit the floor and the HUD
    // to the new shape as a fresh build would.
    MapSys* ms = MapSys::Instance;
    ms->fatherCanvasScale = ms->mapWnd->go_FatherCanvas.GetLocalScale().x;
    for (auto layer : {landLayer, objLayer, pathLayer}) layer.SetLocalScale({1, 1, 1});
    FitToScreen();
  }
  if (IsBlockingWindowShown()) return;
  // The cool-down is tested before the pointer is read, so the frame in which
  // it runs out reads no tap either.
  if (lastClickTime <= 0.1f) {
    lastClickTime += e.DeltaTime();
    return;
  }
  const float s = MapSys::Instance->mapScale;
  if (e.PointerDownThisFrame()) {
    // A tap on a control, or on the panel of a shown window (the monster
    // list included; the short prompt takes no tap), is meant for it, wherever it
    // lies over the floor: walking the hero as well would take a second
    // action the player never asked for.
    if (IsPointOnShownWindow(e.PointerDownPosition())) return;
    if (!(s > 0)) return;
    const eng::Vec3 w = e.ScreenToWorld(e.PointerDownPosition());
    TapCell(getTilePosFormWorldPos(WorldPos{w.x / s, w.y / s, w.z / s}));
    keyWalk_ = KeyWalk{};
    return;
  }
  KeyWalkStep(e.CurrentInput());
}

// An arrow key is a tap on the neighbouring cell: the same filter and the
// same search. A held key taps again once the hero is about to stand, so it
// walks on step after step; it stops asking after a tap that found no road,
// until the key is pressed anew.
void MapController::KeyWalkStep(const eng::InputFrame& in) {
  struct Arrow {
    eng::Key key;
    int dx, dy;
  };
  static const Arrow kArrows[] = {
      {eng::Key::Up, 0, 1}, {eng::Key::Down, 0, -1}, {eng::Key::Left, -1, 0}, {eng::Key::Right, 1, 0}};
  const Arrow* pressed = nullptr;
  const Arrow* held = nullptr;
  for (const Arrow& a : kArrows) {
    if (in.KeyDown(a.key) && pressed == nullptr) pressed = &a;
    // Of several held, the one walking now keeps walking.
    if (in.KeyHeld(a.key) && (held == nullptr || a.key == keyWalk_.key)) held = &a;
  }
  RoleController* hero = RoleController::Instance;
  const Arrow* arrow = pressed;
  if (arrow == nullptr) {
    if (held == nullptr) {
      // Let go: the step the held key queued is not walked, and the hero
      // stops where the step under way ends.
      if (keyWalk_.queued) hasNewTouchPoint = false;
      keyWalk_ = KeyWalk{};
      return;
    }
    // A key that found no road waits to be pressed anew; another key still
    // held (the first let go) takes over the walk.
    if (keyWalk_.stuck && keyWalk_.key == held->key) return;
    // Tapped again when the walk it asked for is about to run out, so the
    // next step joins on without a pause.
    const bool standing = hero == nullptr || !hero->isHeroMoving;
    const bool lastStep = hero != nullptr && hero->isHeroMoving && hero->stepIsLast && !hasNewTouchPoint;
    if (!standing && !lastStep) return;
    if (standing && !roleWalkPath.empty()) return;
    arrow = held;
  }
  // The neighbour of the cell the hero stands on, or steps to. A hero cell
  // at the end of the int range (a hostile save) has no neighbour there.
  const bool wasMoving = hero != nullptr && hero->isHeroMoving;
  const GridPos from = wasMoving ? hero->stepTarget : startPos;
  const int64_t x = int64_t{from.x} + arrow->dx;
  const int64_t y = int64_t{from.y} + arrow->dy;
  if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX) return;
  TapCell(GridPos{static_cast<int>(x), static_cast<int>(y), 0});
  hero = RoleController::Instance;
  const bool found = wasMoving ? hasNewTouchPoint : (hero != nullptr && hero->isHeroMoving);
  keyWalk_ = KeyWalk{arrow->key, !found, pressed == nullptr && wasMoving && found};
}

void MapController::TapCell(GridPos cell) {
  lastClickTime = 0;
  search.Clear();
  cost.Clear();
  pathSave.Clear();
  hadSearch.clear();
  roleWalkPath.clear();
  endPos = cell;

  SaveSys* save = SaveSys::Instance;
  std::shared_ptr<MapObjDate> remembered;
  bool lifted = false;
  const auto lift = [&](const std::shared_ptr<MapObjDate>& d) {
    remembered = d;
    lifted = std::find(obstacle.begin(), obstacle.end(), endPos) != obstacle.end();
    RemoveObstacle(endPos);
  };
  const rules::Numbers numbers = NumbersOf(*save);
  for (const auto& d : mapObjList) {
    if (!checkIsContainPos(*d, endPos)) continue;
    const CfgMapObj& cfg = *d->cfgMapObj;
    const bool trigger =
        cfg.objType == OT_Wall && MapSys::Instance->checkWallTrigger(d->floor, d->tilePos.x, d->tilePos.y) != 0;
    const rules::TapOn on = rules::TapOnObject(cfg.Id, cfg.objType, numbers, trigger);
    if (on == rules::TapOn::Pass) continue;
    if (on == rules::TapOn::NoKey) {
      MapSys::Instance->showTiShi("钥匙数量不足，无法开门！");
      continue;
    }
    if (on == rules::TapOn::Lift) lift(d);
    break;
  }

  AStarSearchPath();
  if (remembered && lifted) addObstacle(endPos);
  if (!pathSave.Contains(endPos) && MapCursor::Instance != nullptr) MapCursor::Instance->ShowNoRoad(endPos);
}
