// The settings window with its two volume sliders, the "other" menu, and the
// help and about windows.
#pragma once

#include "ui/WindowRoot.h"

struct WindowDesc;

class SetWnd : public WindowRoot {
 public:
  // Where the knob sits for a value: its centre runs from one end of the
  // slider to the other, the whole knob inside.
  static eng::RectLayout KnobRect(float value);
  void onMusicSliderChange();
  void onsoundSliderChange();
  void onSureBtnClicked();

  eng::SceneObject musicSlider;
  eng::SceneObject soundSlider;

 protected:
  void InitWnd() override;
  void Bind(WindowBinder& b) override;

 private:
  void placeKnobs();
};

class OtherWnd : public WindowRoot {
 public:
  void onBtn01Clicked();
  void onBtn02Clicked();
  void onBtn03Clicked();
  void onBtn04Clicked();
  void onBtnCloseClicked();

 protected:
  void Bind(WindowBinder& b) override;
};

// Both close on a tap anywhere.
class HelpWnd : public WindowRoot {
 public:
  void onTapped();

 protected:
  void Bind(WindowBinder& b) override;
};

class AboutWnd : public WindowRoot {
 public:
  static constexpr const char* kVersion = "1.0.0";
  void onTapped();

 protected:
  void Bind(WindowBinder& b) override;
};

WindowDesc SetWndDesc();
WindowDesc OtherWndDesc();
WindowDesc HelpWndDesc();
WindowDesc AboutWndDesc();
