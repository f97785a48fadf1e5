// No window, no audio device, no decoded pictures: the backend of the tests
// and of `--headless` runs. Time advances in fixed frames.
#pragma once
#include <memory>
#include "engine/Engine.h"

namespace eng {
std::unique_ptr<Platform> MakeHeadlessPlatform(Vec2 screenSize);
}
