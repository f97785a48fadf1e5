/*
 * Converts between picture files and Image's pixel vector. Both directions go through an ARGB8888
 * surface, so reading and writing use the same channel shifts.
 */
#include "engine/sdl/SdlPng.h"

#include <SDL.h>
#include <SDL_image.h>

namespace eng::sdl {

std::optional<Image> ReadPng(const std::string& file) {
  SDL_Surface* raw = IMG_Load(file.c_str());
  if (!raw) return std::nullopt;
  // Palette, grey or alpha-less files all become one Uint32 per pixel here, which the loop below
  // relies on.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return std::nullopt;
  Image img;
  img.width = s->w;
  img.height = s->h;
  img.pixels.reserve(static_cast<size_t>(s->w) * s->h);
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    // The pitch counts bytes and may exceed w * 4, so the row offset is added before the cast.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint32 p = row[x];
      // For example, 0x80FF4000 gives red 255, green 64, blue 0, alpha 128.
      img.pixels.push_back({static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                            static_cast<uint8_t>(p >> 24)});
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return img;
}

bool WritePng(const std::string& file, const Image& image) {
  // Image::At does no bounds check, so the vector must hold exactly width * height pixels.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height)
    return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  SDL_LockSurface(s);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < image.width; ++x) {
      Color c = image.At(x, y);
      row[x] = (Uint32{c.a} << 24) | (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b;
    }
  }
  SDL_UnlockSurface(s);
  bool ok = IMG_SavePNG(s, file.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace eng::sdl
