// Resources, files, audio records and the log.
#include <fstream>

#include "EngineFixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

void Put(const std::string& file, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

TEST_F(EngineTest, TextResourcesComeFromTheRootOrAnOverride) {
  const std::string res = e().Options().resRoot;
  Put(res + "/ResCfgs/map.xml", "<root/>");
  Put(root_ + "/custom.xml", "<custom/>");
  EXPECT_EQ(e().LoadTextResource("ResCfgs/map"), "<root/>");
  EXPECT_EQ(e().TextResourceFile("ResCfgs/none"), res + "/ResCfgs/none.xml");
  EXPECT_FALSE(e().LoadTextResource("ResCfgs/none"));

  e().OverrideTextResource("ResCfgs/map", root_ + "/custom.xml");
  EXPECT_EQ(e().LoadTextResource("ResCfgs/map"), "<custom/>");
  e().OverrideTextResource("ResCfgs/map", root_ + "/missing.xml");
  EXPECT_EQ(e().TextResourceFile("ResCfgs/map"), root_ + "/missing.xml");
  EXPECT_FALSE(e().LoadTextResource("ResCfgs/map"));  // no fallback to the root
}

TEST_F(EngineTest, ResolveResourceTriesExtensionsInOrder) {
  const std::string res = e().Options().resRoot;
  Put(res + "/Img/UI/bg.jpg", "j");
  EXPECT_EQ(e().ResolveResource("Img/UI/bg", {".png", ".jpg"}), res + "/Img/UI/bg.jpg");
  Put(res + "/Img/UI/bg.png", "p");
  EXPECT_EQ(e().ResolveResource("Img/UI/bg", {".png", ".jpg"}), res + "/Img/UI/bg.png");
  EXPECT_FALSE(e().ResolveResource("Img/UI/none", {".png", ".jpg"}));
}

TEST_F(EngineTest, DataFilesAreRelativeToTheDataDirAndReplacedWhole) {
  EXPECT_TRUE(std::filesystem::is_directory(e().DataDir()));
  EXPECT_FALSE(e().FileExists("save.json"));
  EXPECT_FALSE(e().ReadFile("save.json"));
  ASSERT_TRUE(e().WriteFile("save.json", "first, and longer"));
  ASSERT_TRUE(e().WriteFile("save.json", "second"));
  EXPECT_TRUE(e().FileExists("save.json"));
  EXPECT_EQ(e().ReadFile("save.json"), "second");
  EXPECT_EQ(e().ReadFile(e().DataDir() + "/save.json"), "second");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(e().DataDir())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);  // no temporary left behind

  // A directory stands where the file should go.
  std::filesystem::create_directories(e().DataDir() + "/blocked");
  EXPECT_FALSE(e().WriteFile("blocked", "x"));
  EXPECT_FALSE(e().FileExists("blocked"));
}

TEST_F(EngineTest, SoundsAndLogAreRecordedUntilTaken) {
  e().SetMusicVolume(2);
  e().SetEffectVolume(-1);
  EXPECT_FLOAT_EQ(e().MusicVolume(), 1);
  EXPECT_FLOAT_EQ(e().EffectVolume(), 0);
  e().PlayMusic("Sound/bgm");
  e().PlayEffect("Sound/hit");
  EXPECT_EQ(e().CurrentMusic(), "Sound/bgm");
  auto sounds = e().TakeSounds();
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].channel, "music");
  EXPECT_EQ(sounds[1].channel, "effect");
  EXPECT_EQ(sounds[1].path, "Sound/hit");
  EXPECT_TRUE(e().TakeSounds().empty());

  e().Log("one");
  e().ReportMissingPicture("Img/x");
  e().ReportMissingPicture("Img/x");
  EXPECT_EQ(e().TakeLog(), (std::vector<std::string>{"one", "missing picture: Img/x"}));
  EXPECT_TRUE(e().TakeLog().empty());
  EXPECT_EQ(e().AllLog().size(), 2u);
}
