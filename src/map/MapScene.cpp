#include "map/MapScene.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "map/HurtEffects.h"
#include "map/MapController.h"
#include "map/MapCursor.h"
#include "map/MapSys.h"
#include "config/Constants.h"

namespace {

// Fills the whole view behind the floor, whatever the screen's shape.
class Backdrop : public eng::Component {
 public:
  void Awake() override { Fit(); }
  void Update(float) override { Fit(); }

 private:
  void Fit() {
    const eng::Vec2 screen = eng::E().ScreenSize();
    const float h = eng::E().CameraViewHeight();
    Owner().SetSpriteSize({screen.y > 0 ? h * screen.x / screen.y : h, h});
  }
};

// A floor the player was not looking at comes up out of the dark. Only the
// picture fades: the floor is whole and takes taps from the first frame,
// and nothing the game reads or times waits for the fade.
class FloorFade : public eng::Component {
 public:
  static constexpr float kTime = 0.2f;

  void Awake() override {
    MapSys* ms = MapSys::Instance;
    fading_ = ms != nullptr && ms->floorFadeDue;
    if (ms != nullptr) ms->floorFadeDue = false;
    eng::E().SetWorldVeil(fading_ ? 1.0f : 0.0f);
  }
  void Update(float dt) override {
    if (!fading_) return;
    age_ += dt;
    const float t = std::min(age_ / kTime, 1.0f);
    eng::E().SetWorldVeil(1 - t);
    if (t >= 1) {
      fading_ = false;
    } else {
      eng::E().RequestFrame();
    }
  }
  void OnDestroy() override { eng::E().SetWorldVeil(0); }

 private:
  bool fading_ = false;
  float age_ = 0;
};

// "Prefab/<digits>_<rest>" -> rest; empty when the name has another shape.
std::string_view GenericPrefabRest(std::string_view name) {
  constexpr std::string_view kPrefix = "Prefab/";
  if (name.substr(0, kPrefix.size()) != kPrefix) return {};
  std::string_view tail = name.substr(kPrefix.size());
  size_t i = 0;
  while (i < tail.size() && std::isdigit(static_cast<unsigned char>(tail[i]))) ++i;
  if (i == 0 || i >= tail.size() || tail[i] != '_' || i + 1 == tail.size()) return {};
  return tail.substr(i + 1);
}

}  // namespace

void RegisterMapConventions() {
  eng::Engine& e = eng::E();
  // A map object without a template of its own ("Prefab/<id>_<prefab>") is a
  // sprite of its picture.
  e.SetTemplateFallback([](const std::string& name, eng::SceneObject parent) {
    const std::string_view rest = GenericPrefabRest(name);
    if (rest.empty()) return eng::SceneObject();
    eng::SceneObject obj = eng::E().CreateObject(name.substr(name.find('/') + 1), parent, eng::Space::World);
    obj.SetPicture("Img/MapObj/" + std::string(rest));
    return obj;
  });
  e.SetCameraViewHeight(Constants::CameraViewHeight);
  e.RegisterShader(Constants::Shader_ImgGray, eng::Engine::ShaderLook::Grey);
}

void BuildMapScene() {
  eng::Engine& e = eng::E();
  eng::SceneObject root = e.CreateObject("MapRoot");
  eng::SceneObject backdrop = e.CreateObject("backdrop", root);
  backdrop.SetPicture("Img/UI/bg_map");
  backdrop.SetSortOrder(-1);
  backdrop.SetImageFit(eng::ImageFit::Cover);
  backdrop.AddComponent<Backdrop>();
  root.AddComponent<FloorFade>();
  eng::SceneObject land = e.CreateObject("landLayer", root);
  eng::SceneObject obj = e.CreateObject("objLayer", root);
  eng::SceneObject path = e.CreateObject("pathLayer", root);
  eng::SceneObject marks = e.CreateObject("markLayer", root);
  // Route markers lie on the floor: the hero and the objects stand over them.
  land.SetSortOrder(0);
  path.SetSortOrder(1);
  obj.SetSortOrder(2);
  // The pointer's marks show over whatever stands on the cell, walls included.
  marks.SetSortOrder(3);
  marks.AddComponent<MapCursor>();
  root.AddComponent<MapController>(land, obj, path);
}

void RegisterMapTemplates() {
  eng::Engine& e = eng::E();
  RegisterHurtTemplates();
  e.RegisterTemplate(PathDefine::PathTileUrl, [](eng::SceneObject parent) {
    eng::SceneObject marker = eng::E().CreateObject("dian1", parent);
    marker.SetPicture("Img/MapObj/dian1");
    return marker;
  });
  // The label sits two levels down, where the monster code writes "X" + n.
  e.RegisterTemplate("Prefab/leaderNum", [](eng::SceneObject parent) {
    eng::SceneObject root = eng::E().CreateObject("leaderNum", parent);
    eng::SceneObject badge = eng::E().CreateObject("badge", root);
    badge.SetLocalPosition({0.32f, 0.32f, 0});
    eng::SceneObject label = eng::E().CreateObject("text", badge);
    label.SetTextStyle(30, {255, 230, 120, 255});
    label.SetText("X1");
    return root;
  });
}
