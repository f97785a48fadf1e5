// One object placed on the current floor.
#pragma once

#include <memory>

#include "config/Cfg.h"
#include "engine/Engine.h"
#include "rules/Types.h"

struct MapObjDate {
  int floor = 0;
  GridPos tilePos;  // anchor: the bottom-left cell the object covers
  std::shared_ptr<const CfgMapObj> cfgMapObj;
  eng::SceneObject maoObj;
};
