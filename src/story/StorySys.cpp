#include "story/StorySys.h"

#include <string>
#include <unordered_set>

#include "config/ResSvc.h"
#include "engine/Engine.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "story/PromptWnds.h"

StorySys* StorySys::Instance = nullptr;

StorySys::~StorySys() {
  if (Instance == this) Instance = nullptr;
}

void StorySys::InitSys() { Instance = this; }

void StorySys::showStory(int storyId) { eng::E().Log("showStory " + std::to_string(storyId)); }

void StorySys::showStoryRight(int storyId) { eng::E().Log("showStoryRight " + std::to_string(storyId)); }

void StorySys::checkStoryTrigger(int floor, int posX, int posY) {
  eng::E().Log("checkStoryTrigger " + std::to_string(floor) + " " + std::to_string(posX) + " " +
               std::to_string(posY));
}

void StorySys::checkMapChange(int mapChangeId) {
  // A broken chain (a missing row, or links that loop) ends the walk with a
  // log line instead of running forever.
  std::unordered_set<int> seen;
  int id = mapChangeId;
  while (true) {
    auto row = ResSvc::Instance->GetMapChangeCfg(id);
    if (!row) {
      eng::E().Log("mapchange row " + std::to_string(id) + " not found");
      return;
    }
    if (!seen.insert(id).second) {
      eng::E().Log("mapchange chain loops at row " + std::to_string(id));
      return;
    }
    auto oldCell = std::make_shared<CfgMap>();
    oldCell->floor = row->floor;
    oldCell->posX = row->posX;
    oldCell->posY = row->posY;
    oldCell->upObj = ResSvc::Instance->GetMapObjCfg(row->old_ObjId);
    auto newCell = std::make_shared<CfgMap>(*oldCell);
    newCell->upObj = ResSvc::Instance->GetMapObjCfg(row->new_ObjId);
    if (MapController::Instance != nullptr) {
      MapController::Instance->MapObjChange(oldCell, newCell);
    } else {
      // No floor is built: the change waits in the list for its floor.
      MapSys::Instance->changeDate.push_back(newCell);
    }
    if (row->nextMapChangId == 0) return;
    id = row->nextMapChangId;
  }
}

void StorySys::showStartWnd(bool isShow) { startWnd->SetWndState(isShow); }

void StorySys::showEndWnd(bool isShow, int endIndex) {
  endWnd->SetWndState(isShow);
  endWnd->setEndIndex(endIndex);
}
