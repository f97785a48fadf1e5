#include "map/MapWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "battle/MonsterInfoWnd.h"
#include "battle/MonsterSys.h"
#include "config/ResSvc.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "config/Constants.h"
#include "rules/SafeInt.h"
#include "rules/Items.h"
#include "rules/Leaders.h"
#include "rules/Stepping.h"
#include "rules/StoryFlags.h"
#include "state/SaveNumbers.h"
#include "ui/MapFrame.h"
#include "ui/Ui.h"
#include "ui/WindowDesc.h"
#include "shop/FlySys.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"

namespace {

constexpr float kPanelWidth = ui::kHudPanelWidth;
constexpr float kPanelHeight = ui::kHudPanelHeight;
constexpr float kBandHeight = ui::kHudBandHeight;
// The bands' rows span 500 units; a narrower band (a phone of 9 by 19.5 is
// 498 wide) shrinks them so they keep clear of its frame.
constexpr float kBandWidth = 530;
// The strip holds one figure per leader, this far apart.
constexpr float kFigureStep = 200;

constexpr const char* kLeft = "go_LeftLayer/content/";
constexpr const char* kRight = "go_RightLayer/content/";

const char* const kEquipPictures[] = {"Img/UI/equip_0", "Img/UI/equip_1", "Img/UI/equip_2",
                                      "Img/UI/equip_3", "Img/UI/equip_4", "Img/UI/equip_5"};

// Landscape rows sit at fractions of the panel's height, x from its left
// edge as designed; placed from the middle, so a panel the floor squeezes
// shrinks its rows about its centre line.
eng::RectLayout Row(float y, float x, eng::Vec2 size) {
  return ui::At({0.5f, y / kPanelHeight}, {x - kPanelWidth / 2, 0}, size);
}
// Upright places are offsets from the middle of the band.
eng::RectLayout Mid(float x, float y, eng::Vec2 size) { return ui::At({0.5f, 0.5f}, {x, y}, size); }

// A widget's rectangle and text size on an upright screen (0: its own size).
struct UprightPlace {
  std::string path;
  eng::RectLayout rect;
  int fontSize = 0;
};

WidgetDesc Catching(WidgetDesc w) {
  w.catchesPointer = true;
  return w;
}

// A square button in an item frame, with its icon inside.
WidgetDesc FrameButton(std::string path, eng::RectLayout rect, std::string handler) {
  WidgetDesc w = wd::Button(std::move(path), rect, "", std::move(handler));
  w.look.normal = "Img/UI/frame_item";
  w.look.pressed = "Img/UI/frame_item_pressed";
  return w;
}

struct Layout {
  std::vector<WidgetDesc> widgets;
  std::vector<UprightPlace> upright;
  void Add(WidgetDesc w, eng::RectLayout up, int upFont = 0) {
    upright.push_back({w.path, up, upFont});
    widgets.push_back(std::move(w));
  }
};

const Layout& HudLayout() {
  static const Layout layout = [] {
    Layout l;
    const std::string left = kLeft, right = kRight;
    // The panels show numbers and take the taps of their controls; the rest
    // of them lets a tap through to the floor.
    // A panel the floor squeezes shrinks its rows as one.
    const eng::Vec2 design{kPanelWidth, kPanelHeight};
    l.widgets.push_back(wd::Fitted(
        wd::Through(wd::Panel("go_LeftLayer", ui::At({0, 0.5f}, {kPanelWidth / 2, 0}, design), "Img/UI/hud_side")),
        design));
    l.widgets.push_back(wd::Fitted(
        wd::Through(wd::Panel("go_RightLayer", ui::At({1, 0.5f}, {-kPanelWidth / 2, 0}, design), "Img/UI/hud_side")),
        design));
    l.widgets.push_back(wd::Panel("go_LeftLayer/content", ui::Fill()));
    l.widgets.push_back(wd::Panel("go_RightLayer/content", ui::Fill()));

    // Left, or the band above the floor: floor, leaders, numbers, keys.
    l.Add(wd::Text(left + "floorNum", Row(55, 160, {260, 64}), "1层", 48, ui::kGold), Mid(-184, -84, {120, 56}), 40);
    l.Add(wd::Hidden(wd::Image(left + "icon_ZhongDu0", Row(380, 275, {44, 44}), "Img/UI/icon_ZhongDu")),
          Mid(-104, -84, {36, 36}));
    l.Add(wd::Panel(left + "leaderView", Row(175, 160, {116, 116}), "Img/UI/frame_item"), Mid(-170, 4, {86, 86}));
    l.Add(wd::Panel(left + "leaderView/go_leaderHeroLayer", ui::Fill()), ui::Fill());
    l.Add(wd::Button(left + "btnLeftLeader", Row(175, 48, {56, 88}), "◀", "onBtnLeftLeaderClicked", 40),
          Mid(-233, 4, {30, 70}), 26);
    l.Add(wd::Button(left + "btnRightLeader", Row(175, 272, {56, 88}), "▶", "onBtnRightLeaderClicked", 40),
          Mid(-107, 4, {30, 70}), 26);
    // The swipe area over the portraits.
    l.Add(Catching(wd::Panel(left + "leaderMask", Row(292, 160, {292, 66}))), Mid(-166, 84, {160, 42}));
    for (int i = 0; i < rules::kLeaderCount; ++i) {
      l.Add(wd::Image(left + "leaderMask/headIcon[" + std::to_string(i) + "]",
                      ui::At({0, 0.5f}, {37.0f + 73.0f * i, 0}, {62, 62}), "Img/UI/jue_tang_hui"),
            ui::At({0, 0.5f}, {20.0f + 40.0f * i, 0}, {36, 36}));
    }
    struct Stat {
      const char* field;
      const char* icon;
      eng::Color color;
    };
    const Stat stats[] = {
        {"hpNum", "Img/UI/icon_hp", ui::kCream},       {"atNum", "Img/UI/icon_at", ui::kCream},
        {"dfNum", "Img/UI/icon_df", ui::kCream},       {"goldNum", "Img/UI/icon_gold", ui::kGold},
        {"xinRenNum", "Img/UI/icon_xinren", ui::kCream}, {"speedNum", "Img/UI/icon_speed", ui::kCream},
    };
    for (int i = 0; i < 6; ++i) {
      const float y = 380.0f + 70.0f * i;
      // Upright: two columns, life, attack and defence on the left.
      const float ux = i < 3 ? -56.0f : 108.0f;
      const float uy = -88.0f + 52.0f * (i % 3);
      const std::string f = stats[i].field;
      l.Add(wd::Image(left + f + "_icon", Row(y, 58, {48, 48}), stats[i].icon), Mid(ux, uy, {40, 40}));
      l.Add(wd::Samples(wd::Text(left + f, Row(y, 170, {150, 50}), "0", 36, stats[i].color, eng::TextAlign::Left),
                        {"99999"}),
            Mid(ux + 82, uy, {112, 44}));
    }
    struct KeyRow {
      const char* field;
      const char* icon;
      eng::Color color;
    };
    const KeyRow keys[] = {{"yellowKeyNum", "Img/UI/icon_key_yellow", {255, 226, 120, 255}},
                           {"blueKeyNum", "Img/UI/icon_key_blue", {150, 200, 255, 255}},
                           {"redKeyNum", "Img/UI/icon_key_red", {255, 140, 130, 255}}};
    for (int i = 0; i < 3; ++i) {
      const float x = 34.0f + 100.0f * i;
      const float ux = -24.0f + 108.0f * i;
      const std::string f = keys[i].field;
      l.Add(wd::Image(left + f + "_icon", Row(815, x, {40, 40}), keys[i].icon), Mid(ux - 30, 80, {40, 40}));
      l.Add(wd::Samples(wd::Text(left + f, Row(815, x + 48, {52, 50}), "0", 36, keys[i].color, eng::TextAlign::Left),
                        {"99"}),
            Mid(ux + 22, 80, {56, 44}));
    }

    // Right, or the band below the floor: equipment, items, the other windows.
    l.Add(wd::Text(right + "text_equipTitle", Row(45, 160, {200, 50}), "装备", 40, ui::kGold),
          Mid(-224, -88, {46, 52}), 22);
    for (int i = 0; i < 6; ++i) {
      l.Add(wd::Image(right + "equipIcon[" + std::to_string(i) + "]",
                      Row(i < 3 ? 135.0f : 230.0f, 70.0f + 90.0f * (i % 3), {70, 70}), kEquipPictures[i]),
            Mid(-170.0f + 58.0f * i, -88, {52, 52}));
    }
    l.Add(wd::Text(right + "text_propTitle", Row(320, 160, {200, 50}), "道具", 40, ui::kGold),
          Mid(-224, -30, {46, 52}), 22);
    struct Item {
      const char* button;
      const char* handler;
      const char* icon;
      const char* picture;
      float x, y, ux;
    };
    const Item items[] = {
        {"btnProp01", "onBtnProp01Clicked", "propIcon[0]", "Img/UI/prop_cloud", 70, 410, -170},
        {"btnProp03", "onBtnProp03Clicked", "propIcon[1]", "Img/UI/prop_mirror", 160, 410, -108},
        {"btnProp04", "onBtnProp04Clicked", "propIcon[2]", "Img/UI/prop_fan", 250, 410, -46},
        {"btnProp02", "onBtnProp02Clicked", "prop02_icon", "Img/UI/prop_fanzhuan", 62, 520, 16},
        {"btnProp06", "onBtnProp06Clicked", "prop06_icon", "Img/UI/prop_jiedu", 200, 520, 108},
    };
    for (const Item& it : items) {
      const std::string b = right + it.button;
      l.Add(FrameButton(b, Row(it.y, it.x, {80, 80}), it.handler), Mid(it.ux, -30, {56, 56}));
      l.Add(wd::Through(wd::Image(b + "/" + it.icon, ui::Fill(8, 8, 8, 8), it.picture)), ui::Fill(6, 6, 6, 6));
    }
    l.Add(wd::Text(right + "text_prop02Num", Row(520, 128, {44, 50}), "0", 32, ui::kCream, eng::TextAlign::Left),
          Mid(62, -30, {30, 44}), 26);
    l.Add(wd::Text(right + "text_prop06Num", Row(520, 266, {44, 50}), "0", 32, ui::kCream, eng::TextAlign::Left),
          Mid(154, -30, {30, 44}), 26);
    // The flip panel, opened by the flip talisman.
    l.Add(wd::Hidden(wd::Panel(right + "propBtnLayer", Row(625, 160, {300, 80}))), Mid(0, 28, {320, 52}));
    l.Add(wd::Button(right + "propBtnLayer/btnLeftRight", ui::At({0, 0.5f}, {75, 0}, {140, 70}), "左右翻转",
                     "onBtnLeftRightClicked", 30),
          ui::At({0, 0.5f}, {78, 0}, {150, 52}));
    l.Add(wd::Button(right + "propBtnLayer/btnUpDown", ui::At({1, 0.5f}, {-75, 0}, {140, 70}), "上下翻转",
                     "onBtnUpDownClicked", 30),
          ui::At({1, 0.5f}, {-78, 0}, {150, 52}));
    struct Btn {
      const char* name;
      const char* caption;
      const char* handler;
    };
    const Btn buttons[] = {{"btnSave", "存档", "onBtn01Clicked"},
                           {"btnLoad", "读档", "onBtn02Clicked"},
                           {"btnPropStore", "商店", "onBtnPropStoreClicked"},
                           {"btnOther", "其他", "onBtnOtherClicked"}};
    for (int i = 0; i < 4; ++i) {
      l.Add(wd::Button(right + buttons[i].name, Row(i < 2 ? 740.0f : 840.0f, i % 2 == 0 ? 85.0f : 235.0f, {130, 70}),
                       buttons[i].caption, buttons[i].handler, 36),
            Mid(-183.0f + 122.0f * i, 86, {110, 52}));
    }
    return l;
  }();
  return layout;
}

// Opens a window through its service's own operation; one a later part of
// the game brings is only logged until it is built.
void ShowThrough(bool built, const char* owner, const std::function<void()>& show) {
  if (built) {
    show();
  } else {
    eng::E().Log(std::string(owner) + " is not built yet");
  }
}

std::string PointText(eng::Vec2 p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", p.x, p.y);
  return buf;
}

}  // namespace

WindowDesc MapWndDesc() {
  WindowDesc d = WindowDesc::Of<MapWnd>("MapSys.mapWnd", "MapWnd", &MapSys::mapWnd);
  d.safeArea = true;
  d.framesMap = true;
  d.widgets = HudLayout().widgets;
  return d;
}

void MapWnd::Bind(WindowBinder& b) {
  go_FatherCanvas = b.Root().GetParent();
  b.Field("go_LeftLayer", go_LeftLayer);
  b.Field("go_RightLayer", go_RightLayer);
  const std::string left = kLeft, right = kRight;
  b.Field(left + "floorNum", floorNum);
  b.Field(left + "leaderView/go_leaderHeroLayer", go_leaderHeroLayer);
  for (int i = 0; i < rules::kLeaderCount; ++i) {
    b.Field(left + "leaderMask/headIcon[" + std::to_string(i) + "]", headIcon[static_cast<size_t>(i)]);
  }
  b.Field(left + "hpNum", hpNum);
  b.Field(left + "atNum", atNum);
  b.Field(left + "dfNum", dfNum);
  b.Field(left + "goldNum", goldNum);
  b.Field(left + "xinRenNum", xinRenNum);
  b.Field(left + "speedNum", speedNum);
  b.Field(left + "yellowKeyNum", yellowKeyNum);
  b.Field(left + "blueKeyNum", blueKeyNum);
  b.Field(left + "redKeyNum", redKeyNum);
  icon_ZhongDu = {b.Widget(left + "icon_ZhongDu0")};
  b.Field(right + "text_prop02Num", text_prop02Num);
  b.Field(right + "text_prop06Num", text_prop06Num);
  for (eng::SceneObject figure : {hpNum, atNum, dfNum, goldNum, xinRenNum, speedNum, yellowKeyNum, blueKeyNum, redKeyNum,
                                  text_prop02Num, text_prop06Num}) {
    ui::KeepOnOneLine(figure);
  }
  b.Field(right + "propBtnLayer", propBtnLayer);
  equipIcon.clear();
  for (int i = 0; i < 6; ++i) {
    equipIcon.push_back(b.Widget(right + "equipIcon[" + std::to_string(i) + "]"));
    // Unlit until the piece is found; only reflushEquip lights it.
    equipIcon.back().SetGrey(true);
  }
  propIcon.clear();
  propFrame.clear();
  const char* const itemButtons[] = {"btnProp01", "btnProp03", "btnProp04"};
  for (int i = 0; i < 3; ++i) {
    propFrame.push_back(b.Widget(right + itemButtons[i]));
    propIcon.push_back(b.Widget(right + itemButtons[i] + "/propIcon[" + std::to_string(i) + "]"));
  }
  for (const char* button : {"btnProp02", "btnProp06"}) propFrame.push_back(b.Widget(right + button));

  figures_.clear();
  for (int i = 0; i < rules::kLeaderCount; ++i) {
    eng::RectLayout r = ui::Fill();
    r.offsetMin.x = r.offsetMax.x = kFigureStep * static_cast<float>(i);
    figures_.push_back(ui::Image(go_leaderHeroLayer, "figure" + std::to_string(i), r, rules::LeaderOf(i)->battle));
  }

  // The swipe is the HUD's only drag, and the window hears it too. Drags are
  // not caught anywhere else: a finger that wobbles on a button must still
  // press it.
  eng::SceneObject mask = b.Widget(left + "leaderMask");
  auto* swipe = mask.AddComponent<leaderMask>();
  mask.SetOnBeginDrag([this, swipe](eng::Vec2 p) {
    onBeginDrag(p);
    swipe->onBeginDrag(p);
  });
  mask.SetOnEndDrag([this, swipe](eng::Vec2 p) {
    onEndDrag(p);
    swipe->onEndDrag(p);
  });

  twoWay_.clear();
  for (const UprightPlace& u : HudLayout().upright) {
    const WidgetDesc* w = nullptr;
    for (const WidgetDesc& cand : b.Desc().widgets) {
      if (cand.path == u.path) w = &cand;
    }
    if (w == nullptr) continue;
    twoWay_.push_back({b.Widget(u.path), w->rect, u.rect, w->fontSize, u.fontSize, w->color, w->align});
  }

  b.Handler("onBtn01Clicked", [this] { onBtn01Clicked(); });
  b.Handler("onBtn02Clicked", [this] { onBtn02Clicked(); });
  b.Handler("onBtnProp01Clicked", [this] { onBtnProp01Clicked(); });
  b.Handler("onBtnProp02Clicked", [this] { onBtnProp02Clicked(); });
  b.Handler("onBtnProp03Clicked", [this] { onBtnProp03Clicked(); });
  b.Handler("onBtnProp04Clicked", [this] { onBtnProp04Clicked(); });
  b.Handler("onBtnProp06Clicked", [this] { onBtnProp06Clicked(); });
  b.Handler("onBtnLeftRightClicked", [this] { onBtnLeftRightClicked(); });
  b.Handler("onBtnUpDownClicked", [this] { onBtnUpDownClicked(); });
  b.Handler("onBtnPropStoreClicked", [this] { onBtnPropStoreClicked(); });
  b.Handler("onBtnChargeClicked", [this] { onBtnChargeClicked(); });
  b.Handler("onBtnOtherClicked", [this] { onBtnOtherClicked(); });
  b.Handler("onBtnLeftLeaderClicked", [this] { onBtnLeftLeaderClicked(); });
  b.Handler("onBtnRightLeaderClicked", [this] { onBtnRightLeaderClicked(); });
}

void MapWnd::InitWnd() {
  SaveSys* s = SaveSys::Instance;
  s->setHpNum(s->i_hp);
  s->setAtNum(s->i_at);
  s->setDfNum(s->i_df);
  s->setGoldNum(s->i_gold);
  s->setYellowKeyNum(s->i_yellowKeyNum);
  s->setBlueKeyNum(s->i_blueKeyNum);
  s->setRedKeyNum(s->i_redKeyNum);
  s->setFanZhuanNum(s->i_fanZhuanNum);
  s->setJieDuNum(s->i_jieDuNum);
  s->setDuNum(s->i_duNum);
  s->setLeaderIndex(s->i_leaderIndex);
  s->setXinRenNum(s->i_xinRenNum);
  MapSys::Instance->setFloorNum(s->i_curFloor);
  MapSys::Instance->fatherCanvasScale = go_FatherCanvas.GetLocalScale().x;
  for (int i = 0; i < rules::kLeaderCount; ++i) MapSys::Instance->reflushLeaderState(i);
  propBtnLayer.SetActive(false);
  reflushProp();
  reflushEquip();
}

// --- Layout -------------------------------------------------------------------

bool MapWnd::IsUpright(eng::Vec2 canvas) { return ui::MapFrameFor(canvas).upright; }

float MapWnd::UprightFloorSide(eng::Vec2 canvas) { return ui::MapFrameFor(canvas).floor.w; }

namespace {

// A landscape place on a wide panel: as designed, `growth` times larger
// about the panel's centre line (rows keep their heights' fractions).
eng::RectLayout Grown(eng::RectLayout l, float growth) {
  if (growth == 1.0f) return l;
  l.offsetMin = {l.offsetMin.x * growth, l.offsetMin.y * growth};
  l.offsetMax = {l.offsetMax.x * growth, l.offsetMax.y * growth};
  l.maxSize = {l.maxSize.x * growth, l.maxSize.y * growth};
  return l;
}

}  // namespace

// The panels fill the screen's width beside the floor (a screen wider than
// 16:9 widens them, and their rows grow with them) and stand at its edges;
// on a narrow one the floor shrinks to the room between them. On an upright
// screen the floor takes the whole width and the panels become bands above
// and below it, each with its own arrangement of the rows.
void MapWnd::PlaceSidePanels() {
  const eng::Vec2 canvas = eng::E().CanvasSize();
  const ui::MapFrame frame = ui::MapFrameFor(canvas);
  const bool upright = frame.upright;
  const float growth = upright ? 1.0f : frame.growth;
  for (TwoWay& t : twoWay_) {
    t.widget.SetLayout(upright ? t.upright : Grown(t.landscape, growth));
    const int font = upright && t.uprightFont != 0
                         ? t.uprightFont
                         : static_cast<int>(std::lround(static_cast<float>(t.landscapeFont) * growth));
    if (t.widget.HasText()) t.widget.SetTextStyle(font, t.textColor, t.align);
    if (eng::SceneObject caption = t.widget.Find("Text")) caption.SetTextStyle(font, ui::kDark, t.align);
  }
  if (upright) {
    const float band = frame.left.h;
    eng::RectLayout top;
    top.anchorMin = {0, 0};
    top.anchorMax = {1, 0};
    top.offsetMin = {0, 0};
    top.offsetMax = {0, band};
    eng::RectLayout bottom;
    bottom.anchorMin = {0, 1};
    bottom.anchorMax = {1, 1};
    bottom.offsetMin = {0, -band};
    bottom.offsetMax = {0, 0};
    go_LeftLayer.SetLayout(top);
    go_RightLayer.SetLayout(bottom);
    for (auto panel : {go_LeftLayer, go_RightLayer}) panel.SetContentFit({kBandWidth, kBandHeight});
    // The tall side frame would be stretched flat; a band gets the wide one.
    for (auto panel : {go_LeftLayer, go_RightLayer}) panel.SetPicture("Img/UI/panel_dark");
    return;
  }
  const float width = frame.left.w;
  const float gap = frame.left.x;
  go_LeftLayer.SetLayout(ui::At({0, 0.5f}, {gap + width / 2, 0}, {width, kPanelHeight}));
  go_RightLayer.SetLayout(ui::At({1, 0.5f}, {-gap - width / 2, 0}, {width, kPanelHeight}));
  for (auto panel : {go_LeftLayer, go_RightLayer}) {
    panel.SetPicture("Img/UI/hud_side");
    panel.SetContentFit({width, kPanelHeight});
  }
}

void MapWnd::resetHeight(float frameHeight) {
  for (auto panel : {go_LeftLayer, go_RightLayer}) {
    // A panel of fixed width keeps its layout's own width (the last laid-out
    // size may predate a PlaceSidePanels of this frame); a band stretched
    // across the screen keeps the width it stretches to.
    const eng::RectLayout l = panel.GetLayout();
    const bool fixed = l.anchorMin.x == l.anchorMax.x;
    panel.SetSize({fixed ? l.offsetMax.x - l.offsetMin.x : panel.GetSize().x, frameHeight});
  }
}

void MapWnd::resetUpDowm(float upNum, float downNum) {
  // Canvas y grows downward: the lower edge is offsetMax.y, the upper offsetMin.y,
  // and an offset that lifts an edge is negative here.
  for (auto panel : {go_LeftLayer, go_RightLayer}) {
    eng::RectLayout l = panel.GetLayout();
    l.offsetMax.y = -upNum;
    l.offsetMin.y = -downNum;
    panel.SetLayout(l);
  }
}

// --- What the HUD shows -------------------------------------------------------

void MapWnd::reflushLeader() {
  const int leader = SaveSys::Instance->i_leaderIndex;
  const bool known = rules::LeaderOf(leader) != nullptr;
  eng::Vec3 p = go_leaderHeroLayer.GetLocalPosition();
  p.x = known ? -kFigureStep * static_cast<float>(leader) : 0;
  go_leaderHeroLayer.SetLocalPosition(p);
  // Only the figure in the window shows: its neighbours would stand on the
  // panel beside it.
  for (size_t i = 0; i < figures_.size(); ++i) figures_[i].SetActive(static_cast<int>(i) == (known ? leader : 0));
  // Tang Seng rides the white horse once he has it, on the map and here.
  if (!figures_.empty()) {
    const rules::LeaderDef& rider = *rules::LeaderOf(rules::kRider);
    const bool horse = SaveSys::Instance->getStoryDate(StoryFlag::WhiteHorse) == 1;
    figures_[rules::kRider].SetPicture(horse ? rider.rideBattle : rider.battle);
  }
}

void MapWnd::reflushEquip() {
  const auto flags = rules::EquipFlags();
  for (size_t i = 0; i < equipIcon.size() && i < flags.size(); ++i) {
    if (SaveSys::Instance->getStoryDate(flags[i]) == 1) equipIcon[i].SetMaterial({});
  }
}

bool MapWnd::ShowsEquipFlag(int storyId) {
  const auto flags = rules::EquipFlags();
  return std::find(flags.begin(), flags.end(), storyId) != flags.end();
}
bool MapWnd::ShowsPropFlag(int storyId) {
  const auto flags = rules::PropFlags();
  return std::find(flags.begin(), flags.end(), storyId) != flags.end();
}

void MapWnd::reflushProp() {
  const auto flags = rules::PropFlags();
  for (size_t i = 0; i < propIcon.size() && i < flags.size(); ++i) {
    propIcon[i].SetMaterial(SaveSys::Instance->getStoryDate(flags[i]) == 1 ? "" : Constants::Shader_ImgGray);
  }
}

// --- Buttons ------------------------------------------------------------------

void MapWnd::onBtn01Clicked() {
  SaveSys* s = SaveSys::Instance;
  ShowThrough(s->saveWnd != nullptr, "SaveSys.saveWnd", [s] { s->showSaveWnd(true); });
}

void MapWnd::onBtn02Clicked() {
  SaveSys* s = SaveSys::Instance;
  ShowThrough(s->readWnd != nullptr, "SaveSys.readWnd", [s] { s->showReadWnd(true); });
}

void MapWnd::onBtnProp01Clicked() {
  SaveSys* s = SaveSys::Instance;
  if (s->getStoryDate(StoryFlag::SomersaultCloud) != 1) {
    MapSys::Instance->showTiShi("尚未获得筋斗云，无法使用该道具！");
  } else if (s->i_JDYNum <= 0) {
    MapSys::Instance->showConfirmWnd(Confirm_03, true);
  } else {
    ShowThrough(FlySys::Instance->flyWnd != nullptr, "FlySys.flyWnd", [] { FlySys::Instance->showFly(); });
  }
}

void MapWnd::onBtnProp02Clicked() {
  SaveSys* s = SaveSys::Instance;
  if (s->i_fanZhuanNum <= 0) {
    MapSys::Instance->showTiShi("翻转符数量不足");
    return;
  }
  if (MapController* mc = MapController::Instance) {
    const int id = mc->getMapObjId(s->i_curFloor, s->i_heroPosX, s->i_heroPosY);
    const auto cfg = id != 0 ? ResSvc::Instance->GetMapObjCfg(id) : nullptr;
    if (cfg && rules::FlipRefusedOn(cfg->objType)) {
      MapSys::Instance->showTiShi("处于楼梯上无法使用翻转符");
      return;
    }
  }
  propBtnLayer.SetActive(!propBtnLayer.IsActiveSelf());
}

void MapWnd::onBtnLeftRightClicked() {
  const SaveSys* s = SaveSys::Instance;
  flip(rules::Mirror(s->i_heroPosX), s->i_heroPosY);
}

void MapWnd::onBtnUpDownClicked() {
  const SaveSys* s = SaveSys::Instance;
  flip(s->i_heroPosX, rules::Mirror(s->i_heroPosY));
}

// Onto the mirrored cell, when nothing is anchored there. The talisman count
// is not tested here: the panel only opens while there is one.
void MapWnd::flip(int64_t tx, int64_t ty) {
  SaveSys* s = SaveSys::Instance;
  MapController* mc = MapController::Instance;
  // A hero off the grid (a damaged save) has no mirrored cell on it.
  const bool onGrid = tx >= 0 && tx < Constants::tileNumX && ty >= 0 && ty < Constants::tileNumY;
  if (!onGrid || (mc != nullptr && mc->getMapObjId(s->i_curFloor, static_cast<int>(tx), static_cast<int>(ty)) != 0)) {
    MapSys::Instance->showTiShi("目标点不是空地，无法使用翻转符抵达!");
    return;
  }
  s->setHeroPos({static_cast<int>(tx), static_cast<int>(ty)});
  s->setFanZhuanNum(safe_int::Add(s->i_fanZhuanNum, -1));
  MapSys::Instance->floorFadeDue = true;
  MapSys::Instance->EnterMap();
}

void MapWnd::onBtnProp03Clicked() {
  SaveSys* s = SaveSys::Instance;
  if (s->getStoryDate(StoryFlag::DemonMirror) != 1) {
    MapSys::Instance->showTiShi("尚未获得照妖镜，无法使用该道具！");
  } else if (s->i_ZYJNum <= 0) {
    MapSys::Instance->showConfirmWnd(Confirm_02, true);
  } else {
    s->setZYJNum(s->i_ZYJNum - 1);
    MonsterSys* m = MonsterSys::Instance;
    ShowThrough(m->monsterInfoWnd != nullptr, "MonsterSys.monsterInfoWnd", [m] { m->showMonsterInfo(true); });
  }
}

void MapWnd::onBtnProp04Clicked() {
  if (SaveSys::Instance->getStoryDate(StoryFlag::BananaFan) == 1) {
    // Not used up: a second wave of the fan finds nothing left to clear.
    if (MapController::Instance != nullptr) MapController::Instance->deleteAllTangJiao();
  } else {
    MapSys::Instance->showTiShi("尚未获得芭蕉扇，无法使用该道具！");
  }
}

void MapWnd::onBtnProp06Clicked() {
  SaveSys* s = SaveSys::Instance;
  rules::Numbers n = NumbersOf(*s);
  switch (rules::UseAntidote(n)) {
    case rules::Cure::Cured:
      MapSys::Instance->showTiShi("解毒成功");
      StoreNumbers(*s, n);
      break;
    case rules::Cure::NoAntidote: MapSys::Instance->showTiShi("解毒剂不足！"); break;
    case rules::Cure::NotPoisoned: MapSys::Instance->showTiShi("当前未中毒"); break;
  }
}

void MapWnd::onBtnPropStoreClicked() {
  MapSys* ms = MapSys::Instance;
  ShowThrough(ms->propStoreWnd != nullptr, "MapSys.propStoreWnd", [ms] { ms->showPropStore(true); });
}

void MapWnd::onBtnChargeClicked() {
  SaveSys* s = SaveSys::Instance;
  s->setGoldNum(safe_int::Add(s->i_gold, 1000));
  MapSys::Instance->showTiShi("钱币+1000");
}

void MapWnd::onBtnOtherClicked() {
  MapSys* ms = MapSys::Instance;
  ShowThrough(ms->otherWnd != nullptr, "MapSys.otherWnd", [ms] { ms->showOtherWnd(true); });
}

// --- Leaders ------------------------------------------------------------------

void MapWnd::onBtnLeftLeaderClicked() {
  SaveSys* s = SaveSys::Instance;
  const int cur = s->i_leaderIndex;
  if (cur > 0 && isCanLead(cur - 1)) s->setLeaderIndex(cur - 1);
}

void MapWnd::onBtnRightLeaderClicked() {
  SaveSys* s = SaveSys::Instance;
  const int cur = s->i_leaderIndex;
  if (cur < rules::kLeaderCount - 1 && isCanLead(cur + 1)) s->setLeaderIndex(cur + 1);
}

bool MapWnd::isCanLead(int target) {
  SaveSys* s = SaveSys::Instance;
  MapSys* ms = MapSys::Instance;
  // The current leader's condition first; its refusal may be followed by
  // the locked target's, which then replaces it in the short prompt.
  const rules::LeadTest t = rules::CanLead(NumbersOf(*s), SaveFlags(*s), target);
  if (t.refusal != nullptr) ms->showTiShi(t.refusal);
  if (t.lockedRefusal != nullptr) ms->showTiShi(t.lockedRefusal);
  if (!t.ok) return false;
  // The bonus moves with the lead.
  rules::Numbers n = NumbersOf(*s);
  rules::MoveLead(n, target);
  StoreNumbers(*s, n);
  return true;
}

void MapWnd::onBeginDrag(eng::Vec2 eventData) { eng::E().Log("******onBeginDrag *****" + PointText(eventData)); }

void MapWnd::onEndDrag(eng::Vec2 eventData) { eng::E().Log("******onEndDrag*****" + PointText(eventData)); }

void leaderMask::onBeginDrag(eng::Vec2 screenPos) { beginPoint = screenPos; }

void leaderMask::onEndDrag(eng::Vec2 screenPos) {
  endPoint = screenPos;
  MapWnd* hud = MapSys::Instance->mapWnd;
  if (beginPoint.x > endPoint.x) {
    hud->onBtnRightLeaderClicked();
  } else {
    hud->onBtnLeftLeaderClicked();
  }
  // Only the swipe refreshes the speed; the buttons leave it.
  MapSys::Instance->reflushLeaderState(0);
}
