/*
 * Publishes the controller at Start, keeps startPos on the hero's registered cell, and withdraws
 * the controller on destruction.
 */
#include "map/MapController.h"

#include "map/RoleController.h"
#include "state/SaveSys.h"

MapController* MapController::Instance = nullptr;

MapController::MapController(eng::SceneObject land, eng::SceneObject obj, eng::SceneObject path)
    : landLayer(land), objLayer(obj), pathLayer(path) {}

// A successor that has already started keeps Instance.
MapController::~MapController() {
  if (RoleController::Instance != nullptr) RoleController::Instance->ForgetWalkPath(&roleWalkPath);
  if (Instance == this) Instance = nullptr;
}

// The connection comes before initMap, which sets the hero's cell, so startPos can follow that
// change.
void MapController::Start() {
  Instance = this;
  heroPosConnection_ = SaveSys::Instance->heroPosChanged.Connect([this](GridPos pos) { startPos = pos; });
  newTouchPoint = GridPos{0, 0, 0};
  hasNewTouchPoint = false;
  initMap();
}

