// Shared by the engine's own translation units; not part of the interface.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Engine.h"

namespace eng {

// The node behind a SceneObject handle. Owned by the Engine; backends read it
// to draw. Game code uses SceneObject, never Node.
struct Node {
  ObjectId id = 0;
  std::string name;
  Space space = Space::World;
  ObjectId parent = 0;
  std::vector<ObjectId> children;
  bool activeSelf = true;
  bool persistent = false;
  bool dead = false;
  uint32_t activationEpoch = 0;  // bumped whenever the node goes hidden
  Vec3 localPos;
  Vec3 localScale{1, 1, 1};
  int sortOrder = 0;
  // picture
  std::string picture;
  bool grey = false;
  Color color;
  ImageFit fit = ImageFit::Stretch;
  Vec2 fitFocus{0.5f, 0.5f};
  Vec2 spriteSize;  // World: scene units; {0,0} = picture size / 100
  // text
  bool hasText = false;
  std::string text;
  int fontSize = 36;
  Color textColor{255, 255, 255, 255};
  TextAlign align = TextAlign::Center;
  // UI
  RectLayout layout;
  LayoutGroup group;
  Vec2 contentFit;    // {0,0}: none
  float uiScale = 1;  // set by UpdateLayout
  Rect screenRect;  // pixels, set by UpdateLayout
  Rect canvasRect;  // canvas units, set by UpdateLayout
  bool laidOut = false;
  // Layout marks (see Layout.cpp): this node's rectangle and all below it
  // are to be placed again; something below is; it was skipped while hidden
  // when a pass would have placed it.
  bool layoutDirty = true;
  bool layoutBelow = false;
  bool layoutStale = false;
  uint64_t bornPass = 0;  // layout passes run before it was made
  std::optional<bool> raycastTarget;  // unset: picture, click handler, slider or scroll
  std::function<void()> onClick;
  std::string bindName;
  std::function<void(Vec2)> onBeginDrag;
  std::function<void(Vec2)> onEndDrag;
  bool isSlider = false;
  float sliderValue = 0;
  std::function<void(float)> onSliderChange;
  bool isScroll = false;
  float scrollOffset = 0;
  // components, in the order they were added
  std::vector<std::pair<std::type_index, std::unique_ptr<Component>>> components;
};

// The engine's nodes for its own translation units and the backends.
struct EngineAccess {
  static Node* Resolve(const Engine& e, ObjectId id) { return e.Resolve(id); }
  static const std::vector<std::unique_ptr<Node>>& Nodes(const Engine& e) { return e.nodes_; }
  static void NoteAnyChange(const Engine& e) { e.NoteAnyChange(); }
  static const std::vector<ObjectId>& SortedRoots(const Engine& e) { return e.SortedRoots(); }
};

struct Engine::Timer {
  uint64_t id = 0;
  ObjectId owner = 0;
  uint32_t epoch = 0;  // owner's activationEpoch when scheduled
  double deadline = 0;
  std::function<void()> fn;
};

struct Engine::Tween {
  ObjectId obj = 0;
  Vec3 start;
  Vec3 target;
  float seconds = 0;
  float elapsed = 0;
};

namespace detail {

inline uint32_t SlotOf(ObjectId id) { return static_cast<uint32_t>(id & 0xffffffffu); }

inline bool ActiveInHierarchy(const Engine& e, const Node* n) {
  while (n) {
    if (!n->activeSelf) return false;
    n = n->parent ? EngineAccess::Resolve(e, n->parent) : nullptr;
  }
  return true;
}

// NaN becomes 0, so a bad value never leaves the 0..1 range.
inline float Clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

}  // namespace detail
}  // namespace eng
