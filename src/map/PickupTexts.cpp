#include "map/PickupTexts.h"

#include <algorithm>
#include <cmath>

#include "config/Constants.h"
#include "map/MapSys.h"
#include "rules/Leaders.h"
#include "state/SaveFields.h"
#include "state/SaveNumbers.h"
#include "state/SaveSys.h"
#include "ui/Ui.h"

namespace {

constexpr float kBase = 0.55f;  // over the hero's head, in scene units
constexpr float kRise = 0.5f;   // ... and how far a line drifts over its life
constexpr int kFontSize = 40;
constexpr float kLeastPixels = 20;
constexpr float kRim = 0.03f;   // scene units
constexpr eng::Color kRimColor{24, 10, 8, 255};

// Each number in the colour the HUD gives it or its key; life in the red
// of its heart.
eng::Color ColorOf(rules::Field f) {
  switch (f) {
    case rules::Field::Hp: return {255, 120, 130, 255};
    case rules::Field::At: return {255, 186, 120, 255};
    case rules::Field::Df: return {150, 200, 255, 255};
    case rules::Field::Gold: return ui::kGold;
    case rules::Field::YellowKey: return {255, 226, 120, 255};
    case rules::Field::BlueKey: return {150, 200, 255, 255};
    case rules::Field::RedKey: return {255, 140, 130, 255};
    default: return ui::kCream;
  }
}

// Life goes without its name: "+150" over the hero reads as life.
std::string LineOf(rules::Field f, int delta) {
  const std::string amount = (delta > 0 ? "+" : "") + std::to_string(delta);
  return f == rules::Field::Hp ? amount : rules::FieldLabel(f) + amount;
}

uint8_t Fade(float age, float life) {
  const float t = life > 0 ? std::clamp(age / life, 0.0f, 1.0f) : 1.0f;
  const float a = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) / 0.5f;
  return static_cast<uint8_t>(std::lround(255 * std::clamp(a, 0.0f, 1.0f)));
}

}  // namespace

void PickupTexts::Awake() {
  SaveSys* s = SaveSys::Instance;
  last_ = NumbersOf(*s);
  leader_ = s->i_leaderIndex;
  for (const SaveField& f : SaveFields()) {
    VisitField(*s, f, [this, s](auto& member) {
      using M = std::decay_t<decltype(member)>;
      if constexpr (std::is_same_v<M, Counter>) {
        if (&member == &s->i_leaderIndex) {
          connections_.push_back(member.changed.Connect([this](int v) { LeaderChanged(v); }));
        } else {
          connections_.push_back(member.changed.Connect([this](int) { Changed(); }));
        }
      }
    });
  }
}

void PickupTexts::OnDestroy() { connections_.clear(); }

void PickupTexts::Changed() {
  const rules::Numbers now = NumbersOf(*SaveSys::Instance);
  if (depth_ > 0) {
    for (rules::Field f : rules::kNumberFields) {
      const int64_t delta = int64_t{rules::ValueOf(now, f)} - rules::ValueOf(last_, f);
      if (delta != 0 && delta >= INT32_MIN && delta <= INT32_MAX) Say(LineOf(f, static_cast<int>(delta)), ColorOf(f));
    }
  }
  last_ = now;
}

void PickupTexts::LeaderChanged(int leader) {
  const int from = leader_;
  leader_ = leader;
  last_ = NumbersOf(*SaveSys::Instance);  // the bonus moved just before
  if (from == leader) return;
  const rules::LeaderDef* to = rules::LeaderOf(leader);
  if (to == nullptr) return;
  const std::string brought = rules::LeadWords(*to, false);
  Say(std::string(to->name) + "领队" + (brought.empty() ? "" : "：" + brought), ui::kGold, kLeaderLifetime);
  if (const rules::LeaderDef* old = rules::LeaderOf(from)) {
    const std::string taken = rules::LeadWords(*old, true);
    if (!taken.empty()) {
      Say(taken, old->bonus != rules::Field::None ? ColorOf(old->bonus) : ui::kCream, kLeaderLifetime);
    }
  }
}

void PickupTexts::Say(const std::string& text, eng::Color color, float lifetime) {
  std::erase_if(lines_, [](const eng::SceneObject& o) { return !o.IsValid(); });
  std::vector<PickupLine*> together;
  for (const eng::SceneObject& o : lines_) {
    if (PickupLine* l = o.GetComponent<PickupLine>(); l != nullptr && l->Age() < 0.05f) together.push_back(l);
  }
  eng::Engine& e = eng::E();
  eng::SceneObject root = e.CreateObject("pickupText", Owner());
  // A dark rim of four offset copies keeps the line readable on any floor.
  const eng::Vec3 rims[] = {{-kRim, 0, 0}, {kRim, 0, 0}, {0, -kRim, 0}, {0, kRim, 0}};
  for (eng::Vec3 off : rims) {
    eng::SceneObject rim = e.CreateObject("outline", root);
    rim.SetLocalPosition(off);
    rim.SetTextStyle(kFontSize, kRimColor);
    rim.SetText(text);
  }
  eng::SceneObject label = e.CreateObject("text", root);
  label.SetTextStyle(kFontSize, color);
  label.SetText(text);
  PickupLine* line = root.AddComponent<PickupLine>();
  line->color = color;
  line->lifetime = lifetime;
  // Said one after another in one instant, they stack upward in that order.
  line->lift = kStackStep * static_cast<float>(together.size());
  // Over the top rows the stack would rise under the HUD: the lines said
  // together come down as one, the last of them ending at the floor's edge.
  const float room = Constants::tileNumY * Constants::tileHeight / 2 - 0.3f - Owner().GetLocalPosition().y;
  const float drop = std::min(0.0f, room - (kBase + line->lift + kRise));
  together.push_back(line);
  for (PickupLine* l : together) l->drop = std::min(l->drop, drop);
  lines_.push_back(root);
}

std::vector<std::string> PickupTexts::Alive() const {
  std::vector<std::string> out;
  for (const eng::SceneObject& o : lines_) {
    if (eng::SceneObject t = o.IsValid() ? o.Find("text") : eng::SceneObject()) out.push_back(t.GetText());
  }
  return out;
}

void PickupLine::Start() {
  eng::SceneObject self = Owner();
  eng::E().After(self, lifetime, [self]() mutable { self.Destroy(); });
  Update(0);  // placed and sized before it is first drawn
}

namespace {

// How far a line must stand aside from the hero so that it stays over the
// floor: over the first or last column it would run under the HUD.
float InsideFloor(eng::SceneObject line) {
  eng::Engine& e = eng::E();
  const eng::SceneObject hero = line.GetParent();
  const eng::SceneObject label = line.Find("text");
  if (!hero || !label || e.CameraViewHeight() <= 0) return 0;
  const int px = static_cast<int>(std::lround(label.GetFontSize() * e.CanvasScale()));
  const auto size = e.GetPlatform().MeasureText(label.GetText(), px, 0);
  const float scale = e.WorldScale(hero).x;
  if (!size || scale <= 0) return 0;  // headless: nothing is drawn
  const float ppu = e.ScreenSize().y / e.CameraViewHeight();
  const float half = size->x / ppu / scale / 2;
  // A little inside the grid: on an upright phone its edge is the screen's.
  const float edge = Constants::tileNumX * Constants::tileWidth / 2 - 0.12f;
  const float x = hero.GetLocalPosition().x;
  if (half >= edge) return -x;
  return std::clamp(x, -edge + half, edge - half) - x;
}

}  // namespace

void PickupLine::Update(float dt) {
  age_ += dt;
  const float t = lifetime > 0 ? std::min(age_ / lifetime, 1.0f) : 1.0f;
  Owner().SetLocalPosition({InsideFloor(Owner()), kBase + lift + drop + kRise * t, 0});
  const uint8_t a = Fade(age_, lifetime);
  // Keeps to the floor's scale, so a line is a head's width however the
  // floor was fitted.
  const float mapScale = MapSys::Instance != nullptr ? MapSys::Instance->mapScale : 1.0f;
  // Never so small that a phone's screen loses it.
  const float canvas = eng::E().CanvasScale();
  const float least = canvas > 0 ? kLeastPixels / canvas : 1.0f;
  const int size = std::max(1, static_cast<int>(std::lround(std::max(kFontSize * std::min(mapScale, 1.0f), least))));
  for (eng::SceneObject c : Owner().GetChildren()) {
    eng::Color col = c.GetName() == "text" ? color : kRimColor;
    col.a = a;
    c.SetTextStyle(size, col);
  }
}
