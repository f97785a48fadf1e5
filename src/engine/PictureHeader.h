// What a picture file says about itself before anything decodes it: its
// kind and size, so that a file claiming to be enormous is refused before
// memory is taken for it.
#pragma once

#include <string>

namespace eng {

// The largest side a picture may have: the shipped backgrounds are 1920 x
// 1080, so twice their width leaves room for a sharper set.
inline constexpr int kMaxPictureSide = 4096;

struct PictureHeader {
  enum class Kind { Png, Jpeg } kind = Kind::Png;
  int width = 0;
  int height = 0;
};

// Reads the header of a PNG or JPEG file. Returns the fault ("" when the
// header is sound and the picture within kMaxPictureSide on both sides).
std::string ReadPictureHeader(const std::string& file, PictureHeader& out);

}  // namespace eng
