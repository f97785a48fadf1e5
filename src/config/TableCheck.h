// The data check behind `pilgrim --check`: what the loaded tables name that
// does not exist (map objects, pictures, stairs' destinations, story pages,
// chain links) and what lies off the 11 x 11 grid, each fault with the file
// and line of the row that holds it.
#pragma once

#include <vector>

#include "config/ResSvc.h"

// Faults in file order per table, the tables in loading order. Pictures are
// looked up through the running engine's resource root. Empty when clean.
std::vector<TableNote> CheckTables(const ResSvc& svc);
