// Marks on the floor that answer the pointer: a faint light on the cell a
// mouse is over, and a small cross that fades where a tap found no road.
#pragma once

#include "engine/Engine.h"
#include "rules/Types.h"

class MapCursor : public eng::Component {
 public:
  static MapCursor* Instance;

  ~MapCursor() override;
  void Awake() override;
  void Update(float dt) override;

  // The tapped cell had no road: a cross there, gone after kCrossTime.
  void ShowNoRoad(GridPos cell);

  bool IsCrossShown() const { return cross_.IsActiveSelf(); }
  GridPos CrossCell() const { return crossCell_; }
  bool IsHoverShown() const { return hover_.IsActiveSelf(); }
  GridPos HoverCell() const { return hoverCell_; }

  static constexpr float kCrossTime = 0.6f;

 private:
  void Place(eng::SceneObject mark, GridPos cell);
  void UpdateHover();
  eng::SceneObject cross_, hover_;
  GridPos crossCell_, hoverCell_;
  float crossAge_ = 0;
};
