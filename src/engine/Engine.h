// The game's engine layer: scene objects, components, timed continuations,
// tweens, widgets, input, camera, resources, audio, files and the log.
// Game code talks only to this header; SDL lives behind Platform.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "engine/Signal.h"

namespace eng {

struct Vec2 {
  float x = 0, y = 0;
  bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};

struct Color {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Color&) const = default;
};

// x, y is the top-left corner; y grows downward (screen convention).
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  bool operator==(const Rect&) const = default;
};

// Reference canvas: UI is laid out for 1080 units of height and scaled by
// screen height, so widths in canvas units vary with the aspect ratio.
inline constexpr float kCanvasRefHeight = 1080.0f;
// Down to this width (a 19.5:9 phone held upright): on a taller screen the
// canvas keeps this width and grows in height instead, so the windows drawn
// for those phones are not squeezed narrower than they can hold.
inline constexpr float kCanvasMinWidth = 498.0f;
// Fixed frame length of the virtual clock (headless and offscreen).
inline constexpr float kFixedFrame = 1.0f / 60.0f;

class Engine;
class Component;
struct Node;  // the engine's own record behind a SceneObject (not for game code)

// Which coordinate system a scene object lives in. World objects are placed in
// scene units and seen through the map camera; UI objects are laid out in
// canvas units by their RectLayout, relative to their parent's rectangle.
enum class Space : uint8_t { World, UI };

enum class TextAlign : uint8_t { Left, Center, Right };

// How a picture fills the rectangle it is drawn in: stretched to it, or
// covering it at the picture's own aspect, cropped around a focus (backdrops).
enum class ImageFit : uint8_t { Stretch, Cover };

// The part of a picture of `picture` pixels that covers a box of `box`'s
// aspect, around `focus` (fractions of the picture), in the picture's whole
// pixels: what ImageFit::Cover draws.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};
PixelRect CoverCrop(int pictureW, int pictureH, Vec2 box, Vec2 focus);

// Layout rectangle of a UI object, in canvas units, relative to the parent's
// rectangle: corner = parent corner + anchor * parent size + offset.
// Canvas y grows downward like the screen, so anchorMin (0, 0) is top left.
struct RectLayout {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 offsetMin{-50, -50};
  Vec2 offsetMax{50, 50};
  // Largest size, 0 for none: a rectangle stretched by its anchors stops
  // growing there and stays centred where the stretch would put it.
  Vec2 maxSize{0, 0};
  bool operator==(const RectLayout&) const = default;
};

// Arrangement of a container's children (scroll lists, icon rows).
struct LayoutGroup {
  enum class Kind : uint8_t { None, Vertical, Horizontal, Grid } kind = Kind::None;
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  float padding = 0;
  int columns = 1;  // Grid only
  bool operator==(const LayoutGroup&) const = default;
};

using ObjectId = uint64_t;  // index in the low 32 bits, generation in the high 32

// Weak handle to a scene object: it goes invalid when the object is destroyed,
// and every operation on an invalid handle is a harmless no-op (getters return
// empty values). Never keep a Node* across frames; keep one of these.
class SceneObject {
 public:
  SceneObject() = default;
  explicit SceneObject(ObjectId id) : id_(id) {}

  bool IsValid() const;
  explicit operator bool() const { return IsValid(); }
  bool operator==(const SceneObject& o) const { return id_ == o.id_; }
  ObjectId Id() const { return id_; }

  // Identity and hierarchy.
  const std::string& GetName() const;
  void SetName(std::string name);
  SceneObject GetParent() const;
  // Re-parents as the last child; the local transform is kept. An invalid
  // parent makes the object a scene root.
  void SetParent(SceneObject parent);
  std::vector<SceneObject> GetChildren() const;
  size_t ChildCount() const;
  SceneObject GetChild(size_t index) const;  // invalid handle when out of range
  // Direct child by name, or a path "a/b/c" of names below this object.
  SceneObject Find(std::string_view path) const;
  // Destroys the object and its subtree now: handles go invalid at once, the
  // components are told (OnDestroy) and every timed continuation or tween
  // owned by the subtree is ended. Memory is released at the end of the frame
  // so a component may safely destroy its own object.
  void Destroy();
  void DestroyChildren();

  // Transform, in the parent's coordinates (scene units for World objects).
  // A UI object's local position shifts its laid-out rectangle, and so its
  // children, by that many canvas units (y downward).
  Vec3 GetLocalPosition() const;
  void SetLocalPosition(Vec3 p);
  Vec3 GetLocalScale() const;
  void SetLocalScale(Vec3 s);
  Space GetSpace() const;

  // Shown state. Hiding an object ends the timed continuations owned by it
  // and by everything below it.
  bool IsActiveSelf() const;
  bool IsActiveInHierarchy() const;
  void SetActive(bool active);

  // Picture ("Img/..."): a sprite for World objects, an image for UI objects.
  void SetPicture(std::string path);
  const std::string& GetPicture() const;
  // The grey look of a picture, set directly.
  void SetGrey(bool grey);
  bool IsGrey() const;
  // Draws the picture through a material made from a shader the game has
  // registered (Engine::RegisterShader); an empty name draws it plain. An
  // unknown shader is logged once and draws plain.
  void SetMaterial(std::string_view shader);
  void SetColor(Color c);  // tint of the picture
  // focus: the point of the picture (fractions, 0,0 top left) that a cover
  // crop keeps in the middle as far as the picture reaches.
  void SetImageFit(ImageFit fit, Vec2 focus = {0.5f, 0.5f});
  ImageFit GetImageFit() const;
  Vec2 GetImageFitFocus() const;
  Color GetColor() const;
  // World sprite size in scene units; {0, 0} means the picture's own size at
  // 100 pixels per unit.
  void SetSpriteSize(Vec2 size);
  Vec2 GetSpriteSize() const;
  // Drawing order among siblings of World objects, and among scene roots
  // (which also decides which UI is hit first): higher is drawn later.
  void SetSortOrder(int order);

  // Text (UTF-8). A UI object with a text draws it inside its rectangle.
  void SetText(std::string utf8);
  const std::string& GetText() const;
  bool HasText() const;
  void SetTextStyle(int fontSize, Color color, TextAlign align = TextAlign::Center);
  void SetTextColor(Color color);
  Color GetTextColor() const;
  // The size alone, in canvas units (a label that shrinks to hold a long figure).
  void SetFontSize(int fontSize);
  int GetFontSize() const;

  // UI layout.
  void SetLayout(const RectLayout& layout);
  RectLayout GetLayout() const;
  // Keeps the anchors and the centre, changes the size (canvas units).
  void SetSize(Vec2 size);
  Vec2 GetSize() const;  // size the layout gives, in canvas units
  void SetLayoutGroup(const LayoutGroup& group);
  // Rectangle on screen in pixels, as last laid out (UI objects only).
  Rect ScreenRect() const;
  // Contents laid out for a rectangle of at least designSize canvas units:
  // when this object is smaller, everything below it (offsets, sizes, texts)
  // shrinks by one factor so the layout keeps its shape. {0, 0}: no fit.
  void SetContentFit(Vec2 designSize);
  // The factor this object's layout offsets and text are drawn at (the
  // product of the fits above it), as last laid out; 1 without a fit.
  float UiScale() const;
  // Font size in screen pixels this object's text is drawn at.
  int TextPixels() const;

  // Pointer handling on UI objects. A click fires when the pointer goes up
  // over the object it went down on. bindName ("LobbyScene.onBtnNewClicked")
  // names the handler for the automation interface.
  void SetOnClick(std::function<void()> onClick, std::string bindName = {});
  const std::string& GetBindName() const;
  bool HasOnClick() const;
  // Invokes the click handler as a tap would (used by the automation).
  void Click() const;
  // Whether the object catches the pointer (and so hides what lies under it).
  // Objects with a picture or a click handler catch it by default.
  void SetRaycastTarget(bool catches);
  void SetOnBeginDrag(std::function<void(Vec2 screenPos)> cb);
  // Whether a tap or a drag on it does something (a bound click or a drag).
  bool IsControl() const;
  void SetOnEndDrag(std::function<void(Vec2 screenPos)> cb);

  // Slider: a value from 0 to 1, changed by dragging across the object.
  void MakeSlider(std::function<void(float)> onChange);
  // Whether a drag that starts on it is its own (drag handlers or a scroll
  // container).
  bool IsDragTarget() const;
  void SetSliderValue(float v);  // does not call onChange
  float GetSliderValue() const;
  bool IsSlider() const;
  // Sets the value and tells the slider, as a drag ending there would.
  void DragSliderTo(float v) const;

  // Scroll container: children laid out by the LayoutGroup scroll vertically
  // when dragged or with the mouse wheel.
  void MakeScrollContainer();
  bool IsScrollContainer() const;
  void SetScrollOffset(float canvasUnits);
  float GetScrollOffset() const;

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;

 private:
  static void Seen(Node* n);
  static void Moved(Node* n);
  Component* AddComponentImpl(std::unique_ptr<Component> c, std::type_index type);
  Component* GetComponentImpl(std::type_index type) const;
  ObjectId id_ = 0;
};

// Behaviour attached to a scene object. Awake runs inside AddComponent; Start
// runs once, after the operation that created the component has returned (at
// the next start-up point of the frame, or right after a scene is built);
// Update runs every frame while the object is active in the hierarchy;
// OnDestroy runs when the object is destroyed.
class Component {
 public:
  virtual ~Component() = default;
  // Runs inside AddComponent, once the owner is set.
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update(float /*dt*/) {}
  virtual void OnDestroy() {}
  SceneObject Owner() const { return owner_; }

 private:
  friend class SceneObject;
  friend class Engine;
  SceneObject owner_;
  bool started_ = false;
};

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
  return static_cast<T*>(AddComponentImpl(std::make_unique<T>(std::forward<Args>(args)...),
                                          std::type_index(typeid(T))));
}

template <class T>
T* SceneObject::GetComponent() const {
  return static_cast<T*>(GetComponentImpl(std::type_index(typeid(T))));
}

// A continuation waiting for its time. The handle can cancel it; it is also
// ended when its owner is destroyed or hidden.
struct TimerId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

// A sound played through one of the two channels, as recorded for the
// automation interface.
struct PlayedSound {
  std::string channel;  // "music" or "effect"
  std::string path;
};

// Keys the game reads. The platform folds W A S D into the arrows, and both
// F11 and Alt+Enter into Fullscreen (that Enter is then no Enter).
enum class Key : uint8_t { Up, Down, Left, Right, Enter, Space, Escape, Fullscreen };

inline constexpr uint32_t KeyBit(Key k) { return uint32_t{1} << static_cast<uint8_t>(k); }

// Input gathered by the platform for one frame.
struct InputFrame {
  bool quit = false;
  bool pointerDown = false;  // primary pointer went down during this frame
  bool pointerUp = false;    // ... and went up during this frame
  bool pointerHeld = false;  // pressed at the end of the frame
  Vec2 downPos;              // where it went down (screen pixels, top left origin)
  Vec2 upPos;
  Vec2 pos;                  // latest position
  float wheel = 0;           // scroll wheel, positive up
  bool back = false;         // the back key (Escape, or a phone's back button)
  uint32_t keysDown = 0;     // KeyBit of each key that went down this frame (not the system's repeats)
  uint32_t keysHeld = 0;     // KeyBit of each key pressed at the end of the frame
  bool KeyDown(Key k) const { return (keysDown & KeyBit(k)) != 0; }
  bool KeyHeld(Key k) const { return (keysHeld & KeyBit(k)) != 0; }
  bool hover = false;        // a mouse is over the window at pos (buttons light up under it)
  std::optional<Vec2> resized;  // new window size in pixels
  bool redraw = false;          // the window's picture was lost (uncovered, device reset)
  // The game was sent to the background (a phone's home key, a hidden page):
  // it may be ended there without another word.
  bool background = false;
};

// The backend: the SDL window, the offscreen renderer or nothing at all.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual const char* Name() const = 0;
  virtual Vec2 ScreenSize() const = 0;
  // Gathers the input of one frame. The window may wait up to waitSeconds
  // for the first event (infinity: until one comes), as nothing is due
  // before then; the other backends never wait.
  virtual InputFrame PollInput(double waitSeconds) = 0;
  // Seconds the last frame took: real time in the window, kFixedFrame else.
  virtual float FrameSeconds() = 0;
  // Seconds the last frame really took, a stall included, for what counts
  // time on the wall (the advert cool-down): FrameSeconds may cap a stall so
  // that animations do not leap. nullopt: FrameSeconds caps nothing.
  virtual std::optional<float> ElapsedSeconds() { return std::nullopt; }
  // Ends every frame. changed: something shown differs from the frame drawn
  // last; the window draws and presents only then.
  virtual void Render(const Engine& engine, bool changed) = 0;
  virtual bool SaveScreenshot(const std::string& file) { (void)file; return false; }
  // Puts the window into or out of full-screen on the desktop; nothing
  // where there is no window. The new size comes as a resize.
  virtual void SetFullscreen(bool fullscreen) { (void)fullscreen; }
  // Picture size in pixels, or nullopt when it cannot be loaded or the
  // backend decodes no pictures.
  virtual std::optional<Vec2> PictureSize(const std::string& path) { (void)path; return std::nullopt; }
  // Size in pixels of a text drawn at px pixels in the game's font, broken
  // into lines as the renderer breaks them for a box wrapWidth pixels wide
  // (0: only at its newlines); nullopt when the backend has no font.
  virtual std::optional<Vec2> MeasureText(const std::string& text, int px, int wrapWidth) {
    (void)text; (void)px; (void)wrapWidth;
    return std::nullopt;
  }
  // Audio. Volumes are 0 to 1.
  virtual void PlayMusic(const std::string& path, float volume) { (void)path; (void)volume; }
  virtual void PlayEffect(const std::string& path, float volume) { (void)path; (void)volume; }
  virtual void SetMusicVolume(float volume) { (void)volume; }
  // Called after `path`, a file of the data directory, has been replaced.
  // Where files live in memory until copied to lasting storage (the
  // browser), the copy of that file alone starts here; false (with the
  // reason) when that storage is refused, so the save is reported as failed.
  virtual bool KeepData(const std::string& path, std::string* why) {
    (void)path;
    (void)why;
    return true;
  }
};

// The system calls behind Engine::WriteFile. Tests hand an engine one that
// fails a chosen step (SetFileOps), so every failure path of a save runs
// without a broken disk. Each returns what the POSIX call does (-1 and errno
// on failure).
class FileOps {
 public:
  virtual ~FileOps() = default;
  // Made where missing, each new folder private to the user (0700).
  virtual int MakeDirs(const std::string& dir);
  // Creates a new file for reading and writing, private to the user; an
  // existing name, a link above all, is never opened (EEXIST).
  virtual int Open(const std::string& path);
  virtual long Write(int fd, const char* data, size_t size);
  virtual int Sync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const std::string& from, const std::string& to);
  virtual int Remove(const std::string& path);
};

// The per-user data directory of the game, the same in every backend:
// $XDG_DATA_HOME/pilgrim-studio/pilgrim, else ~/.local/share/pilgrim-studio/pilgrim
// (where SDL keeps a game's preferences on Linux), else that folder under the
// temporary directory.
std::string DefaultDataDir();

struct EngineOptions {
  std::string resRoot = "res";  // resource root
  std::string dataDir;          // private data directory; empty: DefaultDataDir()
};

// Why a folder cannot serve as the private data directory ("" when it can):
// it is no directory, or another user owns it and could read or replace the
// saves in it. Checked for the default folder's own parent too, which may lie
// in the shared temporary directory.
std::string DataDirFault(const std::string& dir);

class Engine {
 public:
  Engine(std::unique_ptr<Platform> platform, EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine (the last one constructed and not yet destroyed).
  static Engine& Get();
  static bool Exists();

  Platform& GetPlatform() { return *platform_; }
  const EngineOptions& Options() const { return options_; }

  // --- Frames -------------------------------------------------------------
  // One frame, in this order: a pending scene load; input and the frame
  // duration; frameBegun; leaving, for a frame that closes the game (which
  // then ends there) or sends it to the background; layout; pointer-down (press, slider); Start of new components;
  // Update of every active component (so the map reads a pointer that went
  // down before any click of the same frame is handled, as on a device where
  // down and up are frames apart); pointer-up (click, drag end); tweens; due
  // continuations; a scene load requested meanwhile; Start of new components;
  // release of destroyed objects; rendering. Returns false when quit was
  // asked.
  bool Frame();
  // Like Frame, with the given input instead of the platform's (automation).
  bool Frame(const InputFrame& input);
  // The same, lasting exactly `seconds` of the clock whatever the platform's
  // says, of which `wallSeconds` passed on the wall (more after a stall).
  bool Frame(const InputFrame& input, float seconds, float wallSeconds);
  // Heard at the start of every frame, once its length is known and before
  // anything acts on its input: what a recording of the session writes down.
  Signal<const InputFrame&, float, float> frameBegun;
  // The moments the system may end the game without asking: the window is
  // closed, or the game is sent to the background. Heard before the frame
  // of that input does anything else; the game keeps what it must keep, the
  // engine writes nothing of its own.
  enum class Leave : uint8_t { Close, Background };
  Signal<Leave> leaving;
  // For a backend that hears of it outside a frame (a page being hidden,
  // which may never draw another frame).
  void AnnounceLeaving(Leave why) { leaving.Emit(why); }
  // Frames that changed something shown: the ones the window draws.
  uint64_t DrawnFrames() const { return drawn_; }
  // Seconds the next frame may wait for input: 0 while something moves (a
  // tween, a frame that changed something, a component that asked), else
  // until the next continuation is due, else forever.
  double NextFrameDue() const;
  // A component whose work depends on time alone (a countdown) keeps the
  // frames coming; asked for each frame anew.
  void RequestFrame() { frameRequested_ = true; }
  float DeltaTime() const { return deltaTime_; }  // duration of the last frame
  // The same, uncapped: how long the last frame really took (Platform::ElapsedSeconds).
  float ElapsedDeltaTime() const { return elapsedDeltaTime_; }
  double Time() const { return time_; }          // sum of frame durations
  uint64_t FrameCount() const { return frameCount_; }

  // --- Scenes -------------------------------------------------------------
  void RegisterScene(std::string name, std::function<void()> build);
  // Records the request; the load happens after the current operation has
  // returned, at the end of the current frame step (or on the next Frame).
  // The scene being left is hidden at once (its persistent roots aside), so
  // none of its continuations or updates runs after the request.
  void LoadScene(std::string name);
  // Applies a pending scene load now. Called by Frame; exposed for tests.
  void ApplyPendingLoad();
  const std::string& LoadedSceneName() const { return loadedScene_; }
  bool HasPendingLoad() const { return pendingScene_.has_value(); }
  // A persistent object (and its subtree) survives scene loads.
  void MarkPersistent(SceneObject root);

  // --- Objects and templates ----------------------------------------------
  SceneObject CreateObject(std::string name, SceneObject parent = {}, Space space = Space::World);
  // Named templates ("Prefab/..."). A template builder makes the object tree
  // under the given parent and returns its root.
  using TemplateBuilder = std::function<SceneObject(SceneObject parent)>;
  void RegisterTemplate(std::string name, TemplateBuilder builder);
  bool HasTemplate(const std::string& name) const;
  // A name without a template of its own goes to the fallback the game set,
  // which may build an object for it (an invalid handle: not its kind).
  // Names nobody builds give an empty object named after the template's last
  // part, logged once.
  SceneObject Instantiate(const std::string& templateName, SceneObject parent = {});
  using TemplateFallback = std::function<SceneObject(const std::string& templateName, SceneObject parent)>;
  void SetTemplateFallback(TemplateFallback fallback);
  // Every live object whose click handler is bound to bindName
  // ("LobbyScene.onBtnNewClicked"), in creation order.
  std::vector<SceneObject> FindBound(std::string_view bindName) const;
  // Scene roots in creation order (for rendering and the automation).
  std::vector<SceneObject> Roots() const;
  // Every live object whose name matches, in creation order.
  std::vector<SceneObject> FindAll(std::string_view name) const;
  // Every shown UI object a pointer can work on (a click handler, a slider,
  // drag handlers, a scroll container), roots in drawing order, each tree
  // depth first. Whether a press at its place reaches it is HitTest's answer.
  std::vector<SceneObject> ShownControls() const;
  // Live scene objects, pending continuations and running tweens: the
  // automation reports them so a leak shows as a number that keeps growing.
  size_t LiveObjectCount() const { return nodes_.size() - 1 - freeSlots_.size(); }
  size_t TimerCount() const { return timers_.size(); }
  size_t TweenCount() const { return tweens_.size(); }

  // --- Materials ------------------------------------------------------------
  enum class ShaderLook : uint8_t { Plain, Grey };
  // Names a shader for SceneObject::SetMaterial and the look it gives.
  void RegisterShader(std::string name, ShaderLook look);

  // --- Timed continuations and tweens -------------------------------------
  // Runs fn after `seconds` of frame time, unless the owner has been destroyed
  // or hidden meanwhile. A continuation is due in the first frame whose end
  // time reaches its deadline; one scheduled while the due continuations of a
  // frame are running waits for the next frame, even when already due.
  TimerId After(SceneObject owner, float seconds, std::function<void()> fn);
  void Cancel(TimerId id);
  bool IsPending(TimerId id) const;
  // Moves obj linearly from where it is drawn now to the local position
  // `target` over `seconds`. A new move of the same object replaces the old.
  void MoveTo(SceneObject obj, Vec3 target, float seconds);
  bool IsMoving(SceneObject obj) const;

  // --- Input, screen, camera ----------------------------------------------
  bool PointerDownThisFrame() const { return input_.pointerDown; }
  Vec2 PointerDownPosition() const { return input_.downPos; }
  Vec2 PointerPosition() const { return input_.pos; }
  const InputFrame& CurrentInput() const { return input_; }
  // Toggled by the Fullscreen key in the frame it went down.
  bool IsFullscreen() const { return fullscreen_; }
  // The UI object the pointer went down on while it is held (a button's
  // pressed look), and the one a mouse is over (its hover look).
  SceneObject PressedObject() const { return SceneObject(pressedObject_); }
  SceneObject HoveredObject() const { return input_.hover ? HitTest(input_.pos) : SceneObject(); }
  Vec2 ScreenSize() const;
  Rect SafeArea() const;  // the whole screen
  float CanvasScale() const;  // screen pixels per canvas unit
  Vec2 CanvasSize() const;    // the screen in canvas units
  // Map camera: orthographic, centred on the scene origin, CameraViewHeight()
  // units from the bottom to the top of the screen. z is always 0. The game
  // sets the height to what its world needs in view.
  void SetCameraViewHeight(float units);
  float CameraViewHeight() const { return cameraViewHeight_; }
  // A veil over the whole world (the floor and what stands on it), under
  // every UI object: 0 none, 1 the world hidden. It is only drawn: it takes
  // no pointer, holds no timer and changes nothing the game reads.
  void SetWorldVeil(float opacity);
  float WorldVeil() const { return worldVeil_; }
  Vec3 ScreenToWorld(Vec2 screenPx) const;
  Vec2 WorldToScreen(Vec3 world) const;
  // World transform of a World object (position and scale through parents).
  Vec3 WorldPosition(SceneObject obj) const;
  Vec3 WorldScale(SceneObject obj) const;
  // Lays out every UI object for the current screen (done every frame).
  void UpdateLayout();
  // Topmost active UI object that catches the pointer at the screen point.
  SceneObject HitTest(Vec2 screenPx) const;
  // Pixel size of a UI object's text as the renderer draws it in its
  // rectangle (wrapped to its width); nullopt without a font (headless).
  std::optional<Vec2> MeasureText(SceneObject textObject) const;

  // --- Resources ----------------------------------------------------------
  // Text resource at path + ".xml" under the resource root (the tables).
  std::optional<std::string> LoadTextResource(std::string_view path) const;
  // The file LoadTextResource reads for path (override or resource root),
  // whether or not it exists; used to name the file in error messages.
  std::string TextResourceFile(std::string_view path) const;
  // Overrides the file of one resource path (custom towers: --cfg).
  void OverrideTextResource(std::string path, std::string file);
  // Absolute-ish file name of a resource path with the given extensions tried
  // in order ("Img/UI/bg" -> "res/Img/UI/bg.png"); nullopt when none exists.
  std::optional<std::string> ResolveResource(std::string_view path,
                                             std::initializer_list<std::string_view> exts) const;
  // Logs "missing picture: PATH" once per path; the renderer calls this.
  void ReportMissingPicture(const std::string& path) const;
  // Whether a resource path stays inside the resource root (no absolute
  // path, no ".." part); a refused one is logged once. Every resolve above
  // asks this first.
  bool AllowedResourcePath(std::string_view path) const;

  // --- Audio --------------------------------------------------------------
  void PlayMusic(const std::string& path);   // loops, restarts from the top
  void PlayEffect(const std::string& path);  // once; effects overlap
  float MusicVolume() const { return musicVolume_; }
  float EffectVolume() const { return effectVolume_; }
  void SetMusicVolume(float v);
  void SetEffectVolume(float v);
  const std::string& CurrentMusic() const { return currentMusic_; }

  // --- Files (private data directory) ------------------------------------
  const std::string& DataDir() const { return dataDir_; }
  bool FileExists(const std::string& path) const;
  // Why the data directory was refused at start ("" when it serves); every
  // write into it then fails with this reason.
  const std::string& DataDirRefused() const { return dataDirRefused_; }
  // Reads back a finished file before it replaces the old one: a fault ("" for
  // none) refuses the write and the old file stays.
  using WrittenCheck = std::function<std::string(std::string_view written)>;
  // Replaces the file whole or not at all: written to a temporary file of its
  // own beside it, synced, read back and checked, and renamed over it, while
  // an advisory lock on the folder keeps other games' writes out. On failure,
  // `error` (when given) says which step failed and why.
  bool WriteFile(const std::string& path, const std::string& contents, std::string* error = nullptr,
                 const WrittenCheck& check = {}) const;
  // nullptr: the real system calls.
  void SetFileOps(std::shared_ptr<FileOps> ops);
  // Files WriteFile has replaced since start: a reader that checks what was
  // written (the monkey) looks again only when this moved.
  uint64_t FilesWritten() const { return filesWritten_; }
  std::optional<std::string> ReadFile(const std::string& path) const;
  // Reads no more than maxBytes + 1 bytes: a longer result tells the caller
  // that the file is over its limit without reading all of it.
  std::optional<std::string> ReadFile(const std::string& path, size_t maxBytes) const;

  // --- Log ----------------------------------------------------------------
  void Log(std::string line);
  // Lines and sounds since the previous Take (the automation's state dump),
  // the newest few thousand of each; lines that were not kept are counted in
  // one line first.
  std::vector<std::string> TakeLog();
  std::vector<PlayedSound> TakeSounds();
  // The newest few thousand lines logged since start (tests).
  const std::vector<std::string>& AllLog() const { return allLog_; }
  // Lines logged since start. LogSince(serial) gives those logged after
  // LogSerial() returned serial, as far as they are still kept, without
  // taking them from the state dump.
  uint64_t LogSerial() const { return logSerial_; }
  std::vector<std::string> LogSince(uint64_t serial) const;
  void SetEchoLog(bool echo) { echoLog_ = echo; }

 private:
  friend class SceneObject;
  // The backends reach the nodes through it (engine/EngineInternal.h).
  friend struct EngineAccess;
  Node* Resolve(ObjectId id) const;  // nullptr when the handle is dead
  // One frame; its length from the platform's clock unless given.
  bool RunFrame(const InputFrame& input, std::optional<std::pair<float, float>> length);
  // Roots() as ids, in a list the engine keeps (no allocation once warm).
  const std::vector<ObjectId>& SortedRoots() const;
  // Makes the data directory where missing, judges it and clears the
  // temporary files of saves that a killed game left in it.
  void PrepareDataDir();
  struct Timer;
  struct Tween;
  void DispatchPointer();    // pointer-down half: press, slider, drag start, wheel
  void DispatchPointerUp();  // pointer-up half: click, drag end
  void SetScroll(Node* n, float offset);
  void RunUpdates(float dt);
  void RunTimers();
  void RunTweens(float dt);
  void StartNewComponents();
  void ReleaseDead();
  void DestroyNode(Node* n);
  void OnDeactivated(Node* n);
  // Layout (Layout.cpp). Marks n to be placed again, with its subtree.
  void MarkLayout(Node* n) const;
  // A change among parent's children moves their siblings when it arranges
  // them (cells, scrolled content).
  void MarkArrangement(Node* parent) const;
  void LayoutWorld(Node* n, const Rect& full, bool all);
  // Lays out n in its final canvas rectangle, then what is shown below it;
  // uiScale is the factor of the fits above n.
  void PlaceNode(Node* n, const Rect& canvasRect, float uiScale);
  void LayoutChildren(Node* n, bool force);
  float ChildFactor(const Node* n) const;
  // How far n's children are scrolled, its offset kept within its content
  // when store.
  float ScrollShift(Node* n, float k, bool store) const;
  // Places the stale subtree n lies in, if any, before n is read.
  void EnsureLaidOut(const Node* n) const;
  Rect RectFromParent(Node* n, float& k) const;
  void PlaceAll(Node* n, const Rect& rect, float uiScale) const;
  void PlaceAllWorld(Node* n) const;
  Vec2 ParentCanvasSize(const Node* n) const;

  std::unique_ptr<Platform> platform_;
  EngineOptions options_;
  std::string dataDir_;
  std::string dataDirRefused_;
  std::shared_ptr<FileOps> fileOps_;
  mutable uint64_t filesWritten_ = 0;
  std::vector<std::unique_ptr<Node>> nodes_;  // slot per index; nullptr when free
  std::vector<uint32_t> freeSlots_;
  std::vector<uint32_t> generations_;
  std::vector<uint64_t> serials_;  // per slot: creation order of the live node
  uint64_t nextSerial_ = 1;
  // Components added since the last start-up point, in the order added.
  std::vector<std::pair<ObjectId, Component*>> pendingStart_;
  Vec2 screenSize_;  // the platform's, then the latest resize
  std::unordered_set<std::string> unknownTemplates_;  // logged once each
  TemplateFallback templateFallback_;
  std::vector<std::pair<std::string, ShaderLook>> shaders_;
  std::unordered_set<std::string> unknownShaders_;  // logged once each
  float cameraViewHeight_ = 10.0f;
  float worldVeil_ = 0;
  // Something shown changed since the last frame was drawn.
  void NoteChange(const Node* n) const {
    if (!changed_ && ShownInHierarchy(n)) changed_ = true;
  }
  void NoteAnyChange() const { changed_ = true; }
  bool ShownInHierarchy(const Node* n) const;
  mutable bool changed_ = true;
  bool lastChanged_ = true;  // the frame before changed something shown
  bool frameRequested_ = false;
  uint64_t drawn_ = 0;
  uint64_t layoutPasses_ = 0;
  bool layoutAll_ = true;  // the canvas changed: every shown node is placed again
  std::vector<ObjectId> roots_;
  mutable std::vector<ObjectId> sortedRoots_;
  mutable std::vector<std::pair<ObjectId, bool>> hitStack_;  // HitTest's walk
  std::vector<std::unique_ptr<Node>> graveyard_;
  std::vector<std::pair<std::string, std::function<void()>>> scenes_;
  std::optional<std::string> pendingScene_;
  std::string loadedScene_;
  std::vector<std::pair<std::string, TemplateBuilder>> templates_;
  std::vector<std::unique_ptr<Timer>> timers_;
  // Scratch lists of the frame's walks, kept so a frame allocates nothing.
  std::vector<std::pair<ObjectId, Component*>> updateOrder_;
  std::vector<ObjectId> walkStack_;
  std::vector<std::pair<double, uint64_t>> dueTimers_;
  std::vector<std::unique_ptr<Tween>> tweens_;
  uint64_t nextTimer_ = 1;
  InputFrame input_;
  bool fullscreen_ = false;
  ObjectId pressedObject_ = 0;  // UI object the pointer went down on
  Vec2 pressPos_;               // where it went down
  float dragStartScroll_ = 0;   // scroll offset of dragObject_ when the drag began
  ObjectId dragObject_ = 0;
  bool dragging_ = false;
  float deltaTime_ = 0;
  float elapsedDeltaTime_ = 0;
  double time_ = 0;
  uint64_t frameCount_ = 0;
  std::vector<std::pair<std::string, std::string>> textOverrides_;
  mutable std::unordered_set<std::string> missingReported_;
  mutable std::unordered_set<std::string> refusedPaths_;
  float musicVolume_ = 0.6f;
  float effectVolume_ = 0.8f;
  std::string currentMusic_;
  std::vector<std::string> logSince_;
  std::vector<std::string> allLog_;
  std::vector<PlayedSound> soundsSince_;
  size_t logDropped_ = 0;  // lines gone from logSince_ before a TakeLog
  uint64_t logSerial_ = 0;
  bool echoLog_ = false;
};

// Shorthand for Engine::Get().
inline Engine& E() { return Engine::Get(); }

}  // namespace eng
