// Layouts of the stores and the flight window.
#include <string>

#include "shell/Ui.h"
#include "shop/FlyWnd.h"
#include "shop/StorePrices.h"
#include "shop/StoreWnds.h"

namespace {

// A dimmed, modal window root with a framed box and its title.
eng::SceneObject Dialog(eng::SceneObject canvas, const std::string& name, eng::Vec2 size, const std::string& title,
                        eng::SceneObject& go) {
  // The root fills the canvas in translucent black and catches taps, so nothing under the window
  // can be pressed. It is handed back through the reference go, while the returned box is the
  // parent for the caller's widgets.
  go = ui::Panel(canvas, name, ui::Fill(), "Img/UI/white");
  go.SetColor({0, 0, 0, 150});
  go.SetRaycastTarget(true);
  go.SetActive(false);
  eng::SceneObject box = ui::Panel(go, "bg", ui::At({0.5f, 0.5f}, {0, 0}, size), "Img/UI/panel");
  // Leaves 100 units free on either side of the title: a box 1240 wide gives it 1040.
  ui::Label(box, "text_Title", ui::At({0.5f, 0.0f}, {0, 70}, {size.x - 200, 80}), title, 56, ui::kDark);
  return box;
}

// Picture and caption of one article; its place in the goods array is also the index a tap on it
// selects.
struct Good {
  const char* icon;
  const char* name;
};

}  // namespace

// Lays out three goods in a row above a bottom line with the purse and the two buttons.
// text_priceVec and img_selectVec are filled in the order of goods, so entry i belongs to the item
// whose tap calls setSelectIndex(i). Both are appended to without being cleared, so this must run
// once per window.
void MapStoreWnd::Build(eng::SceneObject canvas) {
  eng::SceneObject box = Dialog(canvas, "MapStoreWnd", {1240, 760}, "商店", go);
  ui::Label(box, "text_Hint", ui::At({0.5f, 0.0f}, {0, 140}, {1000, 50}), "每次购买后价格上涨", 32, ui::kDark);
  static const Good goods[] = {{"Img/UI/icon_at", "攻击 +3"}, {"Img/UI/icon_df", "防御 +3"}, {"Img/UI/icon_hp", "生命 +500"}};
  static const char* handlers[] = {"MapStoreWnd.onItem01Clicked", "MapStoreWnd.onItem02Clicked",
                                   "MapStoreWnd.onItem03Clicked"};
  for (int i = 0; i < 3; ++i) {
    // Centres at -360, 0 and 360 with a width of 300 leave gaps of 60; the outer edges, 510 from
    // the middle, stay within the box's half width of 620.
    eng::SceneObject item = ui::Panel(box, "item0" + std::to_string(i + 1),
                                      ui::At({0.5f, 0.5f}, {-360.0f + 360.0f * i, 10}, {300, 330}), "Img/UI/frame_item");
    // i is captured by value, so every item keeps its own index after the loop has moved on.
    item.SetOnClick([this, i] { setSelectIndex(i); }, handlers[i]);
    ui::Image(item, "icon", ui::At({0.5f, 0.0f}, {0, 95}, {120, 120}), goods[i].icon);
    ui::Label(item, "text_Name", ui::At({0.5f, 0.0f}, {0, 195}, {280, 56}), goods[i].name, 40, ui::kCream);
    ui::Image(item, "icon_gold", ui::At({0.5f, 0.0f}, {-60, 270}, {48, 48}), "Img/UI/icon_gold");
    text_priceVec.push_back(
        ui::Label(item, "text_price", ui::At({0.5f, 0.0f}, {30, 270}, {140, 56}), "0", 40, ui::kGold, eng::TextAlign::Left));
    eng::SceneObject mark = ui::Image(item, "img_select", ui::Fill(-12, -12, -12, -12), "Img/UI/select_frame");
    // The frame covers the whole item, so it has to let the pointer through for the item's own
    // click handler to run.
    mark.SetRaycastTarget(false);
    img_selectVec.push_back(mark);
  }
  ui::Image(box, "icon_purse", ui::At({0.0f, 1.0f}, {120, -95}, {56, 56}), "Img/UI/icon_gold");
  text_gold = ui::Label(box, "text_gold", ui::At({0.0f, 1.0f}, {250, -95}, {180, 60}), "0", 40, ui::kDark,
                        eng::TextAlign::Left);
  ui::Button(box, "btnSure", ui::At({0.5f, 1.0f}, {60, -95}, {280, 100}), "购买", [this] { onBtnSureClicked(); },
             "MapStoreWnd.onBtnSureClicked");
  ui::Button(box, "btnClose", ui::At({0.5f, 1.0f}, {380, -95}, {280, 100}), "离开", [this] { onBtnCloseClicked(); },
             "MapStoreWnd.onBtnCloseClicked");
}

// Follows the pattern of the map store with five goods, but the prices are written once from
// shop::kPropPrices and their labels are not kept. goods, handlers and kPropPrices are matched by
// index, so reorder them together.
void PropStoreWnd::Build(eng::SceneObject canvas) {
  eng::SceneObject box = Dialog(canvas, "PropStoreWnd", {1500, 760}, "道具商店", go);
  static const Good goods[] = {{"Img/UI/icon_key_yellow", "黄钥匙"},
                               {"Img/UI/prop_jiedu", "解毒药"},
                               {"Img/UI/icon_key_blue", "蓝钥匙"},
                               {"Img/UI/prop_fanzhuan", "翻转符"},
                               {"Img/UI/icon_key_red", "红钥匙"}};
  static const char* handlers[] = {"PropStoreWnd.onItem01Clicked", "PropStoreWnd.onItem02Clicked",
                                   "PropStoreWnd.onItem03Clicked", "PropStoreWnd.onItem04Clicked",
                                   "PropStoreWnd.onItem05Clicked"};
  for (int i = 0; i < 5; ++i) {
    // A step of 280 less the width of 240 leaves 40 between items, enough for the selection frame
    // that reaches 12 past each edge.
    eng::SceneObject item = ui::Panel(box, "item0" + std::to_string(i + 1),
                                      ui::At({0.5f, 0.5f}, {-560.0f + 280.0f * i, 0}, {240, 320}), "Img/UI/frame_item");
    item.SetOnClick([this, i] { setSelectIndex(i); }, handlers[i]);
    ui::Image(item, "icon", ui::At({0.5f, 0.0f}, {0, 90}, {110, 110}), goods[i].icon);
    ui::Label(item, "text_Name", ui::At({0.5f, 0.0f}, {0, 185}, {220, 56}), goods[i].name, 38, ui::kCream);
    ui::Image(item, "icon_gold", ui::At({0.5f, 0.0f}, {-55, 262}, {44, 44}), "Img/UI/icon_gold");
    ui::Label(item, "text_price", ui::At({0.5f, 0.0f}, {28, 262}, {120, 56}),
              std::to_string(shop::kPropPrices[static_cast<size_t>(i)]), 38, ui::kGold, eng::TextAlign::Left);
    eng::SceneObject mark = ui::Image(item, "img_select", ui::Fill(-12, -12, -12, -12), "Img/UI/select_frame");
    mark.SetRaycastTarget(false);
    img_selectVec.push_back(mark);
  }
  ui::Image(box, "icon_purse", ui::At({0.0f, 1.0f}, {120, -95}, {56, 56}), "Img/UI/icon_gold");
  text_gold = ui::Label(box, "text_gold", ui::At({0.0f, 1.0f}, {250, -95}, {180, 60}), "0", 40, ui::kDark,
                        eng::TextAlign::Left);
  ui::Button(box, "btnSure", ui::At({0.5f, 1.0f}, {160, -95}, {280, 100}), "购买", [this] { onBtnSureClicked(); },
             "PropStoreWnd.onBtnSureClicked");
  ui::Button(box, "btnClose", ui::At({0.5f, 1.0f}, {480, -95}, {280, 100}), "离开", [this] { onBtnCloseClicked(); },
             "PropStoreWnd.onBtnCloseClicked");
}

// Builds the window around an empty row container; InitWnd fills that with one row per floor on
// every showing. text_leftNum and go_flyItemLayer must be set before then, as InitWnd uses both.
void FlyWnd::Build(eng::SceneObject canvas) {
  eng::SceneObject box = Dialog(canvas, "FlyWnd", {1300, 900}, "筋斗云", go);
  ui::Label(box, "text_Left", ui::At({0.5f, 0.0f}, {-40, 140}, {300, 50}), "剩余次数", 34, ui::kDark,
            eng::TextAlign::Right);
  text_leftNum = ui::Label(box, "text_leftNum", ui::At({0.5f, 0.0f}, {180, 140}, {120, 50}), "0", 40, ui::kDark,
                           eng::TextAlign::Left);
  go_flyItemLayer = ui::Panel(box, "go_flyItemLayer", ui::Fill(60, 190, 60, 170));
  eng::LayoutGroup grid;
  grid.kind = eng::LayoutGroup::Kind::Grid;
  // Six columns take 6 * 180 + 5 * 16 + 2 * 8 = 1176 of the layer's 1300 - 120 = 1180 units.
  // InitWnd works out its scroll offset from kColumns, kRowHeight and kSpacing, so these numbers
  // must change together with those constants.
  grid.columns = 6;
  grid.cellSize = {180, 90};
  grid.spacing = {16, 16};
  grid.padding = 8;
  go_flyItemLayer.SetLayoutGroup(grid);
  // The 82 floors of mapIdList make 14 lines, 1484 units high with spacing and padding, while the
  // layer shows 900 - 360 = 540.
  go_flyItemLayer.MakeScrollContainer();
  ui::Button(box, "btnClose", ui::At({0.5f, 1.0f}, {0, -85}, {280, 100}), "关闭", [this] { onCloseBtnClicked(); },
             "FlyWnd.onCloseBtnClicked");
}

// Must run before the flight window is first shown, because InitWnd instantiates its rows by this
// template name. The handles of ItemFly have to be set here, since setFloorId writes to them right
// after the row is made.
void RegisterFlyTemplates() {
  eng::E().RegisterTemplate(FlyWnd::kRowTemplate, [](eng::SceneObject parent) {
    eng::SceneObject row = eng::E().CreateObject("item_Fly", parent, eng::Space::UI);
    ItemFly* item = row.AddComponent<ItemFly>();
    item->img_Open = ui::Image(row, "img_Open", ui::Fill(), "Img/UI/fly_open");
    item->text_FloorNum = ui::Label(row, "text_FloorNum", ui::Fill(10, 5, 40, 5), "0", 40, ui::kCream);
    // Made after img_Open, which reflushFlyState leaves on in every state, so that the lock lies
    // over it.
    item->img_Lock = ui::Image(row, "img_Lock", ui::Fill(), "Img/UI/fly_lock");
    item->img_Feng = ui::Image(row, "img_Feng", ui::Fill(), "Img/UI/fly_feng");
    for (eng::SceneObject o : {item->img_Open, item->img_Lock, item->img_Feng}) o.SetRaycastTarget(false);
    // The pictures above ignore the pointer, so this fully transparent one gives the row a surface
    // of its own to catch taps.
    row.SetPicture("Img/UI/white");
    row.SetColor({0, 0, 0, 0});
    // The raw pointer is to a component of this same row, the object that holds the handler.
    row.SetOnClick([item] { item->onBtnFloorClicked(); }, "ItemFly.onBtnFloorClicked");
    return row;
  });
}
