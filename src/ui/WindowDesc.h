// Windows as data: each window is described once (its owner field, whether it
// blocks the map or dims what lies under it, and its widgets), one builder
// makes every window from its description, and the window class only binds
// its fields and handlers by name.
//
// How to add a window
// -------------------
// 1. The class, next to its service (src/shop/FlyWnd.h): derive from
//    WindowRoot, keep handles for the widgets the code changes, and override
//    Bind to bind them by path and to name every handler the description uses:
//
//      class FlyWnd : public WindowRoot {
//       public:
//        void onBtnCloseClicked();
//        eng::SceneObject text_Title;
//       protected:
//        void Bind(WindowBinder& b) override {
//          b.Field("bg/text_Title", text_Title);
//          b.Handler("onBtnCloseClicked", [this] { onBtnCloseClicked(); });
//        }
//      };
//
// 2. The description, in the same folder (a function returning a WindowDesc,
//    declared in the class's header; its .cpp includes ui/WindowDesc.h and
//    the service's header). The service field may be of the class's own
//    type or a WindowRoot*:
//
//      WindowDesc FlyWndDesc() {
//        WindowDesc d = WindowDesc::Of<FlyWnd>("FlySys.flyWnd", "FlyWnd", &FlySys::flyWnd);
//        d.blocksMap = true;
//        d.modal = true;
//        d.widgets = {
//            wd::Panel("bg", ui::At({0.5f, 0.5f}, {0, 0}, {1000, 700}), "Img/UI/panel"),
//            wd::Text("bg/text_Title", ui::At({0.5f, 0}, {0, 60}, {800, 70}), "飞行", 48, ui::kGold),
//            wd::Button("bg/btnClose", ui::At({1, 0}, {-60, 60}, {90, 90}), "×", "onBtnCloseClicked"),
//        };
//        return d;
//      }
//
// 3. One line in the registry list, src/app/WindowRegistry.cpp, at the
//    height it is drawn (later entries are drawn over earlier ones, so the
//    prompts stay last). Nothing else is wired by hand: GameRoot builds it,
//    hands it to the service field, and the automation names it by owner.
//
// blocksMap: map taps are ignored while it is shown (the map asks
// IsMapBlockedByWindow); tests/test_windows.cpp keeps the list of owners that
// must block. modal: a dimmed full-screen root that catches every tap, so
// nothing under the window can be pressed. A window that is neither lets taps
// through wherever it shows nothing that catches them.
//
// Widgets: Panel (a container, with or without a picture), Image, Text,
// Button (picture looks and a caption child named "Text"), Slider and Scroll
// (made a scroll container by the builder; the class gives it a LayoutGroup
// and calls MakeSlider in Bind). wd::Hidden, wd::Through, wd::Tinted,
// wd::Cover (a backdrop cropped to its box), wd::Fitted (contents that shrink
// on a narrow screen), wd::OneOf (alternatives that share a place),
// wd::Overhang (meant to reach past its parent) and wd::Samples (texts the
// code will show there) adjust a line. The object's name is the last part of
// its path, and the `state` dump keys texts and pictures by owner and that
// name, so keep names unique within a window: the parts of a repeated set
// carry their index ("text_priceVec[1]"), and tests/test_windows.cpp fails
// on two shown widgets of a window that share a name.
//
// Narrow and upright screens: the canvas is 1080 units high, so an upright
// phone is only about 500 units wide (never less than 498: a still taller
// screen gets a taller canvas instead, see kCanvasMinWidth). Give the window (WindowDesc::fit) or a
// panel (wd::Fitted) the size its layout needs; on a smaller screen it then
// shrinks as a whole, texts included, instead of spilling off the screen.
// ui::Band makes a title or a box as wide as the screen lets it be.
//
// Rectangles are on the 1920 x 1080 reference canvas (1080 units high, y
// downward), relative to the parent widget's rectangle; see ui::At and
// ui::Fill. A widget's path is its parent's path, a slash and its own name;
// parents come before their children. A path or a handler that does not
// resolve stops start-up with a WindowError naming the window, never a silent
// no-op. Rows of lists and other parts whose number is only known at run time
// are made in Bind (or later) under a bound container.
//
// Buttons get their pressed, hover and disabled looks from the builder
// (ButtonLook; SetButtonEnabled below). Their bind name, used by `press` in
// scripts, is "ClassName.handler". A window's own tap (a full-screen card that
// closes when touched) is WindowDesc::tapHandler.
//
// tests/test_windows.cpp runs over every registered window at landscape and
// upright shapes, so a new window is checked by adding it here: it must lie
// on the screen, keep every widget inside its parent, let no two widgets
// overlap (ancestors and wd::OneOf alternatives aside), find every picture
// under res/, and fit every text (and every wd::Samples text) in its box in
// the shipped font. Its messages name the window, the widget and the shape.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"
#include "ui/Ui.h"

class WindowRoot;

using HandlerTable = std::vector<std::pair<std::string, std::function<void()>>>;

enum class WidgetKind { Panel, Image, Text, Button, Slider, Scroll };

// The pictures of a button in its four states. An empty pressed, hover or
// disabled picture falls back to the normal one (tinted for hover and
// disabled, so a button with pictures of its own still has all four looks).
struct ButtonLook {
  std::string normal = "Img/UI/btn";
  std::string pressed = "Img/UI/btn_pressed";
  std::string hover = "Img/UI/btn_hover";
  std::string disabled = "Img/UI/btn_disabled";
};

struct WidgetDesc {
  WidgetKind kind = WidgetKind::Panel;
  std::string path;     // "bg/btnSure"
  eng::RectLayout rect = ui::Fill();
  std::string picture;  // Panel, Image, Slider, Scroll; Button: see look
  eng::Color tint{255, 255, 255, 255};
  std::string text;     // Text; Button: its caption
  int fontSize = 36;
  eng::Color color = ui::kCream;  // of the text
  eng::TextAlign align = eng::TextAlign::Center;
  std::string handler;  // Button: the name the class binds ("onBtnSureClicked")
  ButtonLook look;      // Button
  bool shown = true;    // false: built hidden (shown by the window's code)
  // Whether it catches the pointer; unset follows the engine's default
  // (pictures and buttons catch it). Panels over the map set false.
  std::optional<bool> catchesPointer;
  bool cover = false;   // the picture covers the rectangle at its own aspect (backdrops)
  eng::Vec2 coverFocus{0.5f, 0.5f};  // the part of it a narrow screen keeps
  // The smallest rectangle, in canvas units, the children are laid out for;
  // in a smaller one they all shrink by one factor (see SetContentFit).
  eng::Vec2 fit;
  // Widgets with the same non-empty tag are alternatives shown one at a
  // time, so they may lie over each other.
  std::string oneOf;
  // Reaches past its parent's edges on purpose (a portrait rising above its
  // dialogue box); it must still lie on the screen.
  bool overhangs = false;
  // Texts the code puts here at run time: each must fit the box too.
  std::vector<std::string> samples;
};

// A fault in a description or a bind: a programmer's error, reported at
// start-up with the window's owner field.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The services that own windows, by type: the composition root hands them to
// the descriptions, so a description names only its own service's field and
// never the root that holds every service.
class WindowOwners {
 public:
  template <class Svc>
  void Add(Svc& service) {
    services_[std::type_index(typeid(Svc))] = &service;
  }
  template <class Svc>
  Svc& Get(const std::string& owner) const {
    auto it = services_.find(std::type_index(typeid(Svc)));
    if (it == services_.end()) throw WindowError("window " + owner + ": its service is not among the owners");
    return *static_cast<Svc*>(it->second);
  }

 private:
  std::unordered_map<std::type_index, void*> services_;
};

struct WindowDesc {
  std::string owner;      // "MapSys.tishiWnd": the owning service field
  std::string className;  // "TiShiWnd": also the bind names of its handlers
  bool blocksMap = false; // map taps are ignored while it is shown
  bool modal = false;     // dims and catches every tap under it
  // Takes no tap at all, as a phone's toast: a tap where it shows reaches
  // the controls and the map beneath.
  bool passesTaps = false;
  bool safeArea = false;  // the root stretches over the usable screen rectangle
  // The HUD: its panels frame the floor, and a window with a fit shown over
  // the map shrinks to the floor's column instead of reaching under them
  // (ui/MapFrame.h).
  bool framesMap = false;
  std::string picture;    // the root's own picture (a full-screen backdrop, cropped to the screen)
  eng::Vec2 pictureFocus{0.5f, 0.5f};  // the part of it a narrow screen keeps
  // The canvas rectangle the widgets are laid out for; on a smaller screen
  // the whole window shrinks by one factor (also to keep clear of the HUD's
// panels, see framesMap). {0, 0}: laid out as it is.
  eng::Vec2 fit;
  std::string tapHandler; // the handler a tap on the window itself runs
  // What the keyboard does while this is the top window. Enter or Space runs
  // confirmHandler (unset: the tapHandler, so a card a tap moves on moves on
  // with a key too); Escape runs cancelHandler (unset: the handler of its
  // close or cancel button, when it has one by a usual name). "-" for none.
  std::string confirmHandler;
  std::string cancelHandler;
  std::vector<WidgetDesc> widgets;

  // Creates the class and hands the built window to its service's field.
  std::function<std::unique_ptr<WindowRoot>()> create;
  std::function<void(const WindowOwners&, WindowRoot&)> attach;

  // A description whose window of class Wnd goes to that field of its
  // service, e.g. Of<TiShiWnd>("MapSys.tishiWnd", "TiShiWnd", &MapSys::tishiWnd).
  template <class Wnd, class Svc, class Field>
  static WindowDesc Of(std::string owner, std::string className, Field* Svc::*field) {
    static_assert(std::is_convertible_v<Wnd*, Field*>, "the field cannot hold a window of this class");
    WindowDesc d;
    d.owner = std::move(owner);
    d.className = std::move(className);
    d.create = [] { return std::make_unique<Wnd>(); };
    d.attach = [field, name = d.owner](const WindowOwners& owners, WindowRoot& wnd) {
      owners.Get<Svc>(name).*field = static_cast<Wnd*>(&wnd);
    };
    return d;
  }
};

// What a window's Bind sees: its widgets by path and the table of its
// handlers. Every Field must name a built widget, every handler a widget's
// description names must be bound; the builder checks both.
class WindowBinder {
 public:
  WindowBinder(const WindowDesc& desc, eng::SceneObject root);

  // The widget at path ("" is the window's root); throws on an unknown path.
  eng::SceneObject Widget(const std::string& path) const;
  void Field(const std::string& path, eng::SceneObject& field) { field = Widget(path); }
  void Handler(const std::string& name, std::function<void()> fn);

  eng::SceneObject Root() const { return root_; }
  const WindowDesc& Desc() const { return desc_; }

 private:
  friend std::unique_ptr<WindowRoot> BuildWindow(const WindowDesc&, eng::SceneObject);
  const WindowDesc& desc_;
  eng::SceneObject root_;
  HandlerTable handlers_;
};

// Makes the window of desc under parent (hidden), lets the class bind, then
// wires every button and the window's own tap to the bound handlers.
// Throws WindowError on anything that does not resolve.
std::unique_ptr<WindowRoot> BuildWindow(const WindowDesc& desc, eng::SceneObject parent);

// Shorthands for the widget lines of a description.
namespace wd {
WidgetDesc Panel(std::string path, eng::RectLayout rect, std::string picture = {});
WidgetDesc Image(std::string path, eng::RectLayout rect, std::string picture);
WidgetDesc Text(std::string path, eng::RectLayout rect, std::string text, int fontSize = 36,
                eng::Color color = ui::kCream, eng::TextAlign align = eng::TextAlign::Center);
// A button with the standard looks and a dark caption.
WidgetDesc Button(std::string path, eng::RectLayout rect, std::string caption, std::string handler,
                  int fontSize = 40);
// Chainable tweaks: wd::Hidden(wd::Image(...)), wd::Through(wd::Panel(...)).
WidgetDesc Hidden(WidgetDesc w);
WidgetDesc Through(WidgetDesc w);  // lets the pointer through to what lies under it
WidgetDesc Tinted(WidgetDesc w, eng::Color tint);
WidgetDesc Cover(WidgetDesc w, eng::Vec2 focus = {0.5f, 0.5f});
WidgetDesc Fitted(WidgetDesc w, eng::Vec2 designSize);
WidgetDesc OneOf(WidgetDesc w, std::string group);
WidgetDesc Overhang(WidgetDesc w);
WidgetDesc Samples(WidgetDesc w, std::vector<std::string> texts);
}  // namespace wd

// The lobby's widgets (a scene, not a window, built by the same builder).
const std::vector<WidgetDesc>& LobbyWidgets();

// Makes the widgets below parent (the lobby, which is a scene and not a
// window, uses this too); returns them by path. Throws WindowError, naming
// `what`, on a path whose parent is not built before it or that repeats.
std::vector<std::pair<std::string, eng::SceneObject>> BuildWidgets(const std::string& what,
                                                                   const std::vector<WidgetDesc>& widgets,
                                                                   eng::SceneObject parent);

// Gives every button among widgets (built below root) its handler from the
// table, bound as "className.handler", and its four looks. Throws
// WindowError, naming `what`, on a handler the table lacks.
void BindButtons(const std::string& what, const std::string& className, const std::vector<WidgetDesc>& widgets,
                 eng::SceneObject root, const HandlerTable& handlers);

// The handler names that mean "close" or "cancel" (Escape runs them).
bool IsCloseHandlerName(const std::string& handler);

// The top shown window that answers Enter/Space (confirm) or Escape
// (cancel), walking down from the top; a modal window without that action
// stops the walk, as it hides what lies under it. Null when none answers.
WindowRoot* TopWindowForKey(bool confirm);

// The fit of a window built with one (WindowDesc::fit) when its code lays it
// out anew (a store turned upright): the design rectangle, and the height of
// its boxes (0: they stretch with the screen), which the room beside the HUD
// may shrink it by too.
void SetWindowFit(eng::SceneObject root, eng::Vec2 design, float boxHeight);

// The disabled look of a described button, which then ignores taps (and
// `press` in scripts refuses it).
void SetButtonEnabled(eng::SceneObject button, bool enabled);
bool IsButtonDisabled(eng::SceneObject button);  // only described buttons can be

// The one list of every window, bottom to top (src/app/WindowRegistry.cpp).
const std::vector<WindowDesc>& WindowRegistry();

// Windows built by the running GameRoot, in registry order. Empty without one,
// so services and map components work alone in tests.
struct BuiltWindow {
  const WindowDesc* desc;
  WindowRoot* wnd;
};
const std::vector<BuiltWindow>& BuiltWindows();
void SetBuiltWindows(std::vector<BuiltWindow> windows);

// Whether a window that blocks map taps is shown.
bool IsMapBlockedByWindow();
// The built window an object belongs to (it is the window's root or below
// it), or null for the UI of a scene (the lobby).
const BuiltWindow* WindowOf(eng::SceneObject o);
// The topmost shown modal window drawn over the object, which then no tap
// can reach, or null. A scene's UI lies under every window.
const BuiltWindow* ModalWindowOver(eng::SceneObject o);
// Whether a point of the screen lies on a control that catches the pointer or
// on a panel of a shown window (its own picture or a top-level widget with a
// picture), blocking or not: a tap there is meant for the window, not for
// what lies under it. A window that passes taps (the short prompt) is not.
bool IsPointOnShownWindow(eng::Vec2 screenPx);
