/*
 * Decodes picture files into SDL surfaces or plain pixel arrays and saves such arrays as PNG. The
 * fault check, the pixel reader and the renderer's picture cache share one loader, so a file
 * refused for one is refused for the others. Reading and writing both go through ARGB8888
 * surfaces, with channels unpacked and packed by the same shifts.
 */
#include "engine/sdl/SdlPng.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/PictureHeader.h"
#include "engine/sdl/SdlBackend.h"

namespace eng::sdl {

// The caller owns the returned surface and must free it. A non-null `fault` is overwritten on
// success too, with "".
SDL_Surface* LoadPictureSurface(const std::string& file, std::string* fault) {
  // The header first: the decoder would take the memory a file claims before
  // finding that it holds nothing like it.
  PictureHeader header;
  std::string why = ReadPictureHeader(file, header);
  SDL_Surface* s = nullptr;
  if (why.empty()) {
    // Decoded as what its header says, never as whatever the content sniffs
    // like (a bitmap under a .png name would escape the size check).
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    // The 1 hands `rw` to SDL_image, which closes it even when decoding fails.
    s = rw ? IMG_LoadTyped_RW(rw, 1, header.kind == PictureHeader::Kind::Png ? "PNG" : "JPG") : nullptr;
    if (!s) why = std::string("does not decode: ") + IMG_GetError();
  }
  if (fault != nullptr) *fault = why;
  return s;
}

std::string PictureFault(const std::string& file) {
  std::string why;
  if (SDL_Surface* s = LoadPictureSurface(file, &why)) SDL_FreeSurface(s);
  return why;
}

std::optional<Image> ReadPng(const std::string& file) {
  SDL_Surface* raw = LoadPictureSurface(file, nullptr);
  if (!raw) return std::nullopt;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return std::nullopt;
  Image img;
  img.width = s->w;
  img.height = s->h;
  img.pixels.reserve(static_cast<size_t>(s->w) * s->h);
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    // Rows are stepped by pitch in bytes, since a surface may pad them beyond width * 4.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint32 p = row[x];
      // 0x80FF4000 becomes r 255, g 64, b 0, a 128.
      img.pixels.push_back({static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                            static_cast<uint8_t>(p >> 24)});
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return img;
}

bool WritePng(const std::string& file, const Image& image) {
  // `At` checks no bounds, so the pixel count must match before the loops read.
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
      // Widened before shifting: a byte promotes to int, where 255 << 24 does not fit.
      row[x] = (Uint32{c.a} << 24) | (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b;
    }
  }
  SDL_UnlockSurface(s);
  bool ok = IMG_SavePNG(s, file.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace eng::sdl
