// The windows: the registry, the builder and binder, and what every window
// must do whatever it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "battle/BattleLayouts.h"
#include "shop/FlyWnd.h"
#include "shop/FlySys.h"
#include "battle/BattleWnd.h"
#include "battle/BattleSys.h"
#include "shop/StoreWnds.h"
#include "battle/MonsterInfoWnd.h"
#include "battle/MonsterSys.h"
#include "engine/headless/HeadlessPlatform.h"
#include "engine/sdl/SdlPlatform.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "state/SaveSys.h"
#include "app/GameRoot.h"
#include "rules/Types.h"
#include "ui/MapFrame.h"
#include "ui/WindowDesc.h"
#include "ui/WindowRoot.h"
#include "story/PromptWnds.h"
#include "story/StoryWnd.h"
#include "config/ResSvc.h"
#include "TestSupport.h"
#include "app/Automation.h"

namespace {

// The windows that ignore map taps while shown, by owner field; every other
// registered window lets the map have them.
const std::set<std::string> kBlocking = {
    "StorySys.storyWnd", "StorySys.storyWndRight", "BattleSys.battleWnd",       "FlySys.flyWnd",
    "MapSys.mapStoreWnd", "BattleSys.failedWnd",   "MapSys.importantTiShiWnd", "MapSys.confirmWnd",
    "StorySys.startWnd",  "StorySys.endWnd",       "SaveSys.saveWnd",          "SaveSys.readWnd",
    "MapSys.otherWnd",    "MapSys.helpWnd",        "MapSys.setWnd",            "MapSys.aboutWnd",
    "MapSys.propStoreWnd",
    // Not a window of the game's own: the demo advert covers the map while it plays.
    "AdsSvc.demoAdWnd",
};

TEST(WindowRegistry, EveryWindowIsBuiltOnceAndHandedToItsOwner) {
  test::Game game(test::OpenTower(5, 0).root());
  const auto& registry = WindowRegistry();
  ASSERT_EQ(game.root().Windows().size(), registry.size());
  std::set<std::string> owners;
  for (size_t i = 0; i < registry.size(); ++i) {
    const WindowDesc& d = registry[i];
    EXPECT_TRUE(owners.insert(d.owner).second) << d.owner << " is registered twice";
    WindowRoot* w = game.root().Windows()[i];
    EXPECT_EQ(w->ownerName, d.owner);
    EXPECT_EQ(w->desc, &d);
    EXPECT_EQ(w->go.GetParent(), game.root().canvas) << d.owner;
    EXPECT_EQ(game.root().FindWindow(d.owner), w);
  }
  // The services' fields are the windows' homes.
  EXPECT_EQ(game.root().FindWindow("MapSys.mapWnd"), MapSys::Instance->mapWnd);
  EXPECT_EQ(game.root().FindWindow("MapSys.confirmWnd"), MapSys::Instance->confirmWnd);
  EXPECT_EQ(game.root().FindWindow("StorySys.endWnd"), static_cast<WindowRoot*>(game.root().endWnd));
}

TEST(WindowRegistry, EachWindowAloneBlocksTheMapExactlyWhenItShould) {
  test::Tower tower;
  tower.AddFloor(test::OpenFloor(1, 5, 0));
  tower.Write();
  test::Game game(tower.root());
  game.NewGame();
  for (WindowRoot* w : game.root().Windows()) w->Hide();
  game.SettleTaps();
  for (WindowRoot* w : game.root().Windows()) {
    SCOPED_TRACE(w->ownerName);
    const bool blocks = kBlocking.count(w->ownerName) > 0;
    EXPECT_EQ(w->desc->blocksMap, blocks);
    w->go.SetActive(true);
    EXPECT_EQ(IsMapBlockedByWindow(), blocks);
    // The map's own test is the same query: a blocked tap leaves the hero.
    // So does a tap on what a window shows over the floor (its panel or a
    // control), which was meant for the window.
    const GridPos before = SaveSys::Instance->getHeroPosVec3();
    game.engine().UpdateLayout();
    const WorldPos cell = MapController::Instance->getWorldPosFormTilePos({5, 3, 0});
    const float scale = MapSys::Instance->mapScale;
    // Only this window is shown.
    const bool onWindow = IsPointOnShownWindow(game.engine().WorldToScreen({cell.x * scale, cell.y * scale, 0}));
    game.TapCell(5, 3);
    game.Wait(1.5f);
    EXPECT_EQ(SaveSys::Instance->getHeroPosVec3() == before, blocks || onWindow);
    w->Hide();
    SaveSys::Instance->setHeroPos({5, 0});
    MapSys::Instance->EnterMap();
    game.Frames(1);
    game.SettleTaps();
  }
}

// A small window whose class binds what the test tells it to.
class ProbeWnd : public WindowRoot {
 public:
  std::vector<std::string> fields;
  std::vector<std::string> handlers;
  eng::SceneObject bound;
  int clicks = 0;

 protected:
  void Bind(WindowBinder& b) override {
    for (const auto& f : fields) b.Field(f, bound);
    for (const auto& h : handlers) b.Handler(h, [this] { ++clicks; });
  }
};

class WindowBuilder : public ::testing::Test {
 protected:
  WindowBuilder() : engine_(eng::MakeHeadlessPlatform({1920, 1080}), eng::EngineOptions{}) {
    canvas_ = engine_.CreateObject("Canvas", {}, eng::Space::UI);
  }
  WindowDesc Desc(std::vector<WidgetDesc> widgets, std::vector<std::string> fields,
                  std::vector<std::string> handlers) {
    WindowDesc d;
    d.owner = "TestSys.probeWnd";
    d.className = "ProbeWnd";
    d.widgets = std::move(widgets);
    d.create = [fields, handlers] {
      auto w = std::make_unique<ProbeWnd>();
      w->fields = fields;
      w->handlers = handlers;
      return w;
    };
    return d;
  }
  eng::Engine engine_;
  eng::SceneObject canvas_;
};

TEST_F(WindowBuilder, WhatDoesNotResolveStopsTheBuildNamingTheWindowAndTheName) {
  const WidgetDesc box = wd::Panel("bg", ui::Fill(), "Img/UI/panel");
  const WidgetDesc ok = wd::Button("bg/btnOk", ui::At({0.5f, 0.5f}, {0, 0}, {200, 80}), "好", "onBtnOkClicked");
  struct Case {
    const char* what;
    std::vector<WidgetDesc> widgets;
    std::vector<std::string> fields;
    std::vector<std::string> handlers;
    const char* message;
  };
  const Case cases[] = {
      {"a field bound to no widget", {box, ok}, {"bg/btnOK"}, {"onBtnOkClicked"}, "binds 'bg/btnOK'"},
      {"a button whose handler is not bound", {box, ok}, {}, {}, "has no handler 'onBtnOkClicked'"},
      {"a handler bound twice", {box, ok}, {}, {"onBtnOkClicked", "onBtnOkClicked"}, "bound twice"},
      {"a child before its parent", {ok, box}, {}, {"onBtnOkClicked"}, "comes before its parent 'bg'"},
      {"a path described twice", {box, box}, {}, {}, "described twice"},
      {"an empty path segment", {box, wd::Panel("bg/", ui::Fill())}, {}, {}, "bad widget path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowDesc d = Desc(c.widgets, c.fields, c.handlers);
    try {
      BuildWindow(d, canvas_);
      ADD_FAILURE() << "built";
    } catch (const WindowError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("TestSys.probeWnd"), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
    }
  }
}

TEST_F(WindowBuilder, ButtonsAreBoundByNameAndShowTheirPressedHoverAndDisabledLooks) {
  const WindowDesc d = Desc({wd::Panel("bg", ui::Fill(), "Img/UI/panel"),
                             wd::Button("bg/btnOk", ui::At({0.5f, 0.5f}, {0, 0}, {200, 80}), "好", "onBtnOkClicked")},
                            {"bg/btnOk"}, {"onBtnOkClicked"});
  auto wnd = BuildWindow(d, canvas_);
  auto& probe = static_cast<ProbeWnd&>(*wnd);
  EXPECT_FALSE(wnd->IsShown());
  wnd->SetWndState(true);
  eng::SceneObject btn = probe.bound;
  ASSERT_TRUE(btn);
  EXPECT_EQ(btn.GetBindName(), "ProbeWnd.onBtnOkClicked");
  EXPECT_EQ(btn.Find("Text").GetText(), "好");
  engine_.Frame(eng::InputFrame{});
  const eng::Vec2 centre{960, 540};
  const eng::Vec2 corner{10, 10};

  eng::InputFrame down;
  down.pointerDown = down.pointerHeld = true;
  down.downPos = down.pos = centre;
  engine_.Frame(down);
  EXPECT_EQ(btn.GetPicture(), "Img/UI/btn_pressed");
  eng::InputFrame slidOff = down;
  slidOff.pointerDown = false;
  slidOff.pos = corner;
  engine_.Frame(slidOff);
  EXPECT_EQ(btn.GetPicture(), "Img/UI/btn");
  eng::InputFrame up;
  up.pointerUp = true;
  up.upPos = up.pos = centre;
  engine_.Frame(up);
  engine_.Frame(eng::InputFrame{});
  EXPECT_EQ(probe.clicks, 1);
  EXPECT_EQ(btn.GetPicture(), "Img/UI/btn");

  eng::InputFrame hover;
  hover.hover = true;
  hover.pos = centre;
  engine_.Frame(hover);
  EXPECT_EQ(btn.GetPicture(), "Img/UI/btn_hover");
  hover.pos = corner;
  engine_.Frame(hover);
  EXPECT_EQ(btn.GetPicture(), "Img/UI/btn");

  // Disabled: its own look, and a tap on it clicks nothing.
  const eng::Color caption = btn.Find("Text").GetTextColor();
  SetButtonEnabled(btn, false);
  EXPECT_TRUE(IsButtonDisabled(btn));
  EXPECT_EQ(btn.GetPicture(), "Img/UI/btn_disabled");
  EXPECT_FALSE(btn.Find("Text").GetTextColor() == caption);
  eng::InputFrame tap;
  tap.pointerDown = tap.pointerUp = true;
  tap.downPos = tap.upPos = tap.pos = centre;
  engine_.Frame(tap);
  EXPECT_EQ(probe.clicks, 1);
  EXPECT_EQ(btn.GetPicture(), "Img/UI/btn_disabled");
  SetButtonEnabled(btn, true);
  engine_.Frame(tap);
  EXPECT_EQ(probe.clicks, 2);
  EXPECT_EQ(btn.GetPicture(), "Img/UI/btn");
  EXPECT_TRUE(btn.Find("Text").GetTextColor() == caption);
}

TEST_F(WindowBuilder, AButtonWithoutPicturesForHoverAndDisabledIsTintedInstead) {
  WidgetDesc plain = wd::Button("btnOk", ui::At({0.5f, 0.5f}, {0, 0}, {200, 80}), "好", "onBtnOkClicked");
  plain.look.hover.clear();
  plain.look.disabled.clear();
  const WindowDesc d = Desc({plain}, {"btnOk"}, {"onBtnOkClicked"});
  auto wnd = BuildWindow(d, canvas_);
  wnd->SetWndState(true);
  eng::SceneObject btn = static_cast<ProbeWnd&>(*wnd).bound;
  engine_.Frame(eng::InputFrame{});
  const eng::Color normal = btn.GetColor();
  eng::InputFrame hover;
  hover.hover = true;
  hover.pos = {960, 540};
  engine_.Frame(hover);
  EXPECT_EQ(btn.GetPicture(), "Img/UI/btn");
  EXPECT_FALSE(btn.GetColor() == normal);
  SetButtonEnabled(btn, false);
  EXPECT_EQ(btn.GetPicture(), "Img/UI/btn");
  EXPECT_FALSE(btn.GetColor() == normal);
}

// --- Every window at every shape ------------------------------------------------
//
// Each registered window (and the lobby, built from the same kind of list) is
// shown alone over a new game on the shipped resources, drawn by the real
// renderer, and checked as a player would see it. A failure names the
// window, the widget, the shape and the rectangles, so a layout can be
// mended from the message alone.

struct Shape {
  int w, h;
};

// The windows the game shows over another shown one (not counting the HUD,
// which lies under them all, and the short prompt, which takes no tap and
// is gone in a second): the load list from the lost fight, the advert from
// the lost fight and from the offer of more uses, the fight over the flight
// list an advert opened in the middle of it.
const std::pair<const char*, const char*> kStacks[] = {
    {"BattleSys.failedWnd", "SaveSys.readWnd"},
    {"BattleSys.failedWnd", "AdsSvc.demoAdWnd"},
    {"MapSys.confirmWnd", "AdsSvc.demoAdWnd"},
    {"FlySys.flyWnd", "BattleSys.battleWnd"},
};
// The four shapes every window must suit, and the phones that found faults.
// Phones, tablets and desktops, 21:9 phones held upright, and odd shapes no
// device has, which must still come out whole.
const Shape kShapes[] = {{1920, 1080}, {1024, 768},  {2340, 1080}, {1080, 2340}, {540, 1170}, {800, 1000},
                         {1280, 720},  {1644, 3840}, {1080, 2640}, {600, 3840},  {3840, 600}, {400, 400}};

std::string Str(const eng::Rect& r) {
  std::ostringstream o;
  o << "[" << r.x << "," << r.y << " " << r.w << "x" << r.h << "]";
  return o.str();
}

constexpr float kSlack = 0.5f;  // pixels of rounding

bool Inside(const eng::Rect& in, const eng::Rect& out) {
  return in.x >= out.x - kSlack && in.y >= out.y - kSlack && in.x + in.w <= out.x + out.w + kSlack &&
         in.y + in.h <= out.y + out.h + kSlack;
}

bool Overlap(const eng::Rect& a, const eng::Rect& b) {
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 1.0f && h > 1.0f;
}

bool IsAncestorPath(const std::string& a, const std::string& b) {
  return b.size() > a.size() && b.compare(0, a.size(), a) == 0 && b[a.size()] == '/';
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The smallest text a player should have to read on a screen of this
// shape, in screen pixels: 12 on a small phone, 14 on a phone of 1080 by
// 2340 and anything larger; no floor for shapes no device has.
int MinTextPixels(Shape s) {
  const int shortSide = std::min(s.w, s.h), longSide = std::max(s.w, s.h);
  if (shortSide >= 1080 && longSide >= 1920) return 14;
  if (shortSide >= 540 && longSide <= 4 * shortSide) return 12;
  return 0;
}

float Covered(const eng::Rect& a, const eng::Rect& b) {
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 1.0f && h > 1.0f ? w * h : 0.0f;
}

// Where an object lies below root, as the descriptions write paths.
std::string PathBelow(eng::SceneObject o, eng::SceneObject root) {
  std::string path;
  for (; o && o != root; o = o.GetParent()) path = path.empty() ? o.GetName() : o.GetName() + "/" + path;
  return path;
}

// The part of o a player sees: a row of a list shows only within the list.
eng::Rect Visible(eng::SceneObject o) {
  eng::Rect r = o.ScreenRect();
  for (eng::SceneObject p = o.GetParent(); p; p = p.GetParent()) {
    if (!p.IsScrollContainer()) continue;
    const eng::Rect c = p.ScreenRect();
    const float x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
    const float x1 = std::min(r.x + r.w, c.x + c.w), y1 = std::min(r.y + r.h, c.y + c.h);
    r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  return r;
}

// Every shown object below root (root aside), parents first.
std::vector<eng::SceneObject> Shown(eng::SceneObject root) {
  std::vector<eng::SceneObject> out;
  std::vector<eng::SceneObject> todo{root};
  while (!todo.empty()) {
    eng::SceneObject o = todo.back();
    todo.pop_back();
    if (o != root) out.push_back(o);
    for (eng::SceneObject c : o.GetChildren()) {
      if (c.IsActiveSelf()) todo.push_back(c);
    }
  }
  return out;
}

// The boxes a window draws (its pictured top-level panels); a backdrop of
// its own covers the whole screen.
std::vector<eng::SceneObject> Frames(const BuiltWindow& b) {
  std::vector<eng::SceneObject> out;
  if (!b.desc->picture.empty()) return {b.wnd->go};
  for (eng::SceneObject c : b.wnd->go.GetChildren()) {
    if (c.IsActiveSelf() && !c.GetPicture().empty()) out.push_back(c);
  }
  return out;
}

// Every text drawn, the rows the code made included, at a size a player
// reads without squinting.
void CheckTextSizes(const std::string& where, eng::SceneObject root, int minPx) {
  for (eng::SceneObject o : Shown(root)) {
    if (!o.HasText() || o.GetText().empty() || o.GetTextColor().a == 0) continue;
    EXPECT_GE(o.TextPixels(), minPx) << where << ": text '" << PathBelow(o, root) << "' ('" << o.GetText()
                                     << "') is drawn at " << o.TextPixels() << " px, under " << minPx;
  }
}

// One window (or the lobby) as the checks see it.
struct Laid {
  std::string name;  // "MapSys.confirmWnd"
  const std::vector<WidgetDesc>* widgets;
  eng::SceneObject root;
};

class EveryWindow {
 public:
  EveryWindow(test::Game& game, Shape shape) : e_(game.engine()), minPx_(MinTextPixels(shape)) {
    std::ostringstream o;
    o << shape.w << "x" << shape.h;
    shape_ = o.str();
    resRoot_ = std::filesystem::weakly_canonical(e_.Options().resRoot).string();
  }

  void Check(const Laid& l) {
    const eng::Vec2 screenSize = e_.ScreenSize();
    const eng::Rect screen{0, 0, screenSize.x, screenSize.y};
    const std::string where = l.name + " at " + shape_;
    std::vector<std::pair<const WidgetDesc*, eng::SceneObject>> built;
    for (const WidgetDesc& w : *l.widgets) {
      eng::SceneObject o = l.root.Find(w.path);
      if (!o) {
        ADD_FAILURE() << where << ": widget '" << w.path << "' was not built";
        continue;
      }
      built.emplace_back(&w, o);
      const eng::Rect r = o.ScreenRect();
      EXPECT_TRUE(Inside(r, screen)) << where << ": widget '" << w.path << "' " << Str(r) << " is off the screen "
                                     << Str(screen);
      const std::string parent = ParentOf(w.path);
      const eng::SceneObject p = parent.empty() ? l.root : l.root.Find(parent);
      if (p && !parent.empty() && !w.overhangs) {
        EXPECT_TRUE(Inside(r, p.ScreenRect())) << where << ": widget '" << w.path << "' " << Str(r)
                                               << " spills over its parent '" << parent << "' "
                                               << Str(p.ScreenRect());
      }
      for (const std::string& pic : Pictures(w)) CheckPicture(where, w.path, pic);
      CheckTexts(where, w, o);
    }
    // Widgets that show something or take a tap must not lie over each
    // other; panels are containers and may hold them.
    for (size_t i = 0; i < built.size(); ++i) {
      for (size_t j = i + 1; j < built.size(); ++j) {
        const WidgetDesc& a = *built[i].first;
        const WidgetDesc& b = *built[j].first;
        if (a.kind == WidgetKind::Panel || b.kind == WidgetKind::Panel) continue;
        if (IsAncestorPath(a.path, b.path) || IsAncestorPath(b.path, a.path)) continue;
        if (!a.oneOf.empty() && a.oneOf == b.oneOf) continue;
        const eng::Rect ra = built[i].second.ScreenRect(), rb = built[j].second.ScreenRect();
        EXPECT_FALSE(Overlap(ra, rb)) << where << ": widget '" << a.path << "' " << Str(ra) << " overlaps '"
                                      << b.path << "' " << Str(rb);
      }
    }
    CheckTextSizes(where, l.root, minPx_);
    // What the renderer drew: no picture of the shown tree is a placeholder.
    for (const std::string& line : e_.TakeLog()) {
      EXPECT_EQ(line.find("missing picture"), std::string::npos) << where << ": " << line;
    }
  }

 private:
  static std::vector<std::string> Pictures(const WidgetDesc& w) {
    if (w.kind != WidgetKind::Button) return w.picture.empty() ? std::vector<std::string>{} : std::vector{w.picture};
    std::vector<std::string> out;
    for (const std::string& p : {w.look.normal, w.look.pressed, w.look.hover, w.look.disabled}) {
      if (!p.empty()) out.push_back(p);
    }
    return out;
  }

  void CheckPicture(const std::string& where, const std::string& widget, const std::string& picture) {
    const auto file = e_.ResolveResource(picture, {".png", ".jpg", ""});
    if (!file) {
      ADD_FAILURE() << where << ": widget '" << widget << "' shows '" << picture << "', which is no file under "
                    << resRoot_;
      return;
    }
    const std::string full = std::filesystem::weakly_canonical(*file).string();
    EXPECT_EQ(full.rfind(resRoot_ + "/", 0), 0u) << where << ": widget '" << widget << "' shows " << full
                                                  << ", outside " << resRoot_;
  }

  // Every text the widget can show, in the shipped font at the size it is
  // drawn, wrapped as the renderer wraps it, must fit its box.
  void CheckTexts(const std::string& where, const WidgetDesc& w, eng::SceneObject o) {
    eng::SceneObject box = w.kind == WidgetKind::Button ? o.Find("Text") : o;
    if (!box || (w.kind != WidgetKind::Text && w.kind != WidgetKind::Button)) return;
    std::vector<std::string> texts = w.samples;
    texts.push_back(w.text);
    if (box.HasText()) texts.push_back(box.GetText());  // what the code put there by now
    const eng::Rect r = box.ScreenRect();
    const int wrap = r.w >= 1 ? static_cast<int>(r.w) : 0;
    for (const std::string& t : texts) {
      if (t.empty()) continue;
      const auto size = e_.GetPlatform().MeasureText(t, box.TextPixels(), wrap);
      if (!size) {
        ADD_FAILURE() << where << ": no font to measure '" << t << "'";
        return;
      }
      EXPECT_TRUE(size->x <= r.w + 1 && size->y <= r.h + 1)
          << where << ": widget '" << w.path << "' " << Str(r) << " cannot hold '" << t << "' at "
          << box.TextPixels() << " px, which takes " << size->x << "x" << size->y;
    }
  }

  eng::Engine& e_;
  int minPx_;
  std::string shape_;
  std::string resRoot_;
};

// A window shown over the HUD, as every window but the HUD is during play:
// no control of the HUD half under one of its boxes (a button that peeks
// out from under a dialogue, looking pressable, or half hidden under a list
// beside the floor); a window that leaves the floor in play leaves the hero's
// figures (the HUD's left panel, or its band above the floor) in sight; and a control standing free of the window's own boxes
// (the dialogue's two choices) keeps off the HUD's panels.
void CheckOverHud(const BuiltWindow& hud, const BuiltWindow& upper, const std::string& shape) {
  const std::string where = upper.desc->owner + " over the HUD at " + shape;
  const std::vector<eng::SceneObject> frames = Frames(upper);
  const std::vector<eng::SceneObject> hudShown = Shown(hud.wnd->go);
  for (eng::SceneObject c : hudShown) {
    const eng::Rect rc = c.ScreenRect();
    if (c.IsControl()) {
      for (eng::SceneObject f : frames) {
        const eng::Rect rf = f.ScreenRect();
        EXPECT_FALSE(Covered(rc, rf) > 0 && !Inside(rc, rf))
            << where << ": the HUD's control '" << PathBelow(c, hud.wnd->go) << "' " << Str(rc)
            << " peeks out from under '" << PathBelow(f, upper.wnd->go) << "' " << Str(rf);
      }
    }
    const bool heroFigure = PathBelow(c, hud.wnd->go).rfind("go_LeftLayer/", 0) == 0;
    if (!upper.desc->modal && !upper.desc->passesTaps && heroFigure && c.HasText() && !c.GetText().empty()) {
      for (eng::SceneObject f : frames) {
        EXPECT_FALSE(Overlap(rc, f.ScreenRect()))
            << where << ": '" << PathBelow(f, upper.wnd->go) << "' " << Str(f.ScreenRect()) << " covers the HUD's '"
            << PathBelow(c, hud.wnd->go) << "' " << Str(rc) << " while the floor stays in play";
      }
    }
  }
  const MapWnd& map = static_cast<const MapWnd&>(*hud.wnd);
  for (eng::SceneObject c : Shown(upper.wnd->go)) {
    if (!c.IsControl()) continue;
    const eng::Rect rc = Visible(c);
    const bool onItsBox = std::any_of(frames.begin(), frames.end(), [&](eng::SceneObject f) {
      return Inside(rc, f.ScreenRect());
    });
    if (onItsBox) continue;
    for (eng::SceneObject panel : {map.go_LeftLayer, map.go_RightLayer}) {
      EXPECT_FALSE(Overlap(rc, panel.ScreenRect()))
          << where << ": control '" << PathBelow(c, upper.wnd->go) << "' " << Str(rc) << " sits on the HUD's '"
          << panel.GetName() << "' " << Str(panel.ScreenRect());
    }
  }
}

// No control of a lower window lies half under a box of an upper one.
void CheckPeeking(const BuiltWindow& lower, const BuiltWindow& upper, const std::string& shape) {
  const std::vector<eng::SceneObject> frames = Frames(upper);
  for (eng::SceneObject c : Shown(lower.wnd->go)) {
    if (!c.IsControl()) continue;
    const eng::Rect rc = Visible(c);
    if (rc.w <= 1 || rc.h <= 1) continue;  // a row scrolled out of its list
    for (eng::SceneObject f : frames) {
      const eng::Rect rf = f.ScreenRect();
      EXPECT_FALSE(Covered(rc, rf) > 0 && !Inside(rc, rf))
          << upper.desc->owner << " over " << lower.desc->owner << " at " << shape << ": control '"
          << PathBelow(c, lower.wnd->go) << "' " << Str(rc) << " peeks out from under '"
          << PathBelow(f, upper.wnd->go) << "' " << Str(rf);
    }
  }
}

// The lobby's buttons stand clear of the foot of the pagoda its picture
// shows (where the asset generator drew it, res/Img/UI/lobby_pagoda.json),
// through the crop the screen's shape takes of the picture. Square screens,
// which no device has, are let be.
void CheckLobbyPagoda(test::Game& game, eng::SceneObject lobby, Shape shape) {
  const float aspect = static_cast<float>(shape.w) / static_cast<float>(shape.h);
  if (aspect > 0.85f && aspect < 1.2f) return;
  std::ifstream in(PILGRIM_SOURCE_DIR "/res/Img/UI/lobby_pagoda.json");
  ASSERT_TRUE(in) << "res/Img/UI/lobby_pagoda.json";
  const nlohmann::json feet = nlohmann::json::parse(in);
  const eng::SceneObject bg = lobby.Find("bg");
  const std::string picture = bg.GetPicture();
  const std::string name = picture.substr(picture.rfind('/') + 1);
  ASSERT_TRUE(feet.contains(name)) << picture << " has no pagoda in lobby_pagoda.json";
  const auto size = game.engine().GetPlatform().PictureSize(picture);
  ASSERT_TRUE(size.has_value()) << picture;
  const eng::Rect box = bg.ScreenRect();
  const eng::PixelRect crop = eng::CoverCrop(static_cast<int>(size->x), static_cast<int>(size->y), {box.w, box.h},
                                             bg.GetImageFitFocus());
  const auto toScreen = [&](float fx, float fy) {
    return eng::Vec2{box.x + (fx * size->x - static_cast<float>(crop.x)) * box.w / static_cast<float>(crop.w),
                     box.y + (fy * size->y - static_cast<float>(crop.y)) * box.h / static_cast<float>(crop.h)};
  };
  const eng::Vec2 a = toScreen(feet[name][0], feet[name][1]), b = toScreen(feet[name][2], feet[name][3]);
  const eng::Rect foot{a.x, a.y, b.x - a.x, b.y - a.y};
  for (const WidgetDesc& w : LobbyWidgets()) {
    if (w.kind != WidgetKind::Button) continue;
    const eng::Rect r = lobby.Find(w.path).ScreenRect();
    EXPECT_FALSE(Overlap(r, foot)) << "LobbyScene at " << shape.w << "x" << shape.h << ": button '" << w.path << "' "
                                   << Str(r) << " stands on the pagoda's foot " << Str(foot) << " in " << picture;
  }
}

// The floor and the HUD's panels take the screen's width: a screen wider
// than 16:9 widens the panels (or the floor) instead of leaving bars.
void CheckNoBars(const MapWnd& hud, Shape shape) {
  const float aspect = static_cast<float>(shape.w) / static_cast<float>(shape.h);
  if (aspect < 16.0f / 9.0f - 0.01f || aspect > 2.4f) return;
  MapController* mc = MapController::Instance;
  ASSERT_NE(mc, nullptr);
  const float s = MapSys::Instance->mapScale;
  const auto px = [&](int x, int y) {
    const WorldPos p = mc->getWorldPosFormTilePos({x, y, 0});
    return eng::E().WorldToScreen({p.x * s, p.y * s, 0});
  };
  const float cell = px(1, 0).x - px(0, 0).x;
  const eng::Rect floor{px(0, 0).x - cell / 2, 0, 11 * cell, 1};
  std::vector<std::pair<float, float>> spans;
  for (const eng::Rect& r : {hud.go_LeftLayer.ScreenRect(), floor, hud.go_RightLayer.ScreenRect()}) {
    spans.emplace_back(std::max(0.0f, r.x), std::min(static_cast<float>(shape.w), r.x + r.w));
  }
  std::sort(spans.begin(), spans.end());
  float bars = 0, reached = 0;
  for (const auto& [a, b] : spans) {
    if (a > reached) bars += a - reached;
    reached = std::max(reached, b);
  }
  bars += std::max(0.0f, static_cast<float>(shape.w) - reached);
  EXPECT_LE(bars, 0.02f * static_cast<float>(shape.w))
      << "MapSys.mapWnd at " << shape.w << "x" << shape.h << ": " << bars
      << " px of the width lie beside the floor and the panels (left panel " << Str(hud.go_LeftLayer.ScreenRect())
      << ", floor from " << floor.x << " " << floor.w << " wide, right panel " << Str(hud.go_RightLayer.ScreenRect())
      << ")";
}

TEST(EveryWindow, LiesOnTheScreenWithoutOverlapsAndWithEveryPictureAndTextInPlace) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    const eng::Vec2 size{static_cast<float>(shape.w), static_cast<float>(shape.h)};
    eng::SdlOptions options;
    options.screenSize = size;
    options.offscreen = true;
    auto platform = eng::MakeSdlPlatform(options);
    ASSERT_TRUE(platform);
    // Every bind resolves: building the root builds every window, and a
    // name that does not resolve throws, naming the window.
    std::unique_ptr<test::Game> game;
    try {
      game = std::make_unique<test::Game>(PILGRIM_SOURCE_DIR "/res", size, std::move(platform),
                                          test::MakeTempDir("every-window"));
    } catch (const WindowError& err) {
      FAIL() << err.what();
    }
    EveryWindow check(*game, shape);
    game->Frames(1);
    game->engine().TakeLog();
    const auto lobby = game->engine().FindAll("LobbyCanvas");
    ASSERT_EQ(lobby.size(), 1u);
    check.Check({"LobbyScene", &LobbyWidgets(), lobby.front()});
    CheckLobbyPagoda(*game, lobby.front(), shape);

    game->NewGame();
    std::set<WindowRoot*> openedByNewGame;
    for (WindowRoot* w : game->root().Windows()) {
      if (w->IsShown()) openedByNewGame.insert(w);
      w->go.SetActive(false);
    }
    game->Frames(1);
    game->engine().TakeLog();
    for (const BuiltWindow& b : BuiltWindows()) {
      SCOPED_TRACE(b.desc->owner);
      // What a new game opens (the HUD with its numbers) is shown as it
      // opens it; the rest as built, since their code fills them in from
      // what opens them, and the texts it will put there are the samples.
      if (openedByNewGame.count(b.wnd) > 0) b.wnd->SetWndState(true);
      else b.wnd->go.SetActive(true);
      game->Frames(1);
      check.Check({b.desc->owner, &b.desc->widgets, b.wnd->go});
      // `state` names each shown text and picture once.
      std::map<std::string, int> seen;
      for (const ShownWidget& w : ShownWidgets(*b.wnd)) {
        EXPECT_EQ(++seen[(w.text ? "text " : "picture ") + w.key], 1)
            << b.desc->owner << " at " << shape.w << "x" << shape.h << ": two shown "
            << (w.text ? "texts" : "pictures") << " are both '" << w.key << "'";
      }
      b.wnd->go.SetActive(false);
    }
    // Each window over the HUD, as a new game shows it. A dialogue window
    // shows a page with a choice, whose buttons stand over the floor.
    const BuiltWindow* hud = nullptr;
    for (const BuiltWindow& b : BuiltWindows()) {
      if (b.desc->framesMap) hud = &b;
    }
    ASSERT_NE(hud, nullptr);
    int choicePage = 0;
    for (const auto& page : ResSvc::Instance->storyCfgDic) {
      if (page->selectId != 0 && choicePage == 0) choicePage = page->Id;
    }
    hud->wnd->SetWndState(true);
    game->Frames(1);
    CheckNoBars(static_cast<const MapWnd&>(*hud->wnd), shape);
    for (const BuiltWindow& b : BuiltWindows()) {
      if (&b == hud) continue;
      SCOPED_TRACE(b.desc->owner + " over the HUD");
      b.wnd->go.SetActive(true);
      if (auto* story = dynamic_cast<StoryWnd*>(b.wnd); story != nullptr && choicePage != 0) {
        story->setStoryId(choicePage);
      }
      // The lists fill their rows as their openers show them.
      if (b.wnd == MonsterSys::Instance->monsterInfoWnd) MonsterSys::Instance->showMonsterInfo(true);
      if (b.wnd == FlySys::Instance->flyWnd) FlySys::Instance->showFly();
      game->Frames(1);
      const std::string shapeName = std::to_string(shape.w) + "x" + std::to_string(shape.h);
      CheckOverHud(*hud, b, shapeName);
      CheckTextSizes(b.desc->owner + " over the HUD at " + shapeName, b.wnd->go, MinTextPixels(shape));
      b.wnd->go.SetActive(false);
    }
    // The windows the game opens over another one, over the HUD.
    for (const auto& [lowerOwner, upperOwner] : kStacks) {
      const BuiltWindow* lower = nullptr;
      const BuiltWindow* upper = nullptr;
      for (const BuiltWindow& b : BuiltWindows()) {
        if (b.desc->owner == lowerOwner) lower = &b;
        if (b.desc->owner == upperOwner) upper = &b;
      }
      ASSERT_TRUE(lower != nullptr && upper != nullptr) << lowerOwner << ", " << upperOwner;
      lower->wnd->go.SetActive(true);
      upper->wnd->go.SetActive(true);
      game->Frames(1);
      CheckPeeking(*lower, *upper, std::to_string(shape.w) + "x" + std::to_string(shape.h));
      upper->wnd->go.SetActive(false);
      lower->wnd->go.SetActive(false);
    }
    hud->wnd->go.SetActive(false);
  }
}

// A hostile table's figures run to ten digits (and a loss to eleven
// characters); each must stay on one line of its cell, in the shipped font,
// in the wide row and in the upright one.
TEST(MonsterInfoRows, TenDigitFiguresStayOnOneLineOfTheirCell) {
  test::Tower tower;
  test::FloorArt art;
  art.rows = {"...........", "...........", "...........", "...........", "...........", "...........",
              "...........", "...........", "...........", "...M.......", ".....H....."};
  tower.AddFloor(art);
  const auto monster = [](int id, int obj, const char* hp, const char* at, const char* df, const char* gold) {
    return "<item id=\"" + std::to_string(id) + "\"><name>m" + std::to_string(id) + "</name><mapObjId>" +
           std::to_string(obj) + "</mapObjId><hp>" + hp + "</hp><at>" + at + "</at><df>" + df +
           "</df><skillId>0</skillId><dead_gold>" + gold + "</dead_gold><dead_story>0</dead_story>"
           "<dead_mapChange>0</dead_mapChange></item>";
  };
  // The second can be hurt, so its row shows the loss as a figure.
  tower.AddRows("mapObj", "<item id=\"41\"><name>o41</name><type>3</type><prefab>m_bat</prefab><width>1</width>"
                          "<height>1</height></item>");
  tower.AddRows("monster", monster(1, test::kMonster, "2147483647", "1999999999", "1234567890", "2000000000") +
                               monster(2, 41, "2000000000", "20", "5", "1000000000"));
  tower.AddRows("map", "<row id=\"900000\"><floor>1</floor><posX>4</posX><posY>1</posY><objId>41</objId>"
                      "<landId>0</landId></row>");
  tower.Write();
  for (const Shape shape : {Shape{1920, 1080}, Shape{1280, 720}, Shape{1080, 2340}, Shape{540, 1170}}) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    const eng::Vec2 size{static_cast<float>(shape.w), static_cast<float>(shape.h)};
    eng::SdlOptions options;
    options.screenSize = size;
    options.offscreen = true;
    test::Game game(PILGRIM_SOURCE_DIR "/res", size, eng::MakeSdlPlatform(options),
                    test::MakeTempDir("monster-rows"), tower.root() + "/ResCfgs");
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    MonsterSys::Instance->showMonsterInfo(true);
    game.Frames(1);
    const MonsterInfoWnd& w = *MonsterSys::Instance->monsterInfoWnd;
    ASSERT_EQ(w.go_scrollLayer.ChildCount(), 2u);
    for (eng::SceneObject row : w.go_scrollLayer.GetChildren()) {
      const ItemMonsterInfo* info = row.GetComponent<ItemMonsterInfo>();
      ASSERT_NE(info, nullptr);
      for (eng::SceneObject cell : {info->text_hp, info->text_at, info->text_df, info->text_gold,
                                    info->text_reduceHp}) {
        const eng::Rect r = cell.ScreenRect();
        const std::string& text = cell.GetText();
        // Measured unwrapped: one line, as wide as it is drawn.
        const auto drawn = game.engine().GetPlatform().MeasureText(text, cell.TextPixels(), 0);
        ASSERT_TRUE(drawn.has_value());
        EXPECT_LE(drawn->x, r.w + 1) << "'" << text << "' in " << Str(r) << " at " << cell.TextPixels() << " px";
        EXPECT_LE(drawn->y, r.h + 1) << "'" << text << "' in " << Str(r);
      }
      // A cell filled to its end must not run under its neighbour.
      const std::vector<eng::SceneObject> parts = row.GetChildren();
      for (size_t i = 0; i < parts.size(); ++i) {
        for (size_t j = i + 1; j < parts.size(); ++j) {
          EXPECT_FALSE(Overlap(parts[i].ScreenRect(), parts[j].ScreenRect()))
              << parts[i].GetName() << " " << Str(parts[i].ScreenRect()) << " overlaps " << parts[j].GetName() << " "
              << Str(parts[j].ScreenRect());
        }
      }
    }
    // A figure of a few digits keeps the size its cell was made with.
    for (eng::SceneObject row : w.go_scrollLayer.GetChildren()) {
      const eng::SceneObject at = row.GetComponent<ItemMonsterInfo>()->text_at;
      if (at.GetText() == "20") EXPECT_EQ(at.GetFontSize(), battle_ui::Narrow() ? 28 : 34);
    }
  }
}

TEST(MapWnd, ShowingTheHudAgainKeepsTheSidePanelsTheFloorLayoutGaveThem) {
  test::Game game(test::OpenTower(5, 0).root(), {1080, 2340});
  game.NewGame();
  MapWnd& hud = *MapSys::Instance->mapWnd;
  const eng::Vec2 fitted = hud.go_LeftLayer.GetSize();
  ASSERT_LT(fitted.y, 1080.0f);
  hud.resetHeight(500);
  hud.SetWndState(true);
  game.Frames(1);
  EXPECT_EQ(hud.go_LeftLayer.GetSize().y, 500.0f);
  EXPECT_EQ(hud.go_RightLayer.GetSize().y, 500.0f);
}

}  // namespace

namespace {

// The HUD's figures reach six digits in the shipped tower (the walkthroughs
// end near 117 000 life) and ten or eleven characters in a hostile save; so do
// the stores' purses and the battle's lives. Each stays on one line of its
// place, never running into the row below.
TEST(MapWnd, LongFiguresStayOnOneLineOfTheirPlace) {
  for (const Shape shape : {Shape{1920, 1080}, Shape{1280, 720}, Shape{1080, 2340}, Shape{540, 1170}}) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    const eng::Vec2 size{static_cast<float>(shape.w), static_cast<float>(shape.h)};
    eng::SdlOptions options;
    options.screenSize = size;
    options.offscreen = true;
    test::Game game(PILGRIM_SOURCE_DIR "/res", size, eng::MakeSdlPlatform(options), test::MakeTempDir("hud-figures"),
                    test::StarterCfgDir());
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    SaveSys& s = *SaveSys::Instance;
    MapWnd& hud = *MapSys::Instance->mapWnd;
    const auto oneLine = [&](eng::SceneObject label) {
      const eng::Rect r = label.ScreenRect();
      const auto drawn = game.engine().GetPlatform().MeasureText(label.GetText(), label.TextPixels(), 0);
      ASSERT_TRUE(drawn.has_value());
      EXPECT_LE(drawn->x, r.w + 1) << label.GetName() << " '" << label.GetText() << "' in " << Str(r) << " at "
                                   << label.TextPixels() << " px";
    };
    for (const int figure : {116305, 2147483647, INT_MIN}) {
      s.setHpNum(figure);
      s.setAtNum(figure);
      s.setDfNum(figure);
      s.setGoldNum(figure);
      s.setXinRenNum(figure);
      s.setYellowKeyNum(figure);
      s.setBlueKeyNum(figure);
      s.setRedKeyNum(figure);
      s.setFanZhuanNum(figure);
      s.setJieDuNum(figure);
      game.Frames(2);
      for (eng::SceneObject label : {hud.hpNum, hud.atNum, hud.dfNum, hud.goldNum, hud.xinRenNum, hud.yellowKeyNum,
                                     hud.blueKeyNum, hud.redKeyNum, hud.text_prop02Num, hud.text_prop06Num}) {
        oneLine(label);
      }
      MapSys::Instance->showMapStore(true);
      game.Frames(2);
      oneLine(dynamic_cast<MapStoreWnd&>(*MapSys::Instance->mapStoreWnd).text_gold);
      MapSys::Instance->showMapStore(false);
      MapSys::Instance->showPropStore(true);
      game.Frames(2);
      oneLine(dynamic_cast<PropStoreWnd&>(*MapSys::Instance->propStoreWnd).text_gold);
      MapSys::Instance->showPropStore(false);
      // The mirror's and the cloud's uses left.
      s.setZYJNum(figure);
      s.setJDYNum(figure);
      MonsterSys::Instance->showMonsterInfo(true);
      game.Frames(2);
      oneLine(MonsterSys::Instance->monsterInfoWnd->text_leftNum);
      MonsterSys::Instance->showMonsterInfo(false);
      FlySys::Instance->showFly();
      game.Frames(2);
      oneLine(FlySys::Instance->flyWnd->text_leftNum);
      FlySys::Instance->flyWnd->SetWndState(false);
      game.Frames(2);
    }
    // A figure of a few digits keeps the size the HUD was made with (grown
    // with the panel of a wide screen).
    s.setHpNum(500);
    game.Frames(2);
    const ui::MapFrame frame = ui::MapFrameFor(game.engine().CanvasSize());
    EXPECT_EQ(hud.hpNum.GetFontSize(), std::lround(36 * (frame.upright ? 1.0f : frame.growth)));

    s.setHpNum(2147483647);
    std::ostringstream out, err;
    ScriptRunner runner(game.root(), out, err);
    runner.Execute("battle 1 4");
    game.Frames(2);
    const BattleWnd& battle = *BattleSys::Instance->battleWnd;
    ASSERT_TRUE(battle.IsShown());
    oneLine(battle.text_selfLife);
  }
  // Fitted on a wide screen, then turned upright: the figure follows its
  // narrower place.
  const eng::Vec2 wide{2340, 1080};
  eng::SdlOptions options;
  options.screenSize = wide;
  options.offscreen = true;
  test::Game game(PILGRIM_SOURCE_DIR "/res", wide, eng::MakeSdlPlatform(options), test::MakeTempDir("hud-turned"),
                  test::StarterCfgDir());
  game.NewGame();
  game.root().startWnd->SetWndState(false);
  SaveSys::Instance->setHpNum(116305);
  game.Frames(2);
  eng::InputFrame turn;
  turn.resized = eng::Vec2{540, 1170};
  game.engine().Frame(turn);
  game.Frames(2);
  const eng::SceneObject hp = MapSys::Instance->mapWnd->hpNum;
  const auto drawn = game.engine().GetPlatform().MeasureText(hp.GetText(), hp.TextPixels(), 0);
  ASSERT_TRUE(drawn.has_value());
  EXPECT_LE(drawn->x, hp.ScreenRect().w + 1) << "at " << hp.TextPixels() << " px in " << Str(hp.ScreenRect());
}

}  // namespace
