// What the Python tools know of the game, written by the game itself: the
// tables' schema, the climb, the fixed ids and the rules' tables, as JSON.
#pragma once

#include <string>

std::string DumpRules();
