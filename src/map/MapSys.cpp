/*
 * Carries changes of the saved player state to the HUD, moves the hero between floors and starts
 * the battles and map changes that cells trigger. InitSys connects the signals of SaveSys to the
 * relays further down, so a new value reaches its text without its sender knowing the widget. A
 * floor change runs from teleportMap through changeFloor to EnterMap, which requests the scene and
 * then collects the floor's rows. The window pointers are not assigned here; some relays accept a
 * null one, the others need it set.
 */
#include "map/MapSys.h"

#include <string>

#include "battle/BattleSys.h"
#include "config/ResSvc.h"
#include "engine/Engine.h"
#include "map/MapController.h"
#include "map/MapWnd.h"
#include "config/Constants.h"
#include "rules/Leaders.h"
#include "rules/Story.h"
#include "rules/StoryFlags.h"
#include "state/SaveNumbers.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StorySys.h"

MapSys* MapSys::Instance = nullptr;

MapSys::~MapSys() {
  // The test keeps an older object's end from clearing the pointer after a newer one has
  // registered itself.
  if (Instance == this) Instance = nullptr;
}

// SaveSys must exist before this runs: without it Instance is set, but nothing is connected and
// the HUD hears no changes. Clearing the list first keeps a repeated call from piling up
// connections.
void MapSys::InitSys() {
  Instance = this;
  mapScale = 1;
  stateConnections_.clear();
  SaveSys* s = SaveSys::Instance;
  if (s == nullptr) return;
  // The lambda outlives this call, so it holds its own copy of the member pointer instead of a
  // reference to the parameter.
  const auto relay = [this](Counter& counter, void (MapSys::*to)(int)) {
    stateConnections_.push_back(counter.changed.Connect([this, to](int num) { (this->*to)(num); }));
  };
  relay(s->i_hp, &MapSys::setHpNum);
  relay(s->i_at, &MapSys::setAtNum);
  relay(s->i_df, &MapSys::setDfNum);
  relay(s->i_gold, &MapSys::setGoldNum);
  relay(s->i_yellowKeyNum, &MapSys::setYellowKeyNum);
  relay(s->i_blueKeyNum, &MapSys::setBlueKeyNum);
  relay(s->i_redKeyNum, &MapSys::setRedKeyNum);
  relay(s->i_fanZhuanNum, &MapSys::setFanZhuanNum);
  relay(s->i_jieDuNum, &MapSys::setJieDuNum);
  relay(s->i_xinRenNum, &MapSys::setXinRenNum);
  relay(s->i_duNum, &MapSys::reflushZhongDuState);
  stateConnections_.push_back(s->i_leaderIndex.changed.Connect([this](int) { reflushLeaderIndex(); }));
  stateConnections_.push_back(s->i_curFloor.changed.Connect([this](int) { initCurFloorCfgDic(); }));
  stateConnections_.push_back(s->storyChanged.Connect([this](int storyId) { reflushStoryFlag(storyId); }));
  // Only marks the fade; whoever replaces the game still has to enter the map.
  stateConnections_.push_back(s->gameReplaced.Connect([this] { floorFadeDue = true; }));
}

void MapSys::EnterMap() {
  // The load is deferred: the floor's rows below are in place before the new
  // scene's controller reads them.
  ResSvc::Instance->LoadScene(Constants::SceneMap);
  mapWnd->SetWndState(true);
  // Needed even when the floor number stays the same, as when a flip enters the map again without
  // setting the floor.
  initCurFloorCfgDic();
}

// Scans the whole table, so the rows keep table order, and shares them rather than copying. A
// floor without rows leaves the list empty.
void MapSys::initCurFloorCfgDic() {
  curFloorCfgDic.clear();
  const int floor = SaveSys::Instance->i_curFloor;
  for (const auto& row : ResSvc::Instance->mapCfgDic) {
    if (row->floor == floor) curFloorCfgDic.push_back(row);
  }
  setFloorNum(floor);
  setFanZhuanNum(SaveSys::Instance->i_fanZhuanNum);
}

void MapSys::changeFloor(int floorId) {
  SaveSys::Instance->setCurFloor(floorId);
  EnterMap();
}

void MapSys::teleportMap(std::shared_ptr<const CfgTeleporter> teleporterDate) {
  if (!teleporterDate) {
    // A stair the tables forgot to connect: stay put rather than jump to a
    // made-up floor.
    eng::E().Log("teleportMap: no teleporter row");
    return;
  }
  floorFadeDue = true;
  changeFloor(teleporterDate->targetFloor);
  // The hero's cell is written after the scene was requested, which works because the load is
  // deferred.
  SaveSys::Instance->setHeroPos({teleporterDate->targetPosX, teleporterDate->targetPosY});
  // Comes last, so that listeners find the new floor and cell already stored.
  floorArrived.Emit();
}

// The scan does not stop at a match: of two rows with the same origin, the later one wins. Null
// means no row, which teleportMap answers by staying put.
std::shared_ptr<const CfgTeleporter> MapSys::findTeleporterId(int fromFloor, int fromPosX, int fromPosY) const {
  std::shared_ptr<const CfgTeleporter> found;
  for (const auto& row : ResSvc::Instance->teleporterCfgDic) {
    if (row->fromFloor == fromFloor && row->fromPosX == fromPosX && row->fromPosY == fromPosY) found = row;
  }
  return found;
}

void MapSys::battleAt(int floor, int posX, int posY) {
  MapController* mc = MapController::Instance;
  // A missing controller and an empty cell both give null and share the log below.
  std::shared_ptr<MapObjDate> d = mc != nullptr ? mc->getObjDateFormPos(floor, posX, posY) : nullptr;
  if (!d) {
    eng::E().Log("story battle: no object at floor " + std::to_string(floor) + " cell (" + std::to_string(posX) +
                 ", " + std::to_string(posY) + "), no battle");
    return;
  }
  BattleSys::Instance->showBattle(d);
}

// Returns the Id of the matching row, or 0 when there is none or no map controller. An object
// without a config row does not count as a wall.
int MapSys::checkWallTrigger(int floor, int posX, int posY) const {
  MapController* mc = MapController::Instance;
  if (mc == nullptr) return 0;
  const auto first = mc->getObjDateFormPos(floor, posX, posY);
  const bool wall = first && first->cfgMapObj && first->cfgMapObj->objType == OT_Wall;
  const CfgWallTrigger* row = rules::WallTriggerAt(ResSvc::Instance->CfgWallTriggerDic, floor, posX, posY, wall);
  return row != nullptr ? row->Id : 0;
}

// Tests every row without stopping, so one call can fire several. A stored 1 marks a row as fired
// and keeps it from firing again.
void MapSys::checkFenceTrigger(int floor, int posX, int posY) {
  MapController* mc = MapController::Instance;
  if (mc == nullptr) return;
  const auto idAt = [mc](int f, int x, int y) { return mc->getMapObjId(f, x, y); };
  for (const auto& row : ResSvc::Instance->cfgFenceTriggerDic) {
    const int t = row->Id;
    if (SaveSys::Instance->getFanceTriggeDate(t) == 1) continue;
    if (!rules::FenceFires(*row, floor, posX, posY, idAt)) continue;
    StorySys::Instance->checkMapChange(row->mapChangeId);
    SaveSys::Instance->setFanceTriggerDate(t, 1);
  }
}

static void ShowWnd(WindowRoot* wnd, bool isShow) {
  if (wnd != nullptr) wnd->SetWndState(isShow);
}

void MapSys::showMapWnd(bool isShow) { ShowWnd(mapWnd, isShow); }
void MapSys::showHelpWnd(bool isShow) { ShowWnd(helpWnd, isShow); }
void MapSys::showSetWnd(bool isShow) { ShowWnd(setWnd, isShow); }
void MapSys::showOtherWnd(bool isShow) { ShowWnd(otherWnd, isShow); }
void MapSys::showAboutWnd(bool isShow) { ShowWnd(aboutWnd, isShow); }
void MapSys::showMapStore(bool isShow) { ShowWnd(mapStoreWnd, isShow); }
void MapSys::showPropStore(bool isShow) { ShowWnd(propStoreWnd, isShow); }

void MapSys::showTiShi(const std::string& tiShiWords) {
  tishiWnd->SetWndState(true);
  tishiWnd->setTiShiWords(tiShiWords);
}

void MapSys::showImportantTishi(const std::string& tiShiWords, bool isShow) {
  // A call that would not change the visibility is dropped whole: a second text sent while the
  // window is open does not replace the first.
  if (importantTiShiWnd->IsShown() == isShow) return;
  importantTiShiWnd->SetWndState(isShow);
  importantTiShiWnd->text_TiShi.SetText(tiShiWords);
}

void MapSys::showConfirmWnd(ConfirmId confirmId, bool isShow) {
  // As above, a question already open keeps its id until it is closed.
  if (confirmWnd->IsShown() == isShow) return;
  confirmWnd->SetWndState(isShow);
  confirmWnd->setConfirmId(confirmId);
}

void MapSys::setHpNum(int num) { mapWnd->hpNum.SetText(std::to_string(num)); }
void MapSys::setAtNum(int num) { mapWnd->atNum.SetText(std::to_string(num)); }
void MapSys::setDfNum(int num) { mapWnd->dfNum.SetText(std::to_string(num)); }
void MapSys::setGoldNum(int num) { mapWnd->goldNum.SetText(std::to_string(num)); }
void MapSys::setYellowKeyNum(int num) { mapWnd->yellowKeyNum.SetText(std::to_string(num)); }
void MapSys::setBlueKeyNum(int num) { mapWnd->blueKeyNum.SetText(std::to_string(num)); }
void MapSys::setRedKeyNum(int num) { mapWnd->redKeyNum.SetText(std::to_string(num)); }
void MapSys::setFanZhuanNum(int num) { mapWnd->text_prop02Num.SetText(std::to_string(num)); }
void MapSys::setJieDuNum(int num) { mapWnd->text_prop06Num.SetText(std::to_string(num)); }
void MapSys::setXinRenNum(int num) { mapWnd->xinRenNum.SetText(std::to_string(num)); }
void MapSys::setSpeedNum(int num) { mapWnd->speedNum.SetText(std::to_string(num)); }

void MapSys::setFloorNum(int num) {
  // Lets initCurFloorCfgDic reach this point while no HUD is bound.
  if (mapWnd == nullptr) return;
  mapWnd->floorNum.SetText(std::to_string(num) + "层");
}

void MapSys::reflushZhongDuState(int duNum) {
  for (auto& icon : mapWnd->icon_ZhongDu) icon.SetActive(duNum > 0);
}

void MapSys::reflushLeaderIndex() { mapWnd->reflushLeader(); }

// What the HUD shows of a story flag: a companion's portrait, Tang Seng on
// the white horse (and the walking speed he brings), the equipment and the
// items. Other flags show nowhere.
void MapSys::reflushStoryFlag(int storyId) {
  if (mapWnd == nullptr) return;
  // No early exit: each leader whose joining flag matches is refreshed.
  for (int i = 0; i < rules::kLeaderCount; ++i) {
    if (rules::LeaderOf(i)->joinedFlag == storyId) reflushLeaderState(i);
  }
  // The horse changes two pictures, the rider's small portrait and the large figure, so both are
  // redrawn.
  if (storyId == StoryFlag::WhiteHorse) {
    reflushLeaderState(rules::kRider);
    mapWnd->reflushLeader();
  }
  if (MapWnd::ShowsEquipFlag(storyId)) reflushEquip();
  if (MapWnd::ShowsPropFlag(storyId)) reflushProp();
}
void MapSys::reflushEquip() { mapWnd->reflushEquip(); }
void MapSys::reflushProp() { mapWnd->reflushProp(); }

void MapSys::reflushLeaderState(int leaderIndex) {
  SaveSys* s = SaveSys::Instance;
  const char* picture = nullptr;
  if (const rules::LeaderDef* l = rules::LeaderOf(leaderIndex)) {
    const bool joined = s->getStoryDate(l->joinedFlag) == 1;
    const bool rides = leaderIndex == rules::kRider && s->getStoryDate(StoryFlag::WhiteHorse) == 1;
    // The riding portrait comes first, then the coloured one, then the grey. A rider with the
    // horse flag at 1 gets rideHud even if the joined flag is 0, provided that picture exists.
    picture = rides && l->rideHud != nullptr ? l->rideHud : joined ? l->hud : l->hudGrey;
  }
  // An index without a leader leaves the picture null, which also keeps it from indexing headIcon.
  if (picture != nullptr) mapWnd->headIcon[leaderIndex].SetPicture(picture);
  // Depends on the current leader, not on the argument, so any index refreshes the speed; the
  // swipe relies on this when it passes 0.
  setSpeedNum(rules::Rides(s->i_leaderIndex, SaveFlags(*s)) ? 2 : 1);
}

// The window negates both values: 10 and 20 put the lower edge's offset at -10 and the upper
// edge's at -20.
void MapSys::resetUpDowm(float upNum, float downNum) { mapWnd->resetUpDowm(upNum, downNum); }
void MapSys::resetHeight(float frameHeight) { mapWnd->resetHeight(frameHeight); }
