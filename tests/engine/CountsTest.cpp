// What the engine tells a long random run about itself: the live counts,
// the controls a pointer can reach, the log since a point.
#include "EngineFixture.h"

namespace {

using enginetest::EngineTest;

TEST_F(EngineTest, LiveCountsFollowObjectsTimersAndTweens) {
  const size_t base = e().LiveObjectCount();
  eng::SceneObject a = e().CreateObject("a");
  eng::SceneObject b = e().CreateObject("b", a);
  e().After(b, 1.0f, [] {});
  e().MoveTo(b, {1, 0, 0}, 1.0f);
  EXPECT_EQ(e().LiveObjectCount(), base + 2);
  EXPECT_EQ(e().TimerCount(), 1u);
  EXPECT_EQ(e().TweenCount(), 1u);
  a.Destroy();  // the child, its continuation and its tween go with it
  Frames(1);
  EXPECT_EQ(e().LiveObjectCount(), base);
  EXPECT_EQ(e().TimerCount(), 0u);
  EXPECT_EQ(e().TweenCount(), 0u);
}

TEST_F(EngineTest, ShownControlsLeaveOutHiddenOnesAndWorldObjects) {
  eng::SceneObject panel = e().CreateObject("panel", {}, eng::Space::UI);
  eng::SceneObject button = e().CreateObject("button", panel, eng::Space::UI);
  button.SetOnClick([] {}, "Test.onButton");
  eng::SceneObject slider = e().CreateObject("slider", panel, eng::Space::UI);
  slider.MakeSlider([](float) {});
  eng::SceneObject hidden = e().CreateObject("hidden", panel, eng::Space::UI);
  hidden.SetOnClick([] {});
  hidden.SetActive(false);
  eng::SceneObject sprite = e().CreateObject("sprite");
  sprite.SetOnClick([] {});
  EXPECT_EQ(e().ShownControls(), (std::vector<eng::SceneObject>{button, slider}));
  panel.SetActive(false);
  EXPECT_TRUE(e().ShownControls().empty());
}

TEST_F(EngineTest, LogSinceGivesTheLinesAfterASerialAsFarAsTheyAreKept) {
  e().Log("before");
  const uint64_t mark = e().LogSerial();
  EXPECT_TRUE(e().LogSince(mark).empty());
  e().Log("one");
  e().Log("two");
  EXPECT_EQ(e().LogSince(mark), (std::vector<std::string>{"one", "two"}));
  e().TakeLog();  // the state dump taking its lines changes nothing here
  EXPECT_EQ(e().LogSince(mark).size(), 2u);
  // Past what is kept, the newest lines are left and the last is the newest.
  for (int i = 0; i < 20000; ++i) e().Log("line " + std::to_string(i));
  const std::vector<std::string> kept = e().LogSince(mark);
  EXPECT_LT(kept.size(), 20002u);
  EXPECT_GE(kept.size(), 5000u);
  EXPECT_EQ(kept.back(), "line 19999");
  EXPECT_EQ(e().LogSince(e().LogSerial() - 1), (std::vector<std::string>{"line 19999"}));
}

}  // namespace
