// The layouts of the battle, failed and monster information windows, and the
// monster row template.
#include <string>

#include "battle/BattleWnd.h"
#include "battle/MonsterInfoWnd.h"
#include "shell/Ui.h"

namespace {

eng::SceneObject WindowObject(eng::SceneObject canvas, const std::string& name, bool modal) {
  eng::SceneObject go = ui::Panel(canvas, name, ui::Fill());
  if (modal) {
    go.SetPicture("Img/UI/white");
    go.SetColor({0, 0, 0, 150});
    go.SetRaycastTarget(true);
  }
  go.SetActive(false);
  return go;
}

eng::RectLayout Span(float x0, float x1, float top, float bottom) {
  eng::RectLayout l;
  l.anchorMin = {x0, 0};
  l.anchorMax = {x1, 1};
  l.offsetMin = {0, top};
  l.offsetMax = {0, -bottom};
  return l;
}

// One side of the fight: portrait over name over life.
eng::SceneObject Side(eng::SceneObject box, const std::string& name, float x0, float x1, eng::SceneObject& img,
                      eng::SceneObject& nameText, eng::SceneObject& lifeText, const std::string& imgField,
                      const std::string& nameField, const std::string& lifeField) {
  eng::SceneObject side = ui::Panel(box, name, Span(x0, x1, 120, 50), "Img/UI/panel_dark");
  img = ui::Image(side, imgField, ui::At({0.5f, 0.0f}, {0, 150}, {200, 200}), "Img/MapObj/tangsheng_01");
  nameText = ui::Label(side, nameField, ui::At({0.5f, 0.0f}, {0, 300}, {360, 60}), "", 44, ui::kGold);
  ui::Image(side, lifeField + "_icon", ui::At({0.5f, 0.0f}, {-120, 380}, {56, 56}), "Img/UI/icon_hp");
  lifeText = ui::Label(side, lifeField, ui::At({0.5f, 0.0f}, {40, 380}, {240, 60}), "0", 44, ui::kCream);
  return side;
}

}  // namespace

void BattleWnd::Build(eng::SceneObject canvas) {
  go = WindowObject(canvas, "BattleWnd", true);
  eng::SceneObject box = ui::Panel(go, "bg", ui::At({0.5f, 0.5f}, {0, 0}, {1200, 620}), "Img/UI/panel");
  ui::Label(box, "text_title", ui::At({0.5f, 0.0f}, {0, 62}, {400, 70}), "战 斗", 54, ui::kDark);
  go_selfLayer = Side(box, "go_selfLayer", 0.04f, 0.44f, img_self, text_selfName, text_selfLife, "img_self",
                      "text_selfName", "text_selfLife");
  go_enemyLayer = Side(box, "go_enemyLayer", 0.56f, 0.96f, img_enemyHead, text_enemyName, text_enemyLife,
                       "img_enemyHead", "text_enemyName", "text_enemyLife");
  ui::Label(box, "text_vs", ui::At({0.5f, 0.5f}, {0, 30}, {100, 90}), "VS", 64, {150, 40, 30, 255});
  selfRest_ = go_selfLayer.GetLayout();
  enemyRest_ = go_enemyLayer.GetLayout();
}

void FailedWnd::Build(eng::SceneObject canvas) {
  go = WindowObject(canvas, "FailedWnd", true);
  eng::SceneObject box = ui::Panel(go, "bg", ui::At({0.5f, 0.5f}, {0, 0}, {1000, 520}), "Img/UI/panel");
  ui::Label(box, "text_title", ui::At({0.5f, 0.0f}, {0, 80}, {600, 80}), "战斗失败", 60, {150, 40, 30, 255});
  ui::Label(box, "text_tip", ui::At({0.5f, 0.0f}, {0, 200}, {860, 120}),
            "师父被妖怪捉走了……\n重新开始，或观看视频复活再战", 38, ui::kDark);
  ui::Button(box, "btnRestar", ui::At({0.5f, 1.0f}, {-200, -90}, {320, 100}), "重新开始",
             [this] { onBtnRestarClicked(); }, "FailedWnd.onBtnRestarClicked");
  ui::Button(box, "btnRelive", ui::At({0.5f, 1.0f}, {200, -90}, {320, 100}), "复活", [this] { onBtnReliveClicked(); },
             "FailedWnd.onBtnReliveClicked");
}

void MonsterInfoWnd::Build(eng::SceneObject canvas) {
  // Does not dim or block: the floor stays in view beside it.
  go = WindowObject(canvas, "MonsterInfoWnd", false);
  eng::SceneObject box = ui::Panel(go, "bg", ui::At({0.5f, 0.5f}, {0, 0}, {1400, 940}), "Img/UI/panel");
  ui::Label(box, "text_title", ui::At({0.5f, 0.0f}, {0, 60}, {500, 70}), "怪物信息", 52, ui::kDark);
  ui::Label(box, "text_leftCaption", ui::At({0.0f, 0.0f}, {230, 60}, {300, 50}), "照妖镜剩余", 34, ui::kDark,
            eng::TextAlign::Right);
  text_leftNum = ui::Label(box, "text_leftNum", ui::At({0.0f, 0.0f}, {440, 60}, {100, 50}), "0", 36, {150, 40, 30, 255},
                           eng::TextAlign::Left);
  go_scrollLayer = ui::Panel(box, "go_scrollLayer", ui::Fill(40, 110, 40, 150));
  go_scrollLayer.MakeScrollContainer();
  eng::LayoutGroup list;
  list.kind = eng::LayoutGroup::Kind::Vertical;
  list.cellSize = {1320, 130};
  list.spacing = {0, 10};
  go_scrollLayer.SetLayoutGroup(list);
  ui::Button(box, "btnClose", ui::At({0.5f, 1.0f}, {0, -75}, {300, 100}), "关闭", [this] { onCloseBtnClicked(); },
             "MonsterInfoWnd.onCloseBtnClicked");
}

void RegisterMonsterInfoTemplates() {
  eng::E().RegisterTemplate("Prefab/Item_MonsterInfo", [](eng::SceneObject parent) {
    eng::SceneObject row = ui::Panel(parent, "Item_MonsterInfo", ui::Fill(), "Img/UI/panel_dark");
    ui::Image(row, "img_icon", ui::At({0.0f, 0.5f}, {70, 0}, {100, 100}), "Img/MapObj/m_slime");
    ui::Label(row, "text_monsterName", ui::At({0.0f, 0.5f}, {230, 0}, {200, 56}), "", 38, ui::kGold);
    struct Col {
      const char* icon;
      const char* field;
      float x;
    };
    for (const Col& c : {Col{"Img/UI/icon_hp", "text_hp", 380}, Col{"Img/UI/icon_at", "text_at", 560},
                         Col{"Img/UI/icon_df", "text_df", 740}, Col{"Img/UI/icon_gold", "text_gold", 920}}) {
      ui::Image(row, std::string(c.field) + "_icon", ui::At({0.0f, 0.5f}, {c.x, 0}, {48, 48}), c.icon);
      ui::Label(row, c.field, ui::At({0.0f, 0.5f}, {c.x + 90, 0}, {120, 50}), "0", 34, ui::kCream,
                eng::TextAlign::Left);
    }
    ui::Image(row, "img_skill", ui::At({0.0f, 0.5f}, {1080, 0}, {64, 64}), "Img/UI/icon_wu");
    ui::Label(row, "text_skill", ui::At({0.0f, 0.5f}, {1180, -25}, {150, 44}), "", 30, ui::kCream);
    ui::Label(row, "text_reduceHp", ui::At({0.0f, 0.5f}, {1180, 25}, {150, 44}), "", 32, {255, 150, 130, 255});
    row.AddComponent<ItemMonsterInfo>();
    return row;
  });
}
