// The map service: which floor is shown and how the map scene is entered, the
// list of changed cells, stairs, wall and fence triggers, and the one place
// through which the game writes to the HUD and opens the map's windows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config/Cfg.h"
#include "engine/Signal.h"

class MapWnd;
class TiShiWnd;
class ImportantTiShiWnd;
class ConfirmWnd;
class WindowRoot;
// The four yes/no questions of the confirmation window.
enum ConfirmId : int { Confirm_01 = 0, Confirm_02 = 1, Confirm_03 = 2, Confirm_04 = 3 };

class MapSys {
 public:
  static MapSys* Instance;
  ~MapSys();

  void InitSys();

  // Floors and scene.
  void EnterMap();
  void initCurFloorCfgDic();
  void changeFloor(int floorId);
  void teleportMap(std::shared_ptr<const CfgTeleporter> teleporterDate);
  // Heard once the hero has been set down on another floor (stairs, a
  // teleporter, the flight, a page's teleport), the floor still to be built.
  eng::Signal<> floorArrived;
  std::shared_ptr<const CfgTeleporter> findTeleporterId(int fromFloor, int fromPosX, int fromPosY) const;

  // The battle with the object on that cell, as walking into it would start
  // it (a story's scripted fights); logged and skipped when nothing is there.
  void battleAt(int floor, int posX, int posY);

  // Triggers.
  int checkWallTrigger(int floor, int posX, int posY) const;
  void checkFenceTrigger(int floor, int posX, int posY);

  // Window relays.
  void showMapWnd(bool isShow);
  void showHelpWnd(bool isShow);
  void showSetWnd(bool isShow);
  void showOtherWnd(bool isShow);
  void showAboutWnd(bool isShow);
  void showMapStore(bool isShow);
  void showPropStore(bool isShow);
  void showTiShi(const std::string& tiShiWords);
  void showImportantTishi(const std::string& tiShiWords, bool isShow);
  void showConfirmWnd(ConfirmId confirmId, bool isShow);

  // HUD relays.
  void setHpNum(int num);
  void setAtNum(int num);
  void setDfNum(int num);
  void setGoldNum(int num);
  void setYellowKeyNum(int num);
  void setBlueKeyNum(int num);
  void setRedKeyNum(int num);
  void setFanZhuanNum(int num);
  void setJieDuNum(int num);
  void setXinRenNum(int num);
  void setSpeedNum(int num);
  void setFloorNum(int num);
  void reflushZhongDuState(int duNum);
  void reflushLeaderIndex();
  void reflushStoryFlag(int storyId);
  void reflushEquip();
  void reflushProp();
  void reflushLeaderState(int leaderIndex);
  void resetUpDowm(float upNum, float downNum);
  void resetHeight(float frameHeight);
  void setMapScale(float scaleNum) { mapScale = scaleNum; }
  float getMapScale() const { return mapScale; }
  void setFatherCanvasScale(float scaleNum) { fatherCanvasScale = scaleNum; }
  float getFatherCanvasScale() const { return fatherCanvasScale; }

  // The next map scene fades its floor in: one the player was not looking
  // at (stairs, a flight, a story's teleport, a flip, a load, a new game).
  // A map change rebuilds the floor in view and does not.
  bool floorFadeDue = false;

  float mapScale = 1;
  float fatherCanvasScale = 1;
  MapWnd* mapWnd = nullptr;
  TiShiWnd* tishiWnd = nullptr;
  ImportantTiShiWnd* importantTiShiWnd = nullptr;
  ConfirmWnd* confirmWnd = nullptr;
  WindowRoot* mapStoreWnd = nullptr;
  WindowRoot* propStoreWnd = nullptr;
  WindowRoot* otherWnd = nullptr;
  WindowRoot* helpWnd = nullptr;
  WindowRoot* setWnd = nullptr;
  WindowRoot* aboutWnd = nullptr;

  // The current floor's rows of the map table, in table order.
  std::vector<std::shared_ptr<const CfgMap>> curFloorCfgDic;
  // Every changed cell, in the order of the changes; the last entry of a cell
  // decides what stands there when its floor is built.
  std::vector<std::shared_ptr<const CfgMap>> changeDate;

 private:
  // The player state's numbers and story flags that the HUD shows, and the
  // floor.
  std::vector<eng::Connection> stateConnections_;
};
