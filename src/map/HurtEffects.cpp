#include "map/HurtEffects.h"
#include "engine/NumText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "map/MapSys.h"
#include "config/Constants.h"

namespace {

// Live numbers and effects in the order they were made. Each removes itself
// when its object goes, so nothing here outlives what it names.
std::vector<LiveHurt>& Registry() {
  static std::vector<LiveHurt> live;
  return live;
}

void Forget(const eng::Component* c) {
  std::erase_if(Registry(), [c](const LiveHurt& h) { return h.num == c || h.effect == c; });
}

struct HurtLook {
  const char* templ;
  float lifetime;
  eng::Color color;
};

// Far attacks in red, poison in green, the scalding floor in orange.
const HurtLook kHurtLooks[] = {
    {Constants::Prefab_HurtNum_Far, 0.5f, {255, 84, 64, 255}},
    {Constants::Prefab_HurtNum_Du, 0.3f, {140, 232, 96, 255}},
    {Constants::Prefab_HurtNum_Hot, 0.3f, {255, 176, 64, 255}},
};

struct EffectLook {
  const char* name;
  const char* templ;
  const char* picture;  // points from the attacker at the hero
  eng::Vec2 towardHero;
};

const EffectLook kEffectLooks[] = {
    {"FHET_Up01", Constants::Prefab_AttackEffectUp01, "Img/MapObj/fx_guard_down", {0, -1}},
    {"FHET_Down01", Constants::Prefab_AttackEffectDown01, "Img/MapObj/fx_guard_up", {0, 1}},
    {"FHET_Left01", Constants::Prefab_AttackEffectLeft01, "Img/MapObj/fx_guard_right", {1, 0}},
    {"FHET_Right01", Constants::Prefab_AttackEffectRight01, "Img/MapObj/fx_guard_left", {-1, 0}},
    {"FHET_Up02", Constants::Prefab_AttackEffectUp02, "Img/MapObj/fx_far_down", {0, -1}},
    {"FHET_Down02", Constants::Prefab_AttackEffectDown02, "Img/MapObj/fx_far_up", {0, 1}},
    {"FHET_Left02", Constants::Prefab_AttackEffectLeft02, "Img/MapObj/fx_far_right", {1, 0}},
    {"FHET_Right02", Constants::Prefab_AttackEffectRight02, "Img/MapObj/fx_far_left", {-1, 0}},
};

constexpr float kEffectLifetime = 0.5f;
constexpr float kNumBase = 0.45f;     // over the hero's head, in scene units
constexpr float kNumRise = 0.55f;     // ... and how far it drifts over its life
constexpr float kNumStack = 0.32f;    // between numbers shown together
constexpr float kEffectReach = 0.35f;  // how far a flash lunges towards the hero
constexpr int kNumFontSize = 60;
constexpr float kRim = 0.035f;  // scene units

bool ValidKind(int hurtType) { return hurtType >= 0 && hurtType < 3; }
bool ValidEffect(int type) { return type >= 0 && type < 8; }

// Fully visible for the first half of a life, then gone by its end.
uint8_t FadeAlpha(float age, float life) {
  if (life <= 0) return 0;
  const float t = std::clamp(age / life, 0.0f, 1.0f);
  const float a = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) / 0.5f;
  return static_cast<uint8_t>(std::lround(255 * std::clamp(a, 0.0f, 1.0f)));
}

}  // namespace

const char* FarHurtEffectName(int type) { return ValidEffect(type) ? kEffectLooks[type].name : ""; }
const char* HurtNumTemplate(int hurtType) { return ValidKind(hurtType) ? kHurtLooks[hurtType].templ : ""; }
float HurtNumLifetime(int hurtType) { return ValidKind(hurtType) ? kHurtLooks[hurtType].lifetime : 0.0f; }
const char* FarHurtEffectTemplate(int type) { return ValidEffect(type) ? kEffectLooks[type].templ : ""; }
float HurtNumStackStep() { return kNumStack; }

std::vector<LiveHurt> LiveHurts() {
  std::vector<LiveHurt> out;
  for (const LiveHurt& h : Registry()) {
    const bool alive = h.num != nullptr ? h.obj.GetComponent<HeroHurtNum>() == h.num
                                        : h.obj.GetComponent<FarHurtEffect>() == h.effect;
    if (alive) out.push_back(h);
  }
  return out;
}

// --- HeroHurtNum ----------------------------------------------------------

void HeroHurtNum::Awake() {
  text_hurtNum = Owner().Find("text_hurtNum");
  for (eng::SceneObject c : Owner().GetChildren()) {
    if (c.GetName() == "outline") outline_.push_back(c);
  }
  Registry().push_back({Owner(), this, nullptr});
}

void HeroHurtNum::Start() {
  eng::SceneObject self = Owner();
  eng::E().After(self, HurtNumLifetime(m_hurtType), [self]() mutable { self.Destroy(); });
  Update(0);  // placed and sized before it is first drawn
}

void HeroHurtNum::Update(float dt) {
  age_ += dt;
  const float life = HurtNumLifetime(m_hurtType);
  const float t = life > 0 ? std::min(age_ / life, 1.0f) : 1.0f;
  // Starts over the hero's head and drifts up as it fades.
  Owner().SetLocalPosition({0, kNumBase + lift + kNumRise * t, 0});
  const uint8_t a = FadeAlpha(age_, life);
  eng::Color c = ValidKind(m_hurtType) ? kHurtLooks[m_hurtType].color : eng::Color{};
  c.a = a;
  // Text is sized for the canvas; the number keeps to the floor's scale, so
  // it stays a head's width over the hero however the floor was fitted.
  const float mapScale = MapSys::Instance != nullptr ? MapSys::Instance->mapScale : 1.0f;
  const int size = std::max(1, static_cast<int>(std::lround(kNumFontSize * std::min(mapScale, 1.0f))));
  text_hurtNum.SetTextStyle(size, c);
  for (eng::SceneObject o : outline_) o.SetTextStyle(size, {24, 10, 8, a});
}

void HeroHurtNum::OnDestroy() { Forget(this); }

void HeroHurtNum::setNum(float num) {
  std::string text = "-";
  if (std::isfinite(num) && std::floor(num) == num && std::fabs(num) < 1e15f) {
    text += std::to_string(static_cast<int64_t>(num));
  } else {
    char buf[32];
    auto res = num::to_chars(buf, buf + sizeof buf, num);
    text.append(buf, res.ptr);
  }
  text_hurtNum.SetText(text);
  for (eng::SceneObject o : outline_) o.SetText(text);
}

// --- FarHurtEffect ----------------------------------------------------------

void FarHurtEffect::Awake() { Registry().push_back({Owner(), nullptr, this}); }

void FarHurtEffect::Start() {
  eng::SceneObject self = Owner();
  self.SetLocalPosition({0, 0, 0});
  eng::E().After(self, kEffectLifetime, [self]() mutable { self.Destroy(); });
}

void FarHurtEffect::Update(float dt) {
  age_ += dt;
  const eng::Vec2 dir = ValidEffect(effectType) ? kEffectLooks[effectType].towardHero : eng::Vec2{};
  // A quick lunge at the hero, then it falls back as it fades.
  const float t = std::min(age_ / kEffectLifetime, 1.0f);
  const float reach = kEffectReach * (t < 0.4f ? t / 0.4f : 1.0f - (t - 0.4f) / 0.6f * 0.5f);
  Owner().SetLocalPosition({dir.x * reach, dir.y * reach, 0});
  Owner().SetColor({255, 255, 255, FadeAlpha(age_, kEffectLifetime)});
}

void FarHurtEffect::OnDestroy() { Forget(this); }

// --- templates ---------------------------------------------------------------

void RegisterHurtTemplates() {
  eng::Engine& e = eng::E();
  for (int kind = 0; kind < 3; ++kind) {
    e.RegisterTemplate(kHurtLooks[kind].templ, [kind](eng::SceneObject parent) {
      eng::SceneObject root = eng::E().CreateObject("heroHurtNum", parent);
      // A dark rim of four offset copies keeps the number readable on any floor.
      const eng::Vec3 rims[] = {{-kRim, 0, 0}, {kRim, 0, 0}, {0, -kRim, 0}, {0, kRim, 0}};
      for (eng::Vec3 off : rims) {
        eng::SceneObject rim = eng::E().CreateObject("outline", root);
        rim.SetLocalPosition(off);
        rim.SetTextStyle(kNumFontSize, {24, 10, 8, 255});
        rim.SetText("-0");
      }
      eng::SceneObject text = eng::E().CreateObject("text_hurtNum", root);
      text.SetTextStyle(kNumFontSize, kHurtLooks[kind].color);
      text.SetText("-0");
      root.AddComponent<HeroHurtNum>()->m_hurtType = kind;
      return root;
    });
  }
  for (int type = 0; type < 8; ++type) {
    e.RegisterTemplate(kEffectLooks[type].templ, [type](eng::SceneObject parent) {
      eng::SceneObject root = eng::E().CreateObject("farHurtEffectType", parent);
      root.SetPicture(kEffectLooks[type].picture);
      root.AddComponent<FarHurtEffect>()->effectType = type;
      return root;
    });
  }
}
