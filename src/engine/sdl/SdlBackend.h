// Private to the SDL backend: the platform class shared by the set-up,
// input and audio code (SdlPlatform.cpp) and the drawing code (SdlRender.cpp).
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/EngineInternal.h"
#include "engine/sdl/SdlPlatform.h"

namespace eng::sdl {

// The decoded picture, or nullptr with the reason in *fault: its header is
// read first, and a picture over the size limit is never decoded.
SDL_Surface* LoadPictureSurface(const std::string& file, std::string* fault);

class SdlPlatform final : public Platform {
 public:
  SdlPlatform() = default;
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  bool Init(const SdlOptions& options);
  void OpenAudio();
  static bool Alive() { return alive_; }

  const char* Name() const override { return offscreen_ ? "offscreen" : "sdl"; }
  Vec2 ScreenSize() const override { return size_; }
  InputFrame PollInput(double waitSeconds) override;
  float FrameSeconds() override;
  std::optional<float> ElapsedSeconds() override;
  void Render(const Engine& engine, bool changed) override;
  bool SaveScreenshot(const std::string& file) override;
  void SetFullscreen(bool fullscreen) override;
  std::optional<Vec2> PictureSize(const std::string& path) override;
  std::optional<Vec2> MeasureText(const std::string& text, int px, int wrapWidth) override;
  void PlayMusic(const std::string& path, float volume) override;
  void PlayEffect(const std::string& path, float volume) override;
  void SetMusicVolume(float volume) override;
  bool KeepData(const std::string& path, std::string* why) override;
  SdlCacheStats Stats() const;

 private:
  // What is known of a picture path for the whole run; its textures live in
  // the budgeted cache below and come and go.
  struct Picture {
    uint32_t id = 0;   // keys its textures; never reused, so a stale key matches nothing
    std::string file;  // empty when the path did not resolve
    int w = 0, h = 0;  // 0 until decoded once
    bool failed = false;  // the file would not decode
    bool greyFailed = false;
    bool reported = false;
    bool opaque = false;  // no see-through pixel: copied without blending
    bool uniform = false;  // every pixel the same
    uint64_t decodedIn = 0, greyDecodedIn = 0;  // drawCount_ + 1 of the last decode
  };
  // One texture of a picture: its own pixels (scaled 0 x 0), or the part src
  // of them stretched to w x h.
  struct LookKey {
    uint32_t picture;
    bool grey;
    int sx, sy, sw, sh, w, h;
    bool operator<(const LookKey& o) const {
      return std::tie(picture, grey, sx, sy, sw, sh, w, h) <
             std::tie(o.picture, o.grey, o.sx, o.sy, o.sw, o.sh, o.w, o.h);
    }
  };
  // Shared, so a texture the cache lets go of while a draw still holds it
  // lives until that draw is done.
  using TexturePtr = std::shared_ptr<SDL_Texture>;
  struct Cached {
    TexturePtr tex;
    size_t bytes = 0;
    uint64_t used = 0;   // drawCount_ when last drawn, measured or copied from
    uint64_t drawn = 0;  // drawCount_ when last drawn as it is
  };
  struct TextKeyView {
    std::string_view text;
    int px, wrap, align;
  };
  struct TextKey {
    std::string text;
    int px, wrap, align;
  };
  // Ordered as TextKeyView, so a lookup needs no copy of the text.
  struct TextLess {
    using is_transparent = void;
    static TextKeyView View(const TextKey& k) { return {k.text, k.px, k.wrap, k.align}; }
    static TextKeyView View(const TextKeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      const TextKeyView x = View(a), y = View(b);
      return std::tie(x.px, x.wrap, x.align, x.text) < std::tie(y.px, y.wrap, y.align, y.text);
    }
  };
  struct TextTex {
    Cached c;  // white; tinted when drawn
    int w = 0, h = 0;
  };

  // --- drawing (SdlRender.cpp) ---
  void DrawScene(const Engine& e);
  // pos and scale: the world transform of n's parent.
  void DrawWorld(const Engine& e, const Node* n, Vec3 pos, Vec3 scale, size_t depth);
  void DrawUi(const Engine& e, const Node* n);
  void DrawSprite(const Engine& e, const Node* n, Vec3 worldPos, Vec3 scale);
  void DrawPictureInRect(const Node* n, const SDL_FRect& dst, SDL_RendererFlip flip);
  void DrawPlaceholder(const std::string& path, const SDL_FRect& box);
  // Draws a UTF-8 text in `box`: wrapped to its width when `wrap`, centred
  // vertically, placed horizontally by `align`.
  void DrawText(const std::string& text, int px, Color color, TextAlign align, const SDL_FRect& box,
                bool wrap);
  Picture* GetPicture(const std::string& path, const Engine* e);
  // Whether the picture can be drawn; its size is known after this.
  bool Known(Picture& pic);
  // The picture's own pixels (grey: in its grey look), decoded when not
  // cached; nullptr when they cannot be had. An entry stays at least until
  // the frame after the one that asked for it.
  Cached* PictureLook(Picture& pic, bool grey);
  // Its part src stretched to w x h, made on first use; an entry without a
  // texture when it cannot be made (the caller stretches as it draws).
  Cached* ScaledLook(Picture& pic, bool grey, const SDL_Rect& src, int w, int h);
  // An open font resized to each size asked for: one face instead of one
  // per size. No file: there is none, or it would not open.
  struct Face {
    TTF_Font* font = nullptr;
    int px = 0;
    std::string file;
  };
  static TTF_Font* Sized(Face& face, int px);
  // The game's font (res/Font, else a system one) at `px`.
  TTF_Font* FontFor(int px);
  // The face to draw all of `text` with: the game's, or, when that lacks
  // one of its characters, a system CJK font's. The shipped font holds only
  // the shipped texts' characters; a custom tower may use others.
  TTF_Font* FontForText(std::string_view text, int px);
  bool FindFontFile();
  void FindFallbackFont();
  // One log line per character that no font draws, at most a few dozen.
  void ReportMissingGlyph(char32_t c, std::string_view text);
  void LogLine(const std::string& line);
  TextTex* GetText(std::string_view text, int px, int wrapWidth, TextAlign align);
  void PushClip(const SDL_FRect& r);
  void PopClip();
  void ApplyClip();
  // Makes room for `incoming` more bytes, then keeps the caches within the
  // budget, least recently drawn out first. What the current frame drew is
  // never let go of, so no picture is decoded twice in a frame.
  void TrimCaches(size_t incoming);
  void EndFrameCaches();
  void FreeRenderCaches();
  static TexturePtr MakeTexture(SDL_Texture* tex);

  // --- audio (SdlPlatform.cpp) ---
  std::optional<std::string> ResolveSound(const std::string& path);
  void ReportSoundOnce(const std::string& path, const std::string& why);

  void UpdateSizeFromRenderer();
  void UpdateBudget();
  Vec2 MouseToPixels(int x, int y) const;

  static inline bool alive_ = false;  // one platform at a time
  bool owner_ = false;
  bool offscreen_ = false;
  bool drawEveryFrame_ = false;
  bool software_ = false;  // the software renderer (offscreen, or a window without a GPU)
  bool sdlStarted_ = false;
  bool imgStarted_ = false;
  bool ttfStarted_ = false;
  bool audioStarted_ = false;  // SDL's audio part, with or without a device
  bool audioOpen_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // offscreen target
  Vec2 size_;
  uint64_t lastCounter_ = 0;
  double lastElapsed_ = 0;    // the real length of the last frame
  bool vsync_ = false;        // a present waits for the display
  double idleSeconds_ = 0;    // waited for input since the last frame began
  // Waits up to `seconds` for an event, as nothing is due before.
  void WaitForEvent(double seconds);
  void PaceUndrawnFrame();

  // input state carried across frames
  bool mouseHeld_ = false;
  bool mouseOver_ = false;  // a mouse (not a finger) is over the window
  bool inBackground_ = false;  // told of the background, not yet of the return
  uint32_t keysHeld_ = 0;   // KeyBit of the game keys pressed now
  std::optional<SDL_FingerID> finger_;
  Vec2 lastPos_;

  const Engine* lastEngine_ = nullptr;  // the engine that owns this platform
  uint64_t drawCount_ = 0;
  std::optional<SDL_Event> heldPress_;  // a press waiting for the next frame
  uint64_t lastEvict_ = 0;
  std::map<std::string, Picture, std::less<>> pictures_;
  std::map<LookKey, Cached> looks_;
  std::map<TextKey, TextTex, TextLess> texts_;
  size_t cachedBytes_ = 0;
  size_t budget_ = 0;
  size_t budgetOption_ = 0;
  uint32_t lastPictureId_ = 0;
  struct Evictable {
    uint64_t used;
    std::map<LookKey, Cached>::iterator look;
    std::map<TextKey, TextTex, TextLess>::iterator text;
  };
  std::vector<Evictable> evictable_;  // kept to spare an allocation per trim
  SdlCacheStats stats_;
  Face font_;
  bool fontSearched_ = false;
  Face fallback_;
  bool fallbackSearched_ = false;
  std::set<char32_t> glyphsReported_;
  bool glyphReportsCapped_ = false;
  std::vector<SDL_Rect> clipStack_;
  // The drawing walk's lists, kept from frame to frame.
  std::vector<const Node*> worldRoots_, uiRoots_, uiLater_;
  std::deque<std::vector<const Node*>> childLists_;

  std::map<std::string, Mix_Music*> music_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::set<std::string> soundReported_;
};

}  // namespace eng::sdl
