// Layout, hit testing, pointer dispatch and the camera.
#include <cmath>

#include "EngineFixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// Anchors are fractions of the parent, with (0, 0) the top left and (1, 1) the bottom right, and
// offsets are canvas units added to them. Equal anchors give a fixed size; different ones stretch
// with the parent.
RectLayout Anchored(Vec2 aMin, Vec2 aMax, Vec2 oMin, Vec2 oMax) { return RectLayout{aMin, aMax, oMin, oMax}; }

// Pins an object to a fixed canvas rectangle under a full-screen parent.
void Pin(SceneObject o, Rect r) { o.SetLayout(Anchored({0, 0}, {0, 0}, {r.x, r.y}, {r.x + r.w, r.y + r.h})); }

// Compares field by field with a tolerance, because the rectangles pass through scales such as 2/3
// that floats cannot hold exactly.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 0.01) << what;
  EXPECT_NEAR(got.y, want.y, 0.01) << what;
  EXPECT_NEAR(got.w, want.w, 0.01) << what;
  EXPECT_NEAR(got.h, want.h, 0.01) << what;
}

// Turns a rectangle in canvas units into screen pixels. Position and size both scale, since the
// two spaces share their origin.
Rect Scaled(Rect r, float s) { return {r.x * s, r.y * s, r.w * s, r.h * s}; }

// Press and release fall in the same frame, without pointerHeld. One such frame has to count as a
// whole click.
InputFrame Tap(Vec2 p) {
  InputFrame in;
  in.pointerDown = in.pointerUp = true;
  in.downPos = in.upPos = in.pos = p;
  return in;
}

// The frame of the press also reports the pointer as held; the Held frames that follow no longer
// report it as down.
InputFrame Down(Vec2 p) {
  InputFrame in;
  in.pointerDown = in.pointerHeld = true;
  in.downPos = in.pos = p;
  return in;
}

InputFrame Held(Vec2 p) {
  InputFrame in;
  in.pointerHeld = true;
  in.pos = p;
  return in;
}

// In the frame of the release the pointer is no longer held, and upPos carries the place where it
// was let go.
InputFrame Up(Vec2 p) {
  InputFrame in;
  in.pointerUp = true;
  in.upPos = in.pos = p;
  return in;
}

}  // namespace

TEST_F(EngineTest, AnchorsOffsetsAndCanvasScaleAtSeveralScreens) {
  // The scale normally comes from the height: 720 / 1080 = 2/3, which makes 1280 pixels 1920 units
  // wide. At 1080 x 2640 that rule would leave about 442 units of width, below the minimum of 498,
  // so the width sets the scale and the canvas height grows to about 1217. canvasH needs to be
  // given only for such screens.
  struct Screen {
    Vec2 px;
    float scale;
    float canvasW;
    float canvasH = 1080;
  } screens[] = {{{1920, 1080}, 1.0f, 1920},
                 {{1280, 720}, 2.0f / 3.0f, 1920},
                 {{1080, 1920}, 16.0f / 9.0f, 607.5f},
                 // Taller than a 19.5:9 phone: the canvas keeps its narrowest width and grows.
                 {{1080, 2640}, 1080.0f / 498, 498, 2640.0f * 498 / 1080},
                 {{600, 3840}, 600.0f / 498, 498, 3840.0f * 498 / 600}};
  for (const Screen& s : screens) {
    // The objects are all created after Make in each round, so no handle from the previous screen
    // is used again.
    Make(s.px);
    const float W = s.canvasW;
    const float H = s.canvasH;
    EXPECT_NEAR(e().CanvasScale(), s.scale, 1e-5);
    EXPECT_NEAR(e().CanvasSize().x, W, 0.01);
    EXPECT_NEAR(e().CanvasSize().y, H, 0.01);

    SceneObject canvas = e().CreateObject("canvas", {}, Space::UI);
    SceneObject corner = e().CreateObject("corner", canvas, Space::UI);
    corner.SetLayout(Anchored({0, 0}, {0, 0}, {10, 20}, {110, 70}));
    SceneObject stretch = e().CreateObject("stretch", canvas, Space::UI);
    stretch.SetLayout(Anchored({0, 0}, {1, 1}, {10, 10}, {-10, -10}));
    SceneObject bottomRight = e().CreateObject("bottomRight", canvas, Space::UI);
    // With both anchors at the bottom right corner, negative offsets reach back into the parent:
    // 100 units to the left and 50 up.
    bottomRight.SetLayout(Anchored({1, 1}, {1, 1}, {-100, -50}, {0, 0}));
    SceneObject big = e().CreateObject("big", canvas, Space::UI);  // default: 100 x 100 at the centre
    // The scale works about the centre. The 100 x 100 square becomes 200 x 200 and starts at W / 2
    // - 100.
    big.SetLocalScale({2, 2, 1});
    SceneObject strip = e().CreateObject("strip", big, Space::UI);
    // Anchored to the full width of the scaled parent, the strip is 200 wide, but its height stays
    // 20 and not 40. A local scale enlarges the object's own rectangle, which the children's
    // anchors then use, and leaves the children's offsets alone.
    strip.SetLayout(Anchored({0, 0}, {1, 0}, {0, 0}, {0, 20}));
    e().UpdateLayout();

    // Layout writes the canvas scale into the local scale of the root UI object.
    EXPECT_EQ(canvas.GetLocalScale(), (Vec3{s.scale, s.scale, 1}));
    const struct {
      SceneObject obj;
      Rect canvasRect;
    } expect[] = {
        {canvas, {0, 0, W, H}},
        {corner, {10, 20, 100, 50}},
        {stretch, {10, 10, W - 20, H - 20}},
        {bottomRight, {W - 100, H - 50, 100, 50}},
        {big, {W / 2 - 100, H / 2 - 100, 200, 200}},
        {strip, {W / 2 - 100, H / 2 - 100, 200, 20}},
    };
    for (const auto& x : expect) {
      const std::string what = x.obj.GetName() + " at " + std::to_string(s.px.x);
      // ScreenRect answers in pixels and GetSize in canvas units, so only the first is compared
      // with a scaled rectangle.
      ExpectRect(x.obj.ScreenRect(), Scaled(x.canvasRect, s.scale), what);
      EXPECT_NEAR(x.obj.GetSize().x, x.canvasRect.w, 0.01) << what;
      EXPECT_NEAR(x.obj.GetSize().y, x.canvasRect.h, 0.01) << what;
    }
  }
}

TEST_F(EngineTest, AContentFitShrinksEverythingBelowAsOneAndNeverGrows) {
  Make({540, 1170});  // an upright phone: the canvas is about 498 units wide
  SceneObject panel = e().CreateObject("panel", {}, Space::UI);
  panel.SetLayout(Anchored({0, 0}, {1, 1}, {0, 0}, {0, 0}));
  // The design size is 996 x 1080. The canvas here is about 498.5 x 1080, so the width decides and
  // everything below the panel shrinks to about half.
  panel.SetContentFit({996, 1080});
  SceneObject box = e().CreateObject("box", panel, Space::UI);
  box.SetLayout(Anchored({0.5f, 0.5f}, {0.5f, 0.5f}, {-400, -100}, {400, 100}));
  SceneObject label = e().CreateObject("label", box, Space::UI);
  // The insets of 20 shrink with the box. The label is 800 - 40 = 760 wide in the design, hence
  // the 380 * k on either side of the centre further down.
  label.SetLayout(Anchored({0, 0}, {1, 1}, {20, 20}, {-20, -20}));
  label.SetTextStyle(40, {});
  e().UpdateLayout();
  const float k = e().CanvasSize().x / 996;
  EXPECT_NEAR(k, 0.5f, 0.001f);
  const Vec2 c = e().CanvasSize();
  ExpectRect(box.ScreenRect(), Scaled({c.x / 2 - 400 * k, c.y / 2 - 100 * k, 800 * k, 200 * k}, e().CanvasScale()), "box");
  ExpectRect(label.ScreenRect(), Scaled({c.x / 2 - 380 * k, c.y / 2 - 80 * k, 760 * k, 160 * k}, e().CanvasScale()), "label");
  EXPECT_NEAR(label.UiScale(), k, 0.001f);
  // Letter height takes both scales and is rounded once, at the end: 40 x 0.5005 x 1.0833 is about
  // 21.7, which gives 22 pixels.
  EXPECT_EQ(label.TextPixels(), static_cast<int>(std::lround(40 * k * e().CanvasScale())));
  EXPECT_FLOAT_EQ(panel.UiScale(), 1.0f);  // the fit acts below it
  // On a screen wider than the design nothing grows.
  Make({1920, 1080});
  SceneObject wide = e().CreateObject("panel", {}, Space::UI);
  wide.SetLayout(Anchored({0, 0}, {1, 1}, {0, 0}, {0, 0}));
  // The canvas is 1920 wide, nearly twice the design's 996, yet the scale below the panel must
  // stay 1.
  wide.SetContentFit({996, 1080});
  SceneObject inner = e().CreateObject("box", wide, Space::UI);
  // A band stretched across stops at its largest width, centred.
  RectLayout band = Anchored({0, 0}, {1, 0}, {40, 0}, {-40, 100});
  // The zero leaves the height without a limit. The band would be 1920 - 80 = 1840 wide; cut to
  // 1400 about its centre it starts at 40 + 440 / 2 = 260.
  band.maxSize = {1400, 0};
  inner.SetLayout(band);
  e().UpdateLayout();
  EXPECT_FLOAT_EQ(inner.UiScale(), 1.0f);
  ExpectRect(inner.ScreenRect(), {260, 0, 1400, 100}, "band");
}

TEST_F(EngineTest, AUiLocalPositionShiftsTheRectangleAndItsChildren) {
  // 1920 x 1080: one canvas unit is one pixel.
  SceneObject canvas = e().CreateObject("canvas", {}, Space::UI);
  SceneObject strip = e().CreateObject("strip", canvas, Space::UI);
  Pin(strip, {100, 100, 200, 100});
  SceneObject figure = e().CreateObject("figure", strip, Space::UI);
  figure.SetLayout(Anchored({0, 0}, {1, 1}, {200, 0}, {200, 0}));  // one step to the right
  // The local position is added after anchors and offsets, with y pointing down: (100, 100)
  // becomes (-100, 130). The figure is laid out from the shifted rectangle, so it lands at -100 +
  // 200 = 100, just where the strip stood before.
  strip.SetLocalPosition({-200, 30, 0});
  e().UpdateLayout();
  ExpectRect(strip.ScreenRect(), {-100, 130, 200, 100}, "strip");
  ExpectRect(figure.ScreenRect(), {100, 130, 200, 100}, "figure in the strip's window");
}

TEST_F(EngineTest, SetSizeKeepsTheCentreForFixedAndStretchedAnchors) {
  SceneObject canvas = e().CreateObject("canvas", {}, Space::UI);
  SceneObject fixed = e().CreateObject("fixed", canvas, Space::UI);
  fixed.SetLayout(Anchored({0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {30, 20}));
  // Sizes can be asked for before the first UpdateLayout, both for a fixed rectangle and for a
  // root that was given no layout of its own.
  EXPECT_EQ(fixed.GetSize(), (Vec2{20, 20}));  // before any layout
  EXPECT_EQ(canvas.GetSize(), e().CanvasSize());
  // The offsets 10..30 and 0..20 have their centre at (20, 10). A size of 40 x 60 about the same
  // point gives 0..40 and -20..40.
  fixed.SetSize({40, 60});
  EXPECT_EQ(fixed.GetLayout().offsetMin, (Vec2{0, -20}));
  EXPECT_EQ(fixed.GetLayout().offsetMax, (Vec2{40, 40}));

  SceneObject wide = e().CreateObject("wide", canvas, Space::UI);
  wide.SetLayout(Anchored({0, 0.5f}, {1, 0.5f}, {10, -5}, {-30, 5}));
  e().UpdateLayout();
  // With stretched anchors the size depends on the parent, so SetSize has to work back to offsets.
  // The centre lies at 960 + (10 - 30) / 2 = 950; a width of 1000 around it means offsets of 450
  // from the left edge and -470 from the right.
  wide.SetSize({1000, 10});
  e().UpdateLayout();
  EXPECT_NEAR(wide.GetSize().x, 1000, 0.01);
  const Rect r = wide.ScreenRect();
  EXPECT_NEAR(r.x + r.w / 2, 950, 0.01);  // the centre offset of -10 is kept
}

TEST_F(EngineTest, LayoutGroupsPlaceActiveChildrenInCellsAndScrollClamps) {
  SceneObject canvas = e().CreateObject("canvas", {}, Space::UI);
  SceneObject list = e().CreateObject("list", canvas, Space::UI);
  Pin(list, {100, 100, 300, 100});
  // Cells start at the list's corner plus the padding, 105, and follow each other at 40 + 10 = 50
  // units.
  LayoutGroup vertical;
  vertical.kind = LayoutGroup::Kind::Vertical;
  vertical.cellSize = {100, 40};
  vertical.spacing = {0, 10};
  vertical.padding = 5;
  list.SetLayoutGroup(vertical);
  std::vector<SceneObject> items;
  for (int i = 0; i < 4; ++i) {
    items.push_back(e().CreateObject("item" + std::to_string(i), list, Space::UI));
    items.back().SetLayout(Anchored({0, 0}, {1, 1}, {0, 0}, {0, 0}));  // ignored inside a group
  }
  // A hidden child takes no cell, so items 2 and 3 each move up by one and only three cells count
  // towards the content height.
  items[1].SetActive(false);
  e().UpdateLayout();
  ExpectRect(items[0].ScreenRect(), {105, 105, 100, 40}, "first");
  ExpectRect(items[2].ScreenRect(), {105, 155, 100, 40}, "after the hidden one");
  ExpectRect(items[3].ScreenRect(), {105, 205, 100, 40}, "third cell");

  // Content: 5 + 3 x 40 + 2 x 10 + 5 = 150, so the list scrolls 50 at most.
  list.MakeScrollContainer();
  list.SetScrollOffset(500);
  e().UpdateLayout();
  EXPECT_FLOAT_EQ(list.GetScrollOffset(), 50);
  // The first cell stood at 105 and moves up by the clamped offset: 105 - 50 = 55. The 500 asked
  // for must not be what moves it.
  ExpectRect(items[0].ScreenRect(), {105, 55, 100, 40}, "scrolled");

  LayoutGroup grid;
  grid.kind = LayoutGroup::Kind::Grid;
  grid.cellSize = {50, 30};
  grid.spacing = {4, 6};
  // Children fill a row before the next one begins. Columns are 50 + 4 = 54 apart and rows 30 + 6
  // = 36, so the child at index 2 opens the second row at (0, 36).
  grid.columns = 2;
  SceneObject icons = e().CreateObject("icons", canvas, Space::UI);
  Pin(icons, {0, 0, 200, 200});
  icons.SetLayoutGroup(grid);
  std::vector<SceneObject> cells;
  for (int i = 0; i < 3; ++i) cells.push_back(e().CreateObject("c", icons, Space::UI));
  e().UpdateLayout();
  ExpectRect(cells[1].ScreenRect(), {54, 0, 50, 30}, "second column");
  ExpectRect(cells[2].ScreenRect(), {0, 36, 50, 30}, "second row");
}

TEST_F(EngineTest, HitTestFindsTheTopmostCatchingObject) {
  // Siblings created later lie on top of earlier ones, so the order in which the objects are
  // created here is part of the test.
  SceneObject canvas = e().CreateObject("canvas", {}, Space::UI);
  SceneObject bg = e().CreateObject("bg", canvas, Space::UI);
  bg.SetLayout(Anchored({0, 0}, {1, 1}, {0, 0}, {0, 0}));
  bg.SetPicture("Img/bg");
  SceneObject btn = e().CreateObject("btn", canvas, Space::UI);
  Pin(btn, {100, 100, 200, 100});
  // A click handler alone makes an object catch the pointer; the button has no picture.
  btn.SetOnClick([] {});
  SceneObject label = e().CreateObject("label", btn, Space::UI);
  label.SetLayout(Anchored({0, 0}, {1, 1}, {0, 0}, {0, 0}));
  label.SetText("text alone catches nothing");
  SceneObject glass = e().CreateObject("glass", canvas, Space::UI);
  Pin(glass, {150, 100, 100, 100});
  glass.SetPicture("Img/glass");
  // The glass lies above the button and has a picture, but no longer catches. The point (160, 150)
  // must go through it to the button.
  glass.SetRaycastTarget(false);
  SceneObject top = e().CreateObject("top", canvas, Space::UI);
  // Covers x from 250 to 350 and so overlaps the last 50 units of the button. The point (270, 150)
  // lies in both, and the later sibling wins.
  Pin(top, {250, 100, 100, 100});
  top.SetPicture("Img/top");
  SceneObject hidden = e().CreateObject("hidden", canvas, Space::UI);
  hidden.SetLayout(Anchored({0, 0}, {1, 1}, {0, 0}, {0, 0}));
  hidden.SetPicture("Img/cover");
  // It was created after the others above and covers the whole canvas, so if hidden objects were
  // tested it would take their hits.
  hidden.SetActive(false);
  SceneObject list = e().CreateObject("list", canvas, Space::UI);
  Pin(list, {500, 500, 200, 100});
  list.MakeScrollContainer();
  // The list itself catches nothing, yet it still clips its children. The item spans y from 550 to
  // 650 and the list ends at 600, so (600, 580) hits the item and (600, 620) falls through to the
  // background.
  list.SetRaycastTarget(false);
  SceneObject item = e().CreateObject("item", list, Space::UI);
  item.SetLayout(Anchored({0, 0}, {0, 0}, {0, 50}, {200, 150}));  // hangs out of the list
  item.SetPicture("Img/item");
  SceneObject world = e().CreateObject("world");
  // A world object at the origin appears at the middle of the screen. The point (960, 540) still
  // has to give "bg", since the hit test looks at UI objects only.
  world.SetPicture("Img/world");
  e().UpdateLayout();

  const struct {
    Vec2 p;
    const char* want;
  } cases[] = {
      {{50, 50}, "bg"},   {{120, 150}, "btn"}, {{160, 150}, "btn"}, {{270, 150}, "top"},
      {{600, 580}, "item"}, {{600, 620}, "bg"}, {{960, 540}, "bg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(e().HitTest(c.p).GetName(), c.want) << c.p.x << "," << c.p.y;
  }
}

namespace {

// Records that a component's Update saw the press, which lets a test fix the order of updates and
// click handlers. The log is borrowed, not owned, so the vector must outlive the component.
struct UpdateLogger : eng::Component {
  std::vector<std::string>* log;
  explicit UpdateLogger(std::vector<std::string>* l) : log(l) {}
  void Update(float) override {
    if (eng::E().PointerDownThisFrame()) log->push_back("update sees down");
  }
};

}  // namespace

TEST_F(EngineTest, ClickFiresOnUpOverTheObjectItWentDownOn) {
  SceneObject canvas = e().CreateObject("canvas", {}, Space::UI);
  canvas.AddComponent<UpdateLogger>(&log);
  SceneObject bg = e().CreateObject("bg", canvas, Space::UI);
  bg.SetLayout(Anchored({0, 0}, {1, 1}, {0, 0}, {0, 0}));
  bg.SetPicture("Img/bg");
  SceneObject btn = e().CreateObject("btn", canvas, Space::UI);
  Pin(btn, {100, 100, 200, 100});
  // The second argument is a name kept with the handler; GetBindName returns it at the end of the
  // test.
  btn.SetOnClick([&] { log.push_back("click"); }, "Test.onBtn");
  SceneObject icon = e().CreateObject("icon", btn, Space::UI);  // catches, but the button handles it
  Pin(icon, {0, 0, 50, 50});
  icon.SetPicture("Img/icon");
  // One frame is run first, so the rectangles are laid out before any pointer position is tested
  // against them.
  Frames(1);

  const Vec2 onBtn{150, 150}, onIcon{120, 120}, off{1000, 800};
  // A click needs both the press and the release on the same handling object. Either one alone, or
  // a release elsewhere, gives nothing. A press on the icon counts as one on the button, because
  // the icon has no handler of its own and the event goes up to its parent.
  const struct {
    std::vector<InputFrame> frames;
    int clicks;
  } cases[] = {
      {{Tap(onBtn)}, 1},
      {{Tap(onIcon)}, 1},
      {{Down(onBtn), Held(onBtn), Up(onBtn)}, 1},
      {{Down(onIcon), Held({160, 160}), Up({160, 160})}, 1},  // moved, but nothing to drag
      {{Down(onBtn), Up(off)}, 0},
      {{Down(off), Up(onBtn)}, 0},
      {{Up(onBtn)}, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    log.clear();
    for (const InputFrame& f : cases[i].frames) e().Frame(f);
    // Clicks are counted instead of comparing the whole log, because the component also adds a
    // line for each press.
    EXPECT_EQ(std::count(log.begin(), log.end(), "click"), cases[i].clicks) << "case " << i;
  }

  log.clear();
  e().Frame(Tap(onBtn));
  // Components are updated before the click is dispatched, so an Update sees the press of the same
  // frame before its handler has run.
  EXPECT_EQ(log, (std::vector<std::string>{"update sees down", "click"}));

  // Hidden between down and up: no click.
  log.clear();
  e().Frame(Down(onBtn));
  // The button is hidden after it took the press. The release at the same place must not reach its
  // handler.
  btn.SetActive(false);
  e().Frame(Up(onBtn));
  EXPECT_TRUE(std::find(log.begin(), log.end(), "click") == log.end());
  EXPECT_EQ(btn.GetBindName(), "Test.onBtn");
}

TEST_F(EngineTest, DragBeginsPastTheThresholdAndSwallowsTheClick) {
  SceneObject canvas = e().CreateObject("canvas", {}, Space::UI);
  SceneObject pad = e().CreateObject("pad", canvas, Space::UI);
  Pin(pad, {0, 0, 500, 500});
  pad.SetOnClick([&] { log.push_back("click"); });
  pad.SetOnBeginDrag([&](Vec2 p) { log.push_back("begin " + std::to_string(int(p.x))); });
  pad.SetOnEndDrag([&](Vec2 p) { log.push_back("end " + std::to_string(int(p.x))); });

  e().Frame(Down({100, 100}));
  // About 7 pixels from the press, which is still under the threshold, so nothing is reported. The
  // next frame is 30 pixels away and begins the drag.
  e().Frame(Held({105, 105}));
  e().Frame(Held({130, 100}));
  e().Frame(Held({140, 100}));
  e().Frame(Up({150, 100}));
  // The begin callback gets the position at which the threshold was passed, 130, and not that of
  // the press. It comes once however far the drag goes on, and the release over the pad gives no
  // click.
  EXPECT_EQ(log, (std::vector<std::string>{"begin 130", "end 150"}));
}

TEST_F(EngineTest, ScrollFollowsDragAndWheel) {
  SceneObject canvas = e().CreateObject("canvas", {}, Space::UI);
  SceneObject list = e().CreateObject("list", canvas, Space::UI);
  // The ten rows make 1000 units in a window of 200, so the offsets reached below are far from the
  // end of the list.
  Pin(list, {0, 0, 200, 200});
  list.MakeScrollContainer();
  LayoutGroup g;
  g.kind = LayoutGroup::Kind::Vertical;
  g.cellSize = {200, 100};
  list.SetLayoutGroup(g);
  int clicks = 0;
  for (int i = 0; i < 10; ++i) {
    SceneObject row = e().CreateObject("row", list, Space::UI);
    row.SetOnClick([&] { ++clicks; });
  }
  Frames(1);

  e().Frame(Down({100, 150}));
  e().Frame(Held({100, 100}));
  e().Frame(Up({100, 80}));
  // The offset is the whole way from press to release, 150 - 80 = 70. The distance used up by the
  // drag threshold is not lost, and the movement in the release frame counts.
  EXPECT_FLOAT_EQ(list.GetScrollOffset(), 70);
  // The press and the release are both over rows with click handlers, but the scroll has taken the
  // gesture.
  EXPECT_EQ(clicks, 0);

  InputFrame wheel;
  wheel.pos = {100, 100};
  // A negative wheel value scrolls toward the end, 40 units per notch: 70 + 2 x 40 = 150. Ten
  // notches back would give -250, which stops at 0.
  wheel.wheel = -2;  // two notches toward the end
  e().Frame(wheel);
  EXPECT_FLOAT_EQ(list.GetScrollOffset(), 150);
  wheel.wheel = 10;
  e().Frame(wheel);
  EXPECT_FLOAT_EQ(list.GetScrollOffset(), 0);
}

TEST_F(EngineTest, SliderFollowsThePointerWhileHeld) {
  SceneObject canvas = e().CreateObject("canvas", {}, Space::UI);
  SceneObject slider = e().CreateObject("slider", canvas, Space::UI);
  Pin(slider, {100, 300, 400, 50});
  std::vector<float> changes;
  slider.MakeSlider([&](float v) { changes.push_back(v); });
  SceneObject knob = e().CreateObject("knob", slider, Space::UI);
  // The knob has a picture and catches the press, but it has no handler, so the slider above it
  // takes the pointer.
  Pin(knob, {0, 0, 40, 50});
  knob.SetPicture("Img/knob");
  Frames(1);

  e().Frame(Down({120, 320}));  // on the knob
  e().Frame(Held({200, 320}));
  e().Frame(Held({200, 320}));
  e().Frame(Held({900, 320}));
  e().Frame(Up({900, 320}));
  // The value is the pointer's place along the width: (120 - 100) / 400 = 0.05, then 0.25. At 900
  // it is past the end and clamped to 1, and the slider keeps following though the pointer has
  // left it. The repeated frame at 200 and the release report nothing, because the value did not
  // change.
  EXPECT_EQ(changes, (std::vector<float>{0.05f, 0.25f, 1.0f}));
  EXPECT_FLOAT_EQ(slider.GetSliderValue(), 1.0f);
  // 3 is clamped to 1, the value the slider already has, so no further change is reported.
  slider.SetSliderValue(3);
  EXPECT_FLOAT_EQ(slider.GetSliderValue(), 1.0f);
  EXPECT_EQ(changes.size(), 3u);
}

TEST_F(EngineTest, CameraRoundTripsAndWorldTransformsCompose) {
  for (Vec2 screen : {Vec2{1920, 1080}, Vec2{1080, 1920}, Vec2{1366, 768}}) {
    Make(screen);
    EXPECT_EQ(e().ScreenToWorld({screen.x / 2, screen.y / 2}), (Vec3{0, 0, 0}));
    const Vec3 top = e().ScreenToWorld({screen.x / 2, 0});
    // World y points up while screen y points down: the top edge of the screen is half a view
    // height above the centre.
    EXPECT_NEAR(top.y, e().CameraViewHeight() / 2, 1e-4);
    for (Vec2 p : {Vec2{0, 0}, Vec2{screen.x - 1, screen.y - 1}, Vec2{123.5f, 456.25f}}) {
      const Vec2 back = e().WorldToScreen(e().ScreenToWorld(p));
      EXPECT_NEAR(back.x, p.x, 1e-2);
      EXPECT_NEAR(back.y, p.y, 1e-2);
    }
  }
  // This still uses the last screen of the loop, 1366 x 768. The point is its lower left corner,
  // 683 pixels left of the centre, and the view height divided by 768 is the size of one pixel in
  // both directions.
  const Vec3 w = e().ScreenToWorld({0, 768});
  EXPECT_NEAR(w.x, -683 * e().CameraViewHeight() / 768, 1e-4);
  EXPECT_NEAR(w.y, -e().CameraViewHeight() / 2, 1e-4);

  SceneObject map = e().CreateObject("map");
  map.SetLocalPosition({1, 2, 0});
  map.SetLocalScale({2, 2, 1});
  SceneObject cell = e().CreateObject("cell", map);
  cell.SetLocalPosition({1, 1, 0});
  cell.SetLocalScale({0.5f, 3, 1});
  // The parent's scale applies to the child's position before the parent's own position is added:
  // 1 + 2 x 1 = 3 and 2 + 2 x 1 = 4. Scales multiply: 2 x 0.5 = 1 and 2 x 3 = 6.
  EXPECT_EQ(e().WorldPosition(cell), (Vec3{3, 4, 0}));
  EXPECT_EQ(e().WorldScale(cell), (Vec3{1, 6, 1}));
}
