// The map scene's model of the floor being played: it builds the floor, knows
// what stands where, finds routes and turns taps into walks.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "config/Cfg.h"
#include "engine/Engine.h"
#include "engine/Signal.h"
#include "map/MapObjDate.h"
#include "rules/OpenSet.h"
#include "config/Constants.h"
#include "rules/Types.h"

class MapController : public eng::Component {
 public:
  static MapController* Instance;

  MapController(eng::SceneObject landLayer, eng::SceneObject objLayer, eng::SceneObject pathLayer);
  ~MapController() override;
  void Start() override;
  void Update(float dt) override;

  // Floor.
  void initMap();
  void clearMap();
  void addMapObj(const std::shared_ptr<const CfgMap>& cfgMap);
  void initTile(int posX, int posY, eng::SceneObject objPrefab, int width, int height);
  void addObstacle(GridPos pos);
  void deleteMapObj(std::shared_ptr<MapObjDate> objDate);
  void deleteAllTangJiao();
  void MapObjChange(const std::shared_ptr<const CfgMap>& oldCfgMap, const std::shared_ptr<const CfgMap>& newCfgMap);
  std::shared_ptr<MapObjDate> findMapObj(const CfgMap& cfgMap) const;
  int getMapObjId(int floor, int posX, int posY) const;
  eng::SceneObject getMapObj(int floor, int posX, int posY) const;
  std::shared_ptr<MapObjDate> getObjDateFormPos(int floor, int posX, int posY) const;
  bool checkIsContainPos(const MapObjDate& objDate, GridPos tarPos) const;
  int curFloorMonsterCount() const;
  void reflushLeaderMonsterNum();
  WorldPos getWorldPosFormTilePos(GridPos tilePos) const;
  GridPos getTilePosFormWorldPos(WorldPos worldPos) const;

  // Path search.
  void AStarSearchPath();
  int GetHeuristic(GridPos posA, GridPos posB) const;
  GridPos GetShortestPos();
  std::vector<GridPos> GetNeighbors(GridPos target) const;
  void ShowPath();
  void removeOneWalkPath();

  // Tap input: true when one of the windows that block map taps is shown.
  static bool IsBlockingWindowShown();
  // An accepted tap on a cell (the pointer's or an arrow key's): the target
  // object's test, the search, the route.
  void TapCell(GridPos cell);

  eng::SceneObject landLayer, objLayer, pathLayer;
  std::vector<std::shared_ptr<MapObjDate>> mapObjList;
  std::pair<int, int> mapSize{Constants::tileNumX, Constants::tileNumY};
  std::vector<GridPos> obstacle;

  OpenSet search;
  CellMap<int> cost;
  CellMap<GridPos> pathSave;
  std::vector<GridPos> hadSearch;
  std::vector<GridPos> roleWalkPath;
  GridPos startPos;
  GridPos endPos;
  // Target of a route found during a step, waiting for the step's end. The
  // flag, not the cell, says whether one is waiting: (0, 0) is a real cell.
  GridPos newTouchPoint;
  bool hasNewTouchPoint = false;
  float lastClickTime = 0;
  // Where the last search started: the registered cell, or the end of the
  // step under way for a route found while the hero walks.
  GridPos searchStart;

 private:
  // The registered hero cell is where the next search starts.
  eng::Connection heroPosConnection_;
  void RemoveObstacle(GridPos pos);
  // The arrow key that walks, whether its last tap found no road, and
  // whether holding it queued the route now waiting for the step's end.
  struct KeyWalk {
    eng::Key key = eng::Key::Up;
    bool stuck = false;
    bool queued = false;
  };
  KeyWalk keyWalk_;
  void KeyWalkStep(const eng::InputFrame& in);
  // Destroys the object's visual, drops it from the list and frees its cells.
  void RemoveFromFloor(const std::shared_ptr<MapObjDate>& d);
  void FitToScreen();
  eng::Vec2 fittedScreen_;
};
