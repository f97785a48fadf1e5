/*
 * Searches the grid best-first by cost so far plus remaining distance and leaves a parent link for
 * each reached cell. Route then follows those links backwards from the target, so it needs the
 * same start the search was run with.
 */
#include "rules/Route.h"

#include <algorithm>
#include <cstdlib>

namespace rules {

void SearchRoute(const std::array<bool, kGridCells>& blocked, GridPos start, GridPos target, OpenSet& open,
                 RouteSearch& out) {
  using Constants::tileNumX;
  using Constants::tileNumY;
  out.from.fill(-1);
  out.reached = 0;
  out.found = false;
  const auto h = [&](GridPos p) { return std::abs(p.x - target.x) + std::abs(p.y - target.y); };
  const auto discover = [&](GridPos p, GridPos prev, int cost) {
    out.from[GridCell(p)] = static_cast<int16_t>(GridCell(prev));
    out.cost[GridCell(p)] = cost;
    out.order[out.reached++] = static_cast<int16_t>(GridCell(p));
  };
  // The set is not emptied first: leftover entries would be expanded too, and freed slots would
  // change which equal route wins.
  open.Add(start, h(start));
  discover(start, start, 0);
  while (!open.Empty()) {
    const GridPos cur = open.Take(open.BestSlot());
    if (cur == target) break;
    // Up, right, left, down: the order that decides between equal routes.
    const GridPos nbs[4] = {{cur.x, cur.y + 1, 0}, {cur.x + 1, cur.y, 0}, {cur.x - 1, cur.y, 0}, {cur.x, cur.y - 1, 0}};
    for (const GridPos& nb : nbs) {
      if (nb.x < 0 || nb.y < 0 || nb.x >= tileNumX || nb.y >= tileNumY) continue;
      const int i = GridCell(nb);
      // A cell keeps the first parent and cost it gets; a blocked target other than the start is
      // never reached.
      if (blocked[i] || out.from[i] >= 0) continue;
      const int c = out.cost[GridCell(cur)] + 1;
      open.Add(nb, c + h(nb));
      discover(nb, cur, c);
    }
  }
  out.found = out.from[GridCell(target)] >= 0;
}

std::vector<GridPos> RouteSearch::Route(GridPos start, GridPos target) const {
  std::vector<GridPos> route;
  if (from[GridCell(target)] < 0) return route;
  // The size bound ends a chain that misses the start. With start equal to target the route is
  // empty although found is true.
  for (int c = GridCell(target); c != GridCell(start) && static_cast<int>(route.size()) <= kGridCells; c = from[c]) {
    route.push_back(GridPos{c % Constants::tileNumX, c / Constants::tileNumX, 0});
  }
  std::reverse(route.begin(), route.end());
  return route;
}

}  // namespace rules
