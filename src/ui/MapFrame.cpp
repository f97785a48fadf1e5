#include "ui/MapFrame.h"

#include <algorithm>
#include <vector>

#include "ui/WindowDesc.h"
#include "ui/WindowRoot.h"

namespace ui {

MapFrame MapFrameFor(eng::Vec2 canvas) {
  MapFrame f;
  // Beside the floor the panels take 640 units of width; above and below it,
  // two bands take 2 x kHudBandHeight of height. Whichever leaves more floor.
  f.upright = canvas.x - 2 * kHudPanelWidth < canvas.y - 2 * kHudBandHeight;
  if (f.upright) {
    const float side = std::max(0.0f, std::min(canvas.x, canvas.y - 2 * kHudBandHeight));
    const float band = (canvas.y - side) / 2;
    f.floor = {(canvas.x - side) / 2, band, side, side};
    f.left = {0, 0, canvas.x, band};
    f.right = {0, band + side, canvas.x, band};
    return f;
  }
  // The room beside the panels is never nothing or less, or the floor would
  // flip or vanish; a screen too narrow for the panels squeezes the floor,
  // and the panels shrink to its height.
  const float room = std::max(canvas.x - 2 * kHudPanelWidth, 0.5f * canvas.x);
  const float side = std::min(room, canvas.y);
  const float height = room < canvas.y ? side : kHudPanelHeight;
  const float spare = std::max(0.0f, (canvas.x - 2 * kHudPanelWidth - side) / 2);
  const float width = std::min(kHudPanelWidth + spare, kHudPanelMaxWidth);
  const float gap = spare - (width - kHudPanelWidth);  // what even the widest panels leave
  f.floor = {(canvas.x - side) / 2, (canvas.y - side) / 2, side, side};
  f.left = {gap, (canvas.y - height) / 2, width, height};
  f.right = {canvas.x - gap - width, (canvas.y - height) / 2, width, height};
  f.growth = std::clamp(width / kHudPanelWidth, 1.0f, kHudWideGrowth);
  return f;
}

bool IsHudShown() {
  const auto& built = BuiltWindows();
  return std::any_of(built.begin(), built.end(),
                     [](const BuiltWindow& b) { return b.desc->framesMap && b.wnd->go.IsActiveSelf(); });
}

eng::Rect RoomBesideHud() {
  const eng::Vec2 canvas = eng::E().CanvasSize();
  const auto& built = BuiltWindows();
  const auto hud = std::find_if(built.begin(), built.end(),
                                [](const BuiltWindow& b) { return b.desc->framesMap && b.wnd->go.IsActiveSelf(); });
  if (hud == built.end()) return {0, 0, canvas.x, canvas.y};
  // Between the HUD's controls on either side of the floor (above and below
  // it upright), a little clear of them: a box there covers none of them in
  // part, and one over the whole screen covers them all.
  constexpr float kClear = 4;
  const bool upright = MapFrameFor(canvas).upright;
  const float scale = eng::E().CanvasScale();
  const float extent = upright ? canvas.y : canvas.x;
  float lo = 0, hi = extent;
  std::vector<eng::SceneObject> todo{hud->wnd->go};
  while (!todo.empty()) {
    const eng::SceneObject o = todo.back();
    todo.pop_back();
    for (eng::SceneObject c : o.GetChildren()) {
      if (c.IsActiveSelf()) todo.push_back(c);
    }
    if (o == hud->wnd->go || !o.IsControl()) continue;
    const eng::Rect r = o.ScreenRect();
    const float a = (upright ? r.y : r.x) / scale;
    const float b = (upright ? r.y + r.h : r.x + r.w) / scale;
    if (a + b < extent) {
      lo = std::max(lo, b + kClear);
    } else {
      hi = std::min(hi, a - kClear);
    }
  }
  // Windows are laid out about the screen's middle, so the room is too.
  lo = std::max(lo, extent - hi);
  hi = extent - lo;
  if (hi <= lo) return {0, 0, canvas.x, canvas.y};
  return upright ? eng::Rect{0, lo, canvas.x, hi - lo} : eng::Rect{lo, 0, hi - lo, canvas.y};
}

}  // namespace ui
