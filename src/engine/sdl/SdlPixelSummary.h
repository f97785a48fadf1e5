// Reads a saved PNG back for the tests, which may not include SDL themselves.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include "engine/Engine.h"

namespace eng::sdl {

struct PixelSummary {
  int width = 0, height = 0;
  size_t distinctColours = 0;  // in the region
  size_t magentaPixels = 0;    // the lost-picture box, solid or blended
  size_t lightPixels = 0;      // every channel above 200: white text
};

// Counts over `region` (pixels; the whole picture when empty). nullopt when
// the file cannot be read as a picture.
std::optional<PixelSummary> ReadPixelSummary(const std::string& file, Rect region = {});

}  // namespace eng::sdl
