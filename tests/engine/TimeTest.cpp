// Timed continuations and tweens on the fixed 1/60 s clock.
#include "EngineFixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// Frames until the flag is set, or -1 after `limit` frames.
int FramesUntil(Engine& e, const bool& flag, int limit) {
  // Counting starts at 1, so a flag set by the very first frame gives 1. The flag is a reference
  // that the continuation changes while Frame runs.
  for (int i = 1; i <= limit; ++i) {
    e.Frame(InputFrame{});
    if (flag) return i;
  }
  return -1;
}

}  // namespace

TEST_F(EngineTest, ContinuationRunsInTheFrameThatReachesItsDeadline) {
  // The frame is the first whose time reaches the deadline: 0.02 s is 1.2 frames and so runs in
  // frame 2, while 0.5 s is exactly 30. A delay of zero still waits for the next frame instead of
  // running inside After. The 60 also shows that rounding over many frames must not push the
  // deadline one frame on.
  struct Case {
    float seconds;
    int frame;
  } cases[] = {{1.0f, 60}, {0.5f, 30}, {kFixedFrame, 1}, {0.0f, 1}, {0.02f, 2}};
  for (const Case& c : cases) {
    SceneObject owner = e().CreateObject("owner");
    bool ran = false;
    e().After(owner, c.seconds, [&] { ran = true; });
    EXPECT_EQ(FramesUntil(e(), ran, 100), c.frame) << c.seconds;
    owner.Destroy();
  }
}

TEST_F(EngineTest, ContinuationEndsWithItsOwner) {
  // The two AndShow cases hide and show within one gap between frames. Hiding ends the
  // continuation at once and for good, so showing the object again does not bring it back, whether
  // the owner or its parent was hidden.
  enum class Kill { None, Destroy, Hide, HideParent, HideAndShow, HideParentAndShow, DestroyParent, Cancel };
  for (Kill kill : {Kill::None, Kill::Destroy, Kill::Hide, Kill::HideParent, Kill::HideAndShow,
                    Kill::HideParentAndShow, Kill::DestroyParent, Kill::Cancel}) {
    SceneObject parent = e().CreateObject("parent");
    SceneObject owner = e().CreateObject("owner", parent);
    bool ran = false;
    TimerId id = e().After(owner, 0.5f, [&] { ran = true; });
    ASSERT_TRUE(id);
    // Ten of the thirty frames pass first, so that each way of ending it strikes a continuation
    // under way.
    Frames(10);
    EXPECT_TRUE(e().IsPending(id));
    switch (kill) {
      case Kill::None: break;
      case Kill::Destroy: owner.Destroy(); break;
      case Kill::Hide: owner.SetActive(false); break;
      case Kill::HideParent: parent.SetActive(false); break;
      case Kill::HideAndShow:
        owner.SetActive(false);
        owner.SetActive(true);
        break;
      case Kill::HideParentAndShow:
        parent.SetActive(false);
        parent.SetActive(true);
        break;
      case Kill::DestroyParent: parent.Destroy(); break;
      case Kill::Cancel: e().Cancel(id); break;
    }
    // No frame runs between the switch and this check: the id stops being pending at the moment of
    // the kill, not at the next frame.
    EXPECT_EQ(e().IsPending(id), kill == Kill::None) << static_cast<int>(kill);
    // 10 + 40 frames go well past the deadline at frame 30, so anything that survived would have
    // run by now.
    Frames(40);
    EXPECT_EQ(ran, kill == Kill::None) << static_cast<int>(kill);
    EXPECT_FALSE(e().IsPending(id));
    // In the DestroyParent case this is a second Destroy on the same handle, which has to be
    // harmless.
    parent.Destroy();
  }
}

TEST_F(EngineTest, ContinuationOnInvalidOwnerNeverRuns) {
  SceneObject gone = e().CreateObject("gone");
  gone.Destroy();
  bool ran = false;
  // After refuses an owner that is already destroyed and returns an id that tests as false.
  EXPECT_FALSE(e().After(gone, 0, [&] { ran = true; }));
  Frames(3);
  EXPECT_FALSE(ran);
}

TEST_F(EngineTest, DueContinuationsRunByDeadlineThenSchedulingAndNewOnesWait) {
  SceneObject owner = e().CreateObject("owner");
  std::vector<std::string> order;
  // Declared ahead of the lambdas and captured by reference, because the id is assigned only after
  // the continuation that cancels it has been scheduled.
  TimerId victim;
  e().After(owner, 0.04f, [&] { order.push_back("late"); });
  e().After(owner, 0.02f, [&] {
    order.push_back("first");
    e().Cancel(victim);
    // Already due, but scheduled while continuations run: next frame.
    e().After(owner, 0, [&] { order.push_back("chained"); });
  });
  e().After(owner, 0.02f, [&] { order.push_back("second"); });
  victim = e().After(owner, 0.02f, [&] { order.push_back("cancelled"); });
  // Two frames make 0.033 s, past the three deadlines of 0.02 but short of 0.04. The victim is due
  // in the same frame as "first" and must still not run once cancelled.
  Frames(2);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  Frames(1);
  // "chained" was scheduled last but runs before "late": its deadline is the time of frame 2,
  // about 0.033 s, which is earlier than 0.04.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "chained", "late"}));
}

TEST_F(EngineTest, TweenMovesLinearlyAndANewMoveReplacesTheOld) {
  SceneObject obj = e().CreateObject("obj");
  obj.SetLocalPosition({0, 0, 0});
  e().MoveTo(obj, {6, -3, 0}, 1.0f);
  // Half of the 60 frames, so half of the way: 6 / 2 = 3 and -3 / 2 = -1.5.
  Frames(30);
  Vec3 p = obj.GetLocalPosition();
  EXPECT_NEAR(p.x, 3, 1e-4);
  EXPECT_NEAR(p.y, -1.5, 1e-4);
  EXPECT_TRUE(e().IsMoving(obj));

  // Replacement starts where the object is now.
  e().MoveTo(obj, {3, 10, 0}, 0.5f);
  // The new move runs from y = -1.5 to 10 in 30 frames, so after 15 it stands at -1.5 + 11.5 / 2 =
  // 4.25. Had the old move gone on as well, x would have left 3.
  Frames(15);
  p = obj.GetLocalPosition();
  EXPECT_NEAR(p.x, 3, 1e-4);
  EXPECT_NEAR(p.y, 4.25, 1e-4);
  Frames(15);
  // Compared exactly, not nearly: the last step puts the object on the target itself, with no
  // rounding left over from the steps.
  EXPECT_EQ(obj.GetLocalPosition(), (Vec3{3, 10, 0}));
  EXPECT_FALSE(e().IsMoving(obj));
}

TEST_F(EngineTest, TinyTweenLandsNextFrameAndHiddenObjectsKeepMoving) {
  SceneObject hero = e().CreateObject("hero");
  e().MoveTo(hero, {1.5f, 2.5f, 0}, 0.001f);
  // Unlike a continuation from After, a tween does not end when its object is hidden. The 0.001 s
  // is shorter than one frame, so the move is complete after the first.
  hero.SetActive(false);
  Frames(1);
  EXPECT_EQ(hero.GetLocalPosition(), (Vec3{1.5f, 2.5f, 0}));

  SceneObject doomed = e().CreateObject("doomed");
  e().MoveTo(doomed, {5, 0, 0}, 1.0f);
  doomed.Destroy();
  EXPECT_FALSE(e().IsMoving(doomed));
  // These frames would have advanced the tween, so they check that running on past a destroyed
  // object does no harm.
  Frames(2);
}
