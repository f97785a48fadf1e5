// Private to the SDL backend: the platform class shared by the set-up,
// input and audio code (SdlPlatform.cpp) and the drawing code (SdlRender.cpp).
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/EngineInternal.h"
#include "engine/sdl/SdlPlatform.h"

namespace eng::sdl {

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
  InputFrame PollInput() override;
  float FrameSeconds() override;
  void Render(const Engine& engine) override;
  bool SaveScreenshot(const std::string& file) override;
  void SetFullscreen(bool fullscreen) override;
  std::optional<Vec2> PictureSize(const std::string& path) override;
  std::optional<Vec2> MeasureText(const std::string& text, int px, int wrapWidth) override;
  void PlayMusic(const std::string& path, float volume) override;
  void PlayEffect(const std::string& path, float volume) override;
  void SetMusicVolume(float volume) override;
  bool KeepData(std::string* why) override;

 private:
  struct Picture {
    SDL_Texture* tex = nullptr;
    SDL_Texture* grey = nullptr;
    std::string file;  // empty when the path did not resolve
    int w = 0, h = 0;
    bool greyTried = false;
    bool reported = false;
    bool opaque = false;  // no see-through pixel: copied without blending
  };
  // A picture (or the part a cover fit shows) stretched to a size.
  struct ScaledKey {
    SDL_Texture* tex;
    bool grey;
    int sx, sy, sw, sh, w, h;
    bool operator<(const ScaledKey& o) const {
      return std::tie(tex, grey, sx, sy, sw, sh, w, h) < std::tie(o.tex, o.grey, o.sx, o.sy, o.sw, o.sh, o.w, o.h);
    }
  };
  struct ScaledTex {
    SDL_Texture* tex = nullptr;
    uint64_t lastUsed = 0;
  };
  struct TextKey {
    std::string text;
    int px;
    int wrap;
    int align;
    bool operator<(const TextKey& o) const {
      return std::tie(px, wrap, align, text) < std::tie(o.px, o.wrap, o.align, o.text);
    }
  };
  struct TextTex {
    SDL_Texture* tex = nullptr;  // white; tinted when drawn
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
  };

  // --- drawing (SdlRender.cpp) ---
  void DrawScene(const Engine& e);
  void DrawWorld(const Engine& e, const Node* n, std::vector<const Node*>& uiLater);
  void DrawUi(const Engine& e, const Node* n);
  void DrawSprite(const Engine& e, const Node* n);
  void DrawPictureInRect(const Node* n, const SDL_FRect& dst, SDL_RendererFlip flip);
  void DrawPlaceholder(const std::string& path, const SDL_FRect& box);
  // Draws a UTF-8 text in `box`: wrapped to its width when `wrap`, centred
  // vertically, placed horizontally by `align`.
  void DrawText(const std::string& text, int px, Color color, TextAlign align, const SDL_FRect& box,
                bool wrap);
  Picture* GetPicture(const std::string& path, const Engine* e);
  SDL_Texture* GreyTexture(Picture& pic);
  // tex's part src stretched to w x h, made on first use; nullptr when it
  // cannot be made (the caller stretches as it draws).
  SDL_Texture* ScaledTexture(SDL_Texture* tex, bool grey, const SDL_Rect& src, int w, int h);
  TTF_Font* FontFor(int px);
  bool FindFontFile();
  TextTex* GetText(const std::string& text, int px, int wrapWidth, TextAlign align);
  void PushClip(const SDL_FRect& r);
  void PopClip();
  void ApplyClip();
  void EvictOldTexts();
  void FreeRenderCaches();

  // --- audio (SdlPlatform.cpp) ---
  std::optional<std::string> ResolveSound(const std::string& path);
  void ReportSoundOnce(const std::string& path, const std::string& why);

  void UpdateSizeFromRenderer();
  Vec2 MouseToPixels(int x, int y) const;

  static inline bool alive_ = false;  // one platform at a time
  bool owner_ = false;
  bool offscreen_ = false;
  bool drawEveryFrame_ = false;
  bool software_ = false;  // the software renderer (offscreen, or a window without a GPU)
  bool sdlStarted_ = false;
  bool imgStarted_ = false;
  bool ttfStarted_ = false;
  bool audioOpen_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // offscreen target
  Vec2 size_;
  uint64_t lastCounter_ = 0;

  // input state carried across frames
  bool mouseHeld_ = false;
  bool mouseOver_ = false;  // a mouse (not a finger) is over the window
  uint32_t keysHeld_ = 0;   // KeyBit of the game keys pressed now
  std::optional<SDL_FingerID> finger_;
  Vec2 lastPos_;

  const Engine* lastEngine_ = nullptr;  // the engine that owns this platform
  uint64_t drawCount_ = 0;
  std::optional<SDL_Event> heldPress_;  // a press waiting for the next frame
  uint64_t lastEvict_ = 0;
  std::map<std::string, Picture> pictures_;
  std::map<TextKey, TextTex> texts_;
  std::map<ScaledKey, ScaledTex> scaled_;
  std::map<int, TTF_Font*> fonts_;
  std::string fontFile_;
  bool fontSearched_ = false;
  std::vector<SDL_Rect> clipStack_;

  std::map<std::string, Mix_Music*> music_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::set<std::string> soundReported_;
};

}  // namespace eng::sdl
