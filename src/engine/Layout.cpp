// Screen, camera, UI layout, hit testing and pointer dispatch.
#include <algorithm>
#include <cmath>

#include "engine/EngineInternal.h"

namespace eng {

namespace {

// Turns anchors, offsets and layout groups into rectangles, converts between screen and world
// coordinates, and routes pointer input to nodes. UpdateLayout walks the node trees and PlaceNode
// stores canvasRect, screenRect and uiScale; HitTest, MeasureText and the sliders then work from
// those stored pixels, so they see the last layout, not later edits. DispatchPointer keeps the
// press and drag in members that DispatchPointerUp finishes, so the release must be handled after
// the press.
constexpr float kDragThresholdPx = 10.0f;
constexpr float kWheelStep = 40.0f;  // canvas units per notch

// A UI node below a World object has a parent that resolves, so it does not count as a canvas.
bool IsCanvas(const Engine& e, const Node* n) { return n->space == Space::UI && !EngineAccess::Resolve(e, n->parent); }

// An explicit raycastTarget wins in both directions: false lets the pointer through a button, true
// makes a bare node block it. Without one, text or drag handlers alone do not catch the pointer.
bool CatchesPointer(const Node* n) {
  if (n->raycastTarget) return *n->raycastTarget;
  return !n->picture.empty() || n->onClick || n->isSlider || n->isScroll;
}

// Starts at n itself, so a press on an icon inside a button still reaches the button. A null n
// gives null.
template <class Pred>
Node* SelfOrAncestor(const Engine& e, Node* n, Pred pred) {
  for (; n; n = EngineAccess::Resolve(e, n->parent)) {
    if (pred(n)) return n;
  }
  return nullptr;
}

Node* ClickTarget(const Engine& e, Node* n) {
  return SelfOrAncestor(e, n, [](const Node* a) { return static_cast<bool>(a->onClick); });
}

// Rectangle from anchors and offsets (the offsets at the fits' factor k),
// then scaled about its centre and shifted by the local position (at the
// same factor).
Rect AnchoredRect(const Node* n, const Rect& parent, float k = 1.0f) {
  const RectLayout& l = n->layout;
  // With anchors 0 to 1, offsets 10 and -10 and a parent 200 wide at x 0, the edges are 10 and
  // 190. At k = 0.5 only the offsets shrink, giving 5 and 195.
  const float x0 = parent.x + l.anchorMin.x * parent.w + l.offsetMin.x * k;
  const float y0 = parent.y + l.anchorMin.y * parent.h + l.offsetMin.y * k;
  const float x1 = parent.x + l.anchorMax.x * parent.w + l.offsetMax.x * k;
  const float y1 = parent.y + l.anchorMax.y * parent.h + l.offsetMax.y * k;
  float w = x1 - x0, h = y1 - y0;
  // A cap of zero or less means no cap. The centre below still comes from the uncapped edges, so a
  // box from 0 to 1000 capped at 600 ends up at 200 to 800.
  if (l.maxSize.x > 0) w = std::min(w, l.maxSize.x * k);
  if (l.maxSize.y > 0) h = std::min(h, l.maxSize.y * k);
  w *= n->localScale.x;
  h *= n->localScale.y;
  const float cx = (x0 + x1) * 0.5f + n->localPos.x * k;
  const float cy = (y0 + y1) * 0.5f + n->localPos.y * k;
  return {cx - w * 0.5f, cy - h * 0.5f, w, h};
}

// The index counts occupied cells, not children. In a grid of 3 columns, index 5 is column 2, row
// 1; with padding 10, cells 100 by 50, spacing 5 and k = 1 it starts 220 right of and 65 below the
// parent's corner.
Rect CellRect(const LayoutGroup& g, const Rect& parent, int index, float k) {
  int col = 0, row = 0;
  switch (g.kind) {
    case LayoutGroup::Kind::Vertical: row = index; break;
    case LayoutGroup::Kind::Horizontal: col = index; break;
    case LayoutGroup::Kind::Grid: {
      // Zero or negative columns would break the modulo and division below.
      const int cols = std::max(1, g.columns);
      col = index % cols;
      row = index / cols;
      break;
    }
    case LayoutGroup::Kind::None: break;
  }
  return {parent.x + k * (g.padding + col * (g.cellSize.x + g.spacing.x)),
          parent.y + k * (g.padding + row * (g.cellSize.y + g.spacing.y)), k * g.cellSize.x, k * g.cellSize.y};
}

float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }

}  // namespace

PixelRect CoverCrop(int pictureW, int pictureH, Vec2 box, Vec2 focus) {
  PixelRect src{0, 0, pictureW, pictureH};
  if (pictureW <= 0 || pictureH <= 0 || box.x <= 0 || box.y <= 0) return src;
  const float want = box.x / box.y, have = static_cast<float>(pictureW) / static_cast<float>(pictureH);
  const auto start = [](float f, int whole, int part) {
    f = f > 0 ? (f < 1 ? f : 1) : 0;  // NaN too
    const float at = f * static_cast<float>(whole) - static_cast<float>(part) / 2;
    return std::clamp(static_cast<int>(std::lround(at)), 0, whole - part);
  };
  if (have > want) {
    src.w = std::clamp(static_cast<int>(std::lround(static_cast<float>(pictureH) * want)), 1, pictureW);
    src.x = start(focus.x, pictureW, src.w);
  } else {
    src.h = std::clamp(static_cast<int>(std::lround(static_cast<float>(pictureW) / want)), 1, pictureH);
    src.y = start(focus.y, pictureH, src.h);
  }
  return src;
}

// --- Screen and camera --------------------------------------------------------

Vec2 Engine::ScreenSize() const { return screenSize_; }

Rect Engine::SafeArea() const { return {0, 0, screenSize_.x, screenSize_.y}; }

// Pixels per canvas unit. Taking the smaller ratio keeps the canvas at least kCanvasRefHeight high
// and kCanvasMinWidth wide; the larger canvas axis absorbs the rest. The floor of 1 on the width
// keeps the result above zero, because callers divide by it.
float Engine::CanvasScale() const {
  if (screenSize_.y <= 0) return 1.0f;
  return std::min(screenSize_.y / kCanvasRefHeight, std::max(screenSize_.x, 1.0f) / kCanvasMinWidth);
}

Vec2 Engine::CanvasSize() const {
  const float s = CanvasScale();
  return {screenSize_.x / s, screenSize_.y / s};
}

// The screen centre maps to the world origin and y flips to point up. With a view height of 10 on
// a screen 1000 pixels high, k is 0.01 and the top edge (p.y = 0) becomes y = 5.
Vec3 Engine::ScreenToWorld(Vec2 p) const {
  const float h = screenSize_.y > 0 ? screenSize_.y : 1.0f;
  const float k = cameraViewHeight_ / h;
  return {(p.x - screenSize_.x * 0.5f) * k, (h * 0.5f - p.y) * k, 0};
}

Vec2 Engine::WorldToScreen(Vec3 w) const {
  const float h = screenSize_.y > 0 ? screenSize_.y : 1.0f;
  const float k = cameraViewHeight_ / h;
  return {w.x / k + screenSize_.x * 0.5f, h * 0.5f - w.y / k};
}

namespace {

// The world transform of n, composed from the topmost World ancestor down
// (the order the sums are rounded in is the drawing's, so the two agree to
// the last bit), without a list of the ancestors.
void ComposeWorld(const Engine& e, const Node* n, Vec3& pos, Vec3& scale) {
  if (!n || n->space != Space::World) return;
  ComposeWorld(e, EngineAccess::Resolve(e, n->parent), pos, scale);
  pos = {pos.x + scale.x * n->localPos.x, pos.y + scale.y * n->localPos.y, pos.z + scale.z * n->localPos.z};
  scale = {scale.x * n->localScale.x, scale.y * n->localScale.y, scale.z * n->localScale.z};
}

}  // namespace

Vec3 Engine::WorldPosition(SceneObject obj) const {
  Vec3 pos, scale{1, 1, 1};
  ComposeWorld(*this, Resolve(obj.Id()), pos, scale);
  return pos;
}

Vec3 Engine::WorldScale(SceneObject obj) const {
  const Node* target = Resolve(obj.Id());
  if (!target) return {};
  Vec3 pos, scale{1, 1, 1};
  ComposeWorld(*this, target, pos, scale);
  return scale;
}

// --- Layout -------------------------------------------------------------------
//
// A layout pass places only what is shown and only what changed since the
// pass before: a change marks its node (layoutDirty) and the way up to its
// root (layoutBelow), and the pass walks down those marks alone. A marked
// node is placed again with everything shown below it; a node whose
// rectangle came out as before keeps its subtree as it is.
//
// Hidden subtrees are not placed at all. One that a pass would have placed
// again (its parent or itself changed) is marked stale instead, and anything
// that asks for a rectangle at or below it gets it placed first, with the
// state of that moment, as every pass used to place hidden windows too.

namespace {

bool Arranged(const Node* n) { return n->group.kind != LayoutGroup::Kind::None || n->isScroll; }

}  // namespace

void Engine::MarkLayout(Node* n) const {
  if (!n) return;
  n->layoutDirty = true;
  for (Node* a = Resolve(n->parent); a && !a->layoutBelow; a = Resolve(a->parent)) a->layoutBelow = true;
}

void Engine::MarkArrangement(Node* parent) const {
  if (parent && Arranged(parent)) MarkLayout(parent);
}

Vec2 Engine::ParentCanvasSize(const Node* n) const {
  const Node* p = Resolve(n->parent);
  if (!p || p->space != Space::UI || IsCanvas(*this, p)) return CanvasSize();
  EnsureLaidOut(p);
  if (p->laidOut) return {p->canvasRect.w, p->canvasRect.h};
  return SceneObject(p->id).GetSize();
}

float Engine::ChildFactor(const Node* n) const {
  float k = n->uiScale;
  if (n->contentFit.x > 0 && n->contentFit.y > 0) {
    // Only ever shrinks: a layout drawn larger than designed looks blown up.
    const Rect& rect = n->canvasRect;
    const float fit = std::min({1.0f, rect.w / n->contentFit.x, rect.h / n->contentFit.y});
    if (fit > 0) k *= fit;
  }
  return k;
}

float Engine::ScrollShift(Node* n, float k, bool store) const {
  if (!n->isScroll) return 0;
  const Rect& rect = n->canvasRect;
  const bool grouped = n->group.kind != LayoutGroup::Kind::None;
  float content = 0;
  int cell = 0;
  for (ObjectId c : n->children) {
    const Node* cn = Resolve(c);
    if (!cn || !cn->activeSelf) continue;
    const Rect r = grouped ? CellRect(n->group, rect, cell++, k) : AnchoredRect(cn, rect, k);
    content = std::max(content, r.y + r.h - rect.y);
  }
  if (grouped && cell > 0) content += n->group.padding * k;
  const float offset = Clamp(n->scrollOffset, 0, std::max(0.0f, content - rect.h));
  if (store) n->scrollOffset = offset;
  return offset;
}

void Engine::UpdateLayout() {
  ++layoutPasses_;
  const bool all = layoutAll_;
  layoutAll_ = false;
  const Vec2 canvas = CanvasSize();
  const Rect full{0, 0, canvas.x, canvas.y};
  const float s = CanvasScale();
  for (ObjectId id : roots_) {
    Node* n = Resolve(id);
    if (!n) continue;
    if (n->space == Space::UI) {
      n->localScale = {s, s, 1};
      if (!all && !n->layoutDirty && !n->layoutBelow) continue;
      if (!n->activeSelf) {
        n->layoutStale = true;
        continue;
      }
      if (all || n->layoutDirty) {
        PlaceNode(n, full, 1.0f);
      } else {
        LayoutChildren(n, false);
      }
    } else {
      LayoutWorld(n, full, all);
    }
  }
}

// UI below World objects is laid out against the whole canvas.
void Engine::LayoutWorld(Node* n, const Rect& full, bool all) {
  if (!all && !n->layoutDirty && !n->layoutBelow) return;
  if (!n->activeSelf) {
    n->layoutStale = true;
    return;
  }
  const bool force = all || n->layoutDirty;
  n->layoutDirty = false;
  n->layoutBelow = false;
  n->layoutStale = false;
  for (ObjectId c : n->children) {
    Node* cn = Resolve(c);
    if (!cn) continue;
    if (cn->space == Space::World) {
      LayoutWorld(cn, full, force);
      continue;
    }
    if (!force && !cn->layoutDirty && !cn->layoutBelow) continue;
    if (!cn->activeSelf) {
      cn->layoutStale = true;
    } else if (force || cn->layoutDirty) {
      PlaceNode(cn, AnchoredRect(cn, full), 1.0f);
    } else {
      LayoutChildren(cn, false);
    }
  }
}

void Engine::PlaceNode(Node* n, const Rect& rect, float uiScale) {
  const float s = CanvasScale();
  n->canvasRect = rect;
  n->screenRect = {rect.x * s, rect.y * s, rect.w * s, rect.h * s};
  n->laidOut = true;
  n->uiScale = uiScale;
  n->layoutDirty = false;
  n->layoutStale = false;
  LayoutChildren(n, true);
}

// n's own rectangle is current. force: n's rectangle (or what it arranges)
// changed, so every child is placed again; else only the marked ones.
void Engine::LayoutChildren(Node* n, bool force) {
  n->layoutBelow = false;
  if (n->children.empty()) return;
  const float k = ChildFactor(n);
  const Rect& rect = n->canvasRect;
  if (!force && !Arranged(n)) {
    for (ObjectId c : n->children) {
      Node* cn = Resolve(c);
      if (!cn || (!cn->layoutDirty && !cn->layoutBelow)) continue;
      if (!cn->activeSelf) {
        cn->layoutStale = true;
      } else if (cn->layoutDirty) {
        PlaceNode(cn, AnchoredRect(cn, rect, k), k);
      } else {
        LayoutChildren(cn, false);
      }
    }
    return;
  }
  // Every rectangle here depends on its siblings (cells, scrolled content)
  // or on n's: each is worked out and compared with the last.
  const bool grouped = n->group.kind != LayoutGroup::Kind::None;
  const float shift = ScrollShift(n, k, true);
  int cell = 0;
  for (ObjectId c : n->children) {
    Node* cn = Resolve(c);
    if (!cn) continue;
    if (!cn->activeSelf) {
      cn->layoutStale = true;
      continue;
    }
    Rect r = grouped ? CellRect(n->group, rect, cell++, k) : AnchoredRect(cn, rect, k);
    r.y -= shift;
    if (force || cn->layoutDirty || !cn->laidOut || !(r == cn->canvasRect) || k != cn->uiScale) {
      PlaceNode(cn, r, k);
    } else if (cn->layoutBelow) {
      LayoutChildren(cn, false);
    }
  }
}

// --- Placing what a pass skipped, when asked ---------------------------------

// The rectangle a pass would give n now, n's parent being current.
Rect Engine::RectFromParent(Node* n, float& k) const {
  const Vec2 canvas = CanvasSize();
  const Rect full{0, 0, canvas.x, canvas.y};
  Node* p = Resolve(n->parent);
  if (!p) {
    k = 1.0f;
    return n->space == Space::UI ? full : Rect{};
  }
  if (p->space == Space::World) {
    k = 1.0f;
    return AnchoredRect(n, full);
  }
  k = ChildFactor(p);
  Rect r;
  if (p->group.kind != LayoutGroup::Kind::None && n->activeSelf) {
    int cell = 0;
    for (ObjectId c : p->children) {
      if (c == n->id) break;
      const Node* cn = Resolve(c);
      if (cn && cn->activeSelf) ++cell;
    }
    r = CellRect(p->group, p->canvasRect, cell, k);
  } else {
    r = AnchoredRect(n, p->canvasRect, k);
  }
  r.y -= ScrollShift(p, k, false);
  return r;
}

void Engine::EnsureLaidOut(const Node* n) const {
  // Placed nodes are current as of the last pass; so is a node made since,
  // which that pass never saw and so has no rectangle yet.
  if (!n || n->bornPass >= layoutPasses_) return;
  Node* top = nullptr;
  for (Node* a = Resolve(n->id); a; a = Resolve(a->parent)) {
    if (a->layoutStale) top = a;
  }
  if (!top) return;
  const Node* p = Resolve(top->parent);
  if (top->space == Space::World && (!p || p->space == Space::World)) {
    PlaceAllWorld(top);
  } else {
    float k = 1.0f;
    const Rect r = RectFromParent(top, k);
    PlaceAll(top, r, k);
  }
}

// As a pass placed nodes before it skipped hidden ones: everything below,
// shown or not, but nothing made after the last pass (those keep their
// marks for the next one).
void Engine::PlaceAll(Node* n, const Rect& rect, float uiScale) const {
  const float s = CanvasScale();
  n->canvasRect = rect;
  n->screenRect = {rect.x * s, rect.y * s, rect.w * s, rect.h * s};
  n->laidOut = true;
  n->uiScale = uiScale;
  n->layoutDirty = n->layoutBelow = n->layoutStale = false;
  if (n->children.empty()) return;
  const float k = ChildFactor(n);
  const bool grouped = n->group.kind != LayoutGroup::Kind::None;
  const float shift = ScrollShift(n, k, true);
  int cell = 0;
  for (ObjectId c : n->children) {
    Node* cn = Resolve(c);
    if (!cn) continue;
    const bool inCell = grouped && cn->activeSelf;
    Rect r = inCell ? CellRect(n->group, n->canvasRect, cell++, k) : AnchoredRect(cn, n->canvasRect, k);
    r.y -= shift;
    if (cn->bornPass < layoutPasses_) {
      PlaceAll(cn, r, k);
    } else {
      MarkLayout(cn);
    }
  }
}

void Engine::PlaceAllWorld(Node* n) const {
  n->layoutDirty = n->layoutBelow = n->layoutStale = false;
  const Vec2 canvas = CanvasSize();
  const Rect full{0, 0, canvas.x, canvas.y};
  for (ObjectId c : n->children) {
    Node* cn = Resolve(c);
    if (!cn) continue;
    if (cn->bornPass >= layoutPasses_) {
      MarkLayout(cn);
    } else if (cn->space == Space::UI) {
      PlaceAll(cn, AnchoredRect(cn, full), 1.0f);
    } else {
      PlaceAllWorld(cn);
    }
  }
}

std::optional<Vec2> Engine::MeasureText(SceneObject textObject) const {
  const Node* n = Resolve(textObject.Id());
  if (!n || !n->hasText || n->text.empty()) return Vec2{};
  EnsureLaidOut(n);
  // As the renderer does: a box without width gets one line.
  const int wrap = n->screenRect.w >= 1 ? static_cast<int>(std::floor(n->screenRect.w)) : 0;
  return platform_->MeasureText(n->text, textObject.TextPixels(), wrap);
}

// --- Hit test -------------------------------------------------------------------

SceneObject Engine::HitTest(Vec2 p) const {
  ObjectId best = 0;
  // (object, whether no scroll container above it has the point outside)
  std::vector<std::pair<ObjectId, bool>>& stack = hitStack_;
  stack.clear();
  const std::vector<ObjectId>& roots = SortedRoots();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, true);
  while (!stack.empty()) {
    const auto item = stack.back();
    stack.pop_back();
    const Node* n = Resolve(item.first);
    if (!n || !n->activeSelf) continue;
    // Shown since the last pass, while that pass skipped it.
    if (n->layoutStale) EnsureLaidOut(n);
    bool childClip = item.second;
    if (n->space == Space::UI) {
      const bool inside = n->screenRect.Contains(p);
      if (item.second && inside && CatchesPointer(n)) best = n->id;
      if (n->isScroll && !inside) childClip = false;
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.emplace_back(*it, childClip);
  }
  return SceneObject(best);
}

// Goes by handlers and flags alone: a control scrolled out of view or with raycasts turned off is
// still listed, while a hidden ancestor removes its whole subtree.
std::vector<SceneObject> Engine::ShownControls() const {
  std::vector<SceneObject> out;
  std::vector<ObjectId> stack;
  const std::vector<SceneObject> roots = Roots();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(it->Id());
  while (!stack.empty()) {
    const Node* n = Resolve(stack.back());
    stack.pop_back();
    if (!n || !n->activeSelf) continue;
    if (n->space == Space::UI && (n->onClick || n->isSlider || n->onBeginDrag || n->onEndDrag || n->isScroll)) {
      out.emplace_back(n->id);
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

// --- Pointer --------------------------------------------------------------------

namespace {

// Sets a slider from the pointer's x; onChange only when the value moved
// (or always, on the press itself).
void FollowSlider(Node* slider, float x, bool always) {
  const Rect& r = slider->screenRect;
  const float v = r.w > 0 ? detail::Clamp01((x - r.x) / r.w) : 0.0f;
  if (!always && v == slider->sliderValue) return;
  if (v != slider->sliderValue) EngineAccess::NoteAnyChange(Engine::Get());
  slider->sliderValue = v;
  if (slider->onSliderChange) {
    const auto fn = slider->onSliderChange;
    fn(v);
  }
}

}  // namespace

void Engine::SetScroll(Node* n, float offset) {
  offset = std::max(0.0f, offset);
  if (offset == n->scrollOffset) return;
  n->scrollOffset = offset;
  MarkLayout(n);
  NoteChange(n);
}

void Engine::DispatchPointer() {
  const InputFrame in = input_;
  const auto isSlider = [](const Node* n) { return n->isSlider; };
  if (in.pointerDown) {
    pressedObject_ = HitTest(in.downPos).Id();
    pressPos_ = in.downPos;
    dragging_ = false;
    dragObject_ = 0;
    if (Node* s = SelfOrAncestor(*this, Resolve(pressedObject_), isSlider)) FollowSlider(s, in.downPos.x, true);
  }
  if (in.pointerHeld && pressedObject_) {
    if (Node* s = SelfOrAncestor(*this, Resolve(pressedObject_), isSlider)) {
      FollowSlider(s, in.pos.x, false);
    } else {
      if (!dragging_ && std::hypot(in.pos.x - pressPos_.x, in.pos.y - pressPos_.y) > kDragThresholdPx) {
        Node* d = SelfOrAncestor(*this, Resolve(pressedObject_), [](const Node* a) {
          return a->onBeginDrag || a->onEndDrag || a->isScroll;
        });
        if (d) {
          dragging_ = true;
          dragObject_ = d->id;
          dragStartScroll_ = d->scrollOffset;
          if (d->onBeginDrag) {
            const auto fn = d->onBeginDrag;
            fn(in.pos);
          }
        }
      }
      if (dragging_) {
        if (Node* d = Resolve(dragObject_); d && d->isScroll) {
          SetScroll(d, dragStartScroll_ + (pressPos_.y - in.pos.y) / CanvasScale());
        }
      }
    }
  }
  if (in.wheel != 0) {
    Node* target = Resolve(HitTest(in.pos).Id());
    if (Node* sc = SelfOrAncestor(*this, target, [](const Node* a) { return a->isScroll; })) {
      SetScroll(sc, sc->scrollOffset - in.wheel * kWheelStep);
    }
  }
}

void Engine::DispatchPointerUp() {
  const InputFrame in = input_;
  if (!in.pointerUp) return;
  const ObjectId pressed = pressedObject_;
  pressedObject_ = 0;
  if (dragging_) {
    dragging_ = false;
    Node* d = Resolve(dragObject_);
    dragObject_ = 0;
    if (!d) return;
    if (d->isScroll) SetScroll(d, dragStartScroll_ + (pressPos_.y - in.upPos.y) / CanvasScale());
    if (d->onEndDrag) {
      const auto fn = d->onEndDrag;
      fn(in.upPos);
    }
    return;
  }
  if (Node* s = SelfOrAncestor(*this, Resolve(pressed), [](const Node* a) { return a->isSlider; })) {
    FollowSlider(s, in.upPos.x, false);
  }
  Node* target = ClickTarget(*this, Resolve(pressed));
  if (!target || target != ClickTarget(*this, Resolve(HitTest(in.upPos).Id()))) return;
  if (!detail::ActiveInHierarchy(*this, target)) return;
  const std::function<void()> fn = target->onClick;
  fn();
}

}  // namespace eng
