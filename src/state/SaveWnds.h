// The save window (three slots) and the load window (four), each slot a
// button labelled with what the slot holds.
#pragma once

#include <string>
#include <vector>

#include "ui/WindowRoot.h"

struct WindowDesc;
struct SaveBaseInfo;

class SaveWnd : public WindowRoot {
 public:
  void onBtn01Clciked();
  void onBtn02Clciked();
  void onBtn03Clciked();
  void onBtnCloseClciked();

  // Label i belongs to slot i + 1.
  std::vector<eng::SceneObject> text_save;

 protected:
  void InitWnd() override;
  void Bind(WindowBinder& b) override;

 private:
  void SaveInto(int slot);
  eng::SceneObject bg_;
};

class ReadWnd : public WindowRoot {
 public:
  void onBtn01Clciked();
  void onBtn02Clciked();
  void onBtn03Clciked();
  void onBtn04Clciked();
  void onBtnCloseClciked();

  std::vector<eng::SceneObject> text_read;

 protected:
  void InitWnd() override;
  void Bind(WindowBinder& b) override;

 private:
  void LoadFrom(int slot);
  eng::SceneObject bg_;
};

// Writes a slot's label (after `prefix`) and gives it the look of what the
// slot holds.
void ShowSlotLabel(eng::SceneObject label, const SaveBaseInfo& info, const std::string& prefix = {});

WindowDesc SaveWndDesc();
WindowDesc ReadWndDesc();
