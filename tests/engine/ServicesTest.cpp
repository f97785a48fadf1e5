// Resources, files, audio records and the log.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "EngineFixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// Parent directories are made first, because an ofstream creates none and would fail without a
// word. The stream is a temporary that closes at the end of its statement, so the text is on disk
// when Put returns.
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
  // TextResourceFile only names the path, with .xml added, and does so even when no such file
  // exists. LoadTextResource is the call that reports the absence, by an empty result.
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
  // Only the .jpg exists for the first lookup, so .png is tried and passed over. Once the .png is
  // written too, the same call must return it: the order of the list decides, and the earlier
  // answer is not remembered.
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
  // The first text is longer than the second on purpose. A write that overlaid the old bytes
  // without truncating would read back as "second and longer".
  ASSERT_TRUE(e().WriteFile("save.json", "first, and longer"));
  ASSERT_TRUE(e().WriteFile("save.json", "second"));
  EXPECT_TRUE(e().FileExists("save.json"));
  EXPECT_EQ(e().ReadFile("save.json"), "second");
  // The absolute path of a file in the data directory reaches the same file as its relative name.
  EXPECT_EQ(e().ReadFile(e().DataDir() + "/save.json"), "second");
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(e().DataDir())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);  // no temporary left behind

  // A directory stands where the file should go.
  std::filesystem::create_directories(e().DataDir() + "/blocked");
  // WriteFile has to report the failure by its result, and FileExists must not take a directory
  // for a file.
  EXPECT_FALSE(e().WriteFile("blocked", "x"));
  EXPECT_FALSE(e().FileExists("blocked"));
}

TEST_F(EngineTest, SoundsAndLogAreRecordedUntilTaken) {
  // Volumes are clamped to the range 0 to 1, so 2 is stored as 1 and -1 as 0. Setting them adds no
  // sound record: only the two Play calls are counted below.
  e().SetMusicVolume(2);
  e().SetEffectVolume(-1);
  EXPECT_FLOAT_EQ(e().MusicVolume(), 1);
  EXPECT_FLOAT_EQ(e().EffectVolume(), 0);
  e().PlayMusic("Sound/bgm");
  e().PlayEffect("Sound/hit");
  EXPECT_EQ(e().CurrentMusic(), "Sound/bgm");
  // TakeSounds hands over the records in the order they were played and empties the list, which is
  // why the second call finds nothing.
  auto sounds = e().TakeSounds();
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].channel, "music");
  EXPECT_EQ(sounds[1].channel, "effect");
  EXPECT_EQ(sounds[1].path, "Sound/hit");
  EXPECT_TRUE(e().TakeSounds().empty());

  e().Log("one");
  e().ReportMissingPicture("Img/x");
  // The same picture is reported twice, yet the log gets one line for it.
  e().ReportMissingPicture("Img/x");
  EXPECT_EQ(e().TakeLog(), (std::vector<std::string>{"one", "missing picture: Img/x"}));
  EXPECT_TRUE(e().TakeLog().empty());
  // TakeLog empties only the list of unread lines. AllLog still holds both after they were taken.
  EXPECT_EQ(e().AllLog().size(), 2u);
}

// A path from a table reaches no file outside the resource root, whatever
// the renderer, the audio or the loader asks; each refusal is logged once.
TEST_F(EngineTest, ResourcePathsStayInsideTheResourceRoot) {
  const std::string res = e().Options().resRoot;
  Put(res + "/Img/a.png", "p");
  Put(root_ + "/outside.png", "o");
  Put(root_ + "/outside.xml", "<o/>");
  struct Case {
    const char* path;
    bool allowed;
  };
  // Only a whole ".." component is refused, so "Img/..a" is an ordinary name. "Img/.." is refused
  // although it leads no higher than the root itself, a backslash counts as a separator, and the
  // empty path is refused too.
  for (const Case& c : {Case{"Img/a", true}, Case{"Img/..a", true}, Case{"../outside", false},
                        Case{"Img/../../outside", false}, Case{"Img/..", false}, Case{"/etc/passwd", false},
                        Case{"..\\outside", false}, Case{"", false}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(e().AllowedResourcePath(c.path), c.allowed);
    if (!c.allowed) {
      // The empty extension asks for the path exactly as written. Without it "/etc/passwd" would
      // be missed merely for lacking a .png, and the check would prove little.
      EXPECT_FALSE(e().ResolveResource(c.path, {".png", ""}));
      EXPECT_FALSE(e().LoadTextResource(c.path));
    }
  }
  EXPECT_EQ(e().ResolveResource("Img/a", {".png"}), res + "/Img/a.png");
  const auto& log = e().AllLog();
  // The loop asks for "../outside" three times, through AllowedResourcePath, ResolveResource and
  // LoadTextResource, and one line must cover them all.
  EXPECT_EQ(std::count(log.begin(), log.end(), "refused resource path outside the resource root: ../outside"), 1);
}

// A long session keeps only the newest lines, and says how many it dropped.
TEST_F(EngineTest, TheLogAndTheUnreadListsStayBounded) {
  // Three times the bound of 10000 checked below, so both the log and the sound list have to drop
  // entries.
  const int kLines = 30000;
  for (int i = 0; i < kLines; ++i) {
    e().Log("No road " + std::to_string(i));
    e().PlayEffect("Sound/step");
  }
  EXPECT_LE(e().AllLog().size(), 10000u);
  EXPECT_EQ(e().AllLog().back(), "No road 29999");
  const std::vector<std::string> taken = e().TakeLog();
  // One more than the bound on kept lines, because the first line taken is the notice about the
  // dropped ones.
  ASSERT_LE(taken.size(), 10001u);
  // The numbers must add up whatever count is kept. With 10000 lines kept, taken.size() is 10001,
  // the notice says 30000 - 10000 = 20000, and the oldest line left is "No road 20000", since
  // numbering starts at 0.
  EXPECT_EQ(taken.front(), std::to_string(kLines - (taken.size() - 1)) + " earlier log lines not kept");
  EXPECT_EQ(taken[1], "No road " + std::to_string(kLines - (taken.size() - 1)));
  EXPECT_EQ(taken.back(), "No road 29999");
  EXPECT_LE(e().TakeSounds().size(), 10000u);
  // Taking the log also resets the count of dropped lines, so the next take brings no second
  // notice.
  e().Log("fresh");
  EXPECT_EQ(e().TakeLog(), (std::vector<std::string>{"fresh"}));
}

TEST_F(EngineTest, MaterialsComeFromTheShadersTheGameRegistered) {
  SceneObject icon = e().CreateObject("icon", {}, Space::UI);
  e().RegisterShader("Shaders/Grey", Engine::ShaderLook::Grey);
  icon.SetMaterial("Shaders/Grey");
  EXPECT_TRUE(icon.IsGrey());
  // An empty material name takes the object back to its normal look.
  icon.SetMaterial({});
  EXPECT_FALSE(icon.IsGrey());
  // An unregistered shader leaves the object without the grey look. Setting it twice shows that
  // the complaint is logged once per name, not once per call.
  icon.SetMaterial("Shaders/None");
  icon.SetMaterial("Shaders/None");
  EXPECT_FALSE(icon.IsGrey());
  EXPECT_EQ(std::count(e().AllLog().begin(), e().AllLog().end(), "unknown shader: Shaders/None"), 1);
}

// One per-user data directory, whichever backend asks.
TEST(DataDir, FollowsTheUsersDataHome) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // The values are copied before the first setenv, which may invalidate the pointers getenv
  // returned. From here on xdg and home are only compared with null, never read through.
  const std::string savedXdg = xdg ? xdg : "";
  const std::string savedHome = home ? home : "";
  setenv("XDG_DATA_HOME", "/x/data", 1);
  EXPECT_EQ(DefaultDataDir(), "/x/data/pilgrim-studio/pilgrim");
  // A variable that is set but empty counts as unset, so the path falls back to .local/share under
  // HOME.
  setenv("XDG_DATA_HOME", "", 1);
  setenv("HOME", "/h", 1);
  EXPECT_EQ(DefaultDataDir(), "/h/.local/share/pilgrim-studio/pilgrim");
  // A variable that was absent is unset again rather than left empty, so later tests in this
  // process see the environment as it was.
  xdg ? setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  home ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}
