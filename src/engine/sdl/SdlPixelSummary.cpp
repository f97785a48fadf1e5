/*
 * Decodes a picture file, converts it to one 32-bit layout so channels sit at known bits, then
 * tallies colours in one pass over the clipped region.
 */
#include "engine/sdl/SdlPixelSummary.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace eng::sdl {

std::optional<PixelSummary> ReadPixelSummary(const std::string& file, Rect region) {
  SDL_Surface* raw = IMG_Load(file.c_str());
  if (!raw) return std::nullopt;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return std::nullopt;

  PixelSummary out;
  out.width = s->w;
  out.height = s->h;
  int x0 = 0, y0 = 0, x1 = s->w, y1 = s->h;
  if (region.w > 0 && region.h > 0) {
    // Edges round outward, so x 1.5 with w 2 covers columns 1 to 3. The far edge is clamped no
    // lower than the near one, so a region outside the picture counts nothing.
    x0 = std::clamp(static_cast<int>(std::floor(region.x)), 0, s->w);
    y0 = std::clamp(static_cast<int>(std::floor(region.y)), 0, s->h);
    x1 = std::clamp(static_cast<int>(std::ceil(region.x + region.w)), x0, s->w);
    y1 = std::clamp(static_cast<int>(std::ceil(region.y + region.h)), y0, s->h);
  }
  std::unordered_set<Uint32> colours;
  SDL_LockSurface(s);
  for (int y = y0; y < y1; ++y) {
    // Pitch is in bytes and may exceed width * 4, so rows are stepped before the cast.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = x0; x < x1; ++x) {
      Uint32 p = row[x];
      int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      // Alpha is forced to opaque, so colours differing only in transparency count once.
      colours.insert(p | 0xff000000u);
      if (r > 120 && b > 120 && g < 70 && std::abs(r - b) < 40) ++out.magentaPixels;
      if (r > 200 && g > 200 && b > 200) ++out.lightPixels;
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  out.distinctColours = colours.size();
  return out;
}

}  // namespace eng::sdl
