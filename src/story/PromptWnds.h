// The short and the important prompt, the yes/no confirmation, and the
// opening and ending windows.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "map/MapSys.h"
#include "ui/WindowRoot.h"

struct WindowDesc;

// One line that hides itself a second after it was first shown; showing it
// again while visible replaces the text but not the deadline.
class TiShiWnd : public WindowRoot {
 public:
  void SetWndState(bool isActive) override;
  void setTiShiWords(const std::string& tiShiWords);

  eng::SceneObject text_TiShi;

 protected:
  void InitWnd() override {}
  void Bind(WindowBinder& b) override;

 private:
  void delayDisappear();
};

class ImportantTiShiWnd : public WindowRoot {
 public:
  void setTiShiWords(const std::string& tiShiWords) { text_TiShi.SetText(tiShiWords); }
  void onBtnSureClicked();

  eng::SceneObject text_TiShi;

 protected:
  void Bind(WindowBinder& b) override;
};

class ConfirmWnd : public WindowRoot {
 public:
  void setConfirmId(ConfirmId confirmId);
  void onBtnSureClicked();
  void onBtnCancleClicked();

  eng::SceneObject confirmText;
  ConfirmId m_confirmId = Confirm_01;

 protected:
  void Bind(WindowBinder& b) override;
};

class StartWnd : public WindowRoot {
 public:
  void onTapped();

 protected:
  void Bind(WindowBinder& b) override;
};

class EndWnd : public WindowRoot {
 public:
  // Shows the ending's picture and caption over the summary of the run.
  void setEndIndex(int endIndex);
  void onTapped();

  // The summary: the highest floor, the monsters defeated, the play time,
  // then life, attack, defence and gold, each a short figure of its own.
  static constexpr size_t kSummaryCells = 7;
  static constexpr const char* kSummaryNames[kSummaryCells] = {"text_Floor", "text_Killed", "text_Time", "text_Hp",
                                                               "text_At",    "text_Df",     "text_Gold"};
  using Summary = std::array<std::string, kSummaryCells>;
  static std::string PlayTime(int seconds);
  static Summary SummaryOf(int topFloor, int killed, int seconds, int hp, int at, int df, int gold);

  std::vector<eng::SceneObject> img_End;

 protected:
  void Bind(WindowBinder& b) override;

 private:
  // One set of cells per ending, as the pictures.
  std::vector<std::array<eng::SceneObject, kSummaryCells>> summary_;
};

// The question of each confirmation, or nullptr outside the enumeration.
const char* ConfirmQuestion(int confirmId);

WindowDesc TiShiWndDesc();
WindowDesc ImportantTiShiWndDesc();
WindowDesc ConfirmWndDesc();
WindowDesc StartWndDesc();
WindowDesc EndWndDesc();
