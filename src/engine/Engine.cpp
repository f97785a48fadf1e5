// Object lifetime, frames, scenes, templates, components, timed continuations
// and tweens.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "engine/EngineInternal.h"

namespace eng {

namespace {

Engine* g_current = nullptr;

std::string_view LastPathPart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string DefaultDataDir() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    std::error_code ec;
    base = std::filesystem::temp_directory_path(ec);
    if (ec) base = ".";
  }
  return (base / "pilgrim-studio" / "pilgrim").string();
}

Engine::Engine(std::unique_ptr<Platform> platform, EngineOptions options)
    : platform_(std::move(platform)), options_(std::move(options)) {
  nodes_.emplace_back();  // slot 0 stands for "no object"
  generations_.push_back(0);
  serials_.push_back(0);
  screenSize_ = platform_->ScreenSize();
  dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
  g_current = this;
  PrepareDataDir();
}

Engine::~Engine() {
  // Components may touch the engine from OnDestroy and their destructors, so
  // it stays reachable until the tree is gone. OnDestroy may even create
  // objects; a few rounds catch those.
  for (int round = 0; round < 8 && !roots_.empty(); ++round) {
    const std::vector<ObjectId> roots = roots_;
    for (ObjectId id : roots) DestroyNode(Resolve(id));
  }
  timers_.clear();
  tweens_.clear();
  pendingStart_.clear();
  ReleaseDead();
  if (g_current == this) g_current = nullptr;
}

Engine& Engine::Get() { return *g_current; }
bool Engine::Exists() { return g_current != nullptr; }

Node* Engine::Resolve(ObjectId id) const {
  const uint32_t slot = detail::SlotOf(id);
  if (slot == 0 || slot >= nodes_.size()) return nullptr;
  Node* n = nodes_[slot].get();
  if (!n || n->id != id || n->dead) return nullptr;
  return n;
}

// --- Frames -----------------------------------------------------------------

bool Engine::Frame() { return Frame(platform_->PollInput(NextFrameDue())); }

double Engine::NextFrameDue() const {
  if (lastChanged_ || frameRequested_ || !tweens_.empty() || pendingScene_ || !pendingStart_.empty()) return 0;
  double next = std::numeric_limits<double>::infinity();
  for (const auto& t : timers_) next = std::min(next, t->deadline - time_);
  return std::max(0.0, next);
}

bool Engine::ShownInHierarchy(const Node* n) const { return n && detail::ActiveInHierarchy(*this, n); }

bool Engine::Frame(const InputFrame& input) { return RunFrame(input, std::nullopt); }

bool Engine::Frame(const InputFrame& input, float seconds, float wallSeconds) {
  return RunFrame(input, std::pair{seconds, wallSeconds});
}

bool Engine::RunFrame(const InputFrame& input, std::optional<std::pair<float, float>> length) {
  ApplyPendingLoad();
  input_ = input;
  frameRequested_ = false;
  if (input_.resized && !(*input_.resized == screenSize_)) {
    screenSize_ = *input_.resized;
    layoutAll_ = true;
    changed_ = true;
  }
  if (input_.redraw) changed_ = true;
  if (length) {
    deltaTime_ = length->first;
    elapsedDeltaTime_ = length->second;
  } else {
    deltaTime_ = platform_->FrameSeconds();
    elapsedDeltaTime_ = platform_->ElapsedSeconds().value_or(deltaTime_);
  }
  time_ += deltaTime_;
  ++frameCount_;
  frameBegun.Emit(input_, deltaTime_, elapsedDeltaTime_);
  if (input_.quit) {
    leaving.Emit(Leave::Close);
    return false;
  }
  if (input_.background) leaving.Emit(Leave::Background);
  if (input_.KeyDown(Key::Fullscreen)) {
    fullscreen_ = !fullscreen_;
    platform_->SetFullscreen(fullscreen_);
  }
  UpdateLayout();
  DispatchPointer();
  StartNewComponents();
  RunUpdates(deltaTime_);
  DispatchPointerUp();
  RunTweens(deltaTime_);
  RunTimers();
  ApplyPendingLoad();
  StartNewComponents();
  ReleaseDead();
  // Again: a scene loaded or a window built during this frame is drawn where
  // its layout puts it, not at the corner of an unlaid rectangle.
  UpdateLayout();
  const bool changed = changed_;
  changed_ = false;
  lastChanged_ = changed;
  if (changed) ++drawn_;
  platform_->Render(*this, changed);
  return true;
}

void Engine::RunUpdates(float dt) {
  // Snapshot: components added or objects destroyed during an Update must not
  // disturb the walk. Component pointers are only followed while their owner
  // resolves, and a live owner keeps its components.
  // Kept from frame to frame, so a frame allocates nothing for its walk.
  std::vector<std::pair<ObjectId, Component*>>& order = updateOrder_;
  std::vector<ObjectId>& stack = walkStack_;
  order.clear();
  stack.assign(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    Node* n = Resolve(stack.back());
    stack.pop_back();
    if (!n || !n->activeSelf) continue;
    for (auto& [type, c] : n->components) {
      if (c->started_) order.emplace_back(n->id, c.get());
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(*it);
  }
  for (auto& [id, c] : order) {
    Node* n = Resolve(id);
    if (n && detail::ActiveInHierarchy(*this, n)) c->Update(dt);
  }
}

void Engine::StartNewComponents() {
  // Starts may add components; those start in the same pass.
  for (int round = 0; round < 64 && !pendingStart_.empty(); ++round) {
    std::vector<std::pair<ObjectId, Component*>> batch;
    batch.swap(pendingStart_);
    for (auto& [id, c] : batch) {
      if (!Resolve(id) || c->started_) continue;
      c->started_ = true;
      c->Start();
    }
  }
}

void Engine::ReleaseDead() {
  // Destructors of components may destroy further objects.
  while (!graveyard_.empty()) {
    std::vector<std::unique_ptr<Node>> dead;
    dead.swap(graveyard_);
    dead.clear();
  }
}

// --- Objects ----------------------------------------------------------------

SceneObject Engine::CreateObject(std::string name, SceneObject parent, Space space) {
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(nodes_.size());
    nodes_.emplace_back();
    generations_.push_back(1);
    serials_.push_back(0);
  }
  auto node = std::make_unique<Node>();
  node->id = (static_cast<ObjectId>(generations_[slot]) << 32) | slot;
  node->name = std::move(name);
  node->space = space;
  serials_[slot] = nextSerial_++;
  if (Node* p = Resolve(parent.Id())) {
    node->parent = p->id;
    p->children.push_back(node->id);
  } else {
    roots_.push_back(node->id);
  }
  node->bornPass = layoutPasses_;
  const ObjectId id = node->id;
  Node* raw = node.get();
  nodes_[slot] = std::move(node);
  MarkLayout(raw);
  MarkArrangement(Resolve(raw->parent));
  NoteChange(raw);
  return SceneObject(id);
}

// The subtree dies at once; OnDestroy then runs children before parents (the
// reverse of depth-first creation order), so a parent's OnDestroy still finds
// its children's state untouched by a later sibling.
void Engine::DestroyNode(Node* n) {
  if (!n || n->dead) return;
  NoteChange(n);
  if (Node* p = Resolve(n->parent)) {
    std::erase(p->children, n->id);
    MarkArrangement(p);
  } else {
    std::erase(roots_, n->id);
  }
  std::vector<Node*> subtree;
  std::vector<Node*> stack{n};
  while (!stack.empty()) {
    Node* cur = stack.back();
    stack.pop_back();
    subtree.push_back(cur);
    for (auto it = cur->children.rbegin(); it != cur->children.rend(); ++it) {
      if (Node* c = Resolve(*it)) stack.push_back(c);
    }
  }
  for (Node* cur : subtree) {
    cur->dead = true;
    const uint32_t slot = detail::SlotOf(cur->id);
    graveyard_.push_back(std::move(nodes_[slot]));
    ++generations_[slot];
    if (generations_[slot] == 0) generations_[slot] = 1;
    serials_[slot] = 0;
    freeSlots_.push_back(slot);
  }
  std::erase_if(timers_, [this](const std::unique_ptr<Timer>& t) { return !Resolve(t->owner); });
  std::erase_if(tweens_, [this](const std::unique_ptr<Tween>& t) { return !Resolve(t->obj); });
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    Node* cur = *it;
    for (size_t i = 0; i < cur->components.size(); ++i) cur->components[i].second->OnDestroy();
  }
}

void Engine::OnDeactivated(Node* n) {
  std::vector<Node*> stack{n};
  while (!stack.empty()) {
    Node* cur = stack.back();
    stack.pop_back();
    ++cur->activationEpoch;
    for (ObjectId c : cur->children) {
      if (Node* cn = Resolve(c)) stack.push_back(cn);
    }
  }
  std::erase_if(timers_, [this](const std::unique_ptr<Timer>& t) {
    const Node* o = Resolve(t->owner);
    return !o || o->activationEpoch != t->epoch;
  });
}

const std::vector<ObjectId>& Engine::SortedRoots() const {
  // Drawn and hit in this order: by sort order, then creation, so a layer of
  // windows made at start stays above the UI of every scene loaded later.
  // An insertion sort: stable, in place, and the list is short.
  sortedRoots_.clear();
  for (ObjectId id : roots_) {
    const Node* n = Resolve(id);
    const int order = n ? n->sortOrder : 0;
    auto at = sortedRoots_.end();
    while (at != sortedRoots_.begin()) {
      const Node* prev = Resolve(*(at - 1));
      if ((prev ? prev->sortOrder : 0) <= order) break;
      --at;
    }
    sortedRoots_.insert(at, id);
  }
  return sortedRoots_;
}

std::vector<SceneObject> Engine::Roots() const {
  std::vector<SceneObject> out;
  out.reserve(roots_.size());
  for (ObjectId id : SortedRoots()) out.emplace_back(id);
  return out;
}

std::vector<SceneObject> Engine::FindAll(std::string_view name) const {
  std::vector<std::pair<uint64_t, ObjectId>> found;
  for (const auto& n : nodes_) {
    if (n && !n->dead && n->name == name) found.emplace_back(serials_[detail::SlotOf(n->id)], n->id);
  }
  std::sort(found.begin(), found.end());
  std::vector<SceneObject> out;
  out.reserve(found.size());
  for (auto& f : found) out.emplace_back(f.second);
  return out;
}

// --- Scenes -------------------------------------------------------------------

void Engine::RegisterScene(std::string name, std::function<void()> build) {
  for (auto& s : scenes_) {
    if (s.first == name) {
      s.second = std::move(build);
      return;
    }
  }
  scenes_.emplace_back(std::move(name), std::move(build));
}

void Engine::LoadScene(std::string name) {
  // The scene being left stops at the request, not at the load: nothing of
  // it (a step of the hero falling due later in this frame, an update, a
  // continuation scheduled meanwhile) may act after the game has moved on,
  // whoever asked for the load and whatever it changed first. A request for
  // a scene nobody registered keeps the old one, running.
  const bool known = std::any_of(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.first == name; });
  if (known) {
    for (ObjectId id : roots_) {
      Node* n = Resolve(id);
      if (n == nullptr || n->persistent || !n->activeSelf) continue;
      n->activeSelf = false;
      OnDeactivated(n);
    }
  }
  pendingScene_ = std::move(name);
}

void Engine::ApplyPendingLoad() {
  if (!pendingScene_) return;
  const std::string name = std::move(*pendingScene_);
  pendingScene_.reset();
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.first == name; });
  if (it == scenes_.end()) {
    Log("unknown scene: " + name);
    return;
  }
  // A copy, taken before anything runs: the old scene's OnDestroy or the new
  // build may register scenes and so move the table.
  const std::function<void()> build = it->second;
  // Rounds, because an OnDestroy may create objects of its own; they belong
  // to the scene that is going.
  for (int round = 0; round < 8; ++round) {
    bool any = false;
    const std::vector<ObjectId> roots = roots_;
    for (ObjectId id : roots) {
      Node* n = Resolve(id);
      if (n && !n->persistent) {
        DestroyNode(n);
        any = true;
      }
    }
    if (!any) break;
  }
  loadedScene_ = name;
  if (build) build();
  StartNewComponents();
}

void Engine::MarkPersistent(SceneObject root) {
  if (Node* n = Resolve(root.Id())) n->persistent = true;
}

// --- Templates ----------------------------------------------------------------

void Engine::RegisterTemplate(std::string name, TemplateBuilder builder) {
  for (auto& t : templates_) {
    if (t.first == name) {
      t.second = std::move(builder);
      return;
    }
  }
  templates_.emplace_back(std::move(name), std::move(builder));
}

bool Engine::HasTemplate(const std::string& name) const {
  return std::any_of(templates_.begin(), templates_.end(), [&](const auto& t) { return t.first == name; });
}

SceneObject Engine::Instantiate(const std::string& templateName, SceneObject parent) {
  for (const auto& t : templates_) {
    if (t.first == templateName && t.second) {
      const TemplateBuilder builder = t.second;  // the builder may register templates
      return builder(parent);
    }
  }
  if (templateFallback_) {
    const TemplateFallback fallback = templateFallback_;  // it may set another
    if (SceneObject obj = fallback(templateName, parent)) return obj;
  }
  if (unknownTemplates_.insert(templateName).second) Log("unknown template: " + templateName);
  return CreateObject(std::string(LastPathPart(templateName)), parent, Space::World);
}

void Engine::SetTemplateFallback(TemplateFallback fallback) { templateFallback_ = std::move(fallback); }

std::vector<SceneObject> Engine::FindBound(std::string_view bindName) const {
  std::vector<std::pair<uint64_t, ObjectId>> found;
  for (const auto& n : nodes_) {
    if (n && !n->dead && n->bindName == bindName) found.emplace_back(serials_[detail::SlotOf(n->id)], n->id);
  }
  std::sort(found.begin(), found.end());
  std::vector<SceneObject> out;
  out.reserve(found.size());
  for (auto& f : found) out.emplace_back(f.second);
  return out;
}

void Engine::RegisterShader(std::string name, ShaderLook look) {
  for (auto& s : shaders_) {
    if (s.first == name) {
      s.second = look;
      return;
    }
  }
  shaders_.emplace_back(std::move(name), look);
}

void SceneObject::SetMaterial(std::string_view shader) {
  if (!IsValid()) return;
  Engine& e = Engine::Get();
  bool grey = false;
  if (!shader.empty()) {
    auto it = std::find_if(e.shaders_.begin(), e.shaders_.end(), [&](const auto& s) { return s.first == shader; });
    if (it != e.shaders_.end()) {
      grey = it->second == Engine::ShaderLook::Grey;
    } else if (e.unknownShaders_.insert(std::string(shader)).second) {
      e.Log("unknown shader: " + std::string(shader));
    }
  }
  SetGrey(grey);
}

void Engine::SetCameraViewHeight(float units) {
  // A height of nothing (or NaN) would divide every tap by zero.
  if (units > 0 && units < 1e9f && units != cameraViewHeight_) {
    cameraViewHeight_ = units;
    changed_ = true;
  }
}

void Engine::SetWorldVeil(float opacity) {
  const float v = opacity > 0 ? (opacity < 1 ? opacity : 1.0f) : 0.0f;  // NaN is none
  if (v != worldVeil_) {
    worldVeil_ = v;
    changed_ = true;
  }
}

// --- Timed continuations and tweens ---------------------------------------------

TimerId Engine::After(SceneObject owner, float seconds, std::function<void()> fn) {
  const Node* n = Resolve(owner.Id());
  if (!n || !fn) return {};
  auto t = std::make_unique<Timer>();
  t->id = nextTimer_++;
  t->owner = n->id;
  t->epoch = n->activationEpoch;
  t->deadline = time_ + seconds;
  t->fn = std::move(fn);
  const TimerId id{t->id};
  timers_.push_back(std::move(t));
  return id;
}

void Engine::Cancel(TimerId id) {
  std::erase_if(timers_, [&](const std::unique_ptr<Timer>& t) { return t->id == id.value; });
}

bool Engine::IsPending(TimerId id) const {
  for (const auto& t : timers_) {
    if (t->id != id.value) continue;
    const Node* o = Resolve(t->owner);
    return o && o->activationEpoch == t->epoch;
  }
  return false;
}

void Engine::RunTimers() {
  // Callbacks schedule and cancel timers: work from a snapshot of the due
  // ones and take each out of the list just before it runs. Timers scheduled
  // by these callbacks wait for the next frame even when already due.
  const double now = time_ + 1e-6;
  std::vector<std::pair<double, uint64_t>>& due = dueTimers_;
  due.clear();
  for (const auto& t : timers_) {
    if (t->deadline <= now) due.emplace_back(t->deadline, t->id);
  }
  std::sort(due.begin(), due.end());
  for (const auto& [deadline, id] : due) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [id = id](const auto& t) { return t->id == id; });
    if (it == timers_.end()) continue;
    std::unique_ptr<Timer> t = std::move(*it);
    timers_.erase(it);
    const Node* o = Resolve(t->owner);
    if (!o || o->activationEpoch != t->epoch || !detail::ActiveInHierarchy(*this, o)) continue;
    t->fn();
  }
}

void Engine::MoveTo(SceneObject obj, Vec3 target, float seconds) {
  Node* n = Resolve(obj.Id());
  if (!n) return;
  auto tw = std::make_unique<Tween>();
  tw->obj = n->id;
  tw->start = n->localPos;
  tw->target = target;
  tw->seconds = seconds;
  for (auto& existing : tweens_) {
    if (existing->obj == n->id) {
      existing = std::move(tw);
      return;
    }
  }
  tweens_.push_back(std::move(tw));
}

bool Engine::IsMoving(SceneObject obj) const {
  return Resolve(obj.Id()) &&
         std::any_of(tweens_.begin(), tweens_.end(), [&](const auto& t) { return t->obj == obj.Id(); });
}

void Engine::RunTweens(float dt) {
  for (size_t i = 0; i < tweens_.size();) {
    Tween& tw = *tweens_[i];
    Node* n = Resolve(tw.obj);
    if (!n) {
      tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    tw.elapsed += dt;
    const float f = tw.seconds <= 0 ? 1.0f : std::min(1.0f, tw.elapsed / tw.seconds);
    const bool done = f >= 1.0f;
    const Vec3 at = done ? tw.target
                         : Vec3{tw.start.x + (tw.target.x - tw.start.x) * f, tw.start.y + (tw.target.y - tw.start.y) * f,
                                tw.start.z + (tw.target.z - tw.start.z) * f};
    if (!(at == n->localPos)) {
      n->localPos = at;
      if (n->space == Space::UI) MarkLayout(n);
      NoteChange(n);
    }
    if (done) {
      tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
}

}  // namespace eng
