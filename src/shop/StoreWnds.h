// The two stores: the map store (attributes, priced by floor and purchases)
// and the prop store (keys and items at fixed prices).
#pragma once

#include <vector>

#include "engine/Signal.h"
#include "ui/WindowRoot.h"

struct WindowDesc;

// A widget of the stores or the flight window with the place its
// description gives it on a landscape screen. Upright, those windows take a
// taller, narrower shape (the stores' goods in two rows, the flight list in
// fewer columns), so they are drawn at a readable size instead of shrunk to
// the width.
struct ShapedWidget {
  eng::SceneObject widget;
  eng::RectLayout wide;
};

class MapStoreWnd : public WindowRoot {
 public:
  int getZeroPrice() const;
  // The price of each good right now, with the leader of this moment.
  int currentPrice() const;
  void reflushPrice();
  void setSelectIndex(int selectIndex);
  void onItem01Clicked() { setSelectIndex(0); }
  void onItem02Clicked() { setSelectIndex(1); }
  void onItem03Clicked() { setSelectIndex(2); }
  void onBtnSureClicked();
  void onBtnCloseClicked();

  std::vector<eng::SceneObject> img_selectVec;
  std::vector<eng::SceneObject> text_priceVec;
  eng::SceneObject text_gold;  // the purse, so the player sees what is left
  int m_selectIndex = 0;

 protected:
  void InitWnd() override;
  void Bind(WindowBinder& b) override;

 private:
  void reflushGold();
  eng::Connection goldConnection_;
  std::vector<ShapedWidget> placed_;
};

class PropStoreWnd : public WindowRoot {
 public:
  void setSelectIndex(int selectIndex);
  void onItem01Clicked() { setSelectIndex(0); }
  void onItem02Clicked() { setSelectIndex(1); }
  void onItem03Clicked() { setSelectIndex(2); }
  void onItem04Clicked() { setSelectIndex(3); }
  void onItem05Clicked() { setSelectIndex(4); }
  void onBtnSureClicked();
  void onBtnCloseClicked();

  std::vector<eng::SceneObject> img_selectVec;
  eng::SceneObject text_gold;
  int m_selectIndex = 0;

 protected:
  void InitWnd() override;
  void Bind(WindowBinder& b) override;

 private:
  void reflushGold();
  eng::Connection goldConnection_;
  std::vector<ShapedWidget> placed_;
};

WindowDesc MapStoreWndDesc();
WindowDesc PropStoreWndDesc();
