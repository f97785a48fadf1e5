// The dialogue window. Two of them exist, the left one (scene object
// "StoryWnd") and the right one, so that when the speaker changes the next
// page appears on the other side and the two speakers face each other.
#pragma once

#include <memory>

#include "config/Cfg.h"
#include "ui/WindowRoot.h"

struct WindowDesc;

class StoryWnd : public WindowRoot {
 public:
  void setStoryId(int storyId);
  void setSelectId(int selectId);
  void onTapped();
  void onBtn01Clicked();
  void onBtn02Clicked();

  bool IsLeft() const { return go.GetName() == "StoryWnd"; }
  // Whether the shown page waits for one of the two buttons.
  bool IsSelectShown() const { return selectLayer.IsActiveSelf(); }

  eng::SceneObject text_Story;
  eng::SceneObject img_headIcon;
  eng::SceneObject selectLayer;
  eng::SceneObject btnText01, btnText02;
  eng::SceneObject text_Name;    // the speaker's name on the plate above the text
  eng::SceneObject text_Continue;  // "tap to continue", on pages without a choice

  std::shared_ptr<const CfgStory> m_cfgStory;

  // Lays the box, the portrait and the buttons out for the screen's shape:
  // beside each other on a wide screen, the portrait above the box on an
  // upright one.
  void FitToScreen();

 protected:
  void Bind(WindowBinder& b) override;

 private:
  eng::SceneObject box_, headFrame_, words_, btn01_, btn02_;
  eng::Vec2 fittedCanvas_;
  eng::Rect fittedRoom_;
  void OnChoice(int answer);
  void EndConversation(int lastPageId);
  // The choice of the shown page, or nullptr (with a log line) when the
  // page's selectId names no row.
  std::shared_ptr<const CfgSelect> CurrentSelect() const;
};

// The left window (portrait on the left) and the right one.
WindowDesc StoryWndDesc();
WindowDesc StoryWndRightDesc();
