// The demon-revealing mirror's window: every kind of monster on the floor,
// once, with its numbers as fought and the life a kill would cost.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/Cfg.h"
#include "ui/WindowRoot.h"

// One row of the list, made from the template "Prefab/Item_MonsterInfo".
class ItemMonsterInfo : public eng::Component {
 public:
  void Awake() override;
  void setMonsterId(int monsterId);
  void reflushMonsterInfo();

  eng::SceneObject img_icon;
  eng::SceneObject text_monsterName;
  eng::SceneObject text_reduceHp;
  eng::SceneObject text_hp;
  eng::SceneObject text_at;
  eng::SceneObject text_df;
  eng::SceneObject text_gold;
  eng::SceneObject text_skill;
  eng::SceneObject img_skill;
  int m_monsterId = 0;

 private:
  // A figure in one of the row's number cells, at the size the cell was
  // made with, or smaller when the figure would not fit on one line.
  void SetFigure(eng::SceneObject label, const std::string& text);
  std::vector<std::pair<eng::SceneObject, int>> designedSizes_;
};

class MonsterInfoWnd : public WindowRoot {
 public:
  void Arrange();
  void setZYJNum(int num);
  void onCloseBtnClicked();

  eng::SceneObject go_scrollLayer;
  eng::SceneObject text_leftNum;
  // Monster id to its row, in the order first met on the floor.
  std::vector<std::pair<int, std::shared_ptr<const CfgMonster>>> m_curFloorMonsterDic;

 protected:
  void InitWnd() override;
  void Bind(WindowBinder& b) override;

 private:
  void AddMonster(int monsterId);
  eng::SceneObject box_, leftCaption_;
};

struct WindowDesc;
WindowDesc MonsterInfoWndDesc();

// Registers "Prefab/Item_MonsterInfo".
void RegisterMonsterInfoTemplates();
