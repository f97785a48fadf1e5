// The layouts of the battle, failed and monster information windows and of
// the monster row, for a landscape screen and for a phone held upright.
#include "battle/BattleLayouts.h"

#include <algorithm>
#include <string>

#include "battle/BattleSys.h"
#include "battle/BattleWnd.h"
#include "battle/MonsterInfoWnd.h"
#include "battle/MonsterSys.h"
#include "ui/MapFrame.h"
#include "ui/Ui.h"
#include "ui/WindowDesc.h"

namespace battle_ui {

// Strictly below: a canvas exactly 1300 wide still gets the landscape layout.
bool Narrow() { return eng::E().CanvasSize().x < kNarrowBelow; }

// A centred box of this width leaves 15 units on either side, so a 1080 canvas gives 1050. The
// floor of 300 takes over on canvases narrower than 330 and keeps the width from shrinking to
// nothing or below.
float NarrowBoxWidth() { return std::max(300.0f, eng::E().CanvasSize().x - 30.0f); }

// Both anchors sit on the parent's top edge, so only the width follows the parent. Columns(0.04,
// 0.44, 100, 370) in a box 1200 wide covers 48 to 528 across and 100 to 470 down.
eng::RectLayout Columns(float x0, float x1, float top, float height) {
  eng::RectLayout l;
  l.anchorMin = {x0, 0};
  l.anchorMax = {x1, 0};
  l.offsetMin = {0, top};
  l.offsetMax = {0, top + height};
  return l;
}

void CanvasWatch::Awake() {
  seen_ = eng::E().CanvasSize();
  room_ = ui::RoomBesideHud();
}

void CanvasWatch::Update(float) {
  const eng::Vec2 c = eng::E().CanvasSize();
  const eng::Rect room = ui::RoomBesideHud();
  if (c == seen_ && room == room_) return;
  seen_ = c;
  room_ = room;
  if (onChange) onChange();
}

}  // namespace battle_ui

namespace {

using battle_ui::Columns;

constexpr float kSideHeight = 370;
constexpr float kWideBox = 1200;
constexpr eng::Vec2 kWideInfo{1400, 940};  // the monster list on a wide screen
// What an upright phone's full-screen box leaves at the screen's edges.
constexpr float kUprightMargin = 4;
// An upright failed window fits between the HUD's bands.
constexpr float kFailedUprightHeight = 600;
constexpr eng::Color kRedInk{150, 40, 30, 255};

// One side of the fight: portrait over name over life.
void Side(std::vector<WidgetDesc>& w, const std::string& side, const std::string& img, const std::string& name,
          const std::string& life, const std::string& hurt) {
  // The paths built here are the ones BattleWnd::Bind looks up, such as
  // bg/go_selfLayer/text_selfName, so a name changed in one place must change in the other.
  const std::string p = "bg/" + side + "/";
  // Both sides are described in the same left column. BattleWnd::Arrange, which Bind runs, then
  // gives each its own place.
  w.push_back(wd::Panel("bg/" + side, Columns(0.04f, 0.44f, 100, kSideHeight), "Img/UI/panel_dark"));
  w.push_back(wd::Image(p + img, ui::At({0.5f, 0.0f}, {0, 120}, {170, 170}), "Img/MapObj/tangsheng_01"));
  w.push_back(wd::Text(p + name, ui::At({0.5f, 0.0f}, {0, 250}, {360, 56}), "", 42, ui::kGold));
  // Icon and number are placed as a pair: the icon ends 59 units left of the middle and the
  // number's cell starts at 50, which leaves 9 between them.
  w.push_back(wd::Image(p + life + "_icon", ui::At({0.5f, 0.0f}, {-85, 322}, {52, 52}), "Img/UI/icon_hp"));
  w.push_back(wd::Text(p + life, ui::At({0.5f, 0.0f}, {45, 322}, {190, 56}), "0", 42, ui::kCream));
  // The life a blow took, shown for a moment beside the portrait.
  w.push_back(wd::Hidden(wd::Text(p + hurt, ui::At({0.5f, 0.0f}, {150, 60}, {120, 50}), "", 40, {255, 90, 70, 255})));
}

// There is no picture behind the list: a plain panel supplies the path and rectangle, and only its
// kind is changed.
WidgetDesc Scroll(std::string path, eng::RectLayout rect) {
  WidgetDesc w = wd::Panel(std::move(path), rect);
  w.kind = WidgetKind::Scroll;
  return w;
}

}  // namespace

// --- BattleWnd --------------------------------------------------------------------

WindowDesc BattleWndDesc() {
  WindowDesc d = WindowDesc::Of<BattleWnd>("BattleSys.battleWnd", "BattleWnd", &BattleSys::battleWnd);
  d.blocksMap = true;
  d.modal = true;
  d.widgets = {
      wd::Panel("bg", ui::At({0.5f, 0.5f}, {0, 0}, {kWideBox, 520}), "Img/UI/panel"),
      wd::Text("bg/text_title", ui::At({0.5f, 0.0f}, {0, 55}, {400, 66}), "战 斗", 50, ui::kDark),
      wd::Text("bg/text_vs", ui::At({0.5f, 0.0f}, {0, 285}, {100, 80}), "VS", 60, kRedInk),
  };
  Side(d.widgets, "go_selfLayer", "img_self", "text_selfName", "text_selfLife", "text_selfHurt");
  Side(d.widgets, "go_enemyLayer", "img_enemyHead", "text_enemyName", "text_enemyLife", "text_enemyHurt");
  return d;
}

void BattleWnd::Bind(WindowBinder& b) {
  b.Field("bg/go_selfLayer", go_selfLayer);
  b.Field("bg/go_selfLayer/text_selfName", text_selfName);
  b.Field("bg/go_selfLayer/text_selfLife", text_selfLife);
  b.Field("bg/go_selfLayer/img_self", img_self);
  b.Field("bg/go_enemyLayer", go_enemyLayer);
  b.Field("bg/go_enemyLayer/text_enemyName", text_enemyName);
  b.Field("bg/go_enemyLayer/text_enemyLife", text_enemyLife);
  ui::KeepOnOneLine(text_selfLife);
  ui::KeepOnOneLine(text_enemyLife);
  b.Field("bg/go_enemyLayer/img_enemyHead", img_enemyHead);
  b.Field("bg", box_);
  b.Field("bg/text_vs", vs_);
  b.Field("bg/go_selfLayer/text_selfHurt", selfHurt_);
  b.Field("bg/go_enemyLayer/text_enemyHurt", enemyHurt_);
  go.AddComponent<battle_ui::CanvasWatch>()->onChange = [this] { Arrange(); };
  Arrange();
}

// Side by side on a wide screen, within the floor's column beside the HUD's
// panels; upright, the monster above and the hero below, the box as tall as
// the screen so the HUD's bands lie wholly under it.
void BattleWnd::Arrange() {
  if (battle_ui::Narrow()) {
    const eng::Vec2 canvas = eng::E().CanvasSize();
    const float h = std::max(960.0f, canvas.y - 2 * kUprightMargin);
    const float pad = (h - 960) / 2;
    box_.SetLayout(ui::At({0.5f, 0.5f}, {0, 0}, {std::max(300.0f, canvas.x - 2 * kUprightMargin), h}));
    box_.SetContentFit({});
    enemyRest_ = Columns(0.05f, 0.95f, pad + 100, kSideHeight);
    selfRest_ = Columns(0.05f, 0.95f, pad + 560, kSideHeight);
    vs_.SetLayout(ui::At({0.5f, 0.0f}, {0, pad + 515}, {100, 76}));  // a whole line of the font
  } else {
    const float k = std::clamp((ui::RoomBesideHud().w - 2 * kUprightMargin) / kWideBox, 0.1f, 1.0f);
    box_.SetLayout(ui::At({0.5f, 0.5f}, {0, 0}, {kWideBox * k, 520 * k}));
    box_.SetContentFit({kWideBox, 520});
    selfRest_ = Columns(0.04f, 0.44f, 100, kSideHeight);
    enemyRest_ = Columns(0.56f, 0.96f, 100, kSideHeight);
    vs_.SetLayout(ui::At({0.5f, 0.0f}, {0, 285}, {100, 80}));
  }
  go_selfLayer.SetLayout(selfRest_);
  go_enemyLayer.SetLayout(enemyRest_);
}

// --- FailedWnd --------------------------------------------------------------------

WindowDesc FailedWndDesc() {
  WindowDesc d = WindowDesc::Of<FailedWnd>("BattleSys.failedWnd", "FailedWnd", &BattleSys::failedWnd);
  d.blocksMap = true;
  d.modal = true;
  d.widgets = {
      wd::Panel("bg", ui::At({0.5f, 0.5f}, {0, 0}, {1000, 520}), "Img/UI/panel"),
      wd::Text("bg/text_title", ui::At({0.5f, 0.0f}, {0, 80}, {400, 80}), "战斗失败", 60, kRedInk),
      wd::Text("bg/text_tip", ui::At({0.5f, 0.0f}, {0, 200}, {440, 110}), "胜败乃兵家常事\n可读取存档或看视频复活", 36,
               ui::kDark),
      wd::Button("bg/btnRestar", ui::At({0.5f, 1.0f}, {-310, -90}, {290, 100}), "重新开始", "onBtnRestarClicked"),
      wd::Button("bg/btnRead", ui::At({0.5f, 1.0f}, {0, -90}, {290, 100}), "读档", "onBtnReadClicked"),
      wd::Button("bg/btnRelive", ui::At({0.5f, 1.0f}, {310, -90}, {290, 100}), "看视频复活", "onBtnReliveClicked"),
  };
  return d;
}

void FailedWnd::Bind(WindowBinder& b) {
  b.Field("bg", box_);
  b.Field("bg/text_title", title_);
  b.Field("bg/text_tip", tip_);
  b.Field("bg/btnRestar", btnRestar_);
  b.Field("bg/btnRead", btnRead_);
  b.Field("bg/btnRelive", btnRelive_);
  b.Handler("onBtnRestarClicked", [this] { onBtnRestarClicked(); });
  b.Handler("onBtnReadClicked", [this] { onBtnReadClicked(); });
  b.Handler("onBtnReliveClicked", [this] { onBtnReliveClicked(); });
  go.AddComponent<battle_ui::CanvasWatch>()->onChange = [this] { Arrange(); };
  Arrange();
}

// Within the room the HUD leaves it; upright, the three buttons stand one
// above the other.
void FailedWnd::Arrange() {
  const bool narrow = battle_ui::Narrow();
  const eng::Rect room = ui::RoomBesideHud();
  const eng::Vec2 design{narrow ? battle_ui::NarrowBoxWidth() : 1000.0f, narrow ? kFailedUprightHeight : 520.0f};
  const float k = std::clamp(std::min((room.w - 2 * kUprightMargin) / design.x, (room.h - 16) / design.y), 0.1f, 1.0f);
  box_.SetLayout(ui::At({0.5f, 0.5f}, {0, 0}, {design.x * k, design.y * k}));
  box_.SetContentFit(design);
  title_.SetLayout(narrow ? ui::At({0.5f, 0.0f}, {0, 70}, {400, 80}) : ui::At({0.5f, 0.0f}, {0, 80}, {400, 80}));
  tip_.SetLayout(narrow ? ui::At({0.5f, 0.0f}, {0, 175}, {440, 110}) : ui::At({0.5f, 0.0f}, {0, 200}, {440, 110}));
  btnRestar_.SetLayout(narrow ? ui::At({0.5f, 1.0f}, {0, -310}, {320, 100})
                              : ui::At({0.5f, 1.0f}, {-310, -90}, {290, 100}));
  btnRead_.SetLayout(narrow ? ui::At({0.5f, 1.0f}, {0, -200}, {320, 100}) : ui::At({0.5f, 1.0f}, {0, -90}, {290, 100}));
  btnRelive_.SetLayout(narrow ? ui::At({0.5f, 1.0f}, {0, -90}, {320, 100})
                              : ui::At({0.5f, 1.0f}, {310, -90}, {290, 100}));
}

// --- MonsterInfoWnd -----------------------------------------------------------------

WindowDesc MonsterInfoWndDesc() {
  WindowDesc d = WindowDesc::Of<MonsterInfoWnd>("MonsterSys.monsterInfoWnd", "MonsterInfoWnd", &MonsterSys::monsterInfoWnd);
  // Neither dims nor blocks: the floor stays in view and in play beside it.
  d.widgets = {
      wd::Panel("bg", ui::At({0.5f, 0.5f}, {0, 0}, {1400, 940}), "Img/UI/panel"),
      wd::Text("bg/text_title", ui::At({0.5f, 0.0f}, {0, 60}, {300, 70}), "怪物信息", 52, ui::kDark),
      wd::Text("bg/text_leftCaption", ui::At({0.0f, 0.0f}, {150, 60}, {190, 50}), "照妖镜剩余", 34, ui::kDark,
               eng::TextAlign::Right),
      wd::Text("bg/text_leftNum", ui::At({0.0f, 0.0f}, {300, 60}, {100, 50}), "0", 36, kRedInk, eng::TextAlign::Left),
      Scroll("bg/go_scrollLayer", ui::Fill(40, 110, 40, 150)),
      wd::Button("bg/btnClose", ui::At({0.5f, 1.0f}, {0, -75}, {300, 100}), "关闭", "onCloseBtnClicked"),
  };
  return d;
}

void MonsterInfoWnd::Bind(WindowBinder& b) {
  b.Field("bg", box_);
  b.Field("bg/text_leftCaption", leftCaption_);
  b.Field("bg/text_leftNum", text_leftNum);
  ui::KeepOnOneLine(text_leftNum);
  b.Field("bg/go_scrollLayer", go_scrollLayer);
  b.Handler("onCloseBtnClicked", [this] { onCloseBtnClicked(); });
  RegisterMonsterInfoTemplates();
  go.AddComponent<battle_ui::CanvasWatch>()->onChange = [this] {
    Arrange();
    if (IsShown()) InitWnd();  // the rows are laid out for the screen they were made on
  };
  Arrange();
}

// Over the floor and the HUD's right panel (or its band below the floor),
// the hero's numbers left in sight beside it: the list is read against them.
void MonsterInfoWnd::Arrange() {
  const bool narrow = battle_ui::Narrow();
  const eng::Vec2 canvas = eng::E().CanvasSize();
  const ui::MapFrame frame = ui::MapFrameFor(canvas);
  const bool hud = ui::IsHudShown();
  constexpr float kMargin = 10;
  eng::Rect r;
  float k = 1;
  if (narrow) {
    const float w = battle_ui::NarrowBoxWidth();
    r = hud && frame.upright
            ? eng::Rect{kMargin, frame.floor.y + 6, canvas.x - 2 * kMargin, canvas.y - frame.floor.y - 12}
            : eng::Rect{(canvas.x - w) / 2, (canvas.y - 1040) / 2, w, 1040};
  } else {
    const float x0 = hud ? frame.floor.x + kMargin : (canvas.x - kWideInfo.x) / 2;
    const float x1 = hud ? frame.right.x + frame.right.w - kMargin : x0 + kWideInfo.x;
    k = std::clamp((x1 - x0) / kWideInfo.x, 0.1f, 1.0f);
    // Beside the HUD as tall as the screen, so the panel it lies over shows
    // nothing past its edges.
    const float h = hud ? canvas.y - 2 * kMargin : kWideInfo.y * k;
    r = {x0, (canvas.y - h) / 2, x1 - x0, h};
  }
  eng::RectLayout box;
  box.anchorMin = box.anchorMax = {0, 0};
  box.offsetMin = {r.x, r.y};
  box.offsetMax = {r.x + r.w, r.y + r.h};
  box_.SetLayout(box);
  box_.SetContentFit(narrow ? eng::Vec2{} : kWideInfo);
  // Upright, the uses left go under the title instead of beside it.
  leftCaption_.SetLayout(narrow ? ui::At({0.5f, 0.0f}, {-50, 120}, {190, 46})
                                : ui::At({0.0f, 0.0f}, {150, 60}, {190, 50}));
  text_leftNum.SetLayout(narrow ? ui::At({0.5f, 0.0f}, {100, 120}, {100, 46})
                                : ui::At({0.0f, 0.0f}, {300, 60}, {100, 50}));
  go_scrollLayer.SetLayout(narrow ? ui::Fill(30, 160, 30, 150) : ui::Fill(40, 110, 40, 150));
  eng::LayoutGroup list;
  list.kind = eng::LayoutGroup::Kind::Vertical;
  // In the box's own units, which a narrowed wide box shrinks by k.
  list.cellSize = {r.w / k - (narrow ? 60.0f : 80.0f), narrow ? battle_ui::kNarrowRowHeight : battle_ui::kWideRowHeight};
  list.spacing = {0, 10};
  go_scrollLayer.SetLayoutGroup(list);
}

// --- The monster row ------------------------------------------------------------------

namespace {

// One number of a monster row: the picture beside it and the name of its label. The picture's own
// widget is called field plus "_icon".
struct Stat {
  const char* icon;
  const char* field;
};
// The order here is the order on screen, left to right in WideRow and by pairs in NarrowRow.
// NarrowRow indexes exactly four entries, so a fifth would appear only in the wide row, where it
// would run into the skill.
constexpr Stat kStats[] = {{"Img/UI/icon_hp", "text_hp"},
                           {"Img/UI/icon_at", "text_at"},
                           {"Img/UI/icon_df", "text_df"},
                           {"Img/UI/icon_gold", "text_gold"}};

// One line across: picture, name, the four numbers, skill, loss.
void WideRow(eng::SceneObject row) {
  ui::Image(row, "img_icon", ui::At({0.0f, 0.5f}, {70, 0}, {100, 100}), "Img/MapObj/m_slime");
  ui::Label(row, "text_monsterName", ui::At({0.0f, 0.5f}, {230, 0}, {200, 56}), "", 38, ui::kGold);
  // Each number takes 180 units: the icon's centre is at x and the label covers x + 30 to x + 150.
  // The icons therefore stand at 380, 560, 740 and 920, and the last label ends at 1070, just
  // short of the skill picture's left edge at 1072.
  float x = 380;
  for (const Stat& s : kStats) {
    ui::Image(row, std::string(s.field) + "_icon", ui::At({0.0f, 0.5f}, {x, 0}, {48, 48}), s.icon);
    ui::Label(row, s.field, ui::At({0.0f, 0.5f}, {x + 90, 0}, {120, 50}), "0", 34, ui::kCream, eng::TextAlign::Left);
    x += 180;
  }
  // Clear of the gold's cell, which a long figure fills to its end.
  ui::Image(row, "img_skill", ui::At({0.0f, 0.5f}, {1104, 0}, {64, 64}), "Img/UI/icon_wu");
  ui::Label(row, "text_skill", ui::At({0.0f, 0.5f}, {1216, -25}, {160, 44}), "", 30, ui::kCream);
  ui::Label(row, "text_reduceHp", ui::At({0.0f, 0.5f}, {1216, 25}, {160, 44}), "", 32, {255, 150, 130, 255});
}

// Upright: the picture on the left, name and loss on top, the numbers in
// two columns, the skill underneath.
void NarrowRow(eng::SceneObject row) {
  const float h = battle_ui::kNarrowRowHeight;
  // Turns a distance from the row's top into an offset from its middle, where these widgets are
  // anchored. With a height of 210, line(60) is -45, which lies above the middle.
  const auto line = [h](float y) { return y - h / 2; };
  ui::Image(row, "img_icon", ui::At({0.0f, 0.5f}, {55, line(60)}, {86, 86}), "Img/MapObj/m_slime");
  ui::Label(row, "text_monsterName", ui::At({0.0f, 0.5f}, {58, line(135)}, {112, 40}), "", 26, ui::kGold);
  ui::Label(row, "text_reduceHp", ui::At({0.0f, 0.5f}, {55, line(180)}, {100, 40}), "", 28, {255, 150, 130, 255});
  // Even entries go in the left column and odd ones in the right, the first two on the upper line:
  // life and "text_at" on top, "text_df" and gold below.
  for (int i = 0; i < 4; ++i) {
    const eng::Vec2 anchor{i % 2 == 0 ? 0.34f : 0.67f, 0.5f};
    const float y = line(i < 2 ? 40 : 95);
    ui::Image(row, std::string(kStats[i].field) + "_icon", ui::At(anchor, {22, y}, {40, 40}), kStats[i].icon);
    ui::Label(row, kStats[i].field, ui::At(anchor, {82, y}, {76, 42}), "0", 28, ui::kCream, eng::TextAlign::Left);
  }
  ui::Image(row, "img_skill", ui::At({0.34f, 0.5f}, {22, line(155)}, {44, 44}), "Img/UI/icon_wu");
  ui::Label(row, "text_skill", ui::At({0.34f, 0.5f}, {126, line(155)}, {160, 42}), "", 28, ui::kCream,
            eng::TextAlign::Left);
}

}  // namespace

void RegisterMonsterInfoTemplates() {
  // The shape is tested when a row is built, not when the template is registered, so one template
  // serves both. Rows already built keep their old layout until they are made again.
  eng::E().RegisterTemplate("Prefab/Item_MonsterInfo", [](eng::SceneObject parent) {
    eng::SceneObject row = ui::Panel(parent, "Item_MonsterInfo", ui::Fill(), "Img/UI/panel_dark");
    // Both builders create the same child names, so code that finds the labels by name works with
    // either row.
    if (battle_ui::Narrow()) {
      NarrowRow(row);
    } else {
      WideRow(row);
    }
    // Added last, when the labels and pictures it may look up are already in place.
    row.AddComponent<ItemMonsterInfo>();
    return row;
  });
}
