// The SDL backend drawn offscreen: frames saved as PNG and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/Engine.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlPng.h"

namespace fs = std::filesystem;
using eng::Color;
using eng::Rect;
using eng::Space;
using eng::Vec2;

namespace {

// The colour expected wherever nothing is drawn. It is compared exactly with pixels read back, so
// it has to match the colour the backend clears with.
constexpr Color kBackground{24, 22, 30, 255};

class SdlOffscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() /
           ("pilgrim-sdl-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a directory left by a run that was cut short is cleared
    // before use.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "res");
    fs::create_directories(dir_ / "data");
    auto platform = eng::MakeSdlPlatform({{640, 360}, true, "test"});
    // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, which is
    // fine while engine_ is null.
    ASSERT_TRUE(platform);
    ASSERT_STREQ(platform->Name(), "offscreen");
    // The engine takes over the platform; from here on the tests reach it through GetPlatform.
    engine_ = std::make_unique<eng::Engine>(std::move(platform),
                                            eng::EngineOptions{(dir_ / "res").string(), (dir_ / "data").string()});
    engine_->SetCameraViewHeight(10.8f);  // the game's view of its floor
    canvas_ = engine_->CreateObject("Canvas", {}, Space::UI);
    canvas_.SetLayout({{0, 0}, {1, 1}, {0, 0}, {0, 0}});
  }
  void TearDown() override {
    // The engine goes first, so that its directories are still there while it shuts down.
    engine_.reset();
    fs::remove_all(dir_);
  }

  // A new engine on the same folders whose caches hold `budget` bytes.
  void Restart(size_t budget) {
    engine_.reset();
    eng::SdlOptions options{{640, 360}, true, "test"};
    options.pictureBudget = budget;
    auto platform = eng::MakeSdlPlatform(options);
    ASSERT_TRUE(platform);
    engine_ = std::make_unique<eng::Engine>(std::move(platform),
                                            eng::EngineOptions{(dir_ / "res").string(), (dir_ / "data").string()});
    canvas_ = engine_->CreateObject("Canvas", {}, Space::UI);
    canvas_.SetLayout({{0, 0}, {1, 1}, {0, 0}, {0, 0}});
  }

  eng::SdlCacheStats Stats() { return *eng::CacheStats(engine_->GetPlatform()); }

  // Saves the last frame and reads it back through the PNG file, so a test sees what was really
  // written. The checks are not fatal because an ASSERT cannot be used in a function that returns
  // a value; on failure an empty image comes back.
  eng::sdl::Image Shot(const std::string& name) {
    std::string file = (dir_ / name).string();
    EXPECT_TRUE(engine_->GetPlatform().SaveScreenshot(file));
    auto img = eng::sdl::ReadPng(file);
    EXPECT_TRUE(img);
    return img ? *img : eng::sdl::Image{};
  }

  template <class Pred>
  static int Count(const eng::sdl::Image& img, Rect r, Pred pred) {
    int n = 0;
    // The rectangle is cut to the image, so one that hangs over an edge can be passed without
    // reading outside the pixels.
    for (int y = std::max(0, int(r.y)); y < std::min(img.height, int(r.y + r.h)); ++y)
      for (int x = std::max(0, int(r.x)); x < std::min(img.width, int(r.x + r.w)); ++x) n += pred(img.At(x, y));
    return n;
  }

  fs::path dir_;
  std::unique_ptr<eng::Engine> engine_;
  eng::SceneObject canvas_;
};

// Red and blue have to be strong and close to each other and green weak. That leaves room for
// blended shades, while white text, plain red and the background do not count.
bool Magenta(Color c) { return c.r > 120 && c.b > 120 && c.g < 70 && std::abs(c.r - c.b) < 40; }
bool Light(Color c) { return c.r > 200 && c.g > 200 && c.b > 200; }

TEST_F(SdlOffscreen, DrawsTextAndMarksALostPictureOnce) {
  auto label = engine_->CreateObject("Label", canvas_, Space::UI);
  // Anchored across the top of the canvas from 30 to 250 units, which is about y = 10 to 83 in
  // pixels.
  label.SetLayout({{0, 0}, {1, 0}, {0, 30}, {0, 250}});
  label.SetText("新游戏 123 Load");
  label.SetTextStyle(90, {255, 255, 255, 255});
  auto door = engine_->CreateObject("Door", {}, Space::World);
  door.SetPicture("Img/MapObj/door_yellow");
  door.SetLocalPosition({0, -2, 0});

  // Two frames are drawn before the log is read, so a report made anew in each frame would show up
  // as a second line.
  ASSERT_TRUE(engine_->Frame());
  ASSERT_TRUE(engine_->Frame());
  auto img = Shot("frame.png");
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 360);

  // A lost picture shows as a cell-sized magenta box where the sprite stands.
  Vec2 c = engine_->WorldToScreen(engine_->WorldPosition(door));
  // The box is 0.98 of a world unit: 0.98 x 360 / 10.8 is about 32.7 pixels.
  float cell = 0.98f * 360 / engine_->CameraViewHeight();
  Rect box{c.x - cell / 2, c.y - cell / 2, cell, cell};
  EXPECT_GT(Count(img, box, Magenta), 0.6 * cell * cell);
  // The count over the whole picture equals the count inside the box, so there is no magenta
  // anywhere else.
  EXPECT_EQ(Count(img, {0, 0, 640, 360}, Magenta), Count(img, box, Magenta));

  // The text is drawn, anti-aliased, inside its own band.
  Rect band = label.ScreenRect();
  EXPECT_GT(Count(img, band, Light), 300);
  // Pixels that are neither light nor background are the partly covered edges of the letters. Text
  // drawn without smoothing would have next to none.
  EXPECT_GT(Count(img, band, [](Color p) { return !Light(p) && p != kBackground; }), 100);
  // The strip between the bottom of the text band and the top of the box holds no light pixel, so
  // the text does not run out below.
  EXPECT_EQ(Count(img, {0, band.y + band.h, 640, box.y - band.y - band.h}, Light), 0);

  const auto& log = engine_->AllLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.find("missing picture: Img/MapObj/door_yellow") !=
                                                             std::string::npos; }),
            1);

  ASSERT_TRUE(engine_->Frame());
  EXPECT_EQ(Shot("again.png").pixels, img.pixels) << "offscreen frames must be deterministic";
}

TEST_F(SdlOffscreen, DrawsPicturesAtTheirSizeAndInGrey) {
  fs::create_directories(dir_ / "res/Img/UI");
  eng::sdl::Image red{50, 50, std::vector<Color>(2500, Color{200, 30, 30, 255})};
  ASSERT_TRUE(eng::sdl::WritePng((dir_ / "res/Img/UI/red.png").string(), red));
  // The platform takes the same name as SetPicture, without root or extension, and gives the size
  // in pixels of the file.
  EXPECT_EQ(engine_->GetPlatform().PictureSize("Img/UI/red"), (Vec2{50, 50}));

  auto gem = engine_->CreateObject("Gem", {}, Space::World);
  gem.SetPicture("Img/UI/red");
  gem.SetLocalPosition({3, 0, 0});
  auto button = engine_->CreateObject("Button", canvas_, Space::UI);
  // Anchored to the bottom left corner: a square of 300 units, 30 away from both edges, which is
  // 100 pixels on this screen.
  button.SetLayout({{0, 1}, {0, 1}, {30, -330}, {330, -30}});
  button.SetPicture("Img/UI/red");
  button.SetGrey(true);

  ASSERT_TRUE(engine_->Frame());
  auto img = Shot("frame.png");

  // 50 px at 100 px per unit is half a unit: 360 / 10.8 / 2 pixels on screen.
  Vec2 c = engine_->WorldToScreen(engine_->WorldPosition(gem));
  // Half the side of the sprite: 360 / 10.8 / 4 is about 8.3 pixels. The checks below look 3
  // pixels outside the right edge and 2 pixels inside the upper left corner, which pins the size
  // from both sides.
  float half = 360 / engine_->CameraViewHeight() / 4;
  EXPECT_EQ(img.At(int(c.x), int(c.y)), (Color{200, 30, 30, 255}));
  EXPECT_EQ(img.At(int(c.x + half + 3), int(c.y)), kBackground);
  EXPECT_EQ(img.At(int(c.x - half + 2), int(c.y - half + 2)), (Color{200, 30, 30, 255}));

  Rect r = button.ScreenRect();
  Color g = img.At(int(r.x + r.w / 2), int(r.y + r.h / 2));
  // Grey is the weighted brightness and not the plain mean: 0.299 x 200 + 0.587 x 30 + 0.114 x 30
  // is about 81, where the mean would be 87. The margin of 2 allows for rounding.
  EXPECT_TRUE(g.r == g.g && g.g == g.b && std::abs(g.r - 81) <= 2) << int(g.r) << "," << int(g.g) << "," << int(g.b);

  const auto& log = engine_->AllLog();
  EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                           [](const std::string& l) { return l.find("missing picture") != std::string::npos; }));
}

TEST_F(SdlOffscreen, ACoverPictureIsCroppedToItsBoxNeverStretched) {
  // Twice as wide as tall: red outer quarters, a blue middle square.
  // Stretched over a square box it shows all of it, squeezed; covering the
  // box it shows only the middle square, at its own aspect.
  fs::create_directories(dir_ / "res/Img/UI");
  eng::sdl::Image bands{100, 50, std::vector<Color>(5000)};
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x)
      bands.pixels[y * 100 + x] = (x < 25 || x >= 75) ? Color{200, 0, 0, 255} : Color{0, 0, 200, 255};
  ASSERT_TRUE(eng::sdl::WritePng((dir_ / "res/Img/UI/bands.png").string(), bands));
  auto stretched = engine_->CreateObject("Stretched", canvas_, Space::UI);
  auto covered = engine_->CreateObject("Covered", canvas_, Space::UI);
  auto leftKept = engine_->CreateObject("LeftKept", canvas_, Space::UI);
  stretched.SetLayout({{0, 0}, {0, 0}, {0, 0}, {100, 100}});  // squares of about 33 pixels
  covered.SetLayout({{0, 0}, {0, 0}, {110, 0}, {210, 100}});
  // Placed below the other two, so that the three squares do not overlap and each can be counted
  // by itself.
  leftKept.SetLayout({{0, 0}, {0, 0}, {0, 110}, {100, 210}});
  for (auto o : {stretched, covered, leftKept}) o.SetPicture("Img/UI/bands");
  covered.SetImageFit(eng::ImageFit::Cover);
  // A focus at the left edge keeps the left square: a red band, then blue.
  leftKept.SetImageFit(eng::ImageFit::Cover, {0, 0.5f});
  ASSERT_TRUE(engine_->Frame());
  auto img = Shot("cover.png");
  const auto red = [](Color c) { return c.r > 150 && c.b < 50; };
  // The share of red pixels in the object's box. The box has fractional edges while Count works on
  // whole pixels, so results are compared with a margin.
  const auto share = [&](eng::SceneObject o) {
    const Rect r = o.ScreenRect();
    return float(Count(img, r, red)) / (r.w * r.h);
  };
  EXPECT_NEAR(share(stretched), 0.5f, 0.05f);  // the filter blurs the band edges
  EXPECT_LT(share(covered), 0.01f);
  const Rect r = covered.ScreenRect();
  EXPECT_EQ(img.At(int(r.x + r.w / 2), int(r.y + r.h / 2)), (Color{0, 0, 200, 255}));
  EXPECT_NEAR(share(leftKept), 0.5f, 0.05f);
  const Rect l = leftKept.ScreenRect();
  // The share of one half would also hold for a mirrored or wrongly chosen part, so both ends are
  // looked at: red 5 pixels in from the left, not red 5 pixels in from the right.
  EXPECT_TRUE(red(img.At(int(l.x + 5), int(l.y + l.h / 2))));
  EXPECT_FALSE(red(img.At(int(l.x + l.w - 5), int(l.y + l.h / 2))));
}

TEST_F(SdlOffscreen, TextIsMeasuredAsItIsDrawnWrappedToItsBox) {
  auto label = engine_->CreateObject("Label", canvas_, Space::UI);
  label.SetLayout({{0, 0}, {0, 0}, {0, 0}, {200, 100}});  // about 67 x 33 pixels
  label.SetTextStyle(60, {255, 255, 255, 255});
  // The frame lays the label out, so its pixel size and its box are known before anything is
  // measured.
  ASSERT_TRUE(engine_->Frame());
  // 60 units at a third of a pixel each make 20 pixels.
  EXPECT_EQ(label.TextPixels(), 60 * 360 / 1080);
  label.SetText("塔");
  const auto one = engine_->MeasureText(label);
  ASSERT_TRUE(one.has_value());
  EXPECT_GT(one->x, 0);
  // Forty Han characters are wider than the box: they break into lines no
  // wider than the box, and take more height than one.
  std::string line;
  for (int i = 0; i < 40; ++i) line += "塔";
  label.SetText(line);
  // The text was changed with no frame in between: measuring works on the text the label holds
  // now, not on the one last drawn.
  const auto many = engine_->MeasureText(label);
  ASSERT_TRUE(many.has_value());
  // At 20 pixels a character the line would be about 800 pixels long, against a box of about 67,
  // so some three characters fit on each line.
  EXPECT_LE(many->x, label.ScreenRect().w);
  EXPECT_GT(many->y, one->y);
  EXPECT_GT(many->x, one->x);
}

// A custom tower may use a character the shipped font, cut to the shipped
// texts, lacks: that text is drawn with the system's full font, as if it
// were the game's; a text the shipped font holds is drawn with it.
TEST_F(SdlOffscreen, ACharacterTheShippedFontLacksIsDrawnWithTheSystemFont) {
  const fs::path full = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  if (!fs::is_regular_file(full)) GTEST_SKIP() << "no system font " << full;
  Rect custom;  // on screen
  const auto draw = [&](const char* tag) {
    auto a = engine_->CreateObject("Shipped", canvas_, Space::UI);
    a.SetLayout({{0, 0}, {1, 0}, {0, 30}, {0, 250}});
    a.SetText("新游戏 123 Load");
    a.SetTextStyle(90, {255, 255, 255, 255});
    auto b = engine_->CreateObject("Custom", canvas_, Space::UI);
    b.SetLayout({{0, 0}, {0, 0}, {300, 300}, {900, 800}});
    b.SetText("塔中龘龘横行，长老千万小心。");  // wrapped, by the fallback's widths
    b.SetTextStyle(90, {255, 255, 255, 255});
    EXPECT_TRUE(engine_->Frame());
    custom = b.ScreenRect();
    return Shot(tag);
  };
  // No res/Font: the system font is the game's own.
  const auto reference = draw("full.png");
  EXPECT_EQ(Stats().fallbackTexts, 0u);

  fs::create_directory_symlink(PILGRIM_SOURCE_DIR "/res/Font", dir_ / "res" / "Font");
  Restart(0);
  const auto img = draw("subset.png");
  EXPECT_EQ(Stats().fallbackTexts, 1u) << "only the text with a character outside the subset";
  EXPECT_GT(Count(img, custom, Light), 400) << "the characters are drawn, not blanks";
  EXPECT_EQ(img.pixels, reference.pixels);
  const auto& log = engine_->AllLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [&](const std::string& l) { return l.find("drawn with " + full.string()) != std::string::npos; }),
            1);
}

// Pictures and texts come and go with the budget: what a frame drew is held
// to its end (no picture decoded twice in it), what an earlier frame drew is
// let go of, and made again, the same, when it is drawn again.
TEST_F(SdlOffscreen, WithinABudgetWhatIsLetGoOfIsMadeAgainTheSame) {
  fs::create_directories(dir_ / "res/Img/UI");
  // Gradients, so a stretched copy is filtered and a stale one would show.
  const auto gradient = [](int w, int h, int salt) {
    eng::sdl::Image img{w, h, std::vector<Color>(static_cast<size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        img.pixels[static_cast<size_t>(y) * w + x] = {static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(salt),
                                                      static_cast<uint8_t>(y * 255 / h), 255};
    return img;
  };
  ASSERT_TRUE(eng::sdl::WritePng((dir_ / "res/Img/UI/a.png").string(), gradient(120, 60, 40)));
  ASSERT_TRUE(eng::sdl::WritePng((dir_ / "res/Img/UI/b.png").string(), gradient(120, 60, 200)));
  // Over 1 MiB decoded: kept only at the size it is drawn.
  ASSERT_TRUE(eng::sdl::WritePng((dir_ / "res/Img/UI/big.png").string(), gradient(700, 400, 90)));

  // Frames 1 and 3 draw a (stretched, twice: once in grey), big and a text
  // at two sizes; frame 2 only b and another text.
  struct Run {
    std::vector<std::vector<Color>> shots;
    std::vector<eng::SdlCacheStats> stats;
  };
  const auto play = [&](size_t budget) {
    Restart(budget);
    auto a = engine_->CreateObject("A", canvas_, Space::UI);
    a.SetLayout({{0, 0}, {0, 0}, {0, 0}, {500, 300}});
    auto aGrey = engine_->CreateObject("AGrey", canvas_, Space::UI);
    aGrey.SetLayout({{0, 0}, {0, 0}, {0, 320}, {300, 470}});
    aGrey.SetGrey(true);
    auto big = engine_->CreateObject("Big", canvas_, Space::UI);
    big.SetLayout({{0, 0}, {0, 0}, {520, 0}, {1420, 600}});
    auto b = engine_->CreateObject("B", canvas_, Space::UI);
    b.SetLayout({{0, 0}, {0, 0}, {0, 600}, {360, 780}});
    auto small = engine_->CreateObject("Small", canvas_, Space::UI);
    small.SetLayout({{0, 0}, {0, 0}, {1000, 600}, {1900, 800}});
    small.SetTextStyle(40, {255, 255, 255, 255});
    auto large = engine_->CreateObject("Large", canvas_, Space::UI);
    large.SetLayout({{0, 0}, {0, 0}, {1000, 800}, {1900, 1080}});
    large.SetTextStyle(90, {255, 220, 120, 255});
    for (auto o : {a, aGrey}) o.SetPicture("Img/UI/a");
    big.SetPicture("Img/UI/big");
    b.SetPicture("Img/UI/b");
    Run run;
    for (int frame = 1; frame <= 3; ++frame) {
      const bool odd = frame != 2;
      for (auto o : {a, aGrey, big}) o.SetActive(odd);
      b.SetActive(!odd);
      small.SetText(odd ? "塔 one" : "塔 two");
      large.SetText(odd ? "第一层" : "第二层");
      EXPECT_TRUE(engine_->Frame());
      run.shots.push_back(Shot("frame" + std::to_string(frame) + ".png").pixels);
      run.stats.push_back(Stats());
    }
    return run;
  };
  const Run roomy = play(0);
  const Run tight = play(1);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(tight.shots[i], roomy.shots[i]) << "frame " << i + 1;
  for (const Run* run : {&roomy, &tight}) {
    EXPECT_EQ(run->stats.back().decodedTwiceInAFrame, 0u);
    // The big picture is held at the size it is drawn, not at its own.
    EXPECT_LT(run->stats[0].bytes, size_t{700} * 400 * 4);
  }
  // a, its grey look and big, once each; b; a and big again, with their
  // grey look, only where the budget let go of them.
  EXPECT_EQ(roomy.stats[2].decodes, 4u);
  EXPECT_EQ(tight.stats[2].decodes, 7u);
  // Within one byte only what the last frame drew is held.
  EXPECT_LT(tight.stats[1].bytes, roomy.stats[1].bytes);
  EXPECT_EQ(roomy.stats[1].budget, size_t{16} << 20);
}

}  // namespace

namespace {

// A PNG of nothing but its header: the size it claims costs nothing to write.
std::string PngHeader(uint32_t w, uint32_t h) {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  s += std::string("\0\0\0\x0dIHDR", 8);
  for (uint32_t v : {w, h}) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
  }
  s += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA, no interlace
  s += std::string(4, '\0');              // the CRC, never reached
  return s;
}

// A JPEG that says its size in a frame header after an application segment.
std::string JpegHeader(int w, int h) {
  std::string s("\xFF\xD8\xFF\xE0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20);
  s += std::string("\xFF\xC0\x00\x11\x08", 5);
  s += {static_cast<char>(h >> 8), static_cast<char>(h & 0xFF), static_cast<char>(w >> 8), static_cast<char>(w & 0xFF)};
  s += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  return s;
}

void Put(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace

// The header is read before anything is decoded: a few bytes claiming an
// enormous picture take no memory, and what is no PNG or JPEG is not sniffed
// into some other decoder.
TEST_F(SdlOffscreen, PicturesAreJudgedByTheirHeaderBeforeTheyDecode) {
  const fs::path d = dir_ / "pictures";
  eng::sdl::Image small;
  small.width = 3;
  small.height = 2;
  small.pixels.assign(6, Color{10, 20, 30, 255});
  fs::create_directories(d);
  ASSERT_TRUE(eng::sdl::WritePng((d / "small.png").string(), small));
  Put(d / "huge.png", PngHeader(24000, 24000));
  Put(d / "vast.jpg", JpegHeader(60000, 60000));
  Put(d / "wide.png", PngHeader(4097, 16));
  Put(d / "edge.png", PngHeader(4096, 4096));
  Put(d / "bitmap.png", "BM" + std::string(60, '\0'));
  Put(d / "cut.png", std::string("\x89PNG\r\n\x1a\n", 8));
  ASSERT_EQ(::mkfifo((d / "pipe.png").c_str(), 0600), 0);
  struct Case {
    const char* file;
    std::string fault;  // the start of it
  };
  const Case cases[] = {
      {"small.png", ""},
      {"huge.png", "is 24000 x 24000 pixels, more than 4096 x 4096"},
      {"vast.jpg", "is 60000 x 60000 pixels, more than 4096 x 4096"},
      {"wide.png", "is 4097 x 16 pixels"},
      {"edge.png", "does not decode"},  // the size is allowed, the data is missing
      {"bitmap.png", "is not a PNG or JPEG picture"},
      {"cut.png", "is not a PNG picture: no image header"},
      {"pipe.png", "is not a regular file"},
  };
  for (const Case& c : cases) {
    const std::string fault = eng::sdl::PictureFault((d / c.file).string());
    EXPECT_EQ(fault.substr(0, c.fault.size()), c.fault) << c.file << ": " << fault;
    EXPECT_EQ(fault.empty(), c.fault.empty()) << c.file;
  }
}

// A picture refused is logged once and drawn as a lost one; a FIFO among
// the fonts is passed over instead of holding the game at its first text.
TEST_F(SdlOffscreen, ARefusedPictureIsOneLineAndAFifoFontIsPassedOver) {
  Put(dir_ / "res" / "Img" / "UI" / "huge.png", PngHeader(24000, 24000));
  fs::create_directories(dir_ / "res" / "Font");
  ASSERT_EQ(::mkfifo((dir_ / "res" / "Font" / "a.ttf").c_str(), 0600), 0);
  // The shipped font, sorted after the FIFO.
  for (const auto& f : fs::directory_iterator(PILGRIM_SOURCE_DIR "/res/Font")) {
    const std::string ext = f.path().extension().string();
    if (ext != ".ttf" && ext != ".ttc" && ext != ".otf") continue;
    fs::create_symlink(fs::absolute(f.path()), dir_ / "res" / "Font" / ("b" + ext));
    break;
  }
  alarm(60);  // a hang is a failure, not a stuck suite
  auto big = engine_->CreateObject("Big", canvas_, Space::UI);
  big.SetLayout({{0, 0}, {1, 1}, {0, 0}, {0, 0}});
  big.SetPicture("Img/UI/huge");
  auto label = engine_->CreateObject("Label", canvas_, Space::UI);
  label.SetLayout({{0, 0}, {1, 0}, {0, 30}, {0, 250}});
  label.SetText("新游戏");
  label.SetTextStyle(90, {255, 255, 255, 255});
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(engine_->Frame());
  auto img = Shot("frame.png");
  alarm(0);
  EXPECT_GT(Count(img, label.ScreenRect(), Light), 300) << "the text is drawn in the real font";
  const auto& log = engine_->AllLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) {
                            return l.find("refused picture ") == 0 &&
                                   l.find("huge.png: is 24000 x 24000 pixels") != std::string::npos;
                          }),
            1);
}
