// The flight window of the somersault cloud: one row per floor of the tower,
// open when the floor has been reached, locked otherwise.
#pragma once

#include <vector>

#include "ui/WindowRoot.h"
#include "shop/StoreWnds.h"

struct WindowDesc;

enum FlyState : int { FlyState_Open = 0, FlyState_Lock = 1, FlyState_Feng = 2 };

class FlyWnd : public WindowRoot {
 public:
  static constexpr const char* kRowTemplate = "Prefab/item_Fly";
  // The grid of rows.
  static constexpr int kColumns = 6;
  static constexpr int kUprightColumns = 3;
  static constexpr float kRowWidth = 180, kRowHeight = 90, kSpacing = 16, kPadding = 8;

  void setJDYNum(int num);
  void onCloseBtnClicked();

  eng::SceneObject go_flyItemLayer;
  eng::SceneObject text_leftNum;

 protected:
  void InitWnd() override;
  void Bind(WindowBinder& b) override;

 private:
  std::vector<ShapedWidget> placed_;
};

// The component of one row, made from the template "Prefab/item_Fly".
class ItemFly : public eng::Component {
 public:
  void setFloorId(int floorId);
  void reflushFlyState();
  void onBtnFloorClicked();

  eng::SceneObject img_Open, img_Lock, img_Feng;
  eng::SceneObject text_FloorNum;
  int m_floorId = 0;
  FlyState m_flyState = FlyState_Lock;
};

// Registers the row template; the window builds its rows from it.
void RegisterFlyTemplates();
WindowDesc FlyWndDesc();
