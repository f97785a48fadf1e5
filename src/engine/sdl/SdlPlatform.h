// The SDL2 backend: a real window (hardware renderer when there is one,
// SDL_mixer audio, mouse and touch) or, offscreen, the same renderer on the
// dummy video and audio drivers with the software renderer and a virtual
// clock, so that frames can be saved as PNG deterministically.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include "engine/Engine.h"

namespace eng {

struct SdlOptions {
  Vec2 screenSize{1920, 1080};
  bool offscreen = false;
  std::string title = "Pilgrim";
  // Offscreen: draw every frame as the window does, not only for a
  // screenshot (to measure the drawing).
  bool drawEveryFrame = false;
  // Bytes the decoded pictures and text textures may take together; 0: a
  // budget for the screen's size (two screenfuls, at least 16 MiB).
  size_t pictureBudget = 0;
};

// What the picture and text caches hold and have done, for the tests.
struct SdlCacheStats {
  size_t bytes = 0;   // held now
  size_t budget = 0;
  size_t textures = 0;  // held now
  uint64_t decodes = 0;  // picture files decoded so far
  // A picture decoded again in the frame that decoded it: never, or the
  // cache let go of what the frame still drew.
  uint64_t decodedTwiceInAFrame = 0;
  // Text textures made with the system font, for a character the game's lacks.
  uint64_t fallbackTexts = 0;
};

// nullopt when the platform is not the SDL one.
std::optional<SdlCacheStats> CacheStats(const Platform& platform);

// Returns nullptr (with a message on stderr) when SDL cannot start.
std::unique_ptr<Platform> MakeSdlPlatform(const SdlOptions& options);

// Runs the window's frames until `frame` returns false. In the browser the
// frames come from the page's animation frames: this returns never, `frame`
// owns whatever it uses (main's stack is gone), and when it returns false it
// is destroyed and the page is told that the game has ended.
void RunWindowLoop(std::function<bool()> frame);

}  // namespace eng
