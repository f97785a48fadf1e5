// Counts the allocations made in this benchmark binary (operator new is
// replaced for the whole binary), so a benchmark can report how many one
// frame makes.
#pragma once

#include <cstdint>

namespace bench {
uint64_t Allocations();
}
