// Start-up, input, timing, audio and screenshots of the SDL backend.
#include "engine/sdl/SdlPlatform.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/sdl/SdlBackend.h"

namespace eng {

std::unique_ptr<Platform> MakeSdlPlatform(const SdlOptions& options) {
  // SDL is process-wide: a second platform's SDL_Quit would pull the ground
  // from under the first.
  if (sdl::SdlPlatform::Alive()) {
    std::fprintf(stderr, "pilgrim: an SDL window or offscreen renderer is already running\n");
    return nullptr;
  }
  auto p = std::make_unique<sdl::SdlPlatform>();
  if (!p->Init(options)) return nullptr;
  return p;
}

}  // namespace eng

namespace eng::sdl {

namespace {

// The game's key for an SDL key, or nothing. W A S D walk like the arrows.
std::optional<Key> GameKey(const SDL_Keysym& k) {
  switch (k.sym) {
    case SDLK_UP: case SDLK_w: return Key::Up;
    case SDLK_DOWN: case SDLK_s: return Key::Down;
    case SDLK_LEFT: case SDLK_a: return Key::Left;
    case SDLK_RIGHT: case SDLK_d: return Key::Right;
    case SDLK_RETURN: case SDLK_KP_ENTER:
      return (k.mod & KMOD_ALT) != 0 ? Key::Fullscreen : Key::Enter;
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_F11: return Key::Fullscreen;
    default: return std::nullopt;
  }
}

int ToSdlVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

#ifndef __EMSCRIPTEN__
// A window as large as asked, shrunk (same aspect) when the desktop is smaller,
// so the default 1920 x 1080 still fits a laptop screen with its title bar.
void FitToDesktop(int& w, int& h) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  const float room = 0.92f;
  float k = std::min({1.0f, usable.w * room / w, usable.h * room / h});
  if (k < 1.0f) {
    w = std::max(1, static_cast<int>(w * k));
    h = std::max(1, static_cast<int>(h * k));
  }
}
#endif

}  // namespace

bool SdlPlatform::Init(const SdlOptions& options) {
  alive_ = true;
  owner_ = true;
  offscreen_ = options.offscreen;
  drawEveryFrame_ = options.drawEveryFrame;
  budgetOption_ = options.pictureBudget;
#if defined(__GLIBC__)
  // Decoded pictures come and go as the caches let them: their buffers are
  // mapped and unmapped on their own, so what is let go of leaves the
  // process. Left to itself, glibc raises this threshold past the size of a
  // freed picture and keeps later ones on a heap it never gives back.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  int w = std::max(1, static_cast<int>(std::lround(options.screenSize.x)));
  int h = std::max(1, static_cast<int>(std::lround(options.screenSize.y)));

  if (offscreen_) {
    // Overrides the environment so a DISPLAY or a sound server never leaks in.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  } else {
    // A window made after an offscreen run in the same process gets real drivers.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  // Touches are read as fingers; the mouse never pretends to be one.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "pilgrim: SDL cannot start (%s video): %s\n", offscreen_ ? "dummy" : "window",
                 SDL_GetError());
    return false;
  }
  sdlStarted_ = true;

  if (offscreen_) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
      std::fprintf(stderr, "pilgrim: cannot create the %dx%d offscreen surface: %s\n", w, h, SDL_GetError());
      return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
      std::fprintf(stderr, "pilgrim: cannot create the offscreen renderer: %s\n", SDL_GetError());
      return false;
    }
    size_ = {static_cast<float>(w), static_cast<float>(h)};
    UpdateBudget();
  } else {
#ifndef __EMSCRIPTEN__
    // In the browser the size asked is the page's, whatever the screen's.
    FitToDesktop(w, h);
#endif
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      std::fprintf(stderr, "pilgrim: cannot open a window: %s\n", SDL_GetError());
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) {
      std::fprintf(stderr, "pilgrim: no hardware renderer (%s), drawing in software\n", SDL_GetError());
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
      std::fprintf(stderr, "pilgrim: cannot create a renderer: %s\n", SDL_GetError());
      return false;
    }
    UpdateSizeFromRenderer();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy"))
      std::fprintf(stderr, "pilgrim: no display found, the window is invisible (video driver %s)\n", driver);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  const bool known = SDL_GetRendererInfo(renderer_, &info) == 0;
  software_ = known && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  vsync_ = known && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;

  int imgWanted = IMG_INIT_PNG | IMG_INIT_JPG;
  if ((IMG_Init(imgWanted) & imgWanted) != imgWanted)
    std::fprintf(stderr, "pilgrim: picture decoders incomplete: %s\n", IMG_GetError());
  imgStarted_ = true;

  if (TTF_Init() != 0)
    std::fprintf(stderr, "pilgrim: font engine unavailable, texts are not drawn: %s\n", TTF_GetError());
  else
    ttfStarted_ = true;

  // Offscreen nobody listens: opening the dummy device would only cost its
  // thread's wind-down at exit. The engine records what was played either way.
  if (!offscreen_) OpenAudio();

  lastCounter_ = SDL_GetPerformanceCounter();
  return true;
}

// Sound is a nicety: without a device the game plays silently. The audio
// libraries below SDL print their own complaints straight to the terminal
// while they probe for a device (eight lines from ALSA on a machine without
// a sound card); they are kept quiet and one line says what happened.
// When no device opens, SDL's audio part is left standing rather than shut
// down: its shutdown waits up to a tenth of a second for the thread that
// watches for devices being plugged in, and that wait would come before the
// first frame.
void SdlPlatform::OpenAudio() {
  std::fflush(stderr);
  const int savedErr = ::dup(STDERR_FILENO);
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const bool quiet = savedErr >= 0 && devNull >= 0 && ::dup2(devNull, STDERR_FILENO) >= 0;
  if (devNull >= 0) ::close(devNull);

  std::string failure;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failure = std::string("no audio device, sound is off: ") + SDL_GetError();
  } else {
    audioStarted_ = true;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
      failure = std::string("cannot open audio, sound is off: ") + Mix_GetError();
      Mix_Quit();
    } else {
      audioOpen_ = true;
      Mix_AllocateChannels(16);
    }
  }

  if (quiet) {
    std::fflush(stderr);
    ::dup2(savedErr, STDERR_FILENO);
  }
  if (savedErr >= 0) ::close(savedErr);
  if (!failure.empty()) std::fprintf(stderr, "pilgrim: %s\n", failure.c_str());
}

SdlPlatform::~SdlPlatform() {
  FreeRenderCaches();
  for (Face* face : {&font_, &fallback_}) {
    if (face->font) TTF_CloseFont(face->font);
    face->font = nullptr;
  }
  if (audioOpen_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
  for (auto& [path, mus] : music_) Mix_FreeMusic(mus);
  chunks_.clear();
  music_.clear();
  if (audioOpen_) {
    Mix_CloseAudio();
    Mix_Quit();
  }
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
  if (ttfStarted_) TTF_Quit();
  if (imgStarted_) IMG_Quit();
  // The device, when there was one, is closed above; what is left of SDL's
  // audio part is its device watcher, whose shutdown would only wait for it
  // to wake. It ends with the process, and a later platform in the same
  // process finds it started.
  if (sdlStarted_ && audioStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  } else if (sdlStarted_) {
    SDL_Quit();
  }
  if (owner_) alive_ = false;
}

void SdlPlatform::UpdateSizeFromRenderer() {
  int w = 0, h = 0;
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0)
    size_ = {static_cast<float>(w), static_cast<float>(h)};
  UpdateBudget();
}

void SdlPlatform::UpdateBudget() {
  // Two screenfuls: a full-screen background with a full-screen window over
  // it, or one of them and everything drawn around it.
  const double screen = static_cast<double>(size_.x) * static_cast<double>(size_.y) * 4;
  budget_ = budgetOption_ > 0 ? budgetOption_ : std::max<size_t>(size_t{16} << 20, static_cast<size_t>(2 * screen));
}

// Mouse and window coordinates may differ from renderer pixels on high-DPI
// desktops; the game works in renderer pixels.
Vec2 SdlPlatform::MouseToPixels(int x, int y) const {
  int ww = 0, wh = 0;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  float kx = ww > 0 ? size_.x / ww : 1.0f;
  float ky = wh > 0 ? size_.y / wh : 1.0f;
  return {x * kx, y * ky};
}

namespace {

// Beyond this a frame runs even with nothing due: a component that works by
// the clock alone and did not say so is late by this much at most.
constexpr double kLongestWait = 1.0;

double Now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

void SdlPlatform::WaitForEvent(double seconds) {
#ifdef __EMSCRIPTEN__
  // The page's animation frames pace the browser's loop, and its thread may
  // not sleep: a frame with nothing to do returns at once.
  (void)seconds;
  return;
#endif
  const double frameStart = static_cast<double>(lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
  // Without a display that paces the presents, frames that follow one
  // another are spaced a fixed frame apart, not run as fast as they can.
  if (!vsync_) seconds = std::max(seconds, frameStart + kFixedFrame - Now());
  seconds = std::min(seconds, kLongestWait);
  if (seconds <= 0 || heldPress_) return;
  const double start = Now();
  SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(seconds * 1000)));
  idleSeconds_ += Now() - start;
}

void SdlPlatform::PaceUndrawnFrame() {
#ifdef __EMSCRIPTEN__
  return;  // the page's animation frames pace it
#endif
  const double frameStart = static_cast<double>(lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
  const double left = frameStart + kFixedFrame - Now();
  if (left <= 0) return;
  const double start = Now();
  SDL_Delay(static_cast<Uint32>(std::ceil(left * 1000)));
  idleSeconds_ += Now() - start;
}

InputFrame SdlPlatform::PollInput(double waitSeconds) {
  InputFrame in;
  if (offscreen_) {
    // The automation feeds input itself; the queue is only kept from growing.
    // A quit can still come from a signal (Ctrl-C), and ends the run cleanly.
    SDL_PumpEvents();
    in.quit = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    in.pos = lastPos_;
    return in;
  }
  WaitForEvent(waitSeconds);
  SDL_Event ev;
  while (true) {
    if (heldPress_) {
      ev = *heldPress_;
      heldPress_.reset();
    } else if (!SDL_PollEvent(&ev)) {
      break;
    }
    // A press that follows a release of this frame is kept for the next one:
    // the engine handles one press and one release per frame, press first,
    // and folding them the other way round would lose both clicks.
    const bool press = (ev.type == SDL_MOUSEBUTTONDOWN && ev.button.which != SDL_TOUCH_MOUSEID &&
                        ev.button.button == SDL_BUTTON_LEFT) ||
                       (ev.type == SDL_FINGERDOWN && !finger_);
    if (press && (in.pointerUp || in.pointerDown)) {
      heldPress_ = ev;
      break;
    }
    switch (ev.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        in.quit = true;
        break;
      // A phone announces the move to the background twice, before and
      // after; the game hears it once. It may be ended there, unasked.
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND:
        if (!inBackground_) in.background = true;
        inBackground_ = true;
        break;
      case SDL_APP_WILLENTERFOREGROUND:
      case SDL_APP_DIDENTERFOREGROUND:
        inBackground_ = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        lastPos_ = MouseToPixels(ev.button.x, ev.button.y);
        mouseHeld_ = true;
        in.pointerDown = true;
        in.downPos = lastPos_;
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        lastPos_ = MouseToPixels(ev.button.x, ev.button.y);
        mouseHeld_ = false;
        in.pointerUp = true;
        in.upPos = lastPos_;
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        lastPos_ = MouseToPixels(ev.motion.x, ev.motion.y);
        mouseOver_ = true;
        break;
      case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        float y = ev.wheel.preciseY;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        in.wheel += y;
        break;
      }
      case SDL_FINGERDOWN:
        if (finger_) break;  // only the first finger steers
        finger_ = ev.tfinger.fingerId;
        mouseOver_ = false;  // a finger hovers nothing
        lastPos_ = {ev.tfinger.x * size_.x, ev.tfinger.y * size_.y};
        in.pointerDown = true;
        in.downPos = lastPos_;
        break;
      case SDL_FINGERUP:
        if (!finger_ || *finger_ != ev.tfinger.fingerId) break;
        finger_.reset();
        lastPos_ = {ev.tfinger.x * size_.x, ev.tfinger.y * size_.y};
        in.pointerUp = true;
        in.upPos = lastPos_;
        break;
      case SDL_FINGERMOTION:
        if (!finger_ || *finger_ != ev.tfinger.fingerId) break;
        lastPos_ = {ev.tfinger.x * size_.x, ev.tfinger.y * size_.y};
        break;
      case SDL_KEYDOWN: {
        // Escape on a desktop, the back button on a phone.
        if (!ev.key.repeat && (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK)) in.back = true;
        const std::optional<Key> k = GameKey(ev.key.keysym);
        if (!k) break;
        // Only the walk repeats while a key is held (the map asks for the
        // held state itself); a held Enter must not page through a story.
        if (!ev.key.repeat) in.keysDown |= KeyBit(*k);
        keysHeld_ |= KeyBit(*k);
        break;
      }
      case SDL_KEYUP:
        if (const std::optional<Key> k = GameKey(ev.key.keysym)) keysHeld_ &= ~KeyBit(*k);
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          UpdateSizeFromRenderer();
          in.resized = size_;
        }
        if (ev.window.event == SDL_WINDOWEVENT_LEAVE) mouseOver_ = false;
        // What was on the screen may be gone: it is drawn again.
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
            ev.window.event == SDL_WINDOWEVENT_RESTORED)
          in.redraw = true;
        // Keys let go while another window had the focus never come up here.
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) keysHeld_ = 0;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The textures are gone with the device; they are made again on demand.
        FreeRenderCaches();
        in.redraw = true;
        break;
      default:
        break;
    }
  }
  in.pos = lastPos_;
  in.hover = mouseOver_;
  in.pointerHeld = mouseHeld_ || finger_.has_value();
  in.keysHeld = keysHeld_;
  return in;
}

void SdlPlatform::SetFullscreen(bool fullscreen) {
  if (!window_) return;
  // The desktop's own mode: no mode switch, and the drawable size arrives as
  // an ordinary resize.
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    std::fprintf(stderr, "pilgrim: cannot %s full-screen: %s\n", fullscreen ? "enter" : "leave", SDL_GetError());
}

float SdlPlatform::FrameSeconds() {
  if (offscreen_) return kFixedFrame;
  uint64_t now = SDL_GetPerformanceCounter();
  double dt = static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
  lastCounter_ = now;
  lastElapsed_ = dt;
  // A stall (window dragged, breakpoint) must not make the game leap ahead;
  // the time spent waiting for input, with nothing due, is time that passed.
  const double idle = std::min(idleSeconds_, dt);
  idleSeconds_ = 0;
  return static_cast<float>(std::clamp(dt - idle, 0.0, 0.1) + idle);
}

std::optional<float> SdlPlatform::ElapsedSeconds() {
  if (offscreen_) return std::nullopt;
  return static_cast<float>(lastElapsed_);
}

bool SdlPlatform::SaveScreenshot(const std::string& file) {
  if (offscreen_) {
    if (lastEngine_) DrawScene(*lastEngine_);
    SDL_RenderFlush(renderer_);  // the surface must hold the frame
    if (IMG_SavePNG(surface_, file.c_str()) != 0) {
      std::fprintf(stderr, "pilgrim: cannot save screenshot %s: %s\n", file.c_str(), IMG_GetError());
      return false;
    }
    return true;
  }
  // The back buffer is undefined after a present, so the scene is drawn again
  // (without presenting) before it is read.
  if (lastEngine_) DrawScene(*lastEngine_);
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!shot) return false;
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
  if (!ok)
    std::fprintf(stderr, "pilgrim: cannot read the screen for %s: %s\n", file.c_str(), SDL_GetError());
  if (ok && IMG_SavePNG(shot, file.c_str()) != 0) {
    std::fprintf(stderr, "pilgrim: cannot save screenshot %s: %s\n", file.c_str(), IMG_GetError());
    ok = false;
  }
  SDL_FreeSurface(shot);
  return ok;
}

// --- audio ---------------------------------------------------------------

std::optional<std::string> SdlPlatform::ResolveSound(const std::string& path) {
  const Engine* e = lastEngine_ ? lastEngine_ : (Engine::Exists() ? &Engine::Get() : nullptr);
  // Only inside the resource root: a sound named by a table never reaches
  // another file.
  if (e) return e->ResolveResource(path, {".ogg", ".wav", ".mp3", ""});
  return std::nullopt;
}

void SdlPlatform::ReportSoundOnce(const std::string& path, const std::string& why) {
  if (soundReported_.insert(path).second) std::fprintf(stderr, "pilgrim: sound %s: %s\n", path.c_str(), why.c_str());
}

void SdlPlatform::PlayMusic(const std::string& path, float volume) {
  if (!audioOpen_ || path.empty()) return;
  auto [it, fresh] = music_.try_emplace(path, nullptr);
  if (fresh) {
    // A failure is remembered (as null) so a missing track is looked for once.
    if (auto file = ResolveSound(path)) {
      it->second = Mix_LoadMUS(file->c_str());
      if (!it->second) ReportSoundOnce(path, *file + ": " + Mix_GetError());
    } else {
      ReportSoundOnce(path, "no .ogg, .wav or .mp3 file");
    }
  }
  Mix_Music* mus = it->second;
  if (!mus) return;
  Mix_VolumeMusic(ToSdlVolume(volume));
  if (Mix_PlayMusic(mus, -1) != 0) ReportSoundOnce(path, std::string("cannot play: ") + Mix_GetError());
  Mix_VolumeMusic(ToSdlVolume(volume));
}

void SdlPlatform::PlayEffect(const std::string& path, float volume) {
  if (!audioOpen_ || path.empty()) return;
  auto [it, fresh] = chunks_.try_emplace(path, nullptr);
  if (fresh) {
    if (auto file = ResolveSound(path)) {
      it->second = Mix_LoadWAV(file->c_str());
      if (!it->second) ReportSoundOnce(path, *file + ": " + Mix_GetError());
    } else {
      ReportSoundOnce(path, "no .ogg, .wav or .mp3 file");
    }
  }
  Mix_Chunk* chunk = it->second;
  if (!chunk) return;
  // The volume goes on the channel, not on the shared chunk, so overlapping
  // plays of one clip keep their own loudness; it is set before the channel
  // starts so no sample goes out at the old level. With all channels busy the
  // oldest effect gives way to the new one.
  int channel = Mix_GroupAvailable(-1);
  if (channel < 0) channel = Mix_GroupOldest(-1);
  if (channel < 0) return;
  Mix_Volume(channel, ToSdlVolume(volume));
  Mix_PlayChannel(channel, chunk, 0);
}

void SdlPlatform::SetMusicVolume(float volume) {
  if (audioOpen_) Mix_VolumeMusic(ToSdlVolume(volume));
}

}  // namespace eng::sdl
