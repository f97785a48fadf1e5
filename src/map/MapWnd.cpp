#include "map/MapWnd.h"

#include <algorithm>
#include <string>

#include "map/MapSys.h"
#include "shell/Constants.h"
#include "shell/GameRoot.h"
#include "shell/Ui.h"
#include "shell/WindowDesc.h"
#include "state/SaveSys.h"

namespace {

constexpr float kPanelWidth = 320;
constexpr float kPanelHeight = 1080;
constexpr float kFloorSize = 1080;  // the floor's side at full scale, canvas units

// Rows sit at fractions of the panel's height, so the panel can shrink with
// the floor on narrow screens and keep every row inside it.
eng::Vec2 Row(float y) { return {0.0f, y / kPanelHeight}; }

constexpr const char* kLeft = "go_LeftLayer/content/";
constexpr const char* kRight = "go_RightLayer/content/";

// One "icon  number" row of the left panel. The number's box leaves room at
// the right for a mark beside it (the poison icon of the hp row).
void StatRow(std::vector<WidgetDesc>& w, const std::string& field, const std::string& icon, float y,
             eng::Color color = ui::kCream) {
  w.push_back(wd::Image(kLeft + field + "_icon", ui::At(Row(y), {70, 0}, {56, 56}), icon));
  w.push_back(wd::Samples(wd::Text(kLeft + field, ui::At(Row(y), {176, 0}, {142, 60}), "0", 40, color,
                                   eng::TextAlign::Left),
                          {"999999"}));
}

}  // namespace

WindowDesc MapWndDesc() {
  WindowDesc d = WindowDesc::Of<MapWnd>("MapSys.mapWnd", "MapWnd", &GameRoot::mapSys, &MapSys::mapWnd);
  d.safeArea = true;
  std::vector<WidgetDesc>& w = d.widgets;
  // The panels show numbers only; taps on them still reach the map like any
  // tap, and they must not hide the floor's cells from the pointer.
  // Their rows shrink with them as one, so a panel squeezed by the floor
  // keeps every row apart.
  const eng::Vec2 design{kPanelWidth, kPanelHeight};
  w.push_back(wd::Fitted(
      wd::Through(wd::Panel("go_LeftLayer", ui::At({0, 0.5f}, {kPanelWidth / 2, 0}, design), "Img/UI/hud_side")),
      design));
  w.push_back(wd::Fitted(
      wd::Through(wd::Panel("go_RightLayer", ui::At({1, 0.5f}, {-kPanelWidth / 2, 0}, design), "Img/UI/hud_side")),
      design));

  // Left: floor, leaders, the hero's numbers and keys.
  w.push_back(wd::Panel("go_LeftLayer/content", ui::Fill()));
  w.push_back(wd::Text(std::string(kLeft) + "floorNum", ui::At(Row(70), {160, 0}, {280, 80}), "1层", 56, ui::kGold));
  // The four portraits keep clear of the panel's frame.
  w.push_back(wd::Panel(std::string(kLeft) + "go_heads", ui::At(Row(170), {160, 0}, {272, 80})));
  // The strip of leader figures that a leader switch slides sideways.
  w.push_back(wd::Panel(std::string(kLeft) + "go_leaderHeroLayer", ui::At(Row(170), {160, 0}, {272, 80})));
  for (int i = 0; i < 4; ++i) {
    w.push_back(wd::Image(std::string(kLeft) + "go_heads/headIcon[" + std::to_string(i) + "]",
                          ui::At({0.0f, 0.5f}, {34.0f + 68.0f * i, 0}, {62, 62}), "Img/UI/jue_tang_hui"));
  }
  float y = 265;
  const float step = 76;
  StatRow(w, "hpNum", "Img/UI/icon_hp", y);
  w.push_back(wd::Hidden(wd::Image(std::string(kLeft) + "icon_ZhongDu0", ui::At(Row(y), {280, 0}, {44, 44}),
                                   "Img/UI/icon_ZhongDu")));
  StatRow(w, "atNum", "Img/UI/icon_at", y += step);
  StatRow(w, "dfNum", "Img/UI/icon_df", y += step);
  StatRow(w, "goldNum", "Img/UI/icon_gold", y += step, ui::kGold);
  StatRow(w, "xinRenNum", "Img/UI/icon_xinren", y += step);
  StatRow(w, "speedNum", "Img/UI/icon_speed", y += step);
  y += 24;
  StatRow(w, "yellowKeyNum", "Img/UI/icon_key_yellow", y += step, {255, 226, 120, 255});
  StatRow(w, "blueKeyNum", "Img/UI/icon_key_blue", y += step, {150, 200, 255, 255});
  StatRow(w, "redKeyNum", "Img/UI/icon_key_red", y += step, {255, 140, 130, 255});

  // Right: items with their counts.
  w.push_back(wd::Panel("go_RightLayer/content", ui::Fill()));
  w.push_back(wd::Text(std::string(kRight) + "text_propTitle", ui::At(Row(70), {160, 0}, {280, 70}), "道具", 48, ui::kGold));
  w.push_back(wd::Image(std::string(kRight) + "prop02_icon", ui::At(Row(190), {90, 0}, {96, 96}), "Img/UI/prop_fanzhuan"));
  w.push_back(wd::Text(std::string(kRight) + "text_prop02Num", ui::At(Row(265), {90, 0}, {100, 44}), "0", 34));
  w.push_back(wd::Image(std::string(kRight) + "prop06_icon", ui::At(Row(190), {230, 0}, {96, 96}), "Img/UI/prop_jiedu"));
  w.push_back(wd::Text(std::string(kRight) + "text_prop06Num", ui::At(Row(265), {230, 0}, {100, 44}), "0", 34));
  return d;
}

void MapWnd::Bind(WindowBinder& b) {
  go_FatherCanvas = b.Root().GetParent();
  b.Field("go_LeftLayer", go_LeftLayer);
  b.Field("go_RightLayer", go_RightLayer);
  const std::string left = kLeft, right = kRight;
  b.Field(left + "floorNum", floorNum);
  b.Field(left + "go_leaderHeroLayer", go_leaderHeroLayer);
  for (int i = 0; i < 4; ++i) b.Field(left + "go_heads/headIcon[" + std::to_string(i) + "]", headIcon[i]);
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
  for (int i = 0; i < 4; ++i) MapSys::Instance->reflushLeaderState(i);
  if (propBtnLayer) propBtnLayer.SetActive(false);
  reflushProp();
  reflushEquip();
}

// The panels sit right beside the floor on wide screens and at the screen's
// edges on narrow ones, where the floor shrinks to the room between them.
// On a phone held upright the floor keeps half the width, and each panel
// gets the quarter beside it, narrower than designed.
void MapWnd::PlaceSidePanels() {
  const float canvasWidth = eng::E().CanvasSize().x;
  const float gap = std::max(0.0f, (canvasWidth - 2 * kPanelWidth - kFloorSize) / 2);
  const float width = std::min(kPanelWidth, canvasWidth / 4);
  go_LeftLayer.SetLayout(ui::At({0, 0.5f}, {gap + width / 2, 0}, {width, kPanelHeight}));
  go_RightLayer.SetLayout(ui::At({1, 0.5f}, {-gap - width / 2, 0}, {width, kPanelHeight}));
}

void MapWnd::reflushLeader() {
  static const float kX[] = {0, -200, -400, -600};
  const int leader = SaveSys::Instance->i_leaderIndex;
  eng::Vec3 p = go_leaderHeroLayer.GetLocalPosition();
  p.x = (leader >= 0 && leader <= 3) ? kX[leader] : 0;
  go_leaderHeroLayer.SetLocalPosition(p);
}

void MapWnd::reflushEquip() {
  static const int kFlags[] = {318, 316, 317, 319, 320, 321};
  for (size_t i = 0; i < equipIcon.size() && i < 6; ++i) {
    if (SaveSys::Instance->getStoryDate(kFlags[i]) == 1) equipIcon[i].SetMaterial({});
  }
}

void MapWnd::reflushProp() {
  static const int kFlags[] = {325, 326, 327};
  for (size_t i = 0; i < propIcon.size() && i < 3; ++i) {
    propIcon[i].SetMaterial(SaveSys::Instance->getStoryDate(kFlags[i]) == 1 ? "" : Constants::Shader_ImgGray);
  }
}

void MapWnd::resetHeight(float frameHeight) {
  for (auto panel : {go_LeftLayer, go_RightLayer}) {
    // The layout's own width: the last laid-out size may predate a
    // PlaceSidePanels of this frame.
    const eng::RectLayout l = panel.GetLayout();
    const eng::Vec2 size{l.offsetMax.x - l.offsetMin.x, l.offsetMax.y - l.offsetMin.y};
    // A panel already narrowed by an upright screen would shrink twice over
    // and its numbers would be too small to read: it stays as tall as its
    // width lets its rows be, reaching past the floor if need be.
    const float least = size.x < kPanelWidth ? kPanelHeight * size.x / kPanelWidth : 0.0f;
    panel.SetSize({size.x, std::max(frameHeight, least)});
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
