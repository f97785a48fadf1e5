#include "shop/StoreWnds.h"

#include <string>

#include "map/MapSys.h"
#include "rules/SafeInt.h"
#include "ui/Ui.h"
#include "shop/StorePrices.h"
#include "state/SaveSys.h"

namespace {

constexpr const char* kTooPoor = "金币不足！";
constexpr const char* kBought = "购买成功！";

// Both stores mark the chosen row alone; an index past the rows is ignored.
void Select(std::vector<eng::SceneObject>& markers, int index, int& selected) {
  if (index < 0 || index >= static_cast<int>(markers.size())) return;
  selected = index;
  for (auto& m : markers) m.SetActive(false);
  markers[static_cast<size_t>(index)].SetActive(true);
}

void ShowGold(eng::SceneObject& text) { text.SetText(std::to_string(SaveSys::Instance->i_gold)); }

}  // namespace

// --- MapStoreWnd ------------------------------------------------------------

void MapStoreWnd::InitWnd() {
  setSelectIndex(0);
  reflushPrice();
  reflushGold();
}

int MapStoreWnd::getZeroPrice() const { return shop::ZeroPrice(SaveSys::Instance->i_curFloor); }

int MapStoreWnd::currentPrice() const {
  const SaveSys& s = *SaveSys::Instance;
  return shop::MapStorePrice(getZeroPrice(), s.getBuyNum(s.i_curFloor), s.i_leaderIndex);
}

void MapStoreWnd::reflushPrice() {
  const std::string text = std::to_string(currentPrice());
  for (auto& t : text_priceVec) t.SetText(text);
}

void MapStoreWnd::reflushGold() { ShowGold(text_gold); }

void MapStoreWnd::setSelectIndex(int selectIndex) { Select(img_selectVec, selectIndex, m_selectIndex); }

void MapStoreWnd::onBtnSureClicked() {
  SaveSys& s = *SaveSys::Instance;
  const int price = currentPrice();
  if (s.i_gold < price) {
    MapSys::Instance->showTiShi(kTooPoor);
    return;
  }
  s.setGoldNum(safe_int::Sub(s.i_gold, price));
  switch (m_selectIndex) {
    case 0: s.setAtNum(safe_int::Add(s.i_at, 3)); break;
    case 1: s.setDfNum(safe_int::Add(s.i_df, 3)); break;
    case 2: s.setHpNum(safe_int::Add(s.i_hp, 500)); break;
    default: break;
  }
  s.setBuyNum(s.i_curFloor, safe_int::Add(s.getBuyNum(s.i_curFloor), 1));
  reflushPrice();
  reflushGold();
  MapSys::Instance->showTiShi(kBought);
}

void MapStoreWnd::onBtnCloseClicked() { MapSys::Instance->mapStoreWnd->SetWndState(false); }

// --- PropStoreWnd -----------------------------------------------------------

void PropStoreWnd::InitWnd() {
  setSelectIndex(0);
  reflushGold();
}

void PropStoreWnd::reflushGold() { ShowGold(text_gold); }

void PropStoreWnd::setSelectIndex(int selectIndex) { Select(img_selectVec, selectIndex, m_selectIndex); }

void PropStoreWnd::onBtnSureClicked() {
  if (m_selectIndex < 0 || m_selectIndex >= static_cast<int>(shop::kPropPrices.size())) return;
  SaveSys& s = *SaveSys::Instance;
  const int price = shop::kPropPrices[static_cast<size_t>(m_selectIndex)];
  if (s.i_gold < price) {
    MapSys::Instance->showTiShi(kTooPoor);
    return;
  }
  s.setGoldNum(s.i_gold - price);
  switch (m_selectIndex) {
    case 0: s.setYellowKeyNum(safe_int::Add(s.i_yellowKeyNum, 1)); break;
    case 1: s.setJieDuNum(safe_int::Add(s.i_jieDuNum, 1)); break;
    case 2: s.setBlueKeyNum(safe_int::Add(s.i_blueKeyNum, 1)); break;
    case 3: s.setFanZhuanNum(safe_int::Add(s.i_fanZhuanNum, 1)); break;
    case 4: s.setRedKeyNum(safe_int::Add(s.i_redKeyNum, 1)); break;
    default: break;
  }
  reflushGold();
  MapSys::Instance->showTiShi(kBought);
}

void PropStoreWnd::onBtnCloseClicked() { MapSys::Instance->propStoreWnd->SetWndState(false); }
