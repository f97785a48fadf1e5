/*
 * Runs the two stores: choosing a good, checking the purse, buying and showing the result. InitWnd
 * picks the first good, writes the labels and subscribes to the gold, so it needs the widgets that
 * Bind collects. A purchase takes the numbers out of SaveSys, lets rules::Buy change them and
 * stores them back. The map store also counts purchases per floor, which feeds its next price; the
 * prop store takes its prices from rules::kPropGoods.
 */
#include "shop/StoreWnds.h"

#include <string>

#include "map/MapSys.h"
#include "rules/SafeInt.h"
#include "ui/Ui.h"
#include "rules/Stores.h"
#include "state/SaveNumbers.h"
#include "state/SaveSys.h"

namespace {

constexpr const char* kTooPoor = "金币不足！";
constexpr const char* kBought = "购买成功！";

// Both stores mark the chosen row alone; an index past the rows is ignored.
void Select(std::vector<eng::SceneObject>& markers, int index, int& selected) {
  // A refused index leaves both the selection and the frames as they were.
  if (index < 0 || index >= static_cast<int>(markers.size())) return;
  selected = index;
  for (auto& m : markers) m.SetActive(false);
  markers[static_cast<size_t>(index)].SetActive(true);
}

void ShowGold(eng::SceneObject& text) { text.SetText(std::to_string(SaveSys::Instance->i_gold)); }

// The purse shown follows the state's own, whatever changes it while the
// store is open (a fight the hero walked into, an advert's gold).
eng::Connection FollowGold(eng::SceneObject text) {
  return SaveSys::Instance->i_gold.changed.Connect([text](int gold) mutable { text.SetText(std::to_string(gold)); });
}

}  // namespace

// --- MapStoreWnd ------------------------------------------------------------

void MapStoreWnd::InitWnd() {
  setSelectIndex(0);
  reflushPrice();
  reflushGold();
  // The signal reports later changes, so reflushGold writes the present amount first. Each InitWnd
  // assigns a new connection over the last.
  goldConnection_ = FollowGold(text_gold);
}

int MapStoreWnd::getZeroPrice() const { return rules::ZeroPrice(SaveSys::Instance->i_curFloor); }

int MapStoreWnd::currentPrice() const {
  const SaveSys& s = *SaveSys::Instance;
  return rules::MapStorePrice(getZeroPrice(), s.getBuyNum(s.i_curFloor), s.i_leaderIndex);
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
  if (m_selectIndex < 0 || m_selectIndex >= static_cast<int>(rules::kMapGoods.size())) return;
  rules::Numbers n = NumbersOf(s);
  rules::Buy(n, rules::kMapGoods[static_cast<size_t>(m_selectIndex)], price);
  StoreNumbers(s, n);
  // Counted after the price was taken: this purchase is paid at the old count, and reflushPrice
  // then shows the next price.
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
  goldConnection_ = FollowGold(text_gold);
}

void PropStoreWnd::reflushGold() { ShowGold(text_gold); }

void PropStoreWnd::setSelectIndex(int selectIndex) { Select(img_selectVec, selectIndex, m_selectIndex); }

void PropStoreWnd::onBtnSureClicked() {
  if (m_selectIndex < 0 || m_selectIndex >= static_cast<int>(rules::kPropGoods.size())) return;
  SaveSys& s = *SaveSys::Instance;
  const rules::Good& good = rules::kPropGoods[static_cast<size_t>(m_selectIndex)];
  rules::Numbers n = NumbersOf(s);
  // Buy itself tells whether the gold suffices. It works on the local n, and the return below
  // skips StoreNumbers, so a refused purchase leaves the state as it was.
  if (!rules::Buy(n, good, good.price)) {
    MapSys::Instance->showTiShi(kTooPoor);
    return;
  }
  StoreNumbers(s, n);
  reflushGold();
  MapSys::Instance->showTiShi(kBought);
}

void PropStoreWnd::onBtnCloseClicked() { MapSys::Instance->propStoreWnd->SetWndState(false); }
