/*
 * Turns window descriptions into live windows and answers questions about those already built. The
 * wd helpers fill in widget descriptions; BuildWindow creates the objects in listed order, lets
 * the window bind them by path and its handlers by name, and then wires buttons and keys to those
 * handlers. A bad path or an unknown handler throws WindowError while the window is being built.
 * Afterwards two components work every frame, one for button looks and one for fitting beside the
 * HUD. The key, modal and point queries share one list of built windows, in which a later entry
 * counts as lying above an earlier one.
 */
#include "ui/WindowDesc.h"

#include <algorithm>
#include <cmath>

#include "ui/MapFrame.h"
#include "ui/WindowRoot.h"

namespace wd {

WidgetDesc Panel(std::string path, eng::RectLayout rect, std::string picture) {
  WidgetDesc w;
  w.kind = WidgetKind::Panel;
  w.path = std::move(path);
  w.rect = rect;
  w.picture = std::move(picture);
  return w;
}

WidgetDesc Image(std::string path, eng::RectLayout rect, std::string picture) {
  WidgetDesc w = Panel(std::move(path), rect, std::move(picture));
  w.kind = WidgetKind::Image;
  return w;
}

WidgetDesc Text(std::string path, eng::RectLayout rect, std::string text, int fontSize, eng::Color color,
                eng::TextAlign align) {
  WidgetDesc w;
  w.kind = WidgetKind::Text;
  w.path = std::move(path);
  w.rect = rect;
  w.text = std::move(text);
  w.fontSize = fontSize;
  w.color = color;
  w.align = align;
  return w;
}

WidgetDesc Button(std::string path, eng::RectLayout rect, std::string caption, std::string handler, int fontSize) {
  // Starts as a Text so that the caption, its size, its dark colour and the default alignment land
  // in the fields MakeWidget reads for the caption child.
  WidgetDesc w = Text(std::move(path), rect, std::move(caption), fontSize, ui::kDark);
  w.kind = WidgetKind::Button;
  w.handler = std::move(handler);
  return w;
}

// Like the modifiers after it, this takes a description by value and returns the changed copy, so
// calls can be nested around one widget.
WidgetDesc Hidden(WidgetDesc w) {
  w.shown = false;
  return w;
}

// catchesPointer stays unset on a widget that doesn't come through here, and MakeWidget then
// leaves the object's own raycast setting alone.
WidgetDesc Through(WidgetDesc w) {
  w.catchesPointer = false;
  return w;
}

WidgetDesc Tinted(WidgetDesc w, eng::Color tint) {
  w.tint = tint;
  return w;
}

WidgetDesc Cover(WidgetDesc w, eng::Vec2 focus) {
  w.cover = true;
  w.coverFocus = focus;
  return w;
}

// Takes effect only when both sides of the size are above zero; MakeWidget ignores it otherwise.
WidgetDesc Fitted(WidgetDesc w, eng::Vec2 designSize) {
  w.fit = designSize;
  return w;
}

WidgetDesc OneOf(WidgetDesc w, std::string group) {
  w.oneOf = std::move(group);
  return w;
}

WidgetDesc Overhang(WidgetDesc w) {
  w.overhangs = true;
  return w;
}

WidgetDesc Samples(WidgetDesc w, std::vector<std::string> texts) {
  w.samples = std::move(texts);
  return w;
}

}  // namespace wd

namespace {

// The four looks of a button, followed every frame from the engine's pointer
// state. Hover and disabled without pictures of their own are tints of the
// normal picture.
class ButtonLooks : public eng::Component {
 public:
  explicit ButtonLooks(ButtonLook look) : look_(std::move(look)) {}
  void Update(float) override { Apply(); }
  void SetEnabled(bool enabled) {
    // The caption fades with the face, and gets its own colour back after;
    // only on a change, so a colour the window sets meanwhile survives.
    if (eng::SceneObject caption = Owner().Find("Text"); caption && enabled != enabled_) {
      // Saved only on the step from enabled to disabled. A second call with false would otherwise
      // store the grey as the caption's own colour.
      if (!enabled) captionColor_ = caption.GetTextColor();
      caption.SetTextColor(enabled ? captionColor_ : eng::Color{96, 90, 84, 255});
    }
    enabled_ = enabled;
    // Applied at once, so the new look doesn't wait for the next Update.
    Apply();
  }
  bool Enabled() const { return enabled_; }
  void Apply() {
    eng::Engine& e = eng::E();
    eng::SceneObject self = Owner();
    // A button with no click handler is drawn as disabled too, even while enabled_ is true.
    const bool disabled = !enabled_ || !self.HasOnClick();
    // Pressed while held over it: sliding off lets the button up, as the
    // release there will not click it either.
    const bool pressed = !disabled && e.CurrentInput().pointerHeld && e.PressedObject() == self &&
                         e.HitTest(e.PointerPosition()) == self;
    const bool hover = !disabled && !pressed && e.HoveredObject() == self;
    // Pointed at, not copied: this runs for every button every frame.
    const std::string* picture = &look_.normal;
    eng::Color tint{255, 255, 255, 255};
    if (disabled) {
      if (!look_.disabled.empty()) picture = &look_.disabled;
      else tint = {150, 150, 150, 255};
    } else if (pressed) {
      // Without a pressed picture the normal one stays, untinted, unlike the disabled and hover
      // cases.
      if (!look_.pressed.empty()) picture = &look_.pressed;
    } else if (hover) {
      if (!look_.hover.empty()) picture = &look_.hover;
      else tint = {255, 244, 214, 255};
    }
    if (self.GetPicture() != *picture) self.SetPicture(*picture);
    if (!(self.GetColor() == tint)) self.SetColor(tint);
  }

 private:
  ButtonLook look_;
  bool enabled_ = true;
  eng::Color captionColor_;
};

// "Box/Row/Icon" gives "Box/Row". A path without a slash gives an empty string, which BuildWidgets
// takes to mean directly under the window's root.
std::string ParentPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string LeafName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

eng::SceneObject MakeWidget(const WidgetDesc& w, eng::SceneObject parent) {
  eng::SceneObject o = eng::E().CreateObject(LeafName(w.path), parent, eng::Space::UI);
  o.SetLayout(w.rect);
  switch (w.kind) {
    case WidgetKind::Panel:
    case WidgetKind::Image:
    case WidgetKind::Slider:
    case WidgetKind::Scroll:
      if (!w.picture.empty()) o.SetPicture(w.picture);
      break;
    case WidgetKind::Text:
      o.SetTextStyle(w.fontSize, w.color, w.align);
      o.SetText(w.text);
      break;
    case WidgetKind::Button:
      o.SetPicture(w.look.normal);
      // The caption is a child, so the button's own picture and the text
      // are laid out independently (and the dump names it "Text").
      if (!w.text.empty()) {
        // ButtonLooks finds the caption by this name when it greys it, so the two must stay the
        // same.
        eng::SceneObject caption = eng::E().CreateObject("Text", o, eng::Space::UI);
        caption.SetLayout(ui::Fill());
        caption.SetTextStyle(w.fontSize, w.color, w.align);
        caption.SetText(w.text);
      }
      break;
  }
  if (!(w.tint == eng::Color{255, 255, 255, 255})) o.SetColor(w.tint);
  if (w.cover) o.SetImageFit(eng::ImageFit::Cover, w.coverFocus);
  if (w.fit.x > 0 && w.fit.y > 0) o.SetContentFit(w.fit);
  if (w.kind == WidgetKind::Scroll) o.MakeScrollContainer();
  if (w.catchesPointer) o.SetRaycastTarget(*w.catchesPointer);
  if (!w.shown) o.SetActive(false);
  return o;
}

// The height of a window's boxes as described (its pictured top-level
// widgets placed about a point of the screen), margins included; 0 for a
// window whose boxes stretch with the screen.
float BoxHeight(const WindowDesc& desc) {
  float h = 0;
  for (const WidgetDesc& w : desc.widgets) {
    const eng::RectLayout& l = w.rect;
    // Leaves out nested widgets, those without a picture and those whose anchors differ, which
    // stretch with the parent.
    if (w.path.find('/') != std::string::npos || w.picture.empty() || !(l.anchorMin == l.anchorMax)) continue;
    const float centre = (l.offsetMin.y + l.offsetMax.y) / 2;
    // An off-centre box counts as the band around its anchor that would hold it: offsets from -250
    // to 350 are 600 high with centre 50, which gives 600 + 100 = 700, and 716 with the margin
    // added below.
    h = std::max(h, l.offsetMax.y - l.offsetMin.y + 2 * std::abs(centre));
  }
  return h > 0 ? h + 16 : 0;
}

// Shrinks a window laid out for `design` into the room the HUD's panels
// leave it (ui::RoomBesideHud), so no box of it half covers a control of
// theirs: the floor's column beside the panels, the floor's square between
// the bands of an upright phone.
class FitBesideHud : public eng::Component {
 public:
  FitBesideHud(eng::Vec2 design, float boxHeight) : design_(design), boxHeight_(boxHeight) {}
  void Awake() override { Fit(); }
  // Repeated every frame because the HUD can appear or vanish, and the canvas change shape, while
  // the window is open.
  void Update(float) override { Fit(); }
  void Design(eng::Vec2 design, float boxHeight) {
    design_ = design;
    boxHeight_ = boxHeight;
    Fit();
  }

 private:
  void Fit() {
    const eng::Rect room = ui::RoomBesideHud();
    const eng::Vec2 canvas = eng::E().CanvasSize();
    eng::Vec2 fit = design_;
    // A larger design size makes the window smaller. With a design and a canvas both 1920 wide and
    // a room of 1280, fit.x becomes 2880, so 1920 design units cover 1280. With no HUD shown the
    // room is the whole canvas and the design goes through unchanged.
    if (room.w > 0 && room.w < canvas.x) fit.x = design_.x * canvas.x / room.w;
    // Measured from the boxes rather than the design height, and never below the design: boxes of
    // 716 on a canvas 1920 high with a room of 1200 ask for 1145.6. A boxHeight_ of 0 leaves the
    // height alone.
    if (room.h > 0 && room.h < canvas.y && boxHeight_ > 0) fit.y = std::max(fit.y, boxHeight_ * canvas.y / room.h);
    Owner().SetContentFit(fit);  // marks the layout only when it changed
  }
  eng::Vec2 design_;
  float boxHeight_;
};

// The result refers into the given table and is valid only as long as that table. BuildWindow's
// table lives in its local binder, so whatever must outlast the build has to hold a copy.
const std::function<void()>& FindHandler(const std::string& what, const std::string& className,
                                        const HandlerTable& handlers, const std::string& name) {
  for (const auto& [n, fn] : handlers) {
    if (n == name) return fn;
  }
  throw WindowError(what + ": " + className + " has no handler '" + name + "'");
}

}  // namespace

// Creates the widgets in the order given and returns them with their paths in that order. A parent
// must be listed before its children, since it is looked up among those already built.
std::vector<std::pair<std::string, eng::SceneObject>> BuildWidgets(const std::string& what,
                                                                   const std::vector<WidgetDesc>& widgets,
                                                                   eng::SceneObject parent) {
  std::vector<std::pair<std::string, eng::SceneObject>> built;
  const auto find = [&built](const std::string& path) -> const eng::SceneObject* {
    for (const auto& [p, o] : built) {
      if (p == path) return &o;
    }
    return nullptr;
  };
  for (const WidgetDesc& w : widgets) {
    // A slash at either end would leave an empty parent or leaf name.
    if (w.path.empty() || w.path.front() == '/' || w.path.back() == '/') {
      throw WindowError(what + ": bad widget path '" + w.path + "'");
    }
    // Two widgets with one path could not be told apart by later lookups, which go by path.
    if (find(w.path)) throw WindowError(what + ": widget '" + w.path + "' is described twice");
    const std::string parentPath = ParentPath(w.path);
    eng::SceneObject under = parent;
    if (!parentPath.empty()) {
      const eng::SceneObject* p = find(parentPath);
      if (!p) throw WindowError(what + ": widget '" + w.path + "' comes before its parent '" + parentPath + "'");
      under = *p;
    }
    built.emplace_back(w.path, MakeWidget(w, under));
  }
  return built;
}

// --- Binding -----------------------------------------------------------------

WindowBinder::WindowBinder(const WindowDesc& desc, eng::SceneObject root) : desc_(desc), root_(root) {}

// An empty path stands for the window's root. An unknown path throws, so a mismatch between a
// window's Bind and its description shows when the window is built, not when the widget is first
// used.
eng::SceneObject WindowBinder::Widget(const std::string& path) const {
  if (path.empty()) return root_;
  eng::SceneObject o = root_.Find(path);
  if (!o) throw WindowError(desc_.owner + ": " + desc_.className + " binds '" + path + "', which is not a widget");
  return o;
}

// Refuses a second function under the same name, because FindHandler returns the first match and
// the later one would silently never run.
void WindowBinder::Handler(const std::string& name, std::function<void()> fn) {
  for (const auto& [n, f] : handlers_) {
    if (n == name) throw WindowError(desc_.owner + ": handler '" + name + "' is bound twice");
  }
  handlers_.emplace_back(name, std::move(fn));
}

// The steps depend on their order: Bind looks widgets up, so they must exist first, and buttons,
// taps and keys are wired from the handlers that Bind registers. The window comes back hidden, and
// a WindowError from a step leaves the caller with no window.
std::unique_ptr<WindowRoot> BuildWindow(const WindowDesc& desc, eng::SceneObject parent) {
  if (!desc.create) throw WindowError(desc.owner + ": the description creates no window");
  std::unique_ptr<WindowRoot> wnd = desc.create();
  wnd->ownerName = desc.owner;
  // Only the address is kept, so the description must outlive the window.
  wnd->desc = &desc;

  eng::SceneObject go = eng::E().CreateObject(desc.className, parent, eng::Space::UI);
  go.SetLayout(ui::Fill());
  if (!desc.picture.empty()) {
    go.SetPicture(desc.picture);
    go.SetImageFit(eng::ImageFit::Cover, desc.pictureFocus);
  } else if (desc.modal) {
    // A modal window without a picture of its own gets a plain one tinted black at alpha 150 of
    // 255, which dims what lies behind it.
    go.SetPicture("Img/UI/white");
    go.SetColor({0, 0, 0, 150});
  }
  // A modal window catches every tap, so the lobby's or the HUD's buttons
  // under it cannot be pressed; others let taps through where they show
  // nothing.
  if (desc.modal) go.SetRaycastTarget(true);
  if (desc.fit.x > 0 && desc.fit.y > 0) {
    go.SetContentFit(desc.fit);
    // Added only for windows with a design size; SetWindowFit looks for this component to decide
    // how to apply a new one.
    go.AddComponent<FitBesideHud>(desc.fit, BoxHeight(desc));
  }
  go.SetActive(false);
  wnd->go = go;
  BuildWidgets(desc.owner, desc.widgets, go);
  if (desc.safeArea) go.AddComponent<SafeAreaPanel>();
  if (desc.passesTaps) {
    // Walks the whole tree with a stack, the root and button captions included. It runs after
    // BuildWidgets and so overrides each widget's own catchesPointer, but before Bind, so what
    // Bind sets is kept.
    std::vector<eng::SceneObject> todo{go};
    while (!todo.empty()) {
      eng::SceneObject o = todo.back();
      todo.pop_back();
      o.SetRaycastTarget(false);
      for (eng::SceneObject c : o.GetChildren()) todo.push_back(c);
    }
  }

  WindowBinder binder(desc, go);
  wnd->Bind(binder);
  BindButtons(desc.owner, desc.className, desc.widgets, go, binder.handlers_);
  if (!desc.tapHandler.empty()) {
    go.SetOnClick(FindHandler(desc.owner, desc.className, binder.handlers_, desc.tapHandler),
                  desc.className + "." + desc.tapHandler);
  }
  // The confirm key falls back to the tap handler. The cancel key falls back to the first listed
  // button whose handler has one of the known close names.
  std::string confirm = desc.confirmHandler.empty() ? desc.tapHandler : desc.confirmHandler;
  std::string cancel = desc.cancelHandler;
  if (cancel.empty()) {
    for (const WidgetDesc& w : desc.widgets) {
      if (w.kind == WidgetKind::Button && IsCloseHandlerName(w.handler)) {
        cancel = w.handler;
        break;
      }
    }
  }
  // An empty name or "-" yields an empty function, which TopWindowForKey reads as no action. Since
  // "-" isn't empty, it also stops the fallbacks above and so switches a key off on purpose.
  const auto keyAction = [&](const std::string& name) -> std::function<void()> {
    if (name.empty() || name == "-") return {};
    return FindHandler(desc.owner, desc.className, binder.handlers_, name);
  };
  wnd->confirmAction = keyAction(confirm);
  wnd->cancelAction = keyAction(cancel);
  return wnd;
}

// Goes through the component where there is one, because its next Update would overwrite a fit set
// directly on the root. The 16 matches the margin in BoxHeight, so pass the height without
// margins: 700 becomes 716. A height of 0 or less leaves the design's height as it is.
void SetWindowFit(eng::SceneObject root, eng::Vec2 design, float boxHeight) {
  if (auto* fit = root.GetComponent<FitBesideHud>()) {
    fit->Design(design, boxHeight > 0 ? boxHeight + 16 : 0);
  } else {
    root.SetContentFit(design);
  }
}

bool IsCloseHandlerName(const std::string& handler) {
  // Letter for letter as the windows spell them, slips included.
  static const char* const kNames[] = {"onBtnCloseClicked", "onBtnCloseClciked", "onCloseBtnClicked",
                                       "onBtnCancleClicked"};
  return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return handler == n; });
}

// Searches from the end of the list, the topmost window, and passes over hidden ones. A shown
// window without an action for the key lets the search go on beneath it unless it is modal; then
// the key does nothing, just as taps can't reach past it.
WindowRoot* TopWindowForKey(bool confirm) {
  const std::vector<BuiltWindow>& built = BuiltWindows();
  for (auto it = built.rbegin(); it != built.rend(); ++it) {
    WindowRoot* w = it->wnd;
    if (!w->go.IsActiveInHierarchy()) continue;
    if (confirm ? static_cast<bool>(w->confirmAction) : static_cast<bool>(w->cancelAction)) return w;
    if (it->desc->modal) return nullptr;
  }
  return nullptr;
}

// A button without a handler gets its looks but no click, and so is drawn disabled until something
// sets one.
void BindButtons(const std::string& what, const std::string& className, const std::vector<WidgetDesc>& widgets,
                 eng::SceneObject root, const HandlerTable& handlers) {
  for (const WidgetDesc& w : widgets) {
    if (w.kind != WidgetKind::Button) continue;
    eng::SceneObject o = root.Find(w.path);
    if (!w.handler.empty()) {
      o.SetOnClick(FindHandler(what, className, handlers, w.handler), className + "." + w.handler);
    }
    // Applied right away so the button has its proper look before the first Update.
    o.AddComponent<ButtonLooks>(w.look)->Apply();
  }
}

// Works only on buttons that BindButtons has given their looks; any other object throws.
void SetButtonEnabled(eng::SceneObject button, bool enabled) {
  ButtonLooks* looks = button.GetComponent<ButtonLooks>();
  if (!looks) throw WindowError("'" + button.GetName() + "' is not a described button");
  looks->SetEnabled(enabled);
  // A disabled button lets the tap fall to its panel, which does nothing.
  button.SetRaycastTarget(enabled);
}

// Reports only what SetButtonEnabled set. A button greyed for lack of a click handler, or an
// object without looks, gives false.
bool IsButtonDisabled(eng::SceneObject button) {
  const ButtonLooks* looks = button.GetComponent<ButtonLooks>();
  return looks != nullptr && !looks->Enabled();
}

// --- The built windows ----------------------------------------------------------

namespace {
// Kept inside a function so the list is constructed on first use, whatever the order in which
// other statics are set up.
std::vector<BuiltWindow>& Built() {
  static std::vector<BuiltWindow> built;
  return built;
}
}  // namespace

const std::vector<BuiltWindow>& BuiltWindows() { return Built(); }

// Replaces the whole list. Pointers got earlier from WindowOf or ModalWindowOver point into the
// old entries and must not be used after this.
void SetBuiltWindows(std::vector<BuiltWindow> windows) { Built() = std::move(windows); }

bool IsMapBlockedByWindow() {
  return std::any_of(Built().begin(), Built().end(),
                     [](const BuiltWindow& b) { return b.desc->blocksMap && b.wnd->IsShown(); });
}

// Climbs from the object itself through its parents until one is a window's root. Gives nullptr
// for an empty object or one outside the listed windows.
const BuiltWindow* WindowOf(eng::SceneObject o) {
  for (; o; o = o.GetParent()) {
    for (const BuiltWindow& b : Built()) {
      if (b.wnd->go == o) return &b;
    }
  }
  return nullptr;
}

const BuiltWindow* ModalWindowOver(eng::SceneObject o) {
  const std::vector<BuiltWindow>& built = Built();
  const BuiltWindow* own = WindowOf(o);
  // The search covers only entries after the object's own window: own at index 2 gives 3, so of
  // five windows 4 and 3 are checked. An object in no window gives 0, and the whole list is
  // searched.
  const size_t above = own != nullptr ? static_cast<size_t>(own - built.data()) + 1 : 0;
  // Compares before it decrements, so the unsigned index can count down to 0 without wrapping
  // inside the body.
  for (size_t i = built.size(); i-- > above;) {
    if (built[i].desc->modal && built[i].wnd->go.IsActiveInHierarchy()) return &built[i];
  }
  return nullptr;
}

bool IsPointOnShownWindow(eng::Vec2 screenPx) {
  // The hit test finds what catches the pointer. The search below adds pictures that are visible
  // but let taps through.
  if (eng::E().HitTest(screenPx)) return true;
  const auto covers = [screenPx](eng::SceneObject o) {
    return o.IsActiveInHierarchy() && !o.GetPicture().empty() && o.ScreenRect().Contains(screenPx);
  };
  for (const BuiltWindow& b : Built()) {
    if (!b.wnd->go.IsActiveInHierarchy() || b.desc->passesTaps) continue;
    if (covers(b.wnd->go)) return true;
    // Looks no deeper than the root's direct children, so a nested picture that sticks out of its
    // panel isn't counted here.
    for (eng::SceneObject panel : b.wnd->go.GetChildren()) {
      if (covers(panel)) return true;
    }
  }
  return false;
}
