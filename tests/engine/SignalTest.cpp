// Signals: order, connections that end with their holder, and changes to the
// listeners made while an emission is under way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Signal.h"

namespace {

TEST(Signal, ListenersHearEachValueInConnectionOrderUntilTheirConnectionEnds) {
  eng::Signal<int> signal;
  std::vector<std::string> heard;
  eng::Connection a = signal.Connect([&](int v) { heard.push_back("a" + std::to_string(v)); });
  eng::Connection moved;
  {
    eng::Connection b = signal.Connect([&](int v) { heard.push_back("b" + std::to_string(v)); });
    eng::Connection c = signal.Connect([&](int v) { heard.push_back("c" + std::to_string(v)); });
    moved = std::move(b);  // b's listener now lives as long as `moved`
    signal.Emit(1);
  }
  signal.Emit(2);
  a.Disconnect();
  EXPECT_FALSE(a.Connected());
  EXPECT_TRUE(moved.Connected());
  signal.Emit(3);
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "c1", "a2", "b2", "b3"}));
  EXPECT_EQ(signal.ListenerCount(), 1u);

  // Assigning over a live connection ends the old one.
  moved = signal.Connect([&](int v) { heard.push_back("d" + std::to_string(v)); });
  signal.Emit(4);
  EXPECT_EQ(heard.back(), "d4");
  EXPECT_EQ(signal.ListenerCount(), 1u);
}

TEST(Signal, ListenersMayChangeTheListDuringAnEmission) {
  eng::Signal<> signal;
  std::vector<std::string> heard;
  eng::Connection self, later, added;
  eng::Connection first = signal.Connect([&] {
    heard.push_back("first");
    self.Disconnect();   // a listener still to come this round
    later.Disconnect();  // ... and so is this one
    if (!added.Connected()) added = signal.Connect([&] { heard.push_back("added"); });
  });
  self = signal.Connect([&] { heard.push_back("self"); });
  later = signal.Connect([&] { heard.push_back("later"); });
  eng::Connection quitter;
  quitter = signal.Connect([&] {
    heard.push_back("quitter");
    quitter.Disconnect();  // itself, while being called
  });
  signal.Emit();
  // The listener connected during the first emission hears only the second.
  signal.Emit();
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "quitter", "first", "added"}));
}

TEST(Signal, EitherSideMayDieFirst) {
  eng::Connection outlives;
  int calls = 0;
  {
    eng::Signal<int> signal;
    outlives = signal.Connect([&](int) { ++calls; });
    signal.Emit(1);
  }
  EXPECT_FALSE(outlives.Connected());
  outlives.Disconnect();  // and again in the destructor: both harmless

  // A listener that destroys the signal it is called from.
  auto owned = std::make_unique<eng::Signal<int>>();
  eng::Connection killer = owned->Connect([&](int) { owned.reset(); });
  eng::Connection after = owned->Connect([&](int) { ++calls; });
  owned->Emit(2);
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(calls, 2);
}

}  // namespace
