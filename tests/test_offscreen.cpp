// What a player sees: frames drawn by the real renderer, offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlPng.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "app/GameRoot.h"
#include "story/PromptWnds.h"
#include "TestSupport.h"

namespace {

std::unique_ptr<eng::Platform> Offscreen(eng::Vec2 size) {
  eng::SdlOptions options;
  options.screenSize = size;
  options.offscreen = true;
  return eng::MakeSdlPlatform(options);
}

eng::sdl::Image Shot(test::Game& game, const std::string& tag) {
  const std::string file = test::MakeTempDir(tag) + "/frame.png";
  EXPECT_TRUE(game.engine().GetPlatform().SaveScreenshot(file));
  auto image = eng::sdl::ReadPng(file);
  EXPECT_TRUE(image.has_value());
  return image.value_or(eng::sdl::Image{});
}

TEST(Offscreen, TheLobbyIsDrawn) {
  auto platform = Offscreen({960, 540});
  ASSERT_TRUE(platform);
  test::Game game(PILGRIM_SOURCE_DIR "/res", {960, 540}, std::move(platform), test::MakeTempDir("lobby-data"),
                  test::StarterCfgDir());
  game.Frames(1);
  const eng::sdl::Image image = Shot(game, "lobby");
  ASSERT_EQ(image.width, 960);
  std::set<uint32_t> colours;
  for (const eng::Color& c : image.pixels) colours.insert(c.r << 16 | c.g << 8 | c.b);
  EXPECT_GT(colours.size(), 200u);
  // Every picture of the lobby exists: nothing was drawn as a placeholder.
  for (const std::string& line : game.engine().AllLog()) EXPECT_EQ(line.find("missing picture"), std::string::npos) << line;
}

TEST(Offscreen, FloorTilesAreDrawnOnTheirCells) {
  // A checkerboard of tiles whose pictures are missing, so each is drawn as
  // a magenta placeholder on its own cell and the cells between stay empty.
  test::Tower tower;
  test::FloorArt art;
  art.floor = 1;
  for (int row = 0; row < 11; ++row) {
    std::string r;
    for (int x = 0; x < 11; ++x) r += ((x + (10 - row)) % 2 == 0) ? '.' : ' ';
    art.rows.push_back(r);
  }
  art.rows[10][1] = 'H';
  tower.AddFloor(art);
  tower.Write();
  const eng::Vec2 screen{1280, 720};
  test::Game game(tower.root(), screen, Offscreen(screen));
  game.NewGame();
  game.root().startWnd->SetWndState(false);
  game.root().mapWnd->SetWndState(false);
  for (eng::SceneObject o : game.engine().FindAll("backdrop")) o.SetActive(false);
  game.Frames(20);  // past the new floor's fade
  const eng::sdl::Image image = Shot(game, "floor");
  MapController& mc = *MapController::Instance;
  const float s = MapSys::Instance->mapScale;
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 11; ++x) {
      if (x == 1 && y == 0) continue;  // the hero
      const WorldPos centre = mc.getWorldPosFormTilePos({x, y, 0});
      // A quarter cell off the centre, clear of the placeholder's caption.
      const eng::Vec2 px = game.engine().WorldToScreen({(centre.x - 0.25f) * s, (centre.y + 0.25f) * s, 0});
      const eng::Color c = image.At(static_cast<int>(px.x), static_cast<int>(px.y));
      const bool magenta = c.r > 120 && c.b > 120 && c.g < 80;
      EXPECT_EQ(magenta, (x + y) % 2 == 0) << "cell " << x << "," << y;
    }
  }
}

// The opening picture is cropped to the screen around its focus; the line
// of four pilgrims (where tools/assets_ui.py draws them, in fractions of the
// picture's width) must stay whole on every phone, upright ones included.
TEST(Offscreen, TheOpeningPictureKeepsAllFourPilgrims) {
  struct Party {
    const char* picture;
    float left, right;
  };
  const Party parties[] = {{"Img/UI/start", 118.0f / 640, 322.0f / 640},
                           {"Img/UI/start_tall", 96.0f / 360, 294.0f / 360}};
  const eng::Vec2 shapes[] = {{1920, 1080}, {1280, 720}, {1024, 768}, {800, 1000},
                              {1080, 2340}, {540, 1170}, {1080, 2640}, {2340, 1080}};
  for (const eng::Vec2 screen : shapes) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + "x" + std::to_string(static_cast<int>(screen.y)));
    test::Game game(PILGRIM_SOURCE_DIR "/res", screen, Offscreen(screen), test::MakeTempDir("opening"),
                    test::StarterCfgDir());
    game.NewGame();
    const eng::SceneObject wnd = game.root().startWnd->go;
    ASSERT_TRUE(wnd.IsActiveInHierarchy());
    ASSERT_EQ(wnd.GetImageFit(), eng::ImageFit::Cover);
    const Party* party = nullptr;
    for (const Party& p : parties) {
      if (wnd.GetPicture() == p.picture) party = &p;
    }
    ASSERT_NE(party, nullptr) << wnd.GetPicture();
    const auto picture = eng::sdl::ReadPng(PILGRIM_SOURCE_DIR "/res/" + wnd.GetPicture() + ".png");
    ASSERT_TRUE(picture.has_value());
    // The share of the picture's width a cover crop keeps, centred on the
    // focus as far as the picture reaches.
    const eng::Rect box = wnd.ScreenRect();
    const float have = static_cast<float>(picture->width) / static_cast<float>(picture->height);
    const float kept = std::min(1.0f, (box.w / box.h) / have);
    const float left = std::clamp(wnd.GetImageFitFocus().x - kept / 2, 0.0f, 1.0f - kept);
    EXPECT_LE(left, party->left) << wnd.GetPicture();
    EXPECT_GE(left + kept, party->right) << wnd.GetPicture();
  }
}

}  // namespace
