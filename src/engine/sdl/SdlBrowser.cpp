// The browser's side of the window: the frame loop handed to the page's
// animation frames, the data directory kept in IndexedDB, the phone's back
// key. On a desktop the loop is a plain loop and the files are the disk's.
#include "engine/sdl/SdlPlatform.h"

#include <memory>
#include <utility>

#include "engine/sdl/SdlBackend.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

#ifdef __EMSCRIPTEN__

namespace {

// The browser calls the frame from its own event loop, after main() has
// returned and its stack is gone: everything the frame uses lives here.
void BrowserFrame(void* arg) {
  auto* frame = static_cast<std::function<bool()>*>(arg);
  if ((*frame)()) return;
  emscripten_cancel_main_loop();
  delete frame;  // the game, then the engine and SDL, in their order
  // Tells the page (Module.onExit), which shows that the game has ended
  // instead of its last frame.
  emscripten_force_exit(0);
}

}  // namespace

void RunWindowLoop(std::function<bool()> frame) {
  // 0 frames a second: the browser's animation frames, drawn when the page
  // shows. Does not return.
  emscripten_set_main_loop_arg(BrowserFrame, new std::function<bool()>(std::move(frame)), 0, 1);
}

#else

void RunWindowLoop(std::function<bool()> frame) {
  while (frame()) {
  }
}

#endif

namespace sdl {

bool SdlPlatform::KeepData(const std::string& path, std::string* why) {
#ifdef __EMSCRIPTEN__
  if (offscreen_) return true;
  const int kept = EM_ASM_INT(
      { return Module['pilgrimKeepData'] ? (Module['pilgrimKeepData'](UTF8ToString($0)) ? 1 : 0) : 1; },
      path.c_str());
  if (kept == 0) {
    if (why != nullptr) *why = "the browser keeps no data for this page (private mode or storage refused)";
    return false;
  }
#else
  (void)path;
  (void)why;
#endif
  return true;
}

}  // namespace sdl
}  // namespace eng

#ifdef __EMSCRIPTEN__
// The page calls this for the phone's back key (a step back in the page's
// history): the game sees it as the window sees Escape or a phone's back.
extern "C" EMSCRIPTEN_KEEPALIVE void pilgrim_back() {
  SDL_Event ev{};
  ev.type = SDL_KEYDOWN;
  ev.key.state = SDL_PRESSED;
  ev.key.keysym.sym = SDLK_AC_BACK;
  ev.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
  SDL_PushEvent(&ev);
  ev.type = SDL_KEYUP;
  ev.key.state = SDL_RELEASED;
  SDL_PushEvent(&ev);
}

// The page calls this when it is hidden or left (visibilitychange, pagehide):
// no animation frame may come again, so the game hears of it now, between
// two frames, and keeps what it must; what it writes is copied to IndexedDB
// as every write is (pilgrimKeepData), the copy starting before this returns.
extern "C" EMSCRIPTEN_KEEPALIVE void pilgrim_hidden() {
  if (eng::Engine::Exists()) eng::E().AnnounceLeaving(eng::Engine::Leave::Background);
}
#endif
