// Shared pieces of the battle subsystem's window layouts.
#pragma once

#include <functional>

#include "engine/Engine.h"

namespace battle_ui {

// Canvas widths below this are a phone held upright: the windows stack
// what lies side by side on a landscape screen.
inline constexpr float kNarrowBelow = 1300;
inline constexpr float kWideRowHeight = 130;
inline constexpr float kNarrowRowHeight = 210;

bool Narrow();
// An upright window's box: the screen's width less a margin.
float NarrowBoxWidth();
// Between two fractions of the parent's width, at a fixed height from its top.
eng::RectLayout Columns(float x0, float x1, float top, float height);

// Runs onChange when the screen changes shape while the window is shown (a
// phone turned, a window resized), and when the room the HUD leaves windows
// changes (the HUD shown or hidden).
class CanvasWatch : public eng::Component {
 public:
  void Awake() override;
  void Update(float dt) override;
  std::function<void()> onChange;

 private:
  eng::Vec2 seen_;
  eng::Rect room_;
};

}  // namespace battle_ui
