// A fresh headless engine per test, with its own data directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"

namespace enginetest {

// Tag, process id and a running counter make the path differ between calls and between test
// processes running at once. A leftover from an earlier process with the same id is cleared, and
// the directory itself is not created here.
inline std::string FreshDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  const auto dir = std::filesystem::temp_directory_path() /
                   ("pilgrim-engine-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  return dir.string();
}

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { Make({1920, 1080}); }
  ~EngineTest() override {
    // The engine goes before its directory, so its teardown still finds its files. The error_code
    // overload keeps a failed removal from throwing out of a destructor.
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // A test may call this again for another screen size. The old engine is gone before the next is
  // built, and root_ is kept, so the new engine sees the files already written.
  void Make(eng::Vec2 screen) {
    engine_.reset();
    if (root_.empty()) root_ = FreshDir("t");
    eng::EngineOptions o;
    o.resRoot = root_ + "/res";
    o.dataDir = root_ + "/data";
    engine_ = std::make_unique<eng::Engine>(eng::MakeHeadlessPlatform(screen), o);
  }

  eng::Engine& e() { return *engine_; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Frame(eng::InputFrame{});
  }

  std::string root_;
  std::vector<std::string> log;  // outlives the engine, for components that record into it
  std::unique_ptr<eng::Engine> engine_;
};

// Records its life cycle into a shared list as "tag:Event".
struct Probe : eng::Component {
  Probe(std::vector<std::string>* out, std::string tag) : out(out), tag(std::move(tag)) {}
  void Awake() override { out->push_back(tag + ":Awake"); }
  void Start() override { out->push_back(tag + ":Start"); }
  void Update(float) override { out->push_back(tag + ":Update"); }
  void OnDestroy() override { out->push_back(tag + ":OnDestroy"); }
  std::vector<std::string>* out;
  std::string tag;
};

}  // namespace enginetest
