// Base of every window: windows are laid out once and only shown and hidden.
#pragma once

#include <string>

#include "engine/Engine.h"

class WindowRoot {
 public:
  virtual ~WindowRoot() = default;

  // Shows or hides the window, then runs InitWnd or ClearWnd. Both hooks run
  // on every call, so showing a shown window refreshes it.
  virtual void SetWndState(bool isActive);

  bool IsShown() const { return go.IsActiveSelf(); }
  // A plain hide, without ClearWnd (several windows close themselves so).
  void Hide() { go.SetActive(false); }

  eng::SceneObject go;     // the window's own scene object
  std::string ownerName;   // "MapSys.tishiWnd": how scripts and dumps name it

 protected:
  virtual void InitWnd() {}
  virtual void ClearWnd() {}
};

// Stretches a panel over the usable screen rectangle, once, when created.
class SafeAreaUtils {
 public:
  static eng::Rect Get();
};

class SafeAreaPanel : public eng::Component {
 public:
  void Awake() override;
  void ApplySafeArea();

  eng::SceneObject target;
};
