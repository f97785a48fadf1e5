// SceneObject: every call resolves the handle first, so a stale handle is a
// quiet no-op rather than a dangling pointer.
#include <algorithm>
#include <cmath>

#include "engine/EngineInternal.h"

namespace eng {

namespace {

// Gives game code its access to a node: N() turns the stored id into a Node, getters return a
// field or a default, and setters write the field. Most layout setters only store values that the
// next layout pass turns into rectangles, while the size getters prefer the last laid-out result.
// Changes to the tree keep the parent's children and the engine's roots_ in step, and hiding a
// node is reported to OnDeactivated. Callbacks are copied out of the node before they run. The
// empty string here backs getters that return a reference.
const std::string kEmpty;

// Checking Exists first lets handles be used while there is no engine.
Node* N(ObjectId id) { return Engine::Exists() ? EngineAccess::Resolve(Engine::Get(), id) : nullptr; }

}  // namespace

bool SceneObject::IsValid() const { return N(id_) != nullptr; }

// The reference points into the node, so it must not be kept across a rename or the object's
// destruction.
const std::string& SceneObject::GetName() const {
  const Node* n = N(id_);
  return n ? n->name : kEmpty;
}

void SceneObject::SetName(std::string name) {
  if (Node* n = N(id_)) n->name = std::move(name);
}

SceneObject SceneObject::GetParent() const {
  const Node* n = N(id_);
  return n && N(n->parent) ? SceneObject(n->parent) : SceneObject();
}

// The local position and scale are kept, so the object may move on screen. An empty or stale
// parent makes it a root. Setting the same parent again moves the object to the end of the list,
// which also changes its order in hit tests.
void SceneObject::SetParent(SceneObject parent) {
  Node* n = N(id_);
  if (!n) return;
  Engine& e = Engine::Get();
  Node* p = N(parent.Id());
  // Starts at the new parent itself, so making an object its own parent is refused too.
  for (const Node* a = p; a; a = N(a->parent)) {
    if (a == n) return;  // would hang the object below itself
  }
  Node* old = N(n->parent);
  if (!p && !old) return;  // already a root: keep its place
  // Must be read before relinking, since it depends on the old ancestors.
  const bool wasActive = detail::ActiveInHierarchy(e, n);
  if (old) {
    std::erase(old->children, n->id);
  } else {
    // A node without a parent is listed in roots_, so it has to leave that list before it joins
    // another.
    std::erase(e.roots_, n->id);
  }
  if (p) {
    n->parent = p->id;
    p->children.push_back(n->id);
  } else {
    n->parent = 0;
    e.roots_.push_back(n->id);
  }
  // Only a change from visible to hidden counts; moving an object that was already hidden reports
  // nothing.
  if (wasActive && !detail::ActiveInHierarchy(e, n)) e.OnDeactivated(n);
}

// Returns a snapshot of handles, so the caller may change the tree while looping over it.
std::vector<SceneObject> SceneObject::GetChildren() const {
  std::vector<SceneObject> out;
  if (const Node* n = N(id_)) {
    out.reserve(n->children.size());
    for (ObjectId c : n->children) out.emplace_back(c);
  }
  return out;
}

size_t SceneObject::ChildCount() const {
  const Node* n = N(id_);
  return n ? n->children.size() : 0;
}

SceneObject SceneObject::GetChild(size_t index) const {
  const Node* n = N(id_);
  return n && index < n->children.size() ? SceneObject(n->children[index]) : SceneObject();
}

// Descends one name per part, among direct children only. The first child with a matching name is
// taken without going back: if two children are called "a" and only the second has "b", "a/b"
// finds nothing.
SceneObject SceneObject::Find(std::string_view path) const {
  const Node* cur = N(id_);
  bool stepped = false;
  while (cur && !path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty parts are skipped, so "/a//b" works like "a/b".
    if (part.empty()) continue;
    const Node* next = nullptr;
    for (ObjectId c : cur->children) {
      const Node* cn = N(c);
      if (cn && cn->name == part) {
        next = cn;
        break;
      }
    }
    cur = next;
    stepped = true;
  }
  // A path without any name, such as "" or "/", gives an empty handle rather than this object.
  return cur && stepped ? SceneObject(cur->id) : SceneObject();
}

void SceneObject::Destroy() {
  if (Node* n = N(id_)) Engine::Get().DestroyNode(n);
}

void SceneObject::DestroyChildren() {
  // Loops over the copy from GetChildren, so changes to the child list during destruction do not
  // disturb it.
  for (SceneObject c : GetChildren()) c.Destroy();
}

Vec3 SceneObject::GetLocalPosition() const {
  const Node* n = N(id_);
  return n ? n->localPos : Vec3{};
}

void SceneObject::SetLocalPosition(Vec3 p) {
  if (Node* n = N(id_)) n->localPos = p;
}

Vec3 SceneObject::GetLocalScale() const {
  const Node* n = N(id_);
  return n ? n->localScale : Vec3{};
}

void SceneObject::SetLocalScale(Vec3 s) {
  if (Node* n = N(id_)) n->localScale = s;
}

Space SceneObject::GetSpace() const {
  const Node* n = N(id_);
  return n ? n->space : Space::World;
}

bool SceneObject::IsActiveSelf() const {
  const Node* n = N(id_);
  return n && n->activeSelf;
}

// Needs this object and all its ancestors to be active, unlike IsActiveSelf.
bool SceneObject::IsActiveInHierarchy() const {
  const Node* n = N(id_);
  return n && detail::ActiveInHierarchy(Engine::Get(), n);
}

// Every hide ends the continuations below, even when an ancestor already hid
// the object: showing the ancestor again must not bring them back.
void SceneObject::SetActive(bool active) {
  Node* n = N(id_);
  // Setting the current state again does nothing, so a second hide does not reach OnDeactivated.
  if (!n || n->activeSelf == active) return;
  // Set before the call, so the node already reads as inactive inside OnDeactivated.
  n->activeSelf = active;
  if (!active) Engine::Get().OnDeactivated(n);
}

void SceneObject::SetPicture(std::string path) {
  if (Node* n = N(id_)) n->picture = std::move(path);
}

const std::string& SceneObject::GetPicture() const {
  const Node* n = N(id_);
  return n ? n->picture : kEmpty;
}

void SceneObject::SetGrey(bool grey) {
  if (Node* n = N(id_)) n->grey = grey;
}

bool SceneObject::IsGrey() const {
  const Node* n = N(id_);
  return n && n->grey;
}

void SceneObject::SetColor(Color c) {
  if (Node* n = N(id_)) n->color = c;
}

Color SceneObject::GetColor() const {
  const Node* n = N(id_);
  return n ? n->color : Color{};
}

void SceneObject::SetImageFit(ImageFit fit, Vec2 focus) {
  if (Node* n = N(id_)) {
    n->fit = fit;
    n->fitFocus = focus;
  }
}

ImageFit SceneObject::GetImageFit() const {
  const Node* n = N(id_);
  return n ? n->fit : ImageFit::Stretch;
}

Vec2 SceneObject::GetImageFitFocus() const {
  const Node* n = N(id_);
  return n ? n->fitFocus : Vec2{0.5f, 0.5f};
}

void SceneObject::SetSpriteSize(Vec2 size) {
  if (Node* n = N(id_)) n->spriteSize = size;
}

// The stored value; {0,0} stands for the picture's own size and is not resolved here.
Vec2 SceneObject::GetSpriteSize() const {
  const Node* n = N(id_);
  return n ? n->spriteSize : Vec2{};
}

void SceneObject::SetSortOrder(int order) {
  if (Node* n = N(id_)) n->sortOrder = order;
}

void SceneObject::SetText(std::string utf8) {
  if (Node* n = N(id_)) {
    n->text = std::move(utf8);
    // Stays set even for an empty string, so HasText tells whether text was ever set, not whether
    // there is any to show.
    n->hasText = true;
  }
}

const std::string& SceneObject::GetText() const {
  const Node* n = N(id_);
  return n ? n->text : kEmpty;
}

bool SceneObject::HasText() const {
  const Node* n = N(id_);
  return n && n->hasText;
}

void SceneObject::SetTextStyle(int fontSize, Color color, TextAlign align) {
  if (Node* n = N(id_)) {
    n->fontSize = fontSize;
    n->textColor = color;
    n->align = align;
  }
}

void SceneObject::SetTextColor(Color color) {
  if (Node* n = N(id_)) n->textColor = color;
}

Color SceneObject::GetTextColor() const {
  const Node* n = N(id_);
  return n ? n->textColor : Color{};
}

void SceneObject::SetFontSize(int fontSize) {
  if (Node* n = N(id_)) n->fontSize = fontSize;
}

int SceneObject::GetFontSize() const {
  const Node* n = N(id_);
  return n ? n->fontSize : 0;
}

void SceneObject::SetLayout(const RectLayout& layout) {
  if (Node* n = N(id_)) n->layout = layout;
}

RectLayout SceneObject::GetLayout() const {
  const Node* n = N(id_);
  return n ? n->layout : RectLayout{};
}

// Changes the offsets, not the anchors, so the size is right for the parent's present size and
// stretches with it later. After a layout, GetSize keeps returning the old size until the next
// one.
void SceneObject::SetSize(Vec2 size) {
  Node* n = N(id_);
  if (!n) return;
  const Vec2 parent = Engine::Get().ParentCanvasSize(n);
  RectLayout& l = n->layout;
  const auto axis = [](float aMin, float aMax, float parentLen, float want, float& oMin, float& oMax) {
    // Keeps the midpoint of the offsets, so the box grows or shrinks evenly around its place.
    const float centre = (oMin + oMax) * 0.5f;
    // The anchors already supply part of the length. With anchors 0 to 1 in a parent 800 wide and
    // a wanted width of 600, span is -200 and offsets centred on 0 become 100 and -100.
    const float span = want - (aMax - aMin) * parentLen;
    oMin = centre - span * 0.5f;
    oMax = centre + span * 0.5f;
  };
  axis(l.anchorMin.x, l.anchorMax.x, parent.x, size.x, l.offsetMin.x, l.offsetMax.x);
  axis(l.anchorMin.y, l.anchorMax.y, parent.y, size.y, l.offsetMin.y, l.offsetMax.y);
}

Vec2 SceneObject::GetSize() const {
  const Node* n = N(id_);
  if (!n) return {};
  // The laid-out size includes the local scale, the size caps and the ancestors' fits; the
  // estimate below leaves them out.
  if (n->laidOut) return {n->canvasRect.w, n->canvasRect.h};
  Engine& e = Engine::Get();
  if (n->space == Space::UI && !e.Resolve(n->parent)) return e.CanvasSize();  // the canvas itself
  const Vec2 parent = e.ParentCanvasSize(n);
  const RectLayout& l = n->layout;
  // Anchors 0.25 to 0.75 in a parent 800 wide with offsets 10 and -10 give 400 - 20 = 380.
  return {(l.anchorMax.x - l.anchorMin.x) * parent.x + l.offsetMax.x - l.offsetMin.x,
          (l.anchorMax.y - l.anchorMin.y) * parent.y + l.offsetMax.y - l.offsetMin.y};
}

// Shrinks the children, not the object itself, and needs both sides above zero to have an effect.
void SceneObject::SetContentFit(Vec2 designSize) {
  if (Node* n = N(id_)) n->contentFit = designSize;
}

float SceneObject::UiScale() const {
  const Node* n = N(id_);
  return n ? n->uiScale : 1.0f;
}

int SceneObject::TextPixels() const {
  const Node* n = N(id_);
  if (!n) return 0;
  // Font size 36 at canvas scale 1.5 and uiScale 0.5 gives 27 pixels. Because uiScale comes from
  // the last layout, a new fit shows here only after the next one.
  const float px = static_cast<float>(n->fontSize) * Engine::Get().CanvasScale() * n->uiScale;
  // A hostile font size must not overflow the conversion.
  return px > 0 ? static_cast<int>(std::lround(std::min(px, 4096.0f))) : 0;
}

void SceneObject::SetLayoutGroup(const LayoutGroup& group) {
  if (Node* n = N(id_)) n->group = group;
}

// In screen pixels as of the last layout; a node not yet laid out still has its default rectangle.
Rect SceneObject::ScreenRect() const {
  const Node* n = N(id_);
  return n ? n->screenRect : Rect{};
}

// Replaces the handler and the name together. A non-empty handler also makes the node catch the
// pointer, unless SetRaycastTarget has decided otherwise.
void SceneObject::SetOnClick(std::function<void()> onClick, std::string bindName) {
  if (Node* n = N(id_)) {
    n->onClick = std::move(onClick);
    n->bindName = std::move(bindName);
  }
}

const std::string& SceneObject::GetBindName() const {
  const Node* n = N(id_);
  return n ? n->bindName : kEmpty;
}

bool SceneObject::HasOnClick() const {
  const Node* n = N(id_);
  return n && n->onClick;
}

// Calls the handler directly, without a hit test or a check that the object is active.
void SceneObject::Click() const {
  const Node* n = N(id_);
  if (!n || !n->onClick) return;
  // A copy: the handler may replace its own handler or destroy the object.
  const std::function<void()> fn = n->onClick;
  fn();
}

// Either value replaces the automatic rule in CatchesPointer, so passing false is not the same as
// leaving it unset.
void SceneObject::SetRaycastTarget(bool catches) {
  if (Node* n = N(id_)) n->raycastTarget = catches;
}

void SceneObject::SetOnBeginDrag(std::function<void(Vec2)> cb) {
  if (Node* n = N(id_)) n->onBeginDrag = std::move(cb);
}

void SceneObject::SetOnEndDrag(std::function<void(Vec2)> cb) {
  if (Node* n = N(id_)) n->onEndDrag = std::move(cb);
}

// Calling it again replaces the handler and keeps the current value.
void SceneObject::MakeSlider(std::function<void(float)> onChange) {
  if (Node* n = N(id_)) {
    n->isSlider = true;
    n->onSliderChange = std::move(onChange);
  }
}

// The same condition DispatchPointer uses to choose what a drag moves.
bool SceneObject::IsDragTarget() const {
  const Node* n = N(id_);
  return n && (n->onBeginDrag || n->onEndDrag || n->isScroll);
}

// Does not call onSliderChange, so code can update the slider without triggering its own handler.
void SceneObject::SetSliderValue(float v) {
  if (Node* n = N(id_)) n->sliderValue = detail::Clamp01(v);
}

float SceneObject::GetSliderValue() const {
  const Node* n = N(id_);
  return n ? n->sliderValue : 0.0f;
}

bool SceneObject::IsSlider() const {
  const Node* n = N(id_);
  return n != nullptr && n->isSlider;
}

// Acts like a press on the slider: the handler runs even when the value has not changed.
void SceneObject::DragSliderTo(float v) const {
  Node* n = N(id_);
  if (n == nullptr || !n->isSlider) return;
  n->sliderValue = detail::Clamp01(v);
  if (n->onSliderChange) {
    const auto fn = n->onSliderChange;  // a copy: the handler may replace it
    fn(n->sliderValue);
  }
}

void SceneObject::MakeScrollContainer() {
  if (Node* n = N(id_)) n->isScroll = true;
}

bool SceneObject::IsScrollContainer() const {
  const Node* n = N(id_);
  return n != nullptr && n->isScroll;
}

// The upper bound depends on the content and is applied at the next layout.
void SceneObject::SetScrollOffset(float canvasUnits) {
  if (Node* n = N(id_)) n->scrollOffset = std::max(0.0f, canvasUnits);
}

// May exceed the content's range until the next layout clamps it.
float SceneObject::GetScrollOffset() const {
  const Node* n = N(id_);
  return n ? n->scrollOffset : 0.0f;
}

Component* SceneObject::AddComponentImpl(std::unique_ptr<Component> c, std::type_index type) {
  Node* n = N(id_);
  if (!n || !c) return nullptr;
  // Taken before the move below empties c. The node owns the component, so the returned pointer
  // lives only as long as the node keeps it.
  Component* raw = c.get();
  // Set before Awake, so the component can use its owner there.
  raw->owner_ = *this;
  n->components.emplace_back(type, std::move(c));
  // Queued before Awake, so components that Awake itself adds come later in the list than this
  // one.
  Engine::Get().pendingStart_.emplace_back(id_, raw);
  raw->Awake();
  return raw;
}

// Compares with the exact type given when the component was added, so asking for a base class
// finds nothing. Of several with the same type, the one added first is returned.
Component* SceneObject::GetComponentImpl(std::type_index type) const {
  const Node* n = N(id_);
  if (!n) return nullptr;
  for (const auto& [t, c] : n->components) {
    if (t == type) return c.get();
  }
  return nullptr;
}

}  // namespace eng
