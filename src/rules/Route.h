// The route search of the floor: from the hero's cell to a target over the
// obstacle grid, the open set's slot order deciding between equal routes, so
// that the map and the solver walk the very same cells.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "config/Constants.h"
#include "rules/OpenSet.h"
#include "rules/Types.h"

namespace rules {

inline constexpr int kGridCells = Constants::tileNumX * Constants::tileNumY;
inline int GridCell(GridPos p) { return p.y * Constants::tileNumX + p.x; }

struct RouteSearch {
  // By cell (GridCell): the cell it was reached from (the start from itself),
  // -1 when the search never reached it; and its cost from the start.
  std::array<int16_t, kGridCells> from;
  std::array<int, kGridCells> cost;
  // The cells in the order the search reached them, the start first.
  std::array<int16_t, kGridCells> order;
  int reached = 0;
  bool found = false;
  // The route to the target, first step first (empty without one).
  std::vector<GridPos> Route(GridPos start, GridPos target) const;
};

// Both cells on the grid; blocked by cell (the caller lifts the target if it
// should be entered). open is the set the search uses, left as it ends.
void SearchRoute(const std::array<bool, kGridCells>& blocked, GridPos start, GridPos target, OpenSet& open,
                 RouteSearch& out);

}  // namespace rules
