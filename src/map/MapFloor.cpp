// The floor: building it from the tables, what stands where, and taking
// objects off it.
#include <algorithm>
#include <cstdint>
#include <string>

#include "battle/MonsterSys.h"
#include "config/ResSvc.h"
#include "map/FloorRules.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "map/PickupTexts.h"
#include "map/RoleController.h"
#include "config/Constants.h"
#include "rules/Ids.h"
#include "rules/Monsters.h"
#include "rules/Stepping.h"
#include "rules/Story.h"
#include "state/SaveNumbers.h"
#include "state/SaveSys.h"
#include "story/StorySys.h"

namespace {

std::string CellName(const char* kind, int x, int y) {
  return std::string(kind) + " : (" + std::to_string(x) + " , " + std::to_string(y) + ")";
}

std::string TemplateOf(const CfgMapObj& obj) { return "Prefab/" + std::to_string(obj.Id) + "_" + obj.prefab; }

// A table row standing off the grid is left out of the floor, with one line
// naming it, so a broken tower still plays what it can.
bool OnGridOrLogged(const CfgMap& rec, int objId, int width, int height) {
  if (rules::FitsGrid(rec.posX, rec.posY, width, height)) return true;
  eng::E().Log(std::string(PathDefine::CfgMapUrl) + ": row " + std::to_string(rec.Id) + ": map object " +
               std::to_string(objId) + " at (" + std::to_string(rec.posX) + ", " + std::to_string(rec.posY) +
               ") size " + std::to_string(width) + "x" + std::to_string(height) + " lies off the floor; left out");
  return false;
}

}  // namespace

void MapController::initMap() {
  clearMap();
  mapSize = {Constants::tileNumX, Constants::tileNumY};
  MapSys* ms = MapSys::Instance;
  const int curFloor = SaveSys::Instance->i_curFloor;
  eng::Engine& e = eng::E();

  for (const auto& rec : ms->curFloorCfgDic) {
    if (!rec->landObj || !OnGridOrLogged(*rec, rec->landObj->Id, 1, 1)) continue;
    eng::SceneObject tile = e.Instantiate(TemplateOf(*rec->landObj), landLayer);
    tile.SetName(CellName("Land", rec->posX, rec->posY));
    tile.SetParent(landLayer);
    initTile(rec->posX, rec->posY, tile, 1, 1);
  }

  std::vector<std::shared_ptr<const CfgMap>> changes;
  for (const auto& ch : ms->changeDate) {
    if (ch->floor == curFloor) changes.push_back(ch);
  }
  for (const auto& rec : ms->curFloorCfgDic) {
    std::shared_ptr<const CfgMap> chosen = rec;
    // The hero is made from his marker: a change of its cell (a tower's, or
    // one a save brings) would leave him registered but nowhere on the floor.
    const bool heroMarker = rec->upObj && rec->upObj->Id == ids::obj::Hero;
    for (const auto& ch : changes) {
      if (!heroMarker && ch->floor == rec->floor && ch->posX == rec->posX && ch->posY == rec->posY) chosen = ch;
    }
    if (chosen->upObj) addMapObj(chosen);
  }

  FitToScreen();
  reflushLeaderMonsterNum();
}

void MapController::FitToScreen() {
  MapSys* ms = MapSys::Instance;
  fittedScreen_ = eng::E().ScreenSize();
  // The panels go back to full height first: the layout of the previous
  // screen shape must not survive, and the HUD's own refresh leaves them be.
  if (ms->mapWnd) ms->mapWnd->PlaceSidePanels();
  const float c = ms->fatherCanvasScale;
  const eng::Rect safe = eng::E().SafeArea();
  const float w = safe.w;
  const float h = safe.h;
  if (ms->mapWnd && c > 0 && MapWnd::IsUpright({w / c, h / c})) {
    // A phone held upright: the panels lie above and below, and the floor
    // takes the width between the screen's edges.
    // The floor's side in canvas units, drawn in pixels: on a phone taller
    // than the canvas's narrowest shape a canvas unit is less than 1/1080 of
    // the screen's height, and the floor must follow the canvas, not the height.
    const float s = MapWnd::UprightFloorSide({w / c, h / c}) * c / h;
    for (auto layer : {landLayer, objLayer, pathLayer}) layer.SetLocalScale({s, s, s});
    ms->mapScale = s;
    return;
  }
  // The upright layout takes every screen narrower than the panels, but the
  // room beside them must never be nothing or less, or the floor would flip
  // or vanish.
  const float wPrime = std::max(w - 640.0f * c, 0.5f * w);
  if (wPrime < h) {
    const float s = wPrime / 1080.0f / c;
    for (auto layer : {landLayer, objLayer, pathLayer}) layer.SetLocalScale({s, s, s});
    ms->mapScale = s;
    ms->resetHeight(wPrime / c);
  } else {
    // The layers of a freshly built scene are unscaled; a scale left over from
    // a narrower screen would send every tap to the wrong cell.
    ms->mapScale = 1;
  }
}

void MapController::clearMap() {
  mapObjList.clear();
  obstacle.clear();
  search.Clear();
  cost.Clear();
  pathSave.Clear();
  hadSearch.clear();
  roleWalkPath.clear();
  landLayer.DestroyChildren();
  objLayer.DestroyChildren();
  pathLayer.DestroyChildren();
}

void MapController::addMapObj(const std::shared_ptr<const CfgMap>& cfgMap) {
  SaveSys* s = SaveSys::Instance;
  if (!cfgMap || !cfgMap->upObj || cfgMap->floor != s->i_curFloor) return;
  const CfgMapObj& up = *cfgMap->upObj;
  if (!OnGridOrLogged(*cfgMap, up.Id, up.width, up.height)) return;
  RoleController* hero = RoleController::Instance;
  if (up.Id == ids::obj::Hero && hero != nullptr && hero->Owner().GetParent() == objLayer) {
    // A map change that puts the hero's marker down again must not make a
    // second hero: the one walking stays and is placed as a new one would be.
    if (s->i_heroPosX == -1 && s->i_heroPosY == -1) s->setHeroPos({cfgMap->posX, cfgMap->posY});
    initTile(s->i_heroPosX, s->i_heroPosY, hero->Owner(), up.width, up.height);
    return;
  }
  eng::SceneObject obj = eng::E().Instantiate(TemplateOf(up), objLayer);
  obj.SetName(CellName("Obj", cfgMap->posX, cfgMap->posY));
  obj.SetParent(objLayer);

  if (up.Id == ids::obj::Hero) {
    if (s->i_heroPosX == -1 && s->i_heroPosY == -1) {
      s->setHeroPos({cfgMap->posX, cfgMap->posY});
    } else {
      s->setHeroPos(s->getHeroPos());
    }
    if (obj.GetComponent<RoleController>() == nullptr) obj.AddComponent<RoleController>();
    if (obj.GetComponent<PickupTexts>() == nullptr) obj.AddComponent<PickupTexts>();
    obj.SetSortOrder(10);
    initTile(s->i_heroPosX, s->i_heroPosY, obj, up.width, up.height);
    return;
  }

  initTile(cfgMap->posX, cfgMap->posY, obj, up.width, up.height);
  auto date = std::make_shared<MapObjDate>();
  date->floor = s->i_curFloor;
  date->tilePos = GridPos{cfgMap->posX, cfgMap->posY, 0};
  date->cfgMapObj = cfgMap->upObj;
  date->maoObj = obj;
  mapObjList.push_back(date);
  if (!rules::Blocks(up.Id)) return;
  for (int c = 0; c < up.width; ++c) {
    for (int r = 0; r < up.height; ++r) addObstacle(GridPos{cfgMap->posX + c, cfgMap->posY + r, 0});
  }
}

void MapController::initTile(int posX, int posY, eng::SceneObject objPrefab, int width, int height) {
  using namespace Constants;
  const float x = (static_cast<float>(posX) - tileNumX / 2.0f + 0.5f + (static_cast<float>(width) * 0.5f - 0.5f)) *
                  tileWidth;
  const float y = (static_cast<float>(posY) - tileNumY / 2.0f + 0.5f + (static_cast<float>(height) * 0.5f - 0.5f)) *
                  tileHeight;
  objPrefab.SetLocalPosition({x, y, 0});
}

void MapController::addObstacle(GridPos pos) {
  if (std::find(obstacle.begin(), obstacle.end(), pos) == obstacle.end()) obstacle.push_back(pos);
}

void MapController::RemoveObstacle(GridPos pos) {
  obstacle.erase(std::remove(obstacle.begin(), obstacle.end(), pos), obstacle.end());
}

void MapController::RemoveFromFloor(const std::shared_ptr<MapObjDate>& d) {
  d->maoObj.Destroy();
  mapObjList.erase(std::remove(mapObjList.begin(), mapObjList.end(), d), mapObjList.end());
  if (!d->cfgMapObj) return;
  for (int c = 0; c < d->cfgMapObj->width; ++c) {
    for (int r = 0; r < d->cfgMapObj->height; ++r) RemoveObstacle(GridPos{d->tilePos.x + c, d->tilePos.y + r, 0});
  }
}

void MapController::deleteMapObj(std::shared_ptr<MapObjDate> objDate) {
  if (!objDate) return;
  MapSys* ms = MapSys::Instance;
  SaveSys* s = SaveSys::Instance;
  const int floor = s->i_curFloor;
  const int posX = objDate->tilePos.x;
  const int posY = objDate->tilePos.y;

  auto change = std::make_shared<CfgMap>();
  change->floor = floor;
  change->posX = posX;
  change->posY = posY;
  ms->changeDate.push_back(change);

  RemoveFromFloor(objDate);

  ms->checkFenceTrigger(floor, posX, posY);

  // A cleared floor tells its story.
  const rules::Pages stories = rules::ClearedStoriesNow(s->i_curFloor, CurrentFloor(this), SaveFlags(*s));
  for (int i = 0; i < stories.count; ++i) StorySys::Instance->showStory(stories.page[i]);
}

void MapController::deleteAllTangJiao() {
  MapSys* ms = MapSys::Instance;
  const int floor = SaveSys::Instance->i_curFloor;
  for (size_t i = mapObjList.size(); i-- > 0;) {
    auto d = mapObjList[i];
    if (!d->cfgMapObj || d->cfgMapObj->Id != ids::obj::TangJiao) continue;
    auto change = std::make_shared<CfgMap>();
    change->floor = floor;
    change->posX = d->tilePos.x;
    change->posY = d->tilePos.y;
    ms->changeDate.push_back(change);
    d->maoObj.Destroy();
    mapObjList.erase(mapObjList.begin() + static_cast<long>(i));
  }
}

void MapController::MapObjChange(const std::shared_ptr<const CfgMap>& oldCfgMap,
                                 const std::shared_ptr<const CfgMap>& newCfgMap) {
  if (oldCfgMap) {
    if (auto d = findMapObj(*oldCfgMap)) RemoveFromFloor(d);
  }
  addMapObj(newCfgMap);
  if (newCfgMap) MapSys::Instance->changeDate.push_back(newCfgMap);
  MapSys::Instance->EnterMap();
}

std::shared_ptr<MapObjDate> MapController::findMapObj(const CfgMap& cfgMap) const {
  std::shared_ptr<MapObjDate> found;
  for (const auto& d : mapObjList) {
    if (d->floor == cfgMap.floor && d->tilePos.x == cfgMap.posX && d->tilePos.y == cfgMap.posY) found = d;
  }
  return found;
}

int MapController::getMapObjId(int floor, int posX, int posY) const {
  int id = 0;
  for (const auto& d : mapObjList) {
    if (d->floor == floor && d->tilePos.x == posX && d->tilePos.y == posY && d->cfgMapObj) id = d->cfgMapObj->Id;
  }
  return id;
}

eng::SceneObject MapController::getMapObj(int floor, int posX, int posY) const {
  eng::SceneObject found;
  for (const auto& d : mapObjList) {
    if (d->floor == floor && d->tilePos.x == posX && d->tilePos.y == posY) found = d->maoObj;
  }
  return found;
}

std::shared_ptr<MapObjDate> MapController::getObjDateFormPos(int floor, int posX, int posY) const {
  for (const auto& d : mapObjList) {
    if (d->floor == floor && d->tilePos.x == posX && d->tilePos.y == posY) return d;
  }
  return nullptr;
}

bool MapController::checkIsContainPos(const MapObjDate& objDate, GridPos tarPos) const {
  if (!objDate.cfgMapObj || tarPos.z != 0) return false;
  const int64_t dx = int64_t{tarPos.x} - objDate.tilePos.x;
  const int64_t dy = int64_t{tarPos.y} - objDate.tilePos.y;
  return dx >= 0 && dx < objDate.cfgMapObj->width && dy >= 0 && dy < objDate.cfgMapObj->height;
}

int MapController::curFloorMonsterCount() const {
  int n = 0;
  for (const auto& d : mapObjList) {
    if (d->cfgMapObj && d->cfgMapObj->objType == OT_Monster) ++n;
  }
  return n;
}

void MapController::reflushLeaderMonsterNum() {
  MonsterSys* monsters = MonsterSys::Instance;
  const int n = monsters->getCurMapLeaderMonsterCount();
  for (const auto& d : mapObjList) {
    if (!d->cfgMapObj || d->cfgMapObj->objType != OT_Monster) continue;
    d->maoObj.DestroyChildren();
    if (n <= 1) continue;
    auto m = ResSvc::Instance->GetMonsterCfg(monsters->getMonsterIdFormMapObjId(d->cfgMapObj->Id));
    if (!m || m->skillId == ids::skill::Leader || !rules::IsFollower(m->Id)) continue;
    eng::SceneObject label = eng::E().Instantiate("Prefab/leaderNum", d->maoObj);
    label.SetName("leaderNum");
    label.SetParent(d->maoObj);
    label.SetLocalPosition({0, 0, 0});
    label.GetChild(0).GetChild(0).SetText("X" + std::to_string(n));
  }
}

WorldPos MapController::getWorldPosFormTilePos(GridPos tilePos) const {
  using namespace Constants;
  const float halfX = (tileNumX - 1) / 2.0f * tileWidth;
  const float halfY = (tileNumY - 1) / 2.0f * tileHeight;
  return WorldPos{static_cast<float>(tilePos.x) * tileWidth - halfX, static_cast<float>(tilePos.y) * tileHeight - halfY,
                  0};
}

GridPos MapController::getTilePosFormWorldPos(WorldPos worldPos) const {
  using namespace Constants;
  // Truncation toward zero, so a point just left of the grid still reads as
  // column 0: the tap filter leaves such edge cases to the search. Points far
  // off the floor are clamped before the conversion, which would be undefined
  // beyond an int.
  const auto cell = [](float v, int n, float size) {
    const float c = (v + n / 2.0f * size) / size;
    return c > -1e6f && c < 1e6f ? static_cast<int>(c) : (c > 0 ? 1000000 : -1000000);
  };
  return GridPos{cell(worldPos.x, tileNumX, tileWidth), cell(worldPos.y, tileNumY, tileHeight), 0};
}

