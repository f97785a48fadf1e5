// The SDL2 backend: a real window (hardware renderer when there is one,
// SDL_mixer audio, mouse and touch) or, offscreen, the same renderer on the
// dummy video and audio drivers with the software renderer and a virtual
// clock, so that frames can be saved as PNG deterministically.
#pragma once
#include <functional>
#include <memory>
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
};

// Returns nullptr (with a message on stderr) when SDL cannot start.
std::unique_ptr<Platform> MakeSdlPlatform(const SdlOptions& options);

// Runs the window's frames until `frame` returns false. In the browser the
// frames come from the page's animation frames: this returns never, `frame`
// owns whatever it uses (main's stack is gone), and when it returns false it
// is destroyed and the page is told that the game has ended.
void RunWindowLoop(std::function<bool()> frame);

}  // namespace eng
