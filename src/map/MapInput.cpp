// Taps on the floor: which windows swallow them, the cool-down, and what a tap
// on a door, a wall or an object lifts before the search.
#include <algorithm>

#include "map/MapController.h"
#include "map/MapCursor.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "shell/WindowDesc.h"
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
  if (!e.PointerDownThisFrame()) return;
  // A tap on a control, or on the panel of a shown window (the short prompt
  // and the monster list included), is meant for it: walking the hero as
  // well would take a second action the player never asked for.
  if (IsPointOnShownWindow(e.PointerDownPosition())) return;

  lastClickTime = 0;
  search.Clear();
  cost.Clear();
  pathSave.Clear();
  hadSearch.clear();
  roleWalkPath.clear();

  const eng::Vec3 w = e.ScreenToWorld(e.PointerDownPosition());
  const float s = MapSys::Instance->mapScale;
  if (!(s > 0)) return;
  endPos = getTilePosFormWorldPos(WorldPos{w.x / s, w.y / s, w.z / s});

  SaveSys* save = SaveSys::Instance;
  std::shared_ptr<MapObjDate> remembered;
  bool lifted = false;
  const auto lift = [&](const std::shared_ptr<MapObjDate>& d) {
    remembered = d;
    lifted = std::find(obstacle.begin(), obstacle.end(), endPos) != obstacle.end();
    RemoveObstacle(endPos);
  };
  for (const auto& d : mapObjList) {
    if (!checkIsContainPos(*d, endPos)) continue;
    const CfgMapObj& cfg = *d->cfgMapObj;
    if (cfg.objType == OT_Land) continue;
    if ((cfg.Id == 25 && save->i_yellowKeyNum <= 0) || (cfg.Id == 26 && save->i_blueKeyNum <= 0) ||
        (cfg.Id == 27 && save->i_redKeyNum <= 0)) {
      MapSys::Instance->showTiShi("钥匙数量不足，无法开门！");
      continue;
    }
    if (cfg.objType == OT_Wall) {
      if (MapSys::Instance->checkWallTrigger(d->floor, d->tilePos.x, d->tilePos.y) != 0) lift(d);
      break;
    }
    lift(d);
    break;
  }

  AStarSearchPath();
  if (remembered && lifted) addObstacle(endPos);
  if (!pathSave.Contains(endPos) && MapCursor::Instance != nullptr) MapCursor::Instance->ShowNoRoad(endPos);
}
