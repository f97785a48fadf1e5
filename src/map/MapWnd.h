// The map HUD: the hero's numbers, keys and floor, the leaders, the equipment
// and items with their buttons, and the buttons of the game's other windows,
// on two panels beside the floor (above and below it on an upright screen).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rules/Leaders.h"
#include "ui/WindowRoot.h"

struct WindowDesc;

class MapWnd : public WindowRoot {
 public:
  void reflushLeader();
  void reflushEquip();
  void reflushProp();
  // Whether the equipment or item bar shows that story flag.
  static bool ShowsEquipFlag(int storyId);
  static bool ShowsPropFlag(int storyId);
  void resetHeight(float frameHeight);
  void resetUpDowm(float upNum, float downNum);
  // Lays the panels out for the current screen: beside the floor at full
  // height (the floor layout then shrinks them where it must), or, upright,
  // above and below a floor of that many canvas units.
  void PlaceSidePanels();

  // Whether a screen of this canvas size gets the upright layout: the one
  // that leaves the floor more room.
  static bool IsUpright(eng::Vec2 canvasSize);
  // The floor's side on an upright screen, in canvas units.
  static float UprightFloorSide(eng::Vec2 canvasSize);

  void onBtn01Clicked();
  void onBtn02Clicked();
  void onBtnProp01Clicked();
  void onBtnProp02Clicked();
  void onBtnProp03Clicked();
  void onBtnProp04Clicked();
  void onBtnProp06Clicked();
  void onBtnLeftRightClicked();
  void onBtnUpDownClicked();
  void onBtnPropStoreClicked();
  void onBtnChargeClicked();
  void onBtnOtherClicked();
  void onBtnLeftLeaderClicked();
  void onBtnRightLeaderClicked();
  void onBeginDrag(eng::Vec2 eventData);
  void onEndDrag(eng::Vec2 eventData);
  bool isCanLead(int targetLeaderIndex);

  eng::SceneObject hpNum, atNum, dfNum, goldNum;
  eng::SceneObject yellowKeyNum, blueKeyNum, redKeyNum;
  eng::SceneObject xinRenNum;
  eng::SceneObject text_prop02Num, text_prop06Num;
  eng::SceneObject floorNum, speedNum;
  std::vector<eng::SceneObject> icon_ZhongDu;
  std::array<eng::SceneObject, rules::kLeaderCount> headIcon;
  std::vector<eng::SceneObject> equipIcon;
  std::vector<eng::SceneObject> propIcon;
  std::vector<eng::SceneObject> propFrame;
  eng::SceneObject propBtnLayer;
  eng::SceneObject go_leaderHeroLayer;
  eng::SceneObject go_LeftLayer, go_RightLayer;
  eng::SceneObject go_FatherCanvas;

 protected:
  void InitWnd() override;
  void Bind(WindowBinder& b) override;

 private:
  void flip(int64_t tx, int64_t ty);
  // The figures of the strip, one per leader, 200 canvas units apart.
  std::vector<eng::SceneObject> figures_;
  // Every widget whose rectangle differs on an upright screen, with both.
  struct TwoWay {
    eng::SceneObject widget;
    eng::RectLayout landscape, upright;
    int landscapeFont, uprightFont;  // uprightFont 0: the landscape size
    eng::Color textColor;
    eng::TextAlign align;
  };
  std::vector<TwoWay> twoWay_;
};

// Turns a sideways swipe over the leader portraits into a leader switch.
class leaderMask : public eng::Component {
 public:
  void onBeginDrag(eng::Vec2 screenPos);
  void onEndDrag(eng::Vec2 screenPos);

  eng::Vec2 beginPoint;
  eng::Vec2 endPoint;
};

WindowDesc MapWndDesc();
