#include "shop/StoreWnds.h"

#include <string>

#include "map/MapSys.h"
#include "shell/Ui.h"
#include "shop/StorePrices.h"
#include "state/SaveSys.h"

namespace {

constexpr const char* kTooPoor = "金币不足！";
constexpr const char* kBought = "购买成功！";

void ShowOnly(std::vector<eng::SceneObject>& markers, int index) {
  for (auto& m : markers) m.SetActive(false);
  markers[static_cast<size_t>(index)].SetActive(true);
}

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

void MapStoreWnd::reflushGold() { text_gold.SetText(std::to_string(SaveSys::Instance->i_gold)); }

void MapStoreWnd::setSelectIndex(int selectIndex) {
  if (selectIndex < 0 || selectIndex >= static_cast<int>(img_selectVec.size())) return;
  m_selectIndex = selectIndex;
  ShowOnly(img_selectVec, selectIndex);
}

void MapStoreWnd::onBtnSureClicked() {
  SaveSys& s = *SaveSys::Instance;
  const int price = currentPrice();
  if (s.i_gold < price) {
    MapSys::Instance->showTiShi(kTooPoor);
    return;
  }
  s.setGoldNum(shop::AddClamped(s.i_gold, -static_cast<long long>(price)));
  switch (m_selectIndex) {
    case 0: s.setAtNum(shop::AddClamped(s.i_at, 3)); break;
    case 1: s.setDfNum(shop::AddClamped(s.i_df, 3)); break;
    case 2: s.setHpNum(shop::AddClamped(s.i_hp, 500)); break;
    default: break;
  }
  s.setBuyNum(s.i_curFloor, shop::AddClamped(s.getBuyNum(s.i_curFloor), 1));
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

void PropStoreWnd::reflushGold() { text_gold.SetText(std::to_string(SaveSys::Instance->i_gold)); }

void PropStoreWnd::setSelectIndex(int selectIndex) {
  if (selectIndex < 0 || selectIndex >= static_cast<int>(img_selectVec.size())) return;
  m_selectIndex = selectIndex;
  ShowOnly(img_selectVec, selectIndex);
}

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
    case 0: s.setYellowKeyNum(shop::AddClamped(s.i_yellowKeyNum, 1)); break;
    case 1: s.setJieDuNum(shop::AddClamped(s.i_jieDuNum, 1)); break;
    case 2: s.setBlueKeyNum(shop::AddClamped(s.i_blueKeyNum, 1)); break;
    case 3: s.setFanZhuanNum(shop::AddClamped(s.i_fanZhuanNum, 1)); break;
    case 4: s.setRedKeyNum(shop::AddClamped(s.i_redKeyNum, 1)); break;
    default: break;
  }
  reflushGold();
  MapSys::Instance->showTiShi(kBought);
}

void PropStoreWnd::onBtnCloseClicked() { MapSys::Instance->propStoreWnd->SetWndState(false); }
