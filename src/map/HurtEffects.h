// What harm on the map looks like: a number that rises over the hero and
// fades, and a flash on the monster that struck, pointing at the hero.
#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "rules/Stepping.h"

// "FHET_Left01" for FHET_Left01; empty outside the eight.
const char* FarHurtEffectName(int type);
// The template of a floating number of a hurt kind (0 far, 1 poison, 2
// scalding), and how long it lives; no template and 0 s for any other kind.
const char* HurtNumTemplate(int hurtType);
float HurtNumLifetime(int hurtType);
// How far apart numbers shown in the same instant stand.
float HurtNumStackStep();
const char* FarHurtEffectTemplate(int type);

// The floating number. Its lifetime is read from m_hurtType when it starts,
// which is after the code that made it has set the type and the number.
class HeroHurtNum : public eng::Component {
 public:
  void Awake() override;
  void Start() override;
  void Update(float dt) override;
  void OnDestroy() override;

  // "-" and the amount; a whole amount has no decimal point ("-250").
  void setNum(float num);
  void setType(int hurtType) { m_hurtType = hurtType; }

  eng::SceneObject text_hurtNum;
  int m_hurtType = 0;
  // Raised above numbers shown in the same instant, so two hits read as two.
  float lift = 0;
  float Age() const { return age_; }

 private:
  std::vector<eng::SceneObject> outline_;  // dark copies around the text
  float age_ = 0;
};

class FarHurtEffect : public eng::Component {
 public:
  void Awake() override;
  void Start() override;
  void Update(float dt) override;
  void OnDestroy() override;

  // Which effect this is, for the automation's dump; the template decides
  // the look.
  int effectType = 0;

 private:
  float age_ = 0;
};

// The floating numbers and attack effects alive now, in creation order.
struct LiveHurt {
  eng::SceneObject obj;
  HeroHurtNum* num = nullptr;     // set for a number
  FarHurtEffect* effect = nullptr;  // set for an effect
};
std::vector<LiveHurt> LiveHurts();

// The templates "Prefab/hurtNum_*" and "Prefab/AttackEffect_*".
void RegisterHurtTemplates();
