/*
 * Stands in for a real screen with a size fixed at creation, empty input and a constant frame
 * length.
 */
#include "engine/headless/HeadlessPlatform.h"

namespace eng {

namespace {

class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(Vec2 size) : size_(size) {}
  const char* Name() const override { return "headless"; }
  Vec2 ScreenSize() const override { return size_; }
  // The wait asked for is ignored, so a frame never sleeps here.
  InputFrame PollInput(double) override { return {}; }
  float FrameSeconds() override { return kFixedFrame; }
  void Render(const Engine&, bool) override {}

 private:
  Vec2 size_;
};

}  // namespace

std::unique_ptr<Platform> MakeHeadlessPlatform(Vec2 screenSize) {
  return std::make_unique<HeadlessPlatform>(screenSize);
}

}  // namespace eng
