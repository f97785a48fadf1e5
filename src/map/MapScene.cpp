#include "map/MapScene.h"

#include "engine/Engine.h"
#include "map/MapController.h"
#include "shell/Constants.h"

namespace {

// Fills the whole view behind the floor, whatever the screen's shape.
class Backdrop : public eng::Component {
 public:
  void Awake() override { Fit(); }
  void Update(float) override { Fit(); }

 private:
  void Fit() {
    const eng::Vec2 screen = eng::E().ScreenSize();
    const float h = eng::kCameraViewHeight;
    Owner().SetSpriteSize({screen.y > 0 ? h * screen.x / screen.y : h, h});
  }
};

}  // namespace

void BuildMapScene() {
  eng::Engine& e = eng::E();
  eng::SceneObject root = e.CreateObject("MapRoot");
  eng::SceneObject backdrop = e.CreateObject("backdrop", root);
  backdrop.SetPicture("Img/UI/bg_map");
  backdrop.SetSortOrder(-1);
  backdrop.SetImageFit(eng::ImageFit::Cover);
  backdrop.AddComponent<Backdrop>();
  eng::SceneObject land = e.CreateObject("landLayer", root);
  eng::SceneObject obj = e.CreateObject("objLayer", root);
  eng::SceneObject path = e.CreateObject("pathLayer", root);
  // Route markers lie on the floor: the hero and the objects stand over them.
  land.SetSortOrder(0);
  path.SetSortOrder(1);
  obj.SetSortOrder(2);
  root.AddComponent<MapController>(land, obj, path);
}

void RegisterMapTemplates() {
  eng::Engine& e = eng::E();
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
