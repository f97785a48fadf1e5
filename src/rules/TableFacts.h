// The facts of the rulebook that the data check holds the tables to.
#pragma once

#include "config/TableCheck.h"

namespace rules {

::TableFacts CheckFacts();

}  // namespace rules
