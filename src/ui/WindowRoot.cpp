/*
 * Runs a window's show and hide hooks, and anchors a panel to the usable screen rectangle, here
 * the whole screen.
 */
#include "ui/WindowRoot.h"

void WindowRoot::SetWndState(bool isActive) {
  if (go.IsActiveSelf() != isActive) go.SetActive(isActive);
  if (isActive) {
    InitWnd();
  } else {
    ClearWnd();
  }
}

eng::Rect SafeAreaUtils::Get() {
  eng::Vec2 size = eng::E().ScreenSize();
  return eng::Rect{0, 0, size.x, size.y};
}

void SafeAreaPanel::Awake() {
  target = Owner();
  ApplySafeArea();
}

void SafeAreaPanel::ApplySafeArea() {
  eng::Rect r = SafeAreaUtils::Get();
  eng::Vec2 screen = eng::E().ScreenSize();
  eng::RectLayout layout = target.GetLayout();
  // Anchors are fractions of the screen, so the full rectangle gives {0, 0} and {1, 1}.
  layout.anchorMin = {r.x / screen.x, r.y / screen.y};
  layout.anchorMax = {(r.x + r.w) / screen.x, (r.y + r.h) / screen.y};
  target.SetLayout(layout);
}
