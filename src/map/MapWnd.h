// The map HUD: the hero's numbers, keys and items on two side panels beside
// the floor.
#pragma once

#include <array>
#include <vector>

#include "shell/WindowRoot.h"

struct WindowDesc;

class MapWnd : public WindowRoot {
 public:

  void reflushLeader();
  void reflushEquip();
  void reflushProp();
  void resetHeight(float frameHeight);
  void resetUpDowm(float upNum, float downNum);
  // Puts the side panels back beside the floor, at full height, for the
  // current screen; the floor layout then shrinks them where it must.
  void PlaceSidePanels();

  eng::SceneObject hpNum, atNum, dfNum, goldNum;
  eng::SceneObject yellowKeyNum, blueKeyNum, redKeyNum;
  eng::SceneObject xinRenNum;
  eng::SceneObject text_prop02Num, text_prop06Num;
  eng::SceneObject floorNum, speedNum;
  std::vector<eng::SceneObject> icon_ZhongDu;
  std::array<eng::SceneObject, 4> headIcon;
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
};

WindowDesc MapWndDesc();
