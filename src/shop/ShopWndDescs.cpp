// The stores and the flight window, as described windows, and the template
// of a flight row.
#include <functional>
#include <iterator>
#include <string>

#include "map/MapSys.h"
#include "ui/WindowDesc.h"
#include "shop/FlySys.h"
#include "shop/FlyWnd.h"
#include "rules/Stores.h"
#include "shop/StoreWnds.h"

namespace {

// A framed box in the middle of the screen with its title.
std::vector<WidgetDesc> Box(eng::Vec2 size, const std::string& title) {
  return {
      wd::Panel("bg", ui::At({0.5f, 0.5f}, {0, 0}, size), "Img/UI/panel"),
      wd::Text("bg/text_Title", ui::At({0.5f, 0.0f}, {0, 70}, {size.x - 200, 80}), title, 56, ui::kDark),
  };
}

// Canvas widths below this are a phone held upright.
constexpr float kNarrowCanvasBelow = 1300;
// Each landscape fit is 60 wider than its box: 1300 for 1240, 1560 for 1500, 1360 for 1300. The
// description and FollowTheShape share the constant, so turning back to landscape restores the fit
// the window was described with.
constexpr eng::Vec2 kMapStoreFit{1300, 1080};
constexpr eng::Vec2 kPropStoreFit{1560, 1080};
constexpr eng::Vec2 kFlyFit{1360, 1080};

// Runs onChange on the first frame it is shown and whenever the screen
// changes shape (a phone turned, a window resized).
class ShapeWatch : public eng::Component {
 public:
  // Compares the canvas size each frame and returns while it stays the same. Any new size counts,
  // not only one that crosses kNarrowCanvasBelow, so onChange must be fit to run again with the
  // same outcome.
  void Update(float) override {
    const eng::Vec2 c = eng::E().CanvasSize();
    if (c == seen_) return;
    seen_ = c;
    if (onChange) onChange();
  }
  std::function<void()> onChange;

 private:
  eng::Vec2 seen_;
};

// One widget's upright place. The path must name a widget of the window's description. The tables
// of these are static because the layout function still refers to them after Bind returns.
struct NarrowPlace {
  const char* path;
  eng::RectLayout rect;
};

// Lays a store out for the screen's shape now and whenever it changes: the
// description's places and fit on a landscape screen, the given ones upright.
template <size_t N>
void FollowTheShape(WindowRoot& wnd, WindowBinder& b, const NarrowPlace (&narrow)[N],
                    std::vector<ShapedWidget>& placed, eng::Vec2 wideFit, eng::Vec2 narrowFit,
                    std::function<void(bool upright)> also = {}) {
  // Reads the landscape places before arrange has moved anything. Entry i of placed then belongs
  // to entry i of narrow, and arrange relies on that: placed must be empty on entry, or its extra
  // entries would index past the N upright places.
  for (const NarrowPlace& p : narrow) {
    const eng::SceneObject w = b.Widget(p.path);
    placed.push_back({w, w.GetLayout()});
  }
  eng::SceneObject root = wnd.go;
  // Outlives this call inside the ShapeWatch, so what it refers to must last as long as the
  // component: placed is a member of the window, narrow a static table. The fits and the extra
  // step are copied.
  auto arrange = [root, &placed, &narrow, wideFit, narrowFit, also]() mutable {
    // A canvas exactly 1300 wide still counts as landscape; 1299 is upright.
    const bool upright = eng::E().CanvasSize().x < kNarrowCanvasBelow;
    // The box (the first place upright) decides how tall the window stands.
    const eng::RectLayout& box = upright ? narrow[0].rect : placed[0].wide;
    // The box hangs from a single anchor point, so the difference of its offsets is its height:
    // for the map store 760 in landscape and 1060 upright.
    SetWindowFit(root, upright ? narrowFit : wideFit, box.offsetMax.y - box.offsetMin.y);
    for (size_t i = 0; i < placed.size(); ++i) placed[i].widget.SetLayout(upright ? narrow[i].rect : placed[i].wide);
    if (also) also(upright);
  };
  // The component gets a copy, and the direct call below lays the window out during Bind instead
  // of waiting for the first frame.
  wnd.go.AddComponent<ShapeWatch>()->onChange = arrange;
  arrange();
}

void Add(std::vector<WidgetDesc>& to, std::vector<WidgetDesc> more) {
  for (auto& w : more) to.push_back(std::move(w));
}

// What a card shows of a good. The price is handed to GoodCard separately, as the map store's
// changes with each purchase.
struct Good {
  const char* icon;
  const char* name;
};

// The path of good i's card and what lies on it, each part carrying the
// good's index so that every part of every card has a name of its own.
std::string CardPath(int i) { return "bg/item0" + std::to_string(i + 1); }
std::string CardPart(int i, const char* part) { return std::string(part) + "[" + std::to_string(i) + "]"; }
// CardButton(0) gives "bg/item01/btnGood[0]": the card's number counts from one, the index in
// brackets from zero.
std::string CardButton(int i) { return CardPath(i) + "/" + CardPart(i, "btnGood"); }

// Good i in its slot: a framed button with its picture, name and price,
// and under it the selection frame, which shows around the button.
std::vector<WidgetDesc> GoodCard(int i, eng::RectLayout slot, const Good& good, const std::string& price,
                                 const std::string& handler) {
  // The button leaves 12 free on each side of the slot, and that ring is where the selection frame
  // shows.
  constexpr float kMargin = 12;
  const std::string path = CardPath(i);
  const std::string btn = CardButton(i) + "/";
  WidgetDesc card = wd::Button(CardButton(i), ui::Fill(kMargin, kMargin, kMargin, kMargin), "", handler);
  card.look.normal = "Img/UI/frame_item";
  card.look.pressed = "Img/UI/frame_item_pressed";
  // The width inside the margins: 300 for the map store's slot of 324, 240 for the prop store's
  // 264. The price's place is worked out from it so that its left edge lies at -8 in both (63 - 71
  // and 48 - 56), just right of the coin, which ends at -18.
  const float w = slot.offsetMax.x - slot.offsetMin.x - 2 * kMargin;
  return {
      wd::Panel(path, slot),
      wd::Hidden(wd::Through(wd::Panel(path + "/" + CardPart(i, "img_selectVec"), ui::Fill(), "Img/UI/select_frame"))),
      card,
      wd::Through(wd::Image(btn + CardPart(i, "icon"), ui::At({0.5f, 0.0f}, {0, 95}, {110, 110}), good.icon)),
      wd::Text(btn + CardPart(i, "text_Name"), ui::At({0.5f, 0.0f}, {0, 190}, {w - 24, 56}), good.name, 38,
               ui::kCream),
      // The coin and the price read as one, a little left of the middle.
      wd::Through(wd::Image(btn + CardPart(i, "icon_gold"), ui::At({0.5f, 0.0f}, {-40, 266}, {44, 44}),
                            "Img/UI/icon_gold")),
      wd::Samples(wd::Text(btn + CardPart(i, "text_priceVec"), ui::At({0.5f, 0.0f}, {(w / 2 - 24) / 2, 266}, {w / 2 - 8, 56}),
                           price, 40, ui::kGold, eng::TextAlign::Left),
                  {"9999"}),
  };
}

// The purse and the two buttons along the bottom of a store.
std::vector<WidgetDesc> StoreFoot() {
  // These parts are anchored to the box's bottom edge, with negative offsets going up. The purse
  // reads "0" until InitWnd writes the gold. The buttons give their handlers by name, and each
  // store's Bind must register them.
  return {
      wd::Image("bg/icon_purse", ui::At({0.0f, 1.0f}, {110, -95}, {56, 56}), "Img/UI/icon_gold"),
      wd::Samples(wd::Text("bg/text_gold", ui::At({0.0f, 1.0f}, {250, -95}, {200, 60}), "0", 40, ui::kDark,
                           eng::TextAlign::Left),
                  {"9999999"}),
      wd::Button("bg/btnSure", ui::At({1.0f, 1.0f}, {-500, -95}, {280, 100}), "购买", "onBtnSureClicked"),
      wd::Button("bg/btnClose", ui::At({1.0f, 1.0f}, {-190, -95}, {280, 100}), "离开", "onBtnCloseClicked"),
  };
}

}  // namespace

// --- MapStoreWnd ------------------------------------------------------------

void MapStoreWnd::Bind(WindowBinder& b) {
  // Entry i of both lists must be card i: setSelectIndex uses the position in img_selectVec as the
  // number of the good, and onBtnSureClicked buys by it.
  for (int i = 0; i < 3; ++i) {
    img_selectVec.push_back(b.Widget(CardPath(i) + "/" + CardPart(i, "img_selectVec")));
    text_priceVec.push_back(b.Widget(CardButton(i) + "/" + CardPart(i, "text_priceVec")));
  }
  b.Field("bg/text_gold", text_gold);
  ui::KeepOnOneLine(text_gold);
  b.Handler("onItem01Clicked", [this] { onItem01Clicked(); });
  b.Handler("onItem02Clicked", [this] { onItem02Clicked(); });
  b.Handler("onItem03Clicked", [this] { onItem03Clicked(); });
  b.Handler("onBtnSureClicked", [this] { onBtnSureClicked(); });
  b.Handler("onBtnCloseClicked", [this] { onBtnCloseClicked(); });
  // Two goods over the third, the purse and the buttons along the foot.
  static const NarrowPlace kNarrow[] = {
      {"bg", ui::At({0.5f, 0.5f}, {0, 0}, {700, 1060})},
      {"bg/text_Title", ui::At({0.5f, 0.0f}, {0, 60}, {500, 80})},
      {"bg/text_Hint", ui::At({0.5f, 0.0f}, {0, 128}, {620, 50})},
      {"bg/item01", ui::At({0.5f, 0.0f}, {-170, 352}, {324, 354})},
      {"bg/item02", ui::At({0.5f, 0.0f}, {170, 352}, {324, 354})},
      {"bg/item03", ui::At({0.5f, 0.0f}, {0, 716}, {324, 354})},
      {"bg/icon_purse", ui::At({0.0f, 1.0f}, {70, -80}, {56, 56})},
      {"bg/text_gold", ui::At({0.0f, 1.0f}, {190, -80}, {160, 60})},
      {"bg/btnSure", ui::At({1.0f, 1.0f}, {-330, -80}, {190, 100})},
      {"bg/btnClose", ui::At({1.0f, 1.0f}, {-120, -80}, {190, 100})},
  };
  // Upright, the cards keep their size of 324 by 354 and only move, so their inner parts need no
  // places of their own. The fit is again 60 wider than the box, 760 for 700.
  FollowTheShape(*this, b, kNarrow, placed_, kMapStoreFit, {760, 1080});
}

WindowDesc MapStoreWndDesc() {
  WindowDesc d =
      WindowDesc::Of<MapStoreWnd>("MapSys.mapStoreWnd", "MapStoreWnd", &MapSys::mapStoreWnd);
  d.blocksMap = true;
  d.modal = true;
  d.fit = kMapStoreFit;
  d.widgets = Box({1240, 760}, "商店");
  d.widgets.push_back(
      wd::Text("bg/text_Hint", ui::At({0.5f, 0.0f}, {0, 140}, {1000, 50}), "每买一次，本层价格加一", 32, ui::kDark));
  // In the order of rules::kMapGoods, since the index of the card tapped is the index of the good
  // bought.
  static const Good goods[] = {
      {"Img/UI/icon_at", "攻击 +3"}, {"Img/UI/icon_df", "防御 +3"}, {"Img/UI/icon_hp", "生命 +500"}};
  // Centres at -360, 0 and 360 with slots 324 wide leave 36 between the cards. The price "0"
  // stands until reflushPrice writes the real one.
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    Add(d.widgets, GoodCard(i, ui::At({0.5f, 0.5f}, {-360.0f + 360.0f * i, 10}, {324, 354}), goods[i], "0",
                            "onItem0" + n + "Clicked"));
  }
  Add(d.widgets, StoreFoot());
  return d;
}

// --- PropStoreWnd -----------------------------------------------------------

void PropStoreWnd::Bind(WindowBinder& b) {
  // The price labels are not kept, unlike in the map store, as this window does not change them
  // after the description is built.
  for (int i = 0; i < 5; ++i) img_selectVec.push_back(b.Widget(CardPath(i) + "/" + CardPart(i, "img_selectVec")));
  b.Field("bg/text_gold", text_gold);
  ui::KeepOnOneLine(text_gold);
  b.Handler("onItem01Clicked", [this] { onItem01Clicked(); });
  b.Handler("onItem02Clicked", [this] { onItem02Clicked(); });
  b.Handler("onItem03Clicked", [this] { onItem03Clicked(); });
  b.Handler("onItem04Clicked", [this] { onItem04Clicked(); });
  b.Handler("onItem05Clicked", [this] { onItem05Clicked(); });
  b.Handler("onBtnSureClicked", [this] { onBtnSureClicked(); });
  b.Handler("onBtnCloseClicked", [this] { onBtnCloseClicked(); });
  // Three goods over two.
  static const NarrowPlace kNarrow[] = {
      {"bg", ui::At({0.5f, 0.5f}, {0, 0}, {900, 1060})},
      {"bg/text_Title", ui::At({0.5f, 0.0f}, {0, 70}, {700, 80})},
      {"bg/item01", ui::At({0.5f, 0.0f}, {-280, 317}, {264, 354})},
      {"bg/item02", ui::At({0.5f, 0.0f}, {0, 317}, {264, 354})},
      {"bg/item03", ui::At({0.5f, 0.0f}, {280, 317}, {264, 354})},
      {"bg/item04", ui::At({0.5f, 0.0f}, {-140, 681}, {264, 354})},
      {"bg/item05", ui::At({0.5f, 0.0f}, {140, 681}, {264, 354})},
      {"bg/icon_purse", ui::At({0.0f, 1.0f}, {80, -80}, {56, 56})},
      {"bg/text_gold", ui::At({0.0f, 1.0f}, {210, -80}, {180, 60})},
      {"bg/btnSure", ui::At({1.0f, 1.0f}, {-420, -80}, {240, 100})},
      {"bg/btnClose", ui::At({1.0f, 1.0f}, {-160, -80}, {240, 100})},
  };
  FollowTheShape(*this, b, kNarrow, placed_, kPropStoreFit, {960, 1080});
}

WindowDesc PropStoreWndDesc() {
  WindowDesc d =
      WindowDesc::Of<PropStoreWnd>("MapSys.propStoreWnd", "PropStoreWnd", &MapSys::propStoreWnd);
  d.blocksMap = true;
  d.modal = true;
  d.fit = kPropStoreFit;
  d.widgets = Box({1500, 760}, "道具商店");
  // In the order of rules::kPropGoods, which supplies both the price on the label and the good
  // bought at the same index.
  static const Good goods[] = {{"Img/UI/icon_key_yellow", "黄钥匙"},
                               {"Img/UI/prop_jiedu", "解毒药"},
                               {"Img/UI/icon_key_blue", "蓝钥匙"},
                               {"Img/UI/prop_fanzhuan", "翻转符"},
                               {"Img/UI/icon_key_red", "红钥匙"}};
  // Centres run from -560 to 560 in steps of 280, so slots of 264 lie 16 apart.
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i + 1);
    // The labels are part of the layout; they show the table's prices.
    Add(d.widgets, GoodCard(i, ui::At({0.5f, 0.5f}, {-560.0f + 280.0f * i, 0}, {264, 354}), goods[i],
                            std::to_string(rules::kPropGoods[static_cast<size_t>(i)].price), "onItem0" + n + "Clicked"));
  }
  Add(d.widgets, StoreFoot());
  return d;
}

// --- FlyWnd -----------------------------------------------------------------

void FlyWnd::Bind(WindowBinder& b) {
  // Bound before FollowTheShape, which runs the grid step below at once and needs go_flyItemLayer
  // set.
  b.Field("bg/go_flyItemLayer", go_flyItemLayer);
  b.Field("bg/text_leftNum", text_leftNum);
  ui::KeepOnOneLine(text_leftNum);
  b.Handler("onCloseBtnClicked", [this] { onCloseBtnClicked(); });
  // Upright, half the columns in a taller box; the list scrolls as before.
  static const NarrowPlace kNarrow[] = {
      {"bg", ui::At({0.5f, 0.5f}, {0, 0}, {712, 1040})},
      {"bg/text_Title", ui::At({0.5f, 0.0f}, {0, 70}, {500, 80})},
  };
  FollowTheShape(*this, b, kNarrow, placed_, kFlyFit, {760, 1080}, [this](bool upright) {
    // A turn of the screen replaces the grid's settings and leaves the rows themselves alone. The
    // list has no upright place because its margins follow the box.
    eng::LayoutGroup grid;
    grid.kind = eng::LayoutGroup::Kind::Grid;
    grid.columns = upright ? kUprightColumns : kColumns;
    grid.cellSize = {kRowWidth, kRowHeight};
    grid.spacing = {kSpacing, kSpacing};
    grid.padding = kPadding;
    go_flyItemLayer.SetLayoutGroup(grid);
  });
}

WindowDesc FlyWndDesc() {
  WindowDesc d = WindowDesc::Of<FlyWnd>("FlySys.flyWnd", "FlyWnd", &FlySys::flyWnd);
  d.blocksMap = true;
  d.modal = true;
  d.fit = kFlyFit;
  d.widgets = Box({1300, 900}, "筋斗云");
  WidgetDesc list;
  list.kind = WidgetKind::Scroll;
  list.path = "bg/go_flyItemLayer";
  // The 62 at each side leaves exactly the grid's width in both shapes: 1300 - 124 = 1176 = 6 *
  // 180 + 5 * 16 + 2 * 8, and upright 712 - 124 = 588 = 3 * 180 + 2 * 16 + 2 * 8. A change to the
  // box, the margins or the grid constants must keep this.
  list.rect = ui::Fill(62, 190, 62, 170);
  Add(d.widgets, {
                     wd::Text("bg/text_Left", ui::At({0.5f, 0.0f}, {-50, 140}, {300, 50}), "剩余次数", 34, ui::kDark,
                              eng::TextAlign::Right),
                     wd::Samples(wd::Text("bg/text_leftNum", ui::At({0.5f, 0.0f}, {170, 140}, {120, 50}), "0", 40,
                                          ui::kDark, eng::TextAlign::Left),
                                 {"9999"}),
                     list,
                     wd::Button("bg/btnClose", ui::At({0.5f, 1.0f}, {0, -85}, {280, 100}), "关闭", "onCloseBtnClicked"),
                 });
  return d;
}

// Registers a function that makes one row under the parent it is given, so it has to run before a
// row is asked for by kRowTemplate.
void RegisterFlyTemplates() {
  eng::E().RegisterTemplate(FlyWnd::kRowTemplate, [](eng::SceneObject parent) {
    // Built when the first row is made and shared by the later ones; the paths are relative to the
    // row, so one list serves them all.
    static const std::vector<WidgetDesc> widgets = [] {
      WidgetDesc plate = wd::Button("img_Open", ui::Fill(), "", "onBtnFloorClicked");
      plate.look.normal = "Img/UI/fly_open";
      plate.look.pressed = "Img/UI/fly_open_pressed";
      return std::vector<WidgetDesc>{
          plate,
          wd::Text("img_Open/text_FloorNum", ui::Fill(10, 5, 40, 5), "0", 40, ui::kCream),
          wd::Through(wd::Image("img_Open/img_Lock", ui::Fill(), "Img/UI/fly_lock")),
          wd::Through(wd::Image("img_Open/img_Feng", ui::Fill(), "Img/UI/fly_feng")),
      };
    }();
    eng::SceneObject row = eng::E().CreateObject("item_Fly", parent, eng::Space::UI);
    BuildWidgets(FlyWnd::kRowTemplate, widgets, row);
    // The fields are found by path, so the widgets have to exist first, and the paths here must
    // follow those in the list above.
    ItemFly* item = row.AddComponent<ItemFly>();
    item->img_Open = row.Find("img_Open");
    item->text_FloorNum = row.Find("img_Open/text_FloorNum");
    item->img_Lock = row.Find("img_Open/img_Lock");
    item->img_Feng = row.Find("img_Open/img_Feng");
    // The row dies with its component, so the handler cannot outlive it.
    BindButtons(FlyWnd::kRowTemplate, "ItemFly", widgets, row,
                {{"onBtnFloorClicked", [item] { item->onBtnFloorClicked(); }}});
    return row;
  });
}
