// The check that every fight of a tower can be seen to its end: a monster
// that even the strongest hero the tower's own numbers can make would take
// more than a given number of exchanges to finish is a fault of the tower.
#pragma once

#include <vector>

#include "config/ResSvc.h"

namespace rules {

inline constexpr int kMaxFightExchanges = 10000;

// One note per monster row that stands on some floor (in the map or put
// there by a map change) and that no hero of this tower finishes within
// maxExchanges, in the order of the monster table.
std::vector<TableNote> LongFights(const ResSvc& res, int maxExchanges = kMaxFightExchanges);

}  // namespace rules
