// The data check behind `pilgrim --check`: what the loaded tables name that
// does not exist (map objects, pictures, stairs' destinations, story pages,
// chain links) and what lies off the 11 x 11 grid, each fault with the file
// and line of the row that holds it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/ResSvc.h"

// Why a picture file would not be drawn ("" when it would): the backend that
// decodes pictures knows.
using PictureProbe = std::function<std::string(const std::string& file)>;

// Faults in file order per table, the tables in loading order. Pictures are
// looked up through the running engine's resource root, and each one found is
// handed to the probe when there is one. Empty when clean.
std::vector<TableNote> CheckTables(const ResSvc& svc, const PictureProbe& probe = {});
