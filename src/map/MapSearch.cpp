// The route search from the hero to a tapped cell, and the markers of the
// route found.
#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/Engine.h"
#include "map/MapController.h"
#include "map/RoleController.h"
#include "config/Constants.h"
#include "rules/Route.h"
#include "rules/SafeInt.h"
#include "sound/SoundSys.h"

namespace {

using Constants::tileNumX;
using Constants::tileNumY;

bool InGrid(GridPos p) { return p.z == 0 && p.x >= 0 && p.x < tileNumX && p.y >= 0 && p.y < tileNumY; }

}  // namespace

int MapController::GetHeuristic(GridPos a, GridPos b) const {
  // Wide, and saturated: cells may come from anywhere an int reaches.
  const int64_t d = std::abs(int64_t{a.x} - b.x) + std::abs(int64_t{a.y} - b.y);
  return safe_int::Clamp(d);
}

GridPos MapController::GetShortestPos() {
  const int slot = search.BestSlot();
  if (slot < 0) return GridPos{0, 0, 0};
  return search.Take(slot);
}

// Reads the obstacle list as it is now. Up, right, left, down: the order
// rules::SearchRoute tries them in.
std::vector<GridPos> MapController::GetNeighbors(GridPos t) const {
  std::vector<GridPos> out;
  out.reserve(4);
  const auto consider = [&](GridPos p) {
    if (std::find(obstacle.begin(), obstacle.end(), p) == obstacle.end()) out.push_back(p);
  };
  // The bounds are written so that no step of them can overflow at the ends
  // of the int range.
  if (t.y < mapSize.second - 1) consider(GridPos{t.x, t.y + 1, t.z});
  if (t.x < mapSize.first - 1) consider(GridPos{t.x + 1, t.y, t.z});
  if (t.x > 0) consider(GridPos{t.x - 1, t.y, t.z});
  if (t.y > 0) consider(GridPos{t.x, t.y - 1, t.z});
  return out;
}

void MapController::AStarSearchPath() {
  RoleController* hero = RoleController::Instance;
  const bool moving = hero != nullptr && hero->isHeroMoving;
  // A route found during a step starts where that step ends, so the hero
  // turns into it without gliding across a cell.
  const GridPos start = moving ? hero->stepTarget : startPos;
  searchStart = start;
  // A cell off the grid (a hostile table, a tap beside the floor) has no
  // route; the search would otherwise walk the whole int range towards it.
  if (!InGrid(start) || !InGrid(endPos)) {
    hasNewTouchPoint = false;
    eng::E().Log("No road");
    return;
  }

  std::array<bool, rules::kGridCells> blocked{};
  for (const GridPos& p : obstacle) {
    if (InGrid(p)) blocked[static_cast<size_t>(rules::GridCell(p))] = true;
  }
  // The search is the rulebook's, which the solver walks too; what it found
  // is kept here as the map has always kept it.
  rules::RouteSearch found;
  rules::SearchRoute(blocked, start, endPos, search, found);
  for (int i = 0; i < found.reached; ++i) {
    const int c = found.order[static_cast<size_t>(i)];
    const GridPos p{c % tileNumX, c / tileNumX, 0};
    const int prev = found.from[static_cast<size_t>(c)];
    hadSearch.push_back(p);
    cost[p] = found.cost[static_cast<size_t>(c)];
    pathSave[p] = GridPos{prev % tileNumX, prev / tileNumX, 0};
  }

  if (pathSave.Contains(endPos)) {
    newTouchPoint = endPos;
    hasNewTouchPoint = true;
    if (!moving) {
      ShowPath();
      SoundSys::Instance->PlaySound(Constants::Sound_BtnClicked);
    }
  } else {
    // This tap replaced whatever route an earlier tap of the same step had
    // left waiting; the hero stops after its step.
    hasNewTouchPoint = false;
    eng::E().Log("No road");
  }
}

void MapController::ShowPath() {
  pathLayer.DestroyChildren();
  roleWalkPath.clear();
  GridPos c = endPos;
  // The predecessor chain always leads back to the start; the bound only
  // guards against a search state that was tampered with.
  for (int guard = 0; !(c == searchStart) && guard < tileNumX * tileNumY + 1; ++guard) {
    const GridPos* prev = pathSave.Find(c);
    if (prev == nullptr) break;
    eng::SceneObject marker = eng::E().Instantiate(PathDefine::PathTileUrl, pathLayer);
    marker.SetParent(pathLayer);
    initTile(c.x, c.y, marker, 1, 1);
    roleWalkPath.push_back(c);
    c = *prev;
  }
  std::reverse(roleWalkPath.begin(), roleWalkPath.end());
  newTouchPoint = GridPos{0, 0, 0};
  hasNewTouchPoint = false;
  if (RoleController::Instance != nullptr) RoleController::Instance->MovePath(roleWalkPath);
}

void MapController::removeOneWalkPath() {
  const size_t n = pathLayer.ChildCount();
  if (n > 0) pathLayer.GetChild(n - 1).Destroy();
}

