// Numbers read from the words of a script line: the whole word must be the
// number, so "1.5x" or "nan" is named as a fault instead of half read.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/NumText.h"

namespace app {

template <class F>
F NumberWord(const std::string& text, const char* what) {
  F v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = num::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || !std::isfinite(v)) {
    throw std::runtime_error(std::string(what) + " '" + text + "' is not a number");
  }
  return v;
}

}  // namespace app
