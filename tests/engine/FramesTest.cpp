// Layout of only what is shown and changed, and frames drawn only on a
// change: what the incremental work gives must be what working everything
// out again gives.
#include <cmath>
#include <limits>
#include <random>

#include "EngineFixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

struct Laid {
  Rect screen;
  float uiScale;
  bool operator==(const Laid&) const = default;
};

std::vector<std::pair<SceneObject, Laid>> Snapshot(const std::vector<SceneObject>& objects) {
  std::vector<std::pair<SceneObject, Laid>> out;
  for (SceneObject o : objects) {
    if (o) out.push_back({o, {o.ScreenRect(), o.UiScale()}});
  }
  return out;
}

}  // namespace

// Random changes of every kind that moves a rectangle, on a tree with cells,
// a scrolled list, fits and hidden parts. After each pass every object, shown
// or hidden, must lie where a layout of everything from scratch (which a
// resize forces) puts it.
TEST_F(EngineTest, IncrementalLayoutMatchesALayoutOfEverythingAfterAnyChange) {
  std::mt19937 rng(20);
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto real = [&](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(rng() % 1000) / 1000.0f; };
  SceneObject canvas = e().CreateObject("canvas", {}, Space::UI);
  std::vector<SceneObject> objects{canvas};
  const auto randomLayout = [&] {
    RectLayout l;
    l.anchorMin = {real(0, 0.5f), real(0, 0.5f)};
    l.anchorMax = {pick(2) ? l.anchorMin.x : real(0.5f, 1), pick(2) ? l.anchorMin.y : real(0.5f, 1)};
    l.offsetMin = {real(-200, 0), real(-200, 0)};
    l.offsetMax = {real(0, 200), real(0, 200)};
    if (pick(4) == 0) l.maxSize = {real(50, 300), 0};
    return l;
  };
  const auto add = [&](SceneObject parent) {
    SceneObject o = e().CreateObject("o" + std::to_string(objects.size()), parent, Space::UI);
    o.SetLayout(randomLayout());
    objects.push_back(o);
  };
  for (int i = 0; i < 40; ++i) add(objects[pick(static_cast<int>(objects.size()))]);
  // A World object with UI below it is laid out against the whole canvas.
  SceneObject world = e().CreateObject("world");
  objects.push_back(world);
  add(world);
  const auto any = [&] {
    std::erase_if(objects, [](SceneObject o) { return !o; });
    SceneObject o;
    while (!o || o == canvas || o == world) o = objects[pick(static_cast<int>(objects.size()))];
    return o;
  };
  e().UpdateLayout();

  for (int step = 0; step < 600; ++step) {
    SceneObject o = any();
    switch (pick(11)) {
      case 0: o.SetLayout(randomLayout()); break;
      case 1: o.SetLocalPosition({real(-50, 50), real(-50, 50), 0}); break;
      case 2: o.SetLocalScale({real(0.5f, 1.5f), real(0.5f, 1.5f), 1}); break;
      case 3: o.SetActive(!o.IsActiveSelf()); break;
      case 4: o.SetParent(any()); break;  // refused below itself
      case 5: add(o); break;
      case 6:
        if (objects.size() > 20) o.Destroy();
        else add(o);
        break;
      case 7: {
        LayoutGroup g;
        g.kind = static_cast<LayoutGroup::Kind>(pick(4));
        g.cellSize = {real(20, 120), real(20, 120)};
        g.columns = 1 + pick(3);
        g.padding = real(0, 10);
        o.SetLayoutGroup(g);
        break;
      }
      case 8: o.MakeScrollContainer(); o.SetScrollOffset(real(0, 400)); break;
      case 9: o.SetContentFit(pick(2) ? Vec2{real(100, 900), real(100, 900)} : Vec2{}); break;
      default: o.SetSize({real(10, 400), real(10, 400)}); break;
    }
    // Read between passes too, as game code does: a hidden part is placed
    // when asked for.
    if (pick(3) == 0) (void)any().ScreenRect();
    if (pick(2) == 0) e().UpdateLayout();
    if (step % 25 != 24) continue;
    e().UpdateLayout();
    const auto incremental = Snapshot(objects);
    InputFrame away, back;
    away.resized = Vec2{1280, 720};
    back.resized = Vec2{1920, 1080};
    e().Frame(away);
    e().Frame(back);
    const auto full = Snapshot(objects);
    ASSERT_EQ(incremental.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) {
      const Laid& a = incremental[i].second;
      const Laid& b = full[i].second;
      EXPECT_TRUE(a == b) << "step " << step << ", " << full[i].first.GetName() << ": [" << a.screen.x << ","
                          << a.screen.y << " " << a.screen.w << "x" << a.screen.h << " k " << a.uiScale
                          << "] against [" << b.screen.x << "," << b.screen.y << " " << b.screen.w << "x"
                          << b.screen.h << " k " << b.uiScale << "]";
    }
  }
}

TEST_F(EngineTest, AFrameIsDrawnOnlyWhenSomethingShownChanged) {
  SceneObject canvas = e().CreateObject("canvas", {}, Space::UI);
  SceneObject label = e().CreateObject("label", canvas, Space::UI);
  SceneObject hidden = e().CreateObject("hidden", canvas, Space::UI);
  hidden.SetActive(false);
  SceneObject sprite = e().CreateObject("sprite");
  Frames(2);
  const auto drawnAfter = [&](const std::function<void()>& change) {
    const uint64_t before = e().DrawnFrames();
    change();
    Frames(1);
    return e().DrawnFrames() - before;
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    uint64_t drawn;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, 0},
      {"a text", [&] { label.SetText("1"); }, 1},
      {"the same text again", [&] { label.SetText("1"); }, 0},
      {"a picture", [&] { label.SetPicture("Img/a"); }, 1},
      {"a layout", [&] { label.SetSize({10, 10}); }, 1},
      {"a hidden object's text", [&] { hidden.SetText("unseen"); }, 0},
      {"an object below a hidden one", [&] { e().CreateObject("child", hidden, Space::UI); }, 0},
      {"showing it", [&] { hidden.SetActive(true); }, 1},
      {"hiding it", [&] { hidden.SetActive(false); }, 1},
      {"a sprite's place", [&] { sprite.SetLocalPosition({1, 0, 0}); }, 1},
      {"the camera", [&] { e().SetCameraViewHeight(12); }, 1},
      {"a resize", [&] {
         InputFrame in;
         in.resized = Vec2{800, 600};
         e().Frame(in);
       }, 1},
      {"a destroyed object", [&] { label.Destroy(); }, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(drawnAfter(c.change), c.drawn) << c.what;

  // A tween draws every frame it moves, then the frames stop.
  e().MoveTo(sprite, {2, 0, 0}, 0.1f);
  const uint64_t before = e().DrawnFrames();
  Frames(20);
  EXPECT_EQ(e().DrawnFrames() - before, 6u);  // 0.1 s at 1/60 s
}

TEST_F(EngineTest, TheNextFrameWaitsForTheNextContinuationWhenNothingMoves) {
  SceneObject owner = e().CreateObject("owner");
  Frames(2);
  EXPECT_EQ(e().NextFrameDue(), std::numeric_limits<double>::infinity());
  e().After(owner, 2.0f, [] {});
  EXPECT_NEAR(e().NextFrameDue(), 2.0, 1e-6);
  e().MoveTo(owner, {1, 0, 0}, 1.0f);
  EXPECT_EQ(e().NextFrameDue(), 0.0);  // a tween moves every frame
  Frames(61);
  Frames(1);  // the frame after the last change
  EXPECT_NEAR(e().NextFrameDue(), 2.0 - 62 * kFixedFrame, 1e-4);
  e().RequestFrame();
  EXPECT_EQ(e().NextFrameDue(), 0.0);
}
