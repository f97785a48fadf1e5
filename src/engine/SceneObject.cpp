// SceneObject: every call resolves the handle first, so a stale handle is a
// quiet no-op rather than a dangling pointer.
#include <algorithm>
#include <cmath>

#include "engine/EngineInternal.h"

namespace eng {

namespace {

// The string getters return a reference, so a stale handle needs a string that outlives the call.
const std::string kEmpty;

// Also null when no engine exists, so handles used after it is gone do nothing. Callers test the
// result before touching the node or Engine::Get().
Node* N(ObjectId id) { return Engine::Exists() ? EngineAccess::Resolve(Engine::Get(), id) : nullptr; }

}  // namespace

// A change that shows while the node is shown, and one that also moves it
// or what lies below it.
void SceneObject::Seen(Node* n) { Engine::Get().NoteChange(n); }
void SceneObject::Moved(Node* n) {
  Engine& e = Engine::Get();
  e.MarkLayout(n);
  e.NoteChange(n);
}

namespace {

// Sets a field and tells whether it changed.
template <class T, class U>
bool Assign(T& field, U&& value) {
  // An equal value is left alone and reported as no change, which lets the setters below skip the
  // redraw or layout mark.
  if (field == value) return false;
  field = std::forward<U>(value);
  return true;
}

}  // namespace

bool SceneObject::IsValid() const { return N(id_) != nullptr; }

const std::string& SceneObject::GetName() const {
  const Node* n = N(id_);
  return n ? n->name : kEmpty;
}

// Marks neither a change nor the layout; the new name matters to later Find calls, which compare
// it.
void SceneObject::SetName(std::string name) {
  if (Node* n = N(id_)) n->name = std::move(name);
}

SceneObject SceneObject::GetParent() const {
  const Node* n = N(id_);
  // The stored parent id is resolved too, so a parent that is gone gives an empty handle and not a
  // stale one.
  return n && N(n->parent) ? SceneObject(n->parent) : SceneObject();
}

// Moves the object to the end of the new parent's children, or of the roots when the given handle
// is empty or stale. Setting the parent it already has also moves it to the end of that list.
void SceneObject::SetParent(SceneObject parent) {
  Node* n = N(id_);
  if (!n) return;
  Engine& e = Engine::Get();
  Node* p = N(parent.Id());
  // Starts at the new parent itself, so making an object its own parent is refused as well.
  for (const Node* a = p; a; a = N(a->parent)) {
    if (a == n) return;  // would hang the object below itself
  }
  Node* old = N(n->parent);
  if (!p && !old) return;  // already a root: keep its place
  // Taken before the links change, because it depends on the ancestors; the last line compares it
  // with the state under the new parent.
  const bool wasActive = detail::ActiveInHierarchy(e, n);
  if (wasActive) e.NoteAnyChange();
  if (old) {
    std::erase(old->children, n->id);
    e.MarkArrangement(old);
  } else {
    // A node whose parent does not resolve is kept in the root list, so that is where it must be
    // taken out.
    std::erase(e.roots_, n->id);
  }
  if (p) {
    n->parent = p->id;
    p->children.push_back(n->id);
  } else {
    n->parent = 0;
    e.roots_.push_back(n->id);
  }
  // Comes after the relinking, so the marks are made with the new parent in place.
  Moved(n);
  // Moving a shown object below a hidden one counts as hiding it, although its own activeSelf
  // stays true.
  if (wasActive && !detail::ActiveInHierarchy(e, n)) e.OnDeactivated(n);
}

// A snapshot of handles in child order. The ids are not resolved here; each handle is checked when
// it is used.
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

// Goes down one level per part of the path and takes the first child with that name, without going
// back: if two children are called "a", "a/b" looks for "b" only below the first. Empty parts are
// skipped, so "/a//b" finds the same as "a/b".
SceneObject SceneObject::Find(std::string_view path) const {
  const Node* cur = N(id_);
  bool stepped = false;
  while (cur && !path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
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
  // A path that is empty or only slashes never steps down; it gives an empty handle, not this
  // object.
  return cur && stepped ? SceneObject(cur->id) : SceneObject();
}

void SceneObject::Destroy() {
  if (Node* n = N(id_)) Engine::Get().DestroyNode(n);
}

void SceneObject::DestroyChildren() {
  // Loops over the copy from GetChildren, so changes to the node's own child list during
  // destruction cannot upset the loop.
  for (SceneObject c : GetChildren()) c.Destroy();
}

Vec3 SceneObject::GetLocalPosition() const {
  const Node* n = N(id_);
  return n ? n->localPos : Vec3{};
}

void SceneObject::SetLocalPosition(Vec3 p) {
  Node* n = N(id_);
  if (!n || !Assign(n->localPos, p)) return;
  // A UI object's position shifts its rectangle; a World object is placed
  // as it is drawn.
  if (n->space == Space::UI) Moved(n);
  else Seen(n);
}

Vec3 SceneObject::GetLocalScale() const {
  const Node* n = N(id_);
  return n ? n->localScale : Vec3{};
}

void SceneObject::SetLocalScale(Vec3 s) {
  Node* n = N(id_);
  if (!n || !Assign(n->localScale, s)) return;
  if (n->space == Space::UI) Moved(n);
  else Seen(n);
}

Space SceneObject::GetSpace() const {
  const Node* n = N(id_);
  return n ? n->space : Space::World;
}

bool SceneObject::IsActiveSelf() const {
  const Node* n = N(id_);
  return n && n->activeSelf;
}

bool SceneObject::IsActiveInHierarchy() const {
  const Node* n = N(id_);
  return n && detail::ActiveInHierarchy(Engine::Get(), n);
}

// Every hide ends the continuations below, even when an ancestor already hid
// the object: showing the ancestor again must not bring them back.
void SceneObject::SetActive(bool active) {
  Node* n = N(id_);
  if (!n || n->activeSelf == active) return;
  Engine& e = Engine::Get();
  // Seen through the parent: the node itself is what goes or comes.
  if (Node* p = N(n->parent)) {
    e.NoteChange(p);
    e.MarkArrangement(p);
  } else {
    // A root has no parent to note the change through.
    e.NoteAnyChange();
  }
  n->activeSelf = active;
  if (active) e.MarkLayout(n);
  // Runs after the flag has flipped, so code reached from here already finds the object hidden.
  if (!active) e.OnDeactivated(n);
}

void SceneObject::SetPicture(std::string path) {
  Node* n = N(id_);
  if (n && Assign(n->picture, std::move(path))) Seen(n);
}

const std::string& SceneObject::GetPicture() const {
  const Node* n = N(id_);
  return n ? n->picture : kEmpty;
}

void SceneObject::SetGrey(bool grey) {
  Node* n = N(id_);
  if (n && Assign(n->grey, grey)) Seen(n);
}

bool SceneObject::IsGrey() const {
  const Node* n = N(id_);
  return n && n->grey;
}

void SceneObject::SetColor(Color c) {
  Node* n = N(id_);
  if (n && Assign(n->color, c)) Seen(n);
}

Color SceneObject::GetColor() const {
  const Node* n = N(id_);
  return n ? n->color : Color{};
}

void SceneObject::SetImageFit(ImageFit fit, Vec2 focus) {
  Node* n = N(id_);
  if (!n) return;
  const bool a = Assign(n->fit, fit);
  // Assign stands to the left of ||, so the focus is stored even when the fit has already changed;
  // the other way round it would be skipped.
  if (Assign(n->fitFocus, focus) || a) Seen(n);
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
  Node* n = N(id_);
  if (n && Assign(n->spriteSize, size)) Seen(n);
}

Vec2 SceneObject::GetSpriteSize() const {
  const Node* n = N(id_);
  return n ? n->spriteSize : Vec2{};
}

void SceneObject::SetSortOrder(int order) {
  Node* n = N(id_);
  if (n && Assign(n->sortOrder, order)) Seen(n);
}

void SceneObject::SetText(std::string utf8) {
  Node* n = N(id_);
  if (!n) return;
  // True when the object had no text until now. A first SetText("") leaves the string equal but
  // still turns hasText on, and so must count as a change.
  const bool had = Assign(n->hasText, true);
  if (Assign(n->text, std::move(utf8)) || had) Seen(n);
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
  Node* n = N(id_);
  if (!n) return;
  const bool a = Assign(n->fontSize, fontSize);
  const bool b = Assign(n->textColor, color);
  // The last Assign comes first here too, so all three fields are stored before the results are
  // joined.
  if (Assign(n->align, align) || a || b) Seen(n);
}

void SceneObject::SetTextColor(Color color) {
  Node* n = N(id_);
  if (n && Assign(n->textColor, color)) Seen(n);
}

Color SceneObject::GetTextColor() const {
  const Node* n = N(id_);
  return n ? n->textColor : Color{};
}

void SceneObject::SetFontSize(int fontSize) {
  Node* n = N(id_);
  if (n && Assign(n->fontSize, fontSize)) Seen(n);
}

int SceneObject::GetFontSize() const {
  const Node* n = N(id_);
  return n ? n->fontSize : 0;
}

void SceneObject::SetLayout(const RectLayout& layout) {
  Node* n = N(id_);
  if (n && Assign(n->layout, layout)) Moved(n);
}

RectLayout SceneObject::GetLayout() const {
  const Node* n = N(id_);
  return n ? n->layout : RectLayout{};
}

// Reaches the size by changing the offsets only; the anchors and the midpoint between the offsets
// stay. With anchors apart, the size holds for the parent's present size and stretches with it
// later.
void SceneObject::SetSize(Vec2 size) {
  Node* n = N(id_);
  if (!n) return;
  const Vec2 parent = Engine::Get().ParentCanvasSize(n);
  RectLayout& l = n->layout;
  const auto axis = [](float aMin, float aMax, float parentLen, float want, float& oMin, float& oMax) {
    const float centre = (oMin + oMax) * 0.5f;
    // The anchors already span part of the parent, and the offsets supply the rest. With anchors 0
    // and 1, a parent of 1000, a wanted 800 and offsets centred on 0, span is -200 and the offsets
    // become 100 and -100.
    const float span = want - (aMax - aMin) * parentLen;
    oMin = centre - span * 0.5f;
    oMax = centre + span * 0.5f;
  };
  axis(l.anchorMin.x, l.anchorMax.x, parent.x, size.x, l.offsetMin.x, l.offsetMax.x);
  axis(l.anchorMin.y, l.anchorMax.y, parent.y, size.y, l.offsetMin.y, l.offsetMax.y);
  Moved(n);
}

Vec2 SceneObject::GetSize() const {
  const Node* n = N(id_);
  if (!n) return {};
  // Layout is brought up to date on demand, so a size read straight after a setter is not the old
  // one.
  Engine::Get().EnsureLaidOut(n);
  if (n->laidOut) return {n->canvasRect.w, n->canvasRect.h};
  Engine& e = Engine::Get();
  if (n->space == Space::UI && !e.Resolve(n->parent)) return e.CanvasSize();  // the canvas itself
  const Vec2 parent = e.ParentCanvasSize(n);
  const RectLayout& l = n->layout;
  // The inverse of SetSize, for a node that has no laid-out rectangle: anchor span times parent
  // length plus the difference of the offsets, as in 1 * 1000 - 100 - 100 = 800.
  return {(l.anchorMax.x - l.anchorMin.x) * parent.x + l.offsetMax.x - l.offsetMin.x,
          (l.anchorMax.y - l.anchorMin.y) * parent.y + l.offsetMax.y - l.offsetMin.y};
}

void SceneObject::SetContentFit(Vec2 designSize) {
  Node* n = N(id_);
  if (n && Assign(n->contentFit, designSize)) Moved(n);
}

float SceneObject::UiScale() const {
  const Node* n = N(id_);
  // The neutral factor, so a caller that multiplies by it is unaffected by a stale handle.
  if (!n) return 1.0f;
  Engine::Get().EnsureLaidOut(n);
  return n->uiScale;
}

int SceneObject::TextPixels() const {
  const Node* n = N(id_);
  if (!n) return 0;
  Engine::Get().EnsureLaidOut(n);
  // Font size 24 at a canvas scale of 1.5 and a uiScale of 1 gives 36 pixels. A product that is
  // zero, negative or NaN fails the px > 0 test below and returns 0.
  const float px = static_cast<float>(n->fontSize) * Engine::Get().CanvasScale() * n->uiScale;
  // A hostile font size must not overflow the conversion.
  return px > 0 ? static_cast<int>(std::lround(std::min(px, 4096.0f))) : 0;
}

void SceneObject::SetLayoutGroup(const LayoutGroup& group) {
  Node* n = N(id_);
  if (n && Assign(n->group, group)) Moved(n);
}

Rect SceneObject::ScreenRect() const {
  const Node* n = N(id_);
  if (!n) return {};
  Engine::Get().EnsureLaidOut(n);
  return n->screenRect;
}

// Replaces handler and bind name together. An empty function removes the handler, after which
// HasOnClick is false and Click does nothing.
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

// Does not ask whether the object is active; a caller to whom that matters has to check first.
void SceneObject::Click() const {
  const Node* n = N(id_);
  if (!n || !n->onClick) return;
  // A copy: the handler may replace its own handler or destroy the object.
  const std::function<void()> fn = n->onClick;
  // The node may be gone once this returns, so nothing may use n after it.
  fn();
}

void SceneObject::SetRaycastTarget(bool catches) {
  if (Node* n = N(id_)) n->raycastTarget = catches;
}

void SceneObject::SetOnBeginDrag(std::function<void(Vec2)> cb) {
  if (Node* n = N(id_)) n->onBeginDrag = std::move(cb);
}

// Narrower than IsDragTarget: an end-drag handler alone, or being a scroll container, does not
// make an object a control.
bool SceneObject::IsControl() const {
  const Node* n = N(id_);
  return n != nullptr && (n->onClick || n->onBeginDrag);
}

void SceneObject::SetOnEndDrag(std::function<void(Vec2)> cb) {
  if (Node* n = N(id_)) n->onEndDrag = std::move(cb);
}

// Calling it again swaps the callback and keeps the current value.
void SceneObject::MakeSlider(std::function<void(float)> onChange) {
  if (Node* n = N(id_)) {
    n->isSlider = true;
    n->onSliderChange = std::move(onChange);
  }
}

bool SceneObject::IsDragTarget() const {
  const Node* n = N(id_);
  return n && (n->onBeginDrag || n->onEndDrag || n->isScroll);
}

void SceneObject::SetSliderValue(float v) {
  Node* n = N(id_);
  // Clamped before the comparison, so 1.5 on a slider already at 1 is no change. The change
  // callback is not called, so a handler may set the value without calling itself again.
  if (n && Assign(n->sliderValue, detail::Clamp01(v))) Seen(n);
}

float SceneObject::GetSliderValue() const {
  const Node* n = N(id_);
  return n ? n->sliderValue : 0.0f;
}

bool SceneObject::IsSlider() const {
  const Node* n = N(id_);
  return n != nullptr && n->isSlider;
}

// The path that reports to the callback: it runs on each call, even when the clamped value is the
// same as before, and is given the clamped value.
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
  Node* n = N(id_);
  // Only the first call marks the layout; repeating it does nothing.
  if (n && Assign(n->isScroll, true)) Moved(n);
}

bool SceneObject::IsScrollContainer() const {
  const Node* n = N(id_);
  return n != nullptr && n->isScroll;
}

// The upper bound depends on the content and is applied at the next layout.
void SceneObject::SetScrollOffset(float canvasUnits) {
  Node* n = N(id_);
  // The order of the arguments matters: std::max returns its first unless the second is greater,
  // so a NaN offset becomes 0 like a negative one.
  if (n && Assign(n->scrollOffset, std::max(0.0f, canvasUnits))) Moved(n);
}

float SceneObject::GetScrollOffset() const {
  const Node* n = N(id_);
  return n ? n->scrollOffset : 0.0f;
}

// The node takes ownership and the returned pointer is only borrowed. With a stale handle the
// component is destroyed on return and the result is null.
Component* SceneObject::AddComponentImpl(std::unique_ptr<Component> c, std::type_index type) {
  Node* n = N(id_);
  if (!n || !c) return nullptr;
  Component* raw = c.get();
  // Owner and storage are set before Awake, so a component can already reach its object there and
  // find itself through GetComponentImpl. The raw pointer stays good when the vector grows, since
  // only the unique_ptr moves.
  raw->owner_ = *this;
  n->components.emplace_back(type, std::move(c));
  Engine::Get().pendingStart_.emplace_back(id_, raw);
  raw->Awake();
  return raw;
}

Component* SceneObject::GetComponentImpl(std::type_index type) const {
  const Node* n = N(id_);
  if (!n) return nullptr;
  for (const auto& [t, c] : n->components) {
    // Matches exactly the type a component was added under, so asking for a base class does not
    // find a derived one. With two of the same type, the one added first is returned.
    if (t == type) return c.get();
  }
  return nullptr;
}

}  // namespace eng
