// The windows: the registry, the builder and binder, and what every window
// must do whatever it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/headless/HeadlessPlatform.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "state/SaveSys.h"
#include "shell/GameRoot.h"
#include "shell/Types.h"
#include "shell/WindowDesc.h"
#include "story/PromptWnds.h"
#include "TestSupport.h"

namespace {

test::Tower& OneFloorTower() {
  static test::Tower* tower = [] {
    auto* t = new test::Tower();
    t->AddFloor(test::OpenFloor(1, 5, 0));
    t->Write();
    return t;
  }();
  return *tower;
}

// The windows that ignore map taps while shown, by owner field; every other
// registered window lets the map have them.
const std::set<std::string> kBlocking = {
    "StorySys.storyWnd", "StorySys.storyWndRight", "BattleSys.battleWnd",       "FlySys.flyWnd",
    "MapSys.mapStoreWnd", "BattleSys.failedWnd",   "MapSys.importantTiShiWnd", "MapSys.confirmWnd",
    "StorySys.startWnd",  "StorySys.endWnd",       "SaveSys.saveWnd",          "SaveSys.readWnd",
    "MapSys.otherWnd",    "MapSys.helpWnd",        "MapSys.setWnd",            "MapSys.aboutWnd",
    "MapSys.propStoreWnd",
};

TEST(WindowRegistry, EveryWindowIsBuiltOnceAndHandedToItsOwner) {
  test::Game game(OneFloorTower().root());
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
    // A window that does not block keeps only the taps on its own panels, so
    // its tap goes where it shows nothing.
    const GridPos before = SaveSys::Instance->getHeroPosVec3();
    GridPos target{5, 3};
    for (int y = 0; y < 11 && !blocks; ++y) {
      for (int x = 0; x < 11; ++x) {
        const WorldPos p = MapController::Instance->getWorldPosFormTilePos({x, y});
        const float s = MapSys::Instance->mapScale;
        if (!(GridPos{x, y} == before) && !IsPointOnShownWindow(game.engine().WorldToScreen({p.x * s, p.y * s, 0}))) {
          target = {x, y};
          y = 11;
          break;
        }
      }
    }
    game.TapCell(target.x, target.y);
    game.Wait(1.5f);
    EXPECT_EQ(SaveSys::Instance->getHeroPosVec3() == before, blocks);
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
  const eng::Color normal = btn.GetColor();

  eng::InputFrame hover;
  hover.hover = true;
  hover.pos = centre;
  engine_.Frame(hover);
  EXPECT_FALSE(btn.GetColor() == normal);
  hover.pos = corner;
  engine_.Frame(hover);
  EXPECT_TRUE(btn.GetColor() == normal);

  // Disabled: its own look, and a tap on it clicks nothing.
  SetButtonEnabled(btn, false);
  EXPECT_TRUE(IsButtonDisabled(btn));
  EXPECT_FALSE(btn.GetColor() == normal);
  eng::InputFrame tap;
  tap.pointerDown = tap.pointerUp = true;
  tap.downPos = tap.upPos = tap.pos = centre;
  engine_.Frame(tap);
  EXPECT_EQ(probe.clicks, 1);
  EXPECT_FALSE(btn.GetColor() == normal);
  SetButtonEnabled(btn, true);
  engine_.Frame(tap);
  EXPECT_EQ(probe.clicks, 2);
  EXPECT_TRUE(btn.GetColor() == normal);
}

TEST(MapWnd, ShowingTheHudAgainKeepsTheSidePanelsTheFloorLayoutGaveThem) {
  test::Game game(OneFloorTower().root(), {1080, 2340});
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
