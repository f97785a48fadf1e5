// A headless engine whose resource root is a fresh temporary folder, and a
// configuration service to load the table files written there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/ResSvc.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"

namespace cfgtest {

class ConfigTest : public ::testing::Test {
 protected:
  ConfigTest() {
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("pilgrim-config-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "res" / "ResCfgs");
    eng::EngineOptions o;
    o.resRoot = (root_ / "res").string();
    o.dataDir = (root_ / "data").string();
    engine_ = std::make_unique<eng::Engine>(eng::MakeHeadlessPlatform({1920, 1080}), o);
  }
  ~ConfigTest() override {
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // path is a resource path such as "ResCfgs/map".
  void Write(const std::string& path, const std::string& text) {
    std::ofstream(FileOf(path), std::ios::binary) << text;
  }
  std::string FileOf(const std::string& path) const { return engine_->TextResourceFile(path); }
  eng::Engine& E() { return *engine_; }

  std::filesystem::path root_;
  std::unique_ptr<eng::Engine> engine_;
  ResSvc svc;
};

// A table file holding the given rows.
inline std::string Doc(const std::string& rows) { return "<root>\n" + rows + "</root>\n"; }

}  // namespace cfgtest
