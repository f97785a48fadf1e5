// The route search from the hero to a tapped cell, and the markers of the
// route found.
#include <algorithm>

#include "engine/Engine.h"
#include "map/MapController.h"
#include "map/RoleController.h"
#include "shell/Constants.h"
#include "sound/SoundSys.h"

namespace {

bool InGrid(GridPos p) { return p.z == 0 && p.x >= 0 && p.x < 11 && p.y >= 0 && p.y < 11; }
int GridIndex(GridPos p) { return p.y * 11 + p.x; }

}  // namespace

int MapController::GetHeuristic(GridPos a, GridPos b) const { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

GridPos MapController::GetShortestPos() {
  const int slot = search.BestSlot();
  if (slot < 0) return GridPos{0, 0, 0};
  return search.Take(slot);
}

std::vector<GridPos> MapController::GetNeighbors(GridPos t) const {
  std::vector<GridPos> out;
  out.reserve(4);
  const auto blocked = [this](GridPos p) {
    if (InGrid(p)) return obstacleGrid_[GridIndex(p)];
    return std::find(obstacle.begin(), obstacle.end(), p) != obstacle.end();
  };
  const auto consider = [&](GridPos p) {
    if (!blocked(p)) out.push_back(p);
  };
  if (t.y + 1 < mapSize.second) consider(GridPos{t.x, t.y + 1, t.z});
  if (t.x + 1 < mapSize.first) consider(GridPos{t.x + 1, t.y, t.z});
  if (t.x - 1 >= 0) consider(GridPos{t.x - 1, t.y, t.z});
  if (t.y - 1 >= 0) consider(GridPos{t.x, t.y - 1, t.z});
  return out;
}

void MapController::AStarSearchPath() {
  RoleController* hero = RoleController::Instance;
  const bool moving = hero != nullptr && hero->isHeroMoving;
  // A route found during a step starts where that step ends, so the hero
  // turns into it without gliding across a cell.
  const GridPos start = moving ? hero->stepTarget : startPos;
  searchStart = start;

  std::fill(std::begin(obstacleGrid_), std::end(obstacleGrid_), false);
  for (const GridPos& p : obstacle) {
    if (InGrid(p)) obstacleGrid_[GridIndex(p)] = true;
  }
  std::fill(std::begin(hadSearchGrid_), std::end(hadSearchGrid_), false);
  const auto seen = [this](GridPos p) {
    if (InGrid(p)) return hadSearchGrid_[GridIndex(p)];
    return std::find(hadSearch.begin(), hadSearch.end(), p) != hadSearch.end();
  };
  const auto discover = [this](GridPos p) {
    hadSearch.push_back(p);
    if (InGrid(p)) hadSearchGrid_[GridIndex(p)] = true;
  };

  search.Add(start, GetHeuristic(start, endPos));
  cost[start] = 0;
  discover(start);
  pathSave[start] = start;
  while (!search.Empty()) {
    const GridPos cur = GetShortestPos();
    if (cur == endPos) break;
    for (const GridPos& nb : GetNeighbors(cur)) {
      if (seen(nb)) continue;
      const int c = cost[cur] + 1;
      cost[nb] = c;
      search.Add(nb, c + GetHeuristic(nb, endPos));
      pathSave[nb] = cur;
      discover(nb);
    }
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
  for (int guard = 0; !(c == searchStart) && guard < 11 * 11 + 1; ++guard) {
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

