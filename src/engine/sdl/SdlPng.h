// PNG reading and writing for the tests, which may not include SDL themselves.
#pragma once
#include <optional>
#include <string>
#include <vector>
#include "engine/Engine.h"

namespace eng::sdl {

struct Image {
  int width = 0, height = 0;
  std::vector<Color> pixels;  // row by row from the top left
  Color At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// nullopt when the file cannot be read as a picture.
std::optional<Image> ReadPng(const std::string& file);
// Why the file would not be drawn ("" when it decodes): a header that is no
// PNG or JPEG, a size over the limit, or data that does not decode.
std::string PictureFault(const std::string& file);
bool WritePng(const std::string& file, const Image& image);

}  // namespace eng::sdl
