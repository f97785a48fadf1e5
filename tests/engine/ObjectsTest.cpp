// Handles, hierarchy, components, scenes and templates.
#include <algorithm>

#include "EngineFixture.h"

using namespace eng;
using enginetest::EngineTest;
using enginetest::Probe;

namespace {

// The low 32 bits of an id are the slot. Two handles may share them and still differ in the rest.
uint32_t SlotOf(SceneObject o) { return static_cast<uint32_t>(o.Id() & 0xffffffffu); }

std::vector<std::string> Names(const std::vector<SceneObject>& objs) {
  std::vector<std::string> out;
  for (auto o : objs) out.push_back(o.GetName());
  return out;
}

}  // namespace

// Destroys a, lets b take over its slot, then checks that the old handle reads defaults and that
// its writes go nowhere.
TEST_F(EngineTest, DestroyedHandleStaysDeadWhenItsSlotIsReused) {
  SceneObject a = e().CreateObject("a");
  a.SetPicture("Img/a");
  a.Destroy();
  SceneObject b = e().CreateObject("b");

  // An assertion, since without a shared slot the checks below would prove nothing.
  ASSERT_EQ(SlotOf(a), SlotOf(b));
  EXPECT_NE(a, b);
  EXPECT_FALSE(a.IsValid());
  // Writes through the stale handle must not land on the new object.
  a.SetName("x");
  a.SetPicture("Img/x");
  a.SetActive(false);
  EXPECT_EQ(b.GetName(), "b");
  EXPECT_TRUE(b.GetPicture().empty());
  EXPECT_TRUE(b.IsActiveSelf());
  EXPECT_EQ(a.GetName(), "");
  EXPECT_FALSE(a.GetParent().IsValid());
  EXPECT_EQ(a.GetLocalScale(), (Vec3{}));
  EXPECT_EQ(a.GetComponent<Probe>(), nullptr);
  // A default handle, which never named an object, refuses a component in the same way.
  EXPECT_EQ(SceneObject().AddComponent<Probe>(nullptr, "x"), nullptr);
}

TEST_F(EngineTest, DestroyKillsTheSubtreeAtOnceChildrenFirst) {
  SceneObject keep = e().CreateObject("keep");
  SceneObject root = e().CreateObject("root");
  SceneObject child = e().CreateObject("child", root);
  SceneObject grandchild = e().CreateObject("grandchild", child);
  root.AddComponent<Probe>(&log, "root");
  child.AddComponent<Probe>(&log, "child");
  grandchild.AddComponent<Probe>(&log, "grandchild");
  // Drops the lines logged while the components were added, leaving just the teardown to compare.
  log.clear();

  root.Destroy();
  EXPECT_FALSE(root.IsValid());
  EXPECT_FALSE(child.IsValid());
  EXPECT_FALSE(grandchild.IsValid());
  // The deepest object goes first, so each OnDestroy runs before that of its parent.
  EXPECT_EQ(log, (std::vector<std::string>{"grandchild:OnDestroy", "child:OnDestroy", "root:OnDestroy"}));
  EXPECT_EQ(Names(e().Roots()), (std::vector<std::string>{"keep"}));
  root.Destroy();  // twice is harmless
  EXPECT_EQ(log.size(), 3u);
  Frames(1);
  EXPECT_TRUE(keep.IsValid());
}

// Covers child order, refused cycles, lookup by path and moving an object back to the roots, all
// on one small tree whose state carries from step to step.
TEST_F(EngineTest, HierarchyKeepsOrderAndRefusesCycles) {
  SceneObject a = e().CreateObject("a");
  SceneObject b = e().CreateObject("b");
  SceneObject c = e().CreateObject("c", a);
  SceneObject d = e().CreateObject("d", a);

  b.SetParent(a);  // appended as the last child
  EXPECT_EQ(Names(a.GetChildren()), (std::vector<std::string>{"c", "d", "b"}));
  EXPECT_EQ(Names(e().Roots()), (std::vector<std::string>{"a"}));

  a.SetParent(d);  // below its own child: refused
  EXPECT_FALSE(a.GetParent().IsValid());
  a.SetParent(a);
  EXPECT_FALSE(a.GetParent().IsValid());

  SceneObject deep = e().CreateObject("deep", d);
  // Paths are relative to the object asked, with a slash between levels. An empty path or a
  // missing step gives an invalid handle, not the object itself.
  EXPECT_EQ(a.Find("d/deep"), deep);
  EXPECT_EQ(a.Find("c"), c);
  EXPECT_FALSE(a.Find("d/none").IsValid());
  EXPECT_FALSE(a.Find("").IsValid());
  // The object has three children here, so index 7 is out of range and yields an invalid handle.
  EXPECT_FALSE(a.GetChild(7).IsValid());

  // An empty handle as parent makes the object a root, placed after the existing ones. It also
  // takes c out of reach of the DestroyChildren below.
  c.SetParent({});
  EXPECT_EQ(Names(e().Roots()), (std::vector<std::string>{"a", "c"}));
  a.DestroyChildren();
  EXPECT_EQ(a.ChildCount(), 0u);
  // The whole subtree goes: deep was a child of d, not of a itself.
  EXPECT_FALSE(deep.IsValid());

  // A child keeps the space it was created in.
  SceneObject ui = e().CreateObject("ui", a, Space::UI);
  EXPECT_EQ(ui.GetSpace(), Space::UI);
}

// Once gap is gone, the second x sits in a lower slot than the first. A walk in slot order would
// list it first, so finding it at index 1 shows that creation order decides.
TEST_F(EngineTest, FindAllListsInCreationOrderDespiteSlotReuse) {
  SceneObject gap = e().CreateObject("gap");
  e().CreateObject("x");
  gap.Destroy();
  e().CreateObject("x").SetPicture("second");  // takes the first slot
  auto found = e().FindAll("x");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].GetPicture(), "second");
}

// Awake runs inside AddComponent; Start waits for the first frame and comes just before the first
// Update. An inactive object gets no updates, and waking it does not repeat Start.
TEST_F(EngineTest, ComponentLifeCycle) {
  SceneObject obj = e().CreateObject("obj");
  auto* p = obj.AddComponent<Probe>(&log, "p");
  EXPECT_EQ(p->Owner(), obj);
  EXPECT_EQ(obj.GetComponent<Probe>(), p);
  EXPECT_EQ(log, (std::vector<std::string>{"p:Awake"}));

  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"p:Awake", "p:Start", "p:Update"}));

  log.clear();
  obj.SetActive(false);
  Frames(2);
  EXPECT_TRUE(log.empty());
  obj.SetActive(true);
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"p:Update"}));  // Start only once
}

namespace {

// Adds nothing but a distinct type, for the exact-type lookup below.
struct Derived : Probe {
  using Probe::Probe;
};

// Adds a component to its object during its first Update.
struct Spawner : eng::Component {
  // Borrowed from the test; the pointer is handed on to the component it adds.
  std::vector<std::string>* log;
  explicit Spawner(std::vector<std::string>* l) : log(l) {}
  void Update(float) override {
    // The flag limits this to one addition, however many frames run.
    if (!spawned) Owner().AddComponent<Probe>(log, "late");
    spawned = true;
  }
  bool spawned = false;
};

}  // namespace

// The newcomer gets Awake at once and Start before the frame ends, but no Update until the next
// frame.
TEST_F(EngineTest, ComponentAddedDuringUpdateStartsAfterwardAndUpdatesNextFrame) {
  SceneObject obj = e().CreateObject("obj");
  obj.AddComponent<Spawner>(&log);
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"late:Awake", "late:Start"}));
  Frames(1);
  EXPECT_EQ(log.back(), "late:Update");
}

// A lookup by base class finds nothing, even though Derived is a Probe to the language.
TEST_F(EngineTest, GetComponentMatchesTheExactType) {
  SceneObject obj = e().CreateObject("obj");
  auto* d = obj.AddComponent<Derived>(&log, "d");
  EXPECT_EQ(obj.GetComponent<Probe>(), nullptr);
  EXPECT_EQ(obj.GetComponent<Derived>(), d);
}

namespace {

// Destroys its own object from the place named by `where`, then keeps using
// its own members: the memory must live until the end of the frame.
struct SelfDestroyer : eng::Component {
  enum class Where { Update, Timer, Click } where;
  // Written after Destroy, so the increment touches the component's memory once its object is
  // already dead.
  int after = 0;
  explicit SelfDestroyer(Where w) : where(w) {}
  void Start() override {
    if (where == Where::Timer) {
      // The delay has to run out within the frames the test plays after Start.
      eng::E().After(Owner(), 0.05f, [this] {
        Owner().Destroy();
        ++after;
      });
    }
    if (where == Where::Click) {
      Owner().SetOnClick([this] {
        Owner().Destroy();
        ++after;
      });
    }
  }
  void Update(float) override {
    // In the timer and click cases Update does nothing, leaving the destruction to the callback
    // set up in Start.
    if (where != Where::Update) return;
    Owner().Destroy();
    ++after;
  }
};

}  // namespace

// Runs each case on a canvas of its own, destroyed at the end of the round so that nothing of it
// remains for the next. The sibling shows that destroying one child leaves its neighbour alone.
TEST_F(EngineTest, ComponentMayDestroyItsOwnObject) {
  for (auto where : {SelfDestroyer::Where::Update, SelfDestroyer::Where::Timer, SelfDestroyer::Where::Click}) {
    SceneObject canvas = e().CreateObject("canvas", {}, Space::UI);
    SceneObject obj = e().CreateObject("obj", canvas, Space::UI);
    SceneObject sibling = e().CreateObject("sibling", canvas, Space::UI);
    obj.AddComponent<SelfDestroyer>(where);
    // Start runs in this frame and sets up the timer or the click handler, so the tap has to come
    // afterwards. In the Update case the object already dies here.
    Frames(1);
    if (where == SelfDestroyer::Where::Click) {
      InputFrame tap;
      // Press and release fall in one frame at one point, the middle of the screen, which makes a
      // complete click.
      tap.pointerDown = tap.pointerUp = true;
      tap.downPos = tap.upPos = tap.pos = {960, 540};
      e().Frame(tap);
    }
    Frames(5);
    EXPECT_FALSE(obj.IsValid()) << static_cast<int>(where);
    EXPECT_TRUE(sibling.IsValid());
    canvas.Destroy();
  }
}

// Uses no fixture, because it must begin with no engine alive. Two rounds show that a destroyed
// engine leaves room for the next.
TEST(EngineLifetime, EnginesFollowOneAnother) {
  // Declared outside the loop because the components still write to it while their engine is being
  // destroyed.
  std::vector<std::string> log;
  EXPECT_FALSE(Engine::Exists());
  for (int i = 0; i < 2; ++i) {
    const std::string dir = enginetest::FreshDir("life");
    {
      EngineOptions o;
      o.dataDir = dir;
      Engine engine(MakeHeadlessPlatform({800, 600}), o);
      EXPECT_TRUE(Engine::Exists());
      EXPECT_EQ(&Engine::Get(), &engine);
      EXPECT_TRUE(std::filesystem::is_directory(dir));
      SceneObject obj = engine.CreateObject("obj");
      obj.AddComponent<Probe>(&log, "e" + std::to_string(i));
      engine.Frame(InputFrame{});
    }
    // Leaving the scope destroyed the engine, which also delivered OnDestroy to the object still
    // in it.
    EXPECT_FALSE(Engine::Exists());
    EXPECT_EQ(log.back(), "e" + std::to_string(i) + ":OnDestroy");
    std::filesystem::remove_all(dir);
  }
}

// A frame that carries quit returns false and is counted, but even a continuation with no delay
// does not run in it.
TEST_F(EngineTest, QuitEndsTheFrameEarly) {
  InputFrame quit;
  quit.quit = true;
  bool ran = false;
  e().After(e().CreateObject("o"), 0, [&] { ran = true; });
  EXPECT_FALSE(e().Frame(quit));
  EXPECT_EQ(e().FrameCount(), 1u);
  EXPECT_FALSE(ran);
}

// --- Scenes -------------------------------------------------------------------

namespace {

struct SceneSwitcher : eng::Component {
  // Receives the scene name as it reads right after both requests, showing that a request alone
  // does not change it.
  std::string* seenDuring;
  explicit SceneSwitcher(std::string* s) : seenDuring(s) {}
  void Update(float) override {
    eng::E().LoadScene("other");
    eng::E().LoadScene("b");  // the last request wins
    *seenDuring = eng::E().LoadedSceneName();
  }
};

}  // namespace

// A request only sets a pending load. One frame then loads a, runs its switcher and loads b, while
// the persistent root and its child survive both changes.
TEST_F(EngineTest, SceneLoadIsDeferredAndKeepsPersistentRoots) {
  std::string seenDuring;
  // Held outside the builders so the handles can be checked after their scene is gone.
  SceneObject oldObj, oldChild, keeper, keeperChild;
  e().RegisterScene("a", [&] {
    oldObj = e().CreateObject("old");
    oldChild = e().CreateObject("oldChild", oldObj);
    oldObj.AddComponent<SceneSwitcher>(&seenDuring);
  });
  // Fails the test if the first of the two requests is ever carried out.
  e().RegisterScene("other", [] { ADD_FAILURE() << "a replaced request was built"; });
  e().RegisterScene("b", [&] {
    SceneObject fresh = e().CreateObject("fresh");
    fresh.AddComponent<Probe>(&log, "fresh");
    log.push_back("built");
  });
  keeper = e().CreateObject("keeper");
  keeperChild = e().CreateObject("keeperChild", keeper);
  e().MarkPersistent(keeper);

  e().LoadScene("a");
  EXPECT_TRUE(e().HasPendingLoad());
  EXPECT_EQ(e().LoadedSceneName(), "");
  Frames(1);  // loads a; its switcher asks for b during Update
  EXPECT_EQ(seenDuring, "a");
  EXPECT_EQ(e().LoadedSceneName(), "b");
  EXPECT_FALSE(oldObj.IsValid());
  EXPECT_FALSE(oldChild.IsValid());
  EXPECT_TRUE(keeper.IsValid());
  EXPECT_TRUE(keeperChild.IsValid());
  // The new scene's components start as soon as it is built.
  EXPECT_EQ(log, (std::vector<std::string>{"fresh:Awake", "built", "fresh:Start"}));
  EXPECT_EQ(Names(e().Roots()), (std::vector<std::string>{"keeper", "fresh"}));
}

// Whoever asks for a scene, the scene being left stops at the request: a
// continuation falling due later in the same frame, or one scheduled after
// the request, never runs; the persistent roots go on.
TEST_F(EngineTest, TheSceneBeingLeftStopsAtTheRequest) {
  // Collects the continuations that really ran, in order; the ones that must not run would show up
  // here as extra entries.
  std::vector<std::string> ran;
  SceneObject old, keeper;
  e().RegisterScene("a", [&] { old = e().CreateObject("old"); });
  e().RegisterScene("b", [] {});
  keeper = e().CreateObject("keeper");
  e().MarkPersistent(keeper);
  e().LoadScene("a");
  Frames(1);
  // Scheduled before the keeper's continuation, so it runs before the request and is still
  // allowed.
  e().After(old, 0, [&] { ran.push_back("old, due this frame"); });
  e().After(keeper, 0, [&] {
    ran.push_back("keeper");
    e().LoadScene("b");
    e().After(old, 0, [&] { ran.push_back("old, scheduled after the request"); });
  });
  e().After(old, 0.001f, [&] { ran.push_back("old, due after the request"); });
  // More frames than the delays need, so a continuation that was merely postponed would still be
  // caught.
  Frames(3);
  EXPECT_EQ(ran, (std::vector<std::string>{"old, due this frame", "keeper"}));
  EXPECT_EQ(e().LoadedSceneName(), "b");
  // A request for a scene nobody registered leaves the old one running.
  SceneObject here = e().CreateObject("here");
  e().LoadScene("nowhere");
  e().After(here, 0, [&] { ran.push_back("here"); });
  Frames(1);
  EXPECT_EQ(ran.back(), "here");
}

// ApplyPendingLoad carries out a request without playing a frame. For an unknown name it leaves
// the scene and its objects alone and logs one line.
TEST_F(EngineTest, UnknownSceneKeepsTheOldOne) {
  e().RegisterScene("a", [&] { e().CreateObject("inA"); });
  e().LoadScene("a");
  e().ApplyPendingLoad();
  e().LoadScene("nowhere");
  e().ApplyPendingLoad();
  EXPECT_EQ(e().LoadedSceneName(), "a");
  EXPECT_EQ(e().FindAll("inA").size(), 1u);
  EXPECT_EQ(e().AllLog().back(), "unknown scene: nowhere");
}

// --- Templates ----------------------------------------------------------------

TEST_F(EngineTest, TemplatesBuildersThenTheFallbackThenEmptyObjects) {
  SceneObject parent = e().CreateObject("parent");
  // The game's fallback builds what it recognises and leaves the rest.
  e().SetTemplateFallback([](const std::string& name, SceneObject p) {
    // rfind with position 0 matches only at the start, which makes this a prefix test. Returning
    // an empty handle tells the engine that the fallback does not know the name.
    if (name.rfind("Prefab/12_", 0) != 0) return SceneObject();
    // "Prefab/" is 7 characters and "Prefab/12_" is 10, so "Prefab/12_wall_red" gives the name
    // "12_wall_red" and the picture "Img/MapObj/wall_red".
    SceneObject o = E().CreateObject(name.substr(7), p);
    o.SetPicture("Img/MapObj/" + name.substr(10));
    return o;
  });
  e().RegisterTemplate("Prefab/box", [](SceneObject p) { return E().CreateObject("old", p); });
  // Registering a name again replaces its builder: the object made below is called "box", not
  // "old".
  e().RegisterTemplate("Prefab/box", [](SceneObject p) { return E().CreateObject("box", p, Space::UI); });
  EXPECT_TRUE(e().HasTemplate("Prefab/box"));

  SceneObject box = e().Instantiate("Prefab/box", parent);
  EXPECT_EQ(box.GetName(), "box");
  EXPECT_EQ(box.GetParent(), parent);
  EXPECT_EQ(box.GetSpace(), Space::UI);

  SceneObject wall = e().Instantiate("Prefab/12_wall_red", parent);
  EXPECT_EQ(wall.GetName(), "12_wall_red");
  EXPECT_EQ(wall.GetPicture(), "Img/MapObj/wall_red");
  EXPECT_EQ(wall.GetParent(), parent);

  // Asked for twice, the unknown template gives an object each time, named after the last part of
  // its path, but is logged only once.
  for (int i = 0; i < 2; ++i) {
    SceneObject unknown = e().Instantiate("Prefab/Ui/nothing", parent);
    EXPECT_TRUE(unknown.IsValid());
    EXPECT_EQ(unknown.GetName(), "nothing");
    EXPECT_TRUE(unknown.GetPicture().empty());
  }
  EXPECT_EQ(std::count(e().AllLog().begin(), e().AllLog().end(), "unknown template: Prefab/Ui/nothing"), 1);
  // The prefix 13_ is not one the fallback accepts, and without a parent the result is still an
  // object with no picture.
  EXPECT_TRUE(e().Instantiate("Prefab/13_x").GetPicture().empty());
}

namespace enginetest {

// The old scene's teardown may register scenes (moving the table) and make
// objects of its own; neither may reach the new scene.
struct MessyTeardown : eng::Component {
  void OnDestroy() override {
    // Fifty new names are enough to make a growing table move its entries while a load is under
    // way, so the load must not rely on a reference into it.
    for (int i = 0; i < 50; ++i) eng::E().RegisterScene("extra" + std::to_string(i), [] {});
    eng::E().CreateObject("leftover");
  }
};

// The object made during teardown belongs to neither scene's builder. It must be gone after the
// switch, while b is still found and built exactly once.
TEST_F(EngineTest, ASceneLoadSurvivesAMessyTeardown) {
  e().RegisterScene("a", [] { eng::E().CreateObject("a-root").AddComponent<MessyTeardown>(); });
  e().RegisterScene("b", [] { eng::E().CreateObject("b-root"); });
  e().LoadScene("a");
  Frames(1);
  e().LoadScene("b");
  Frames(1);
  EXPECT_EQ(e().LoadedSceneName(), "b");
  EXPECT_TRUE(e().FindAll("leftover").empty());
  EXPECT_TRUE(e().FindAll("a-root").empty());
  EXPECT_EQ(e().FindAll("b-root").size(), 1u);
}

TEST_F(EngineTest, WindowBuiltDuringAFrameIsDrawnLaidOut) {
  eng::SceneObject canvas = e().CreateObject("canvas", {}, eng::Space::UI);
  Frames(1);
  // Filled in by the continuation, so it must outlive the frame that runs it.
  eng::SceneObject panel;
  // Built by a continuation, after the frame's first layout pass.
  e().After(canvas, 0, [&] {
    panel = eng::E().CreateObject("panel", canvas, eng::Space::UI);
    eng::RectLayout l;
    // Both anchors sit at the centre, so the offsets alone set the size: from -100 to 100 is 200
    // each way.
    l.anchorMin = l.anchorMax = {0.5f, 0.5f};
    l.offsetMin = {-100, -100};
    l.offsetMax = {100, 100};
    panel.SetLayout(l);
  });
  Frames(1);
  // Stops here if the continuation never ran, since an empty handle has no rectangle worth
  // comparing.
  ASSERT_TRUE(panel);
  // The centre is at 960, 540, and 100 less on each axis gives 860, 440. The panel needs a layout
  // pass after the continuations to have this rectangle by the end of its first frame.
  EXPECT_EQ(panel.ScreenRect(), (eng::Rect{860, 440, 200, 200}));
}

}  // namespace enginetest
