// Drawing of the scene tree: World sprites through the map camera, then the
// UI trees; pictures, grey looks, texts and fonts are cached here.
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "engine/LineBreak.h"
#include "engine/sdl/SdlBackend.h"

namespace eng::sdl {

namespace {

constexpr SDL_Color kBackground{24, 22, 30, 255};
// Textures not drawn for this many frames are dropped even within the
// budget, so a counter that changes every frame does not fill it.
constexpr uint64_t kKeepFrames = 600;
constexpr int kMaxFontPx = 512;
constexpr float kMaxScaledSide = 4096;
// A picture this large drawn smaller than itself is kept only at the size it
// is drawn (a background on a small screen); its own pixels are let go of
// once the copy is made.
constexpr size_t kLargePictureBytes = 1u << 20;

size_t TextureBytes(int w, int h) { return static_cast<size_t>(std::max(0, w)) * static_cast<size_t>(std::max(0, h)) * 4; }

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

SDL_Rect Outer(const SDL_FRect& r) {
  int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  int x1 = static_cast<int>(std::ceil(r.x + r.w)), y1 = static_cast<int>(std::ceil(r.y + r.h));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_FRect ToFRect(const Rect& r) { return {r.x, r.y, r.w, r.h}; }

// Whole-pixel edges: a picture drawn at its own size is then copied texel for
// texel instead of being smeared by the filter, and neighbouring map cells,
// whose edges coincide, still meet without a seam.
SDL_FRect Snap(const SDL_FRect& r) {
  float x0 = std::round(r.x), y0 = std::round(r.y);
  return {x0, y0, std::round(r.x + r.w) - x0, std::round(r.y + r.h) - y0};
}

std::string LastPart(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// --- line breaking -----------------------------------------------------------
// SDL_ttf breaks only at blanks and otherwise cuts anywhere, so Chinese lines
// would start with a full stop. Lines are broken here instead: between Han
// characters, at blanks, after '_' '/' '-', never before closing punctuation
// nor after opening punctuation.

using text::CodePoint;
using text::DecodeUtf8;

// Whether every pixel of ARGB8888 pixels is fully opaque, and whether all
// are the same.
void Survey(const void* pixels, int pitch, int w, int h, bool& opaque, bool& uniform) {
  opaque = true;
  uniform = true;
  const Uint32 first = w > 0 && h > 0 ? *static_cast<const Uint32*>(pixels) : 0;
  for (int y = 0; y < h && (opaque || uniform); ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < w; ++x) {
      opaque = opaque && (row[x] >> 24) == 0xff;
      uniform = uniform && row[x] == first;
    }
  }
}

}  // namespace

void SdlPlatform::Render(const Engine& engine, bool changed) {
  lastEngine_ = &engine;
  // Offscreen nobody sees a frame until it is saved, and the game's state
  // never depends on drawing: SaveScreenshot draws the one it needs.
  if (offscreen_) {
    if (drawEveryFrame_) {
      DrawScene(engine);
      SDL_RenderFlush(renderer_);
    }
    return;
  }
  // The picture on the screen is still the one drawn last. Nothing is
  // presented, so no display paces the frame: a frame that waited for no
  // input (a script's) still takes a fixed frame, not a busy core.
  if (!changed && !drawEveryFrame_) {
    PaceUndrawnFrame();
    return;
  }
  DrawScene(engine);
  SDL_RenderPresent(renderer_);
}

void SdlPlatform::DrawScene(const Engine& e) {
  ++drawCount_;
  clipStack_.clear();
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, kBackground.r, kBackground.g, kBackground.b, kBackground.a);
  SDL_RenderClear(renderer_);

  // The lists are kept from frame to frame: a drawn frame allocates nothing
  // for its walk.
  worldRoots_.clear();
  uiRoots_.clear();
  uiLater_.clear();
  for (ObjectId id : EngineAccess::SortedRoots(e)) {
    if (const Node* n = EngineAccess::Resolve(e, id))
      (n->space == Space::World ? worldRoots_ : uiRoots_).push_back(n);
  }
  // UI objects hung below a World object are still UI: drawn over the map.
  for (const Node* n : worldRoots_) DrawWorld(e, n, {}, {1, 1, 1}, 0);
  if (const float veil = e.WorldVeil(); veil > 0) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, kBackground.r, kBackground.g, kBackground.b,
                           static_cast<Uint8>(std::lround(255 * veil)));
    SDL_RenderFillRectF(renderer_, nullptr);
  }
  for (const Node* n : uiRoots_) DrawUi(e, n);
  for (const Node* n : uiLater_) DrawUi(e, n);

  clipStack_.clear();
  SDL_RenderSetClipRect(renderer_, nullptr);
  EndFrameCaches();
}

// The world transform is composed on the way down, once for each object,
// in the order Engine::WorldPosition composes it.
void SdlPlatform::DrawWorld(const Engine& e, const Node* n, Vec3 pos, Vec3 scale, size_t depth) {
  if (n->dead || !n->activeSelf) return;
  if (n->space == Space::UI) {
    uiLater_.push_back(n);
    return;
  }
  pos = {pos.x + scale.x * n->localPos.x, pos.y + scale.y * n->localPos.y, pos.z + scale.z * n->localPos.z};
  scale = {scale.x * n->localScale.x, scale.y * n->localScale.y, scale.z * n->localScale.z};
  if (!n->picture.empty() && n->color.a > 0) DrawSprite(e, n, pos, scale);
  if (n->hasText && !n->text.empty()) {
    Vec2 c = e.WorldToScreen(pos);
    int px = static_cast<int>(std::lround(n->fontSize * e.CanvasScale()));
    DrawText(n->text, px, n->textColor, TextAlign::Center, {c.x, c.y, 0, 0}, false);
  }
  if (n->children.empty()) return;
  // One list per depth (a deque, so a deeper one never moves this one).
  if (depth >= childLists_.size()) childLists_.emplace_back();
  std::vector<const Node*>& children = childLists_[depth];
  children.clear();
  for (ObjectId id : n->children) {
    const Node* c = EngineAccess::Resolve(e, id);
    if (!c) continue;
    // By sort order, siblings of one order as they were made: an insertion
    // from the back, which costs nothing on a list already in order.
    auto at = children.end();
    while (at != children.begin() && (*(at - 1))->sortOrder > c->sortOrder) --at;
    children.insert(at, c);
  }
  for (const Node* c : children) DrawWorld(e, c, pos, scale, depth + 1);
}

void SdlPlatform::DrawSprite(const Engine& e, const Node* n, Vec3 worldPos, Vec3 scale) {
  Vec2 centre = e.WorldToScreen(worldPos);
  // The engine's screen size, not ours: WorldToScreen works with it, and a
  // resize reaches the engine one poll after SDL reports it.
  float ppu = e.ScreenSize().y / e.CameraViewHeight();
  Picture* pic = GetPicture(n->picture, &e);
  const bool known = Known(*pic);
  bool sized = n->spriteSize.x != 0 || n->spriteSize.y != 0;
  Vec2 units;
  if (sized)
    units = n->spriteSize;
  else if (known)
    units = {pic->w / 100.0f, pic->h / 100.0f};
  else
    units = {0.98f, 0.98f};  // one map cell: a lost tile still shows where it stands
  float w = std::abs(units.x * scale.x) * ppu, hgt = std::abs(units.y * scale.y) * ppu;
  SDL_FRect dst{centre.x - w / 2, centre.y - hgt / 2, w, hgt};
  if (!known) {
    if (!pic->reported) {
      e.ReportMissingPicture(n->picture);
      pic->reported = true;
    }
    DrawPlaceholder(n->picture, dst);
    return;
  }
  int flip = SDL_FLIP_NONE;
  if (scale.x < 0) flip |= SDL_FLIP_HORIZONTAL;
  if (scale.y < 0) flip |= SDL_FLIP_VERTICAL;
  DrawPictureInRect(n, dst, static_cast<SDL_RendererFlip>(flip));
}

void SdlPlatform::DrawUi(const Engine& e, const Node* n) {
  if (n->dead || !n->activeSelf) return;
  SDL_FRect r = ToFRect(n->screenRect);
  if (!n->picture.empty() && n->color.a > 0) {
    Picture* pic = GetPicture(n->picture, &e);
    if (Known(*pic)) {
      DrawPictureInRect(n, r, SDL_FLIP_NONE);
    } else {
      if (!pic->reported) {
        e.ReportMissingPicture(n->picture);
        pic->reported = true;
      }
      DrawPlaceholder(n->picture, r);
    }
  }
  if (n->hasText && !n->text.empty()) DrawText(n->text, SceneObject(n->id).TextPixels(), n->textColor, n->align, r, true);
  if (n->children.empty()) return;
  if (n->isScroll) PushClip(r);
  if (clipStack_.empty() || !Empty(clipStack_.back())) {
    for (ObjectId id : n->children)
      if (const Node* c = EngineAccess::Resolve(e, id)) DrawUi(e, c);
  }
  if (n->isScroll) PopClip();
}

void SdlPlatform::DrawPictureInRect(const Node* n, const SDL_FRect& dst, SDL_RendererFlip flip) {
  Picture* pic = GetPicture(n->picture, lastEngine_);
  SDL_FRect px = Snap(dst);
  if (!Known(*pic) || px.w <= 0 || px.h <= 0) return;
  SDL_Rect src{0, 0, pic->w, pic->h};
  if (n->fit == ImageFit::Cover) {
    // The part of the picture around its focus at the rectangle's aspect:
    // cropped, never stretched, so a sun stays round on a tall phone.
    const PixelRect c = CoverCrop(pic->w, pic->h, {px.w, px.h}, n->fitFocus);
    src = {c.x, c.y, c.w, c.h};
  }
  // Scaled once and kept: the software renderer would filter every pixel of
  // a stretched panel again in every frame, and a large picture drawn
  // smaller than itself takes less room at the size it is drawn. A stretch
  // beyond any screen is rare and not worth the memory, and a picture of one
  // colour is stretched as it is drawn, in one pass, instead of being kept
  // at the size of the screen.
  Cached* look = nullptr;
  if (px.w <= kMaxScaledSide && px.h <= kMaxScaledSide) {
    const int w = static_cast<int>(px.w), h = static_cast<int>(px.h);
    const bool stretched = w != src.w || h != src.h;
    const bool shrunk = static_cast<int64_t>(w) * h < static_cast<int64_t>(src.w) * src.h;
    if (stretched && ((software_ && !pic->uniform) || (shrunk && TextureBytes(pic->w, pic->h) >= kLargePictureBytes))) {
      look = ScaledLook(*pic, n->grey, src, w, h);
      if (look && look->tex) src = {0, 0, w, h};
      else look = nullptr;
    }
  }
  if (!look) {
    look = PictureLook(*pic, n->grey);
    if (!look && n->grey) look = PictureLook(*pic, false);
    if (!look) return;
    look->drawn = drawCount_;
  }
  const TexturePtr tex = look->tex;
  SDL_SetTextureColorMod(tex.get(), n->color.r, n->color.g, n->color.b);
  SDL_SetTextureAlphaMod(tex.get(), n->color.a);
  SDL_SetTextureBlendMode(tex.get(), pic->opaque && n->color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_RenderCopyExF(renderer_, tex.get(), &src, &px, 0.0, nullptr, flip);
}

SdlPlatform::Cached* SdlPlatform::ScaledLook(Picture& pic, bool grey, const SDL_Rect& src, int w, int h) {
  const LookKey key{pic.id, grey, src.x, src.y, src.w, src.h, w, h};
  if (auto it = looks_.find(key); it != looks_.end()) {
    it->second.used = drawCount_;
    return &it->second;
  }
  Cached* source = PictureLook(pic, grey);
  if (!source) return nullptr;
  const TexturePtr tex = source->tex;  // held: making room below must not take it
  TrimCaches(TextureBytes(w, h));
  Cached& entry = looks_[key];
  entry.used = drawCount_;
  entry.tex = MakeTexture(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
  if (!entry.tex) return &entry;  // remembered as impossible: drawn stretched
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(tex.get(), &mode);
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureColorMod(tex.get(), &r, &g, &b);
  SDL_GetTextureAlphaMod(tex.get(), &a);
  bool ok = SDL_SetRenderTarget(renderer_, entry.tex.get()) == 0;
  if (ok) {
    // The picture's own pixels, alpha included, filtered once.
    SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(tex.get(), 255, 255, 255);
    SDL_SetTextureAlphaMod(tex.get(), 255);
    ok = SDL_RenderCopy(renderer_, tex.get(), &src, nullptr) == 0;
  }
  SDL_SetRenderTarget(renderer_, previous);
  SDL_SetTextureBlendMode(tex.get(), mode);
  SDL_SetTextureColorMod(tex.get(), r, g, b);
  SDL_SetTextureAlphaMod(tex.get(), a);
  ApplyClip();
  if (!ok) {
    entry.tex.reset();
    return &entry;
  }
  SDL_SetTextureBlendMode(entry.tex.get(), SDL_BLENDMODE_BLEND);
  entry.bytes = TextureBytes(w, h);
  cachedBytes_ += entry.bytes;
  return &entry;
}

void SdlPlatform::DrawPlaceholder(const std::string& path, const SDL_FRect& where) {
  SDL_FRect box = Snap(where);
  if (box.w <= 0 || box.h <= 0) return;
  SDL_SetRenderDrawColor(renderer_, 255, 0, 255, 153);
  SDL_RenderFillRectF(renderer_, &box);
  SDL_SetRenderDrawColor(renderer_, 255, 0, 255, 255);
  float b = std::min({2.0f, box.w / 2, box.h / 2});
  std::array<SDL_FRect, 4> edges{{{box.x, box.y, box.w, b},
                                  {box.x, box.y + box.h - b, box.w, b},
                                  {box.x, box.y + b, b, box.h - 2 * b},
                                  {box.x + box.w - b, box.y + b, b, box.h - 2 * b}}};
  SDL_RenderFillRectsF(renderer_, edges.data(), static_cast<int>(edges.size()));
  if (box.h < 14 || box.w < 20) return;  // too small for a legible name
  SDL_FRect inner{box.x + 4, box.y + 3, box.w - 8, box.h - 6};
  std::string name = LastPart(path);
  // Smaller type rather than names cut inside a word ("door_yel / low").
  int px = std::clamp(static_cast<int>(box.h / 5), 11, 18);
  for (; px > 8; --px) {
    TTF_Font* font = FontForText(name, px);
    if (!font) break;
    int widest = 0;
    for (size_t from = 0; from <= name.size();) {
      size_t cut = name.find_first_of("_/- ", from);
      size_t to = cut == std::string::npos ? name.size() : cut + 1;
      int w = 0;
      TTF_SizeUTF8(font, name.substr(from, to - from).c_str(), &w, nullptr);
      widest = std::max(widest, w);
      from = to;
      if (cut == std::string::npos) break;
    }
    if (widest <= inner.w) break;
  }
  PushClip(inner);
  if (!Empty(clipStack_.back())) DrawText(name, px, {255, 255, 255, 255}, TextAlign::Center, inner, true);
  PopClip();
}

void SdlPlatform::DrawText(const std::string& text, int px, Color color, TextAlign align, const SDL_FRect& box,
                           bool wrap) {
  if (text.empty() || px <= 0 || color.a == 0) return;
  // A rectangle with no width (a bare label) gets one line, not a letter a line.
  int wrapWidth = wrap && box.w >= 1 ? static_cast<int>(std::floor(box.w)) : 0;
  TextTex* t = GetText(text, std::min(px, kMaxFontPx), wrapWidth, align);
  if (!t) return;
  float x = box.x;
  if (align == TextAlign::Center) x = box.x + (box.w - t->w) / 2;
  if (align == TextAlign::Right) x = box.x + box.w - t->w;
  float y = box.y + (box.h - t->h) / 2;
  // Whole pixels and the texture's own size keep the glyphs sharp.
  SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), t->w, t->h};
  SDL_SetTextureColorMod(t->c.tex.get(), color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(t->c.tex.get(), color.a);
  SDL_RenderCopy(renderer_, t->c.tex.get(), nullptr, &dst);
}

// --- caches ----------------------------------------------------------------

SdlPlatform::Picture* SdlPlatform::GetPicture(const std::string& path, const Engine* e) {
  if (auto it = pictures_.find(path); it != pictures_.end()) return &it->second;
  if (!e && Engine::Exists()) e = &Engine::Get();
  if (!e) {
    // Without an engine there is no resource root: nothing is cached as lost.
    static Picture none;
    none = {};
    return &none;
  }
  Picture& pic = pictures_[path];
  pic.id = ++lastPictureId_;
  // "" last: a path that already names its file ("Img/UI/bg.png") works too.
  if (auto file = e->ResolveResource(path, {".png", ".jpg", ""})) pic.file = *file;
  return &pic;
}

bool SdlPlatform::Known(Picture& pic) {
  if (pic.w == 0 && !pic.failed && !pic.file.empty()) PictureLook(pic, false);
  // A file that went bad after it was drawn shows as lost from then on.
  return !pic.failed && pic.w > 0 && pic.h > 0;
}

SdlPlatform::Cached* SdlPlatform::PictureLook(Picture& pic, bool grey) {
  const LookKey key{pic.id, grey, 0, 0, 0, 0, 0, 0};
  if (auto it = looks_.find(key); it != looks_.end()) {
    it->second.used = drawCount_;
    return &it->second;
  }
  if (pic.file.empty() || pic.failed || (grey && pic.greyFailed)) return nullptr;
  // In the screen's own pixel format, so the software renderer copies rows
  // instead of converting every pixel of every frame; a picture without a
  // see-through pixel is then copied without blending.
  std::string refused;
  SDL_Surface* raw = LoadPictureSurface(pic.file, &refused);
  if (!raw) {
    // Once: the picture is known as failed from now on.
    pic.failed = true;
    const Engine* e = lastEngine_ ? lastEngine_ : (Engine::Exists() ? &Engine::Get() : nullptr);
    if (e) const_cast<Engine*>(e)->Log("refused picture " + pic.file + ": " + refused);
    return nullptr;
  }
  const int w = raw->w, h = raw->h;
  TrimCaches(TextureBytes(w, h));  // before the new pixels take their room
  ++stats_.decodes;
  uint64_t& decodedIn = grey ? pic.greyDecodedIn : pic.decodedIn;
  if (decodedIn == drawCount_ + 1) ++stats_.decodedTwiceInAFrame;
  decodedIn = drawCount_ + 1;
  // The looks are made on ARGB8888 pixels, the screen's own format.
  const auto finish = [&](void* pixels, int pitch) {
    if (grey) {
      for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
        for (int x = 0; x < w; ++x) {
          Uint32 p = row[x];
          Uint32 r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
          // Darkened as well as drained: a white picture (the cloud) must
          // read as grey too, not as lit. White ends at 166, black at 40.
          Uint32 l = 40 + (r * 299 + g * 587 + b * 114) * 126 / 255000;
          row[x] = (p & 0xff000000u) | (l << 16) | (l << 8) | l;
        }
      }
    } else {
      Survey(pixels, pitch, w, h, pic.opaque, pic.uniform);
      pic.w = w;
      pic.h = h;
    }
  };
  TexturePtr tex;
  // The software renderer's texture is itself a surface in that format: the
  // picture converted straight into it is never held three times over. A
  // palette or a colour key needs the surface conversion, which honours them.
  if (software_ && !SDL_ISPIXELFORMAT_INDEXED(raw->format->format) && !SDL_HasColorKey(raw) &&
      SDL_LockSurface(raw) == 0) {
    tex = MakeTexture(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h));
    void* pixels = nullptr;
    int pitch = 0;
    if (tex && SDL_LockTexture(tex.get(), nullptr, &pixels, &pitch) == 0) {
      if (SDL_ConvertPixels(w, h, raw->format->format, raw->pixels, raw->pitch, SDL_PIXELFORMAT_ARGB8888, pixels,
                            pitch) == 0) {
        finish(pixels, pitch);
      } else {
        pixels = nullptr;
      }
      SDL_UnlockTexture(tex.get());
    }
    if (!pixels) tex.reset();
    SDL_UnlockSurface(raw);
  }
  if (!tex) {
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    if (s && SDL_LockSurface(s) == 0) {
      finish(s->pixels, s->pitch);
      SDL_UnlockSurface(s);
      tex = MakeTexture(SDL_CreateTextureFromSurface(renderer_, s));
    }
    if (s) SDL_FreeSurface(s);
  }
  SDL_FreeSurface(raw);
  if (!tex) {
    (grey ? pic.greyFailed : pic.failed) = true;
    std::fprintf(stderr, "pilgrim: cannot make %s of %s: %s\n", grey ? "a grey look" : "a texture", pic.file.c_str(),
                 SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
  // One colour (a window's shade) stretches to the same colour either way,
  // and nearest is one pass where linear would filter a screenful.
  SDL_SetTextureScaleMode(tex.get(), pic.uniform ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  Cached& entry = looks_[key];
  entry.tex = std::move(tex);
  entry.used = drawCount_;
  entry.bytes = TextureBytes(w, h);
  cachedBytes_ += entry.bytes;
  return &entry;
}

std::optional<Vec2> SdlPlatform::PictureSize(const std::string& path) {
  Picture* pic = GetPicture(path, lastEngine_);
  if (!Known(*pic)) return std::nullopt;
  return Vec2{static_cast<float>(pic->w), static_cast<float>(pic->h)};
}

namespace {

// After the game's own fonts; Chinese ones first.
constexpr std::array<const char*, 4> kSystemFonts{
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

enum class FontKind { Unusable, Latin, Han };

FontKind Probe(const std::string& f) {
  // Only a regular file (a link to one is fine): opening a FIFO named
  // like a font would wait for a writer that never comes.
  if (std::error_code ec; !std::filesystem::is_regular_file(f, ec)) return FontKind::Unusable;
  TTF_Font* probe = TTF_OpenFont(f.c_str(), 16);
  if (!probe) return FontKind::Unusable;
  bool han = TTF_GlyphIsProvided32(probe, 0x65B0) && TTF_GlyphIsProvided32(probe, 'A') &&
             TTF_GlyphIsProvided32(probe, '1');
  TTF_CloseFont(probe);
  return han ? FontKind::Han : FontKind::Latin;
}

constexpr size_t kMaxGlyphReports = 50;

}  // namespace

bool SdlPlatform::FindFontFile() {
  fontSearched_ = true;
  std::vector<std::string> candidates;
  std::string resFont;
  if (lastEngine_) {
    resFont = (std::filesystem::path(lastEngine_->Options().resRoot) / "Font").string();
    std::error_code ec;
    std::vector<std::string> own;
    for (auto it = std::filesystem::directory_iterator(resFont, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
      std::string ext = it->path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (ext == ".ttf" || ext == ".ttc" || ext == ".otf") own.push_back(it->path().string());
    }
    std::sort(own.begin(), own.end());
    candidates = own;
  }
  candidates.insert(candidates.end(), kSystemFonts.begin(), kSystemFonts.end());

  // The texts are Chinese: a font without Han glyphs is only a last resort.
  std::string fallback;
  for (const std::string& f : candidates) {
    const FontKind kind = Probe(f);
    if (kind == FontKind::Han) {
      font_.file = f;
      return true;
    }
    if (kind == FontKind::Latin && fallback.empty()) fallback = f;
  }
  if (!fallback.empty()) {
    std::fprintf(stderr, "pilgrim: no font with Chinese glyphs found, using %s\n", fallback.c_str());
    font_.file = fallback;
    return true;
  }
  std::fprintf(stderr, "pilgrim: no font found (looked in %s and the system fonts), texts are not drawn\n",
               resFont.empty() ? "the resource folder" : resFont.c_str());
  return false;
}

// Only the system's: the browser has none, and there the text is drawn in
// the game's font as it can be.
void SdlPlatform::FindFallbackFont() {
  fallbackSearched_ = true;
  for (const char* f : kSystemFonts) {
    // The game's font itself, when it is a system one, lacks what it lacks.
    if (std::error_code ec; std::filesystem::equivalent(f, font_.file, ec)) continue;
    if (Probe(f) == FontKind::Han) {
      fallback_.file = f;
      LogLine("font: texts with characters that " + font_.file + " lacks are drawn with " + f);
      return;
    }
  }
}

TTF_Font* SdlPlatform::Sized(Face& face, int px) {
  if (face.file.empty()) return nullptr;
  if (face.font && px == face.px) return face.font;
  if (!face.font) {
    face.font = TTF_OpenFont(face.file.c_str(), px);
  } else if (TTF_SetFontSize(face.font, px) != 0) {
    TTF_CloseFont(face.font);
    face.font = nullptr;
  }
  if (!face.font) {
    std::fprintf(stderr, "pilgrim: cannot open font %s at %d px: %s\n", face.file.c_str(), px, TTF_GetError());
    face.file.clear();  // one message, then no more tries
    return nullptr;
  }
  face.px = px;
  return face.font;
}

TTF_Font* SdlPlatform::FontFor(int px) {
  if (!ttfStarted_) return nullptr;
  if (!fontSearched_) FindFontFile();
  return Sized(font_, px);
}

// The whole text in one face: a line mixing two fonts would need a layout
// of its own, and the fallback is most often the shipped font's full face.
TTF_Font* SdlPlatform::FontForText(std::string_view text, int px) {
  TTF_Font* font = FontFor(px);
  if (!font) return nullptr;
  std::vector<char32_t> lacking;
  for (const CodePoint& cp : DecodeUtf8(text))
    if (cp.c >= 0x20 && !TTF_GlyphIsProvided32(font, cp.c)) lacking.push_back(cp.c);  // a line break is no glyph
  if (lacking.empty()) return font;
  std::sort(lacking.begin(), lacking.end());
  lacking.erase(std::unique(lacking.begin(), lacking.end()), lacking.end());
  if (!fallbackSearched_) FindFallbackFont();
  TTF_Font* fallback = Sized(fallback_, px);
  for (char32_t c : lacking)
    if (!fallback || !TTF_GlyphIsProvided32(fallback, c)) ReportMissingGlyph(c, text);
  return fallback ? fallback : font;
}

void SdlPlatform::ReportMissingGlyph(char32_t c, std::string_view text) {
  if (glyphsReported_.count(c)) return;
  if (glyphsReported_.size() >= kMaxGlyphReports) {
    if (!glyphReportsCapped_) LogLine("font: more characters are not in the font, not reported one by one");
    glyphReportsCapped_ = true;
    return;
  }
  glyphsReported_.insert(c);
  // The text's start on one line, cut between characters.
  std::string start;
  const auto cps = DecodeUtf8(text);
  const size_t n = std::min<size_t>(cps.size(), 16);
  for (size_t i = 0; i < n; ++i) {
    const size_t to = i + 1 < cps.size() ? cps[i + 1].byte : text.size();
    if (cps[i].c < 0x20)
      start += ' ';
    else
      start.append(text.substr(cps[i].byte, to - cps[i].byte));
  }
  if (n < cps.size()) start += "...";
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  LogLine(std::string("font: character ") + code + " is not in the font (it shows as a blank): \"" + start + "\"");
}

void SdlPlatform::LogLine(const std::string& line) {
  const Engine* e = lastEngine_ ? lastEngine_ : (Engine::Exists() ? &Engine::Get() : nullptr);
  if (e)
    const_cast<Engine*>(e)->Log(line);
  else
    std::fprintf(stderr, "pilgrim: %s\n", line.c_str());
}

SdlPlatform::TextTex* SdlPlatform::GetText(std::string_view text, int px, int wrapWidth, TextAlign align) {
  const TextKeyView key{text, px, wrapWidth, static_cast<int>(align)};
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.c.used = drawCount_;
    return it->second.c.tex ? &it->second : nullptr;
  }
  TTF_Font* font = FontForText(text, px);
  SDL_Surface* s = nullptr;
  if (font) {
    int wrapAlign = align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                    : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                : TTF_WRAPPED_ALIGN_CENTER;
    TTF_SetFontWrappedAlign(font, wrapAlign);
    const std::string whole(text);
    const auto measure = [font](std::string_view part) {
      int w = 0;
      TTF_SizeUTF8(font, std::string(part).c_str(), &w, nullptr);
      return w;
    };
    std::string lines = wrapWidth > 0 ? text::BreakLines(whole, wrapWidth, measure) : whole;
    // Width 0: SDL_ttf only breaks at the newlines already placed.
    s = TTF_RenderUTF8_Blended_Wrapped(font, lines.c_str(), SDL_Color{255, 255, 255, 255}, 0);
  }
  if (s) TrimCaches(TextureBytes(s->w, s->h));
  // Remembered when it cannot be drawn too (no font, blanks only), so it is
  // not tried again every frame.
  TextTex& t = texts_[TextKey{std::string(text), px, wrapWidth, static_cast<int>(align)}];
  t.c.used = drawCount_;
  if (!s) return nullptr;
  t.c.tex = MakeTexture(SDL_CreateTextureFromSurface(renderer_, s));
  if (font != font_.font) ++stats_.fallbackTexts;
  t.w = s->w;
  t.h = s->h;
  SDL_FreeSurface(s);
  if (!t.c.tex) return nullptr;
  t.c.bytes = TextureBytes(t.w, t.h);
  cachedBytes_ += t.c.bytes;
  SDL_SetTextureBlendMode(t.c.tex.get(), SDL_BLENDMODE_BLEND);
  return &t;
}

std::optional<Vec2> SdlPlatform::MeasureText(const std::string& text, int px, int wrapWidth) {
  if (text.empty() || px <= 0) return Vec2{};
  // The very texture the renderer would draw, so the measure cannot drift
  // from what players see.
  TextTex* t = GetText(text, std::min(px, kMaxFontPx), std::max(0, wrapWidth), TextAlign::Left);
  if (!t) return FontFor(std::min(px, kMaxFontPx)) ? std::optional<Vec2>(Vec2{}) : std::nullopt;
  return Vec2{static_cast<float>(t->w), static_cast<float>(t->h)};
}

void SdlPlatform::PushClip(const SDL_FRect& r) {
  SDL_Rect c = Outer(r);
  if (!clipStack_.empty()) {
    SDL_Rect both;
    if (!SDL_IntersectRect(&c, &clipStack_.back(), &both)) both = {c.x, c.y, 0, 0};
    c = both;
  }
  clipStack_.push_back(c);
  ApplyClip();
}

void SdlPlatform::PopClip() {
  if (!clipStack_.empty()) clipStack_.pop_back();
  ApplyClip();
}

void SdlPlatform::ApplyClip() {
  if (clipStack_.empty() || Empty(clipStack_.back()))
    SDL_RenderSetClipRect(renderer_, nullptr);  // empty clips draw nothing: callers skip them
  else
    SDL_RenderSetClipRect(renderer_, &clipStack_.back());
}

SdlPlatform::TexturePtr SdlPlatform::MakeTexture(SDL_Texture* tex) {
  if (!tex) return nullptr;
  return TexturePtr(tex, SDL_DestroyTexture);
}

void SdlPlatform::TrimCaches(size_t incoming) {
  if (cachedBytes_ + incoming <= budget_) return;
  // Oldest first; what the current frame drew stays whatever it costs.
  evictable_.clear();
  for (auto it = looks_.begin(); it != looks_.end(); ++it)
    if (it->second.used < drawCount_) evictable_.push_back({it->second.used, it, texts_.end()});
  for (auto it = texts_.begin(); it != texts_.end(); ++it)
    if (it->second.c.used < drawCount_) evictable_.push_back({it->second.c.used, looks_.end(), it});
  std::sort(evictable_.begin(), evictable_.end(),
            [](const Evictable& a, const Evictable& b) { return a.used < b.used; });
  for (const Evictable& v : evictable_) {
    if (cachedBytes_ + incoming <= budget_) break;
    if (v.look != looks_.end()) {
      cachedBytes_ -= v.look->second.bytes;
      looks_.erase(v.look);
    } else {
      cachedBytes_ -= v.text->second.c.bytes;
      texts_.erase(v.text);
    }
  }
  evictable_.clear();
}

void SdlPlatform::EndFrameCaches() {
  // A large picture that only served to make its copy at the size it is
  // drawn is not kept beside that copy.
  for (auto it = looks_.begin(); it != looks_.end();) {
    const Cached& c = it->second;
    const bool own = it->first.w == 0;
    if (own && c.bytes >= kLargePictureBytes && c.used == drawCount_ && c.drawn != drawCount_) {
      cachedBytes_ -= c.bytes;
      it = looks_.erase(it);
    } else {
      ++it;
    }
  }
  if (drawCount_ - lastEvict_ >= kKeepFrames) {
    lastEvict_ = drawCount_;
    for (auto it = looks_.begin(); it != looks_.end();) {
      if (it->second.used + kKeepFrames < drawCount_) {
        cachedBytes_ -= it->second.bytes;
        it = looks_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
      if (it->second.c.used + kKeepFrames < drawCount_) {
        cachedBytes_ -= it->second.c.bytes;
        it = texts_.erase(it);
      } else {
        ++it;
      }
    }
  }
  TrimCaches(0);
}

void SdlPlatform::FreeRenderCaches() {
  // The pictures' sizes and faults stay known; their textures are made again
  // on demand.
  looks_.clear();
  texts_.clear();
  cachedBytes_ = 0;
}

SdlCacheStats SdlPlatform::Stats() const {
  SdlCacheStats s = stats_;
  s.bytes = cachedBytes_;
  s.budget = budget_;
  s.textures = 0;
  for (const auto& [key, c] : looks_) s.textures += c.tex ? 1 : 0;
  for (const auto& [key, t] : texts_) s.textures += t.c.tex ? 1 : 0;
  return s;
}

}  // namespace eng::sdl

namespace eng {

std::optional<SdlCacheStats> CacheStats(const Platform& platform) {
  if (const auto* sdl = dynamic_cast<const sdl::SdlPlatform*>(&platform)) return sdl->Stats();
  return std::nullopt;
}

}  // namespace eng
