// What the hero just took, said over his head: one short line per number the
// arrival changed ("+150", "攻击+2", "黄钥匙+1"), rising and fading, and
// what a new leader brought and took ("孙悟空领队：攻击+25", "生命-1000").
//
// It only listens: the player state's counters announce every change, and
// the hero's arrival on a cell opens the moment whose changes are told
// (PickupTexts::Telling), so a fight, a store or a harm of the floor, which
// say their numbers their own way, never speak here. The lines are scene
// objects hung on the hero: a new map scene ends them with him.
#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Signal.h"
#include "rules/Numbers.h"

class PickupTexts : public eng::Component {
 public:
  void Awake() override;
  void OnDestroy() override;

  // While one is alive, the counters' changes are told. Nested ones are one
  // moment; nothing is held, so a scene reloaded inside it is no harm.
  class Telling {
   public:
    Telling() { ++depth_; }
    ~Telling() { --depth_; }
    Telling(const Telling&) = delete;
    Telling& operator=(const Telling&) = delete;
  };

  // A line over the hero, stacked above the lines said in the same instant.
  void Say(const std::string& text, eng::Color color, float lifetime = kLifetime);

  // The lines alive now, oldest first (for the automation's dump).
  std::vector<std::string> Alive() const;

  // How long a line lives, and how far apart lines said together stand.
  static constexpr float kLifetime = 0.6f;
  // A leader's words are longer: they stay twice as long.
  static constexpr float kLeaderLifetime = 1.2f;
  static constexpr float kStackStep = 0.44f;

 private:
  static inline int depth_ = 0;
  void Changed();
  void LeaderChanged(int leader);

  std::vector<eng::Connection> connections_;
  rules::Numbers last_;  // the numbers as last heard
  int leader_ = 0;
  std::vector<eng::SceneObject> lines_;
};

// One line: rises and fades over its lifetime, then goes.
class PickupLine : public eng::Component {
 public:
  void Start() override;
  void Update(float dt) override;

  eng::Color color;
  float lift = 0;
  float drop = 0;  // <= 0: lowered to keep the stack over the floor
  float lifetime = PickupTexts::kLifetime;
  float Age() const { return age_; }

 private:
  float age_ = 0;
};
