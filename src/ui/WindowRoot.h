// Base of every window: windows are laid out once and only shown and hidden.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/Engine.h"

struct WindowDesc;
class WindowBinder;

// Windows are built from their descriptions by BuildWindow (ui/WindowDesc.h).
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
  // The keyboard's actions on it (Enter/Space, Escape); empty when it has none.
  std::function<void()> confirmAction;
  std::function<void()> cancelAction;
  const WindowDesc* desc = nullptr;  // what it was built from

 protected:
  virtual void InitWnd() {}
  virtual void ClearWnd() {}
  // Binds the fields by widget path and names the handlers the description's
  // buttons use; runs once, right after the widgets are built.
  virtual void Bind(WindowBinder& /*binder*/) {}

 private:
  friend std::unique_ptr<WindowRoot> BuildWindow(const WindowDesc&, eng::SceneObject);
};

// A window's own work of every frame (a countdown, a refit to the screen).
// It sits on the window's root object, which the window owns, so whatever
// the work captures of the window lives at least as long as it does.
class EachFrame : public eng::Component {
 public:
  explicit EachFrame(std::function<void()> work) : work_(std::move(work)) {}
  void Update(float) override { work_(); }

 private:
  std::function<void()> work_;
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
