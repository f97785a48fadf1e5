#include "shop/FlyWnd.h"

#include <algorithm>
#include <string>

#include "config/ResSvc.h"
#include "map/MapSys.h"
#include "rules/SafeInt.h"
#include "shop/FlySys.h"
#include "state/SaveSys.h"

void FlyWnd::InitWnd() {
  go_flyItemLayer.DestroyChildren();
  eng::Engine& e = eng::E();
  for (int floor : FlySys::Instance->mapIdList) {
    eng::SceneObject row = e.Instantiate(kRowTemplate, go_flyItemLayer);
    row.SetName("floor : " + std::to_string(floor));
    row.SetLocalScale({1, 1, 1});
    if (ItemFly* item = row.GetComponent<ItemFly>()) item->setFloorId(floor);
  }
  // The list opens at the row of the current floor (the layout keeps the
  // offset within the list; rows shrink with the window on a narrow screen).
  const auto& floors = FlySys::Instance->mapIdList;
  const auto here = std::find(floors.begin(), floors.end(), SaveSys::Instance->i_curFloor);
  const int line = here == floors.end() ? 0 : static_cast<int>(here - floors.begin()) / kColumns;
  go_flyItemLayer.SetScrollOffset(static_cast<float>(line) * (kRowHeight + kSpacing) * go_flyItemLayer.UiScale());
  // A new game resets the uses without announcing them; the count shown must
  // not be the previous game's.
  setJDYNum(SaveSys::Instance->i_JDYNum);
}

void FlyWnd::setJDYNum(int num) { text_leftNum.SetText(std::to_string(num)); }

void FlyWnd::onCloseBtnClicked() { FlySys::Instance->flyWnd->SetWndState(false); }

void ItemFly::setFloorId(int floorId) {
  m_floorId = floorId;
  text_FloorNum.SetText(std::to_string(floorId));
  reflushFlyState();
}

void ItemFly::reflushFlyState() {
  m_flyState = SaveSys::Instance->isArriveFloor(m_floorId) ? FlyState_Open : FlyState_Lock;
  img_Open.SetActive(true);
  img_Lock.SetActive(false);
  img_Feng.SetActive(false);
  if (m_flyState == FlyState_Feng) img_Feng.SetActive(true);
  if (m_flyState == FlyState_Lock) img_Lock.SetActive(true);
}

void ItemFly::onBtnFloorClicked() {
  if (m_flyState != FlyState_Open) {
    MapSys::Instance->showTiShi("该楼层无法传送！");
    return;
  }
  // The first row of the table that leads to the floor gives the arrival cell.
  std::shared_ptr<const CfgTeleporter> target;
  for (const auto& row : ResSvc::Instance->teleporterCfgDic) {
    if (row->targetFloor == m_floorId) {
      target = row;
      break;
    }
  }
  if (!target) return;
  SaveSys& s = *SaveSys::Instance;
  s.setJDYNum(safe_int::Add(s.i_JDYNum, -1));
  FlySys::Instance->flyWnd->SetWndState(false);
  MapSys::Instance->teleportMap(target);
}
