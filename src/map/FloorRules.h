// The current floor as the rules ask about it.
#pragma once

#include "rules/Numbers.h"

class MapController;

class CurrentFloor : public rules::Floor {
 public:
  // mc may be null: then the floor holds nothing.
  explicit CurrentFloor(const MapController* mc);
  int IdAt(int x, int y) const override;
  int SkillOf(int objId) const override;
  int MonsterCount() const override;

 private:
  const MapController* mc_;
};
