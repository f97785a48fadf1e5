// The settings window with its two volume sliders, the "other" menu, and the
// help and about windows.
#pragma once

#include "shell/WindowRoot.h"

class SetWnd : public WindowRoot {
 public:
  void Build(eng::SceneObject canvas);
  void onMusicSliderChange();
  void onsoundSliderChange();
  void onSureBtnClicked();

  eng::SceneObject musicSlider;
  eng::SceneObject soundSlider;

 protected:
  void InitWnd() override;

 private:
  void placeKnobs();
};

class OtherWnd : public WindowRoot {
 public:
  void Build(eng::SceneObject canvas);
  void onBtn01Clicked();
  void onBtn02Clicked();
  void onBtn03Clicked();
  void onBtn04Clicked();
  void onBtnCloseClicked();
};

// Both close on a tap anywhere.
class HelpWnd : public WindowRoot {
 public:
  void Build(eng::SceneObject canvas);
  void onTapped();
};

class AboutWnd : public WindowRoot {
 public:
  static constexpr const char* kVersion = "1.0.0";
  void Build(eng::SceneObject canvas);
  void onTapped();
};
