#include "map/MapCursor.h"

#include <algorithm>
#include <cmath>

#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/RoleController.h"
#include "config/Constants.h"
#include "ui/WindowDesc.h"

MapCursor* MapCursor::Instance = nullptr;

namespace {

bool OnGrid(GridPos p) {
  return p.z == 0 && p.x >= 0 && p.y >= 0 && p.x < Constants::tileNumX && p.y < Constants::tileNumY;
}

GridPos HeroDrawnCell(MapController& mc) {
  if (RoleController::Instance == nullptr) return {-1, -1, 0};
  const eng::Vec3 p = RoleController::Instance->Owner().GetLocalPosition();
  return mc.getTilePosFormWorldPos({p.x, p.y, 0});
}

constexpr uint8_t kHoverAlpha = 70;
// The cross's picture is drawn small within its cell; shown a third larger
// it reads at a glance on a phone.
constexpr float kCrossScale = 1.35f;  // a hint, never louder than the route's markers

}  // namespace

MapCursor::~MapCursor() {
  if (Instance == this) Instance = nullptr;
}

void MapCursor::Awake() {
  Instance = this;
  hover_ = eng::E().CreateObject("cellHover", Owner());
  hover_.SetPicture("Img/MapObj/cell_hover");
  hover_.SetColor({255, 255, 255, kHoverAlpha});
  hover_.SetActive(false);
  cross_ = eng::E().CreateObject("noRoad", Owner());
  cross_.SetPicture("Img/MapObj/no_road");
  cross_.SetActive(false);
}

void MapCursor::ShowNoRoad(GridPos cell) {
  if (!OnGrid(cell)) return;  // beside the floor there is no cell to mark
  crossCell_ = cell;
  crossAge_ = 0;
  Place(cross_, cell);
  cross_.SetColor({255, 255, 255, 255});
  cross_.SetLocalScale({kCrossScale * 1.3f, kCrossScale * 1.3f, 1});
  cross_.SetActive(true);
}

void MapCursor::Place(eng::SceneObject mark, GridPos cell) {
  MapController* mc = MapController::Instance;
  if (mc == nullptr) return;
  const WorldPos p = mc->getWorldPosFormTilePos(cell);
  mark.SetLocalPosition({p.x, p.y, 0});
}

void MapCursor::Update(float dt) {
  // The marks share the floor's scale, whatever the screen made of it.
  if (MapController* mc = MapController::Instance) Owner().SetLocalScale(mc->landLayer.GetLocalScale());
  if (cross_.IsActiveSelf()) {
    crossAge_ += dt;
    if (crossAge_ >= kCrossTime) {
      cross_.SetActive(false);
    } else {
      // It lands large and settles, then stays whole for most of its time,
      // so a glance catches it; only its last third fades.
      const float t = crossAge_ / kCrossTime;
      const float a = t < 2.0f / 3 ? 1.0f : 1.0f - (t - 2.0f / 3) * 3;
      const float pop = kCrossScale * (1.0f + 0.3f * std::max(0.0f, 1.0f - crossAge_ / 0.1f));
      cross_.SetLocalScale({pop, pop, 1});
      cross_.SetColor({255, 255, 255, static_cast<uint8_t>(std::lround(255 * std::clamp(a, 0.0f, 1.0f)))});
    }
  }
  UpdateHover();
}

void MapCursor::UpdateHover() {
  eng::Engine& e = eng::E();
  const eng::InputFrame& in = e.CurrentInput();
  MapController* mc = MapController::Instance;
  const float s = MapSys::Instance != nullptr ? MapSys::Instance->mapScale : 0;
  bool show = in.hover && mc != nullptr && s > 0 && !IsMapBlockedByWindow() && !IsPointOnShownWindow(in.pos);
  if (show) {
    const eng::Vec3 w = e.ScreenToWorld(in.pos);
    const GridPos cell = mc->getTilePosFormWorldPos({w.x / s, w.y / s, 0});
    // Left over the hero once he has walked to the pointer, the light would
    // veil him until the mouse moves; his own cell offers nothing to tap.
    show = OnGrid(cell) && cell != HeroDrawnCell(*mc);
    if (show) {
      hoverCell_ = cell;
      Place(hover_, cell);
    }
  }
  if (hover_.IsActiveSelf() != show) hover_.SetActive(show);
}
