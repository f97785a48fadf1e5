// Writes into the private data directory that fail part way: each leaves the
// file either as it was or wholly new, and nothing beside it.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EngineFixture.h"

namespace {

namespace fs = std::filesystem;

std::string test_read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

enum class Fault { None, Open, MidWrite, FullDisk, ZeroWrite, Sync, Close, Rename, ReadOnlyDir };

// Real system calls, except the one step a test makes fail.
class FaultyOps : public eng::FileOps {
 public:
  explicit FaultyOps(Fault fault) : fault_(fault) {}
  int MakeDirs(const std::string& dir) override {
    if (fault_ == Fault::ReadOnlyDir) return Fail(EROFS);
    return FileOps::MakeDirs(dir);
  }
  int Open(const std::string& path) override {
    if (fault_ == Fault::Open) return Fail(EMFILE);
    if (fault_ == Fault::ReadOnlyDir) return Fail(EROFS);
    return FileOps::Open(path);
  }
  long Write(int fd, const char* data, size_t size) override {
    // A little gets through first, so a torn file would show.
    if (fault_ == Fault::MidWrite || fault_ == Fault::FullDisk || fault_ == Fault::ZeroWrite) {
      if (written_ == 0) {
        const long n = FileOps::Write(fd, data, std::min<size_t>(size, 5));
        if (n > 0) written_ += static_cast<size_t>(n);
        return n;
      }
      if (fault_ == Fault::ZeroWrite) return 0;
      return Fail(fault_ == Fault::FullDisk ? ENOSPC : EIO);
    }
    return FileOps::Write(fd, data, size);
  }
  int Sync(int fd) override { return fault_ == Fault::Sync ? Fail(EIO) : FileOps::Sync(fd); }
  int Close(int fd) override {
    const int r = FileOps::Close(fd);  // the descriptor is gone either way
    return fault_ == Fault::Close ? Fail(EIO) : r;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return fault_ == Fault::Rename ? Fail(EXDEV) : FileOps::Rename(from, to);
  }

 private:
  static int Fail(int err) {
    errno = err;
    return -1;
  }
  Fault fault_;
  size_t written_ = 0;
};

class FileFaults : public enginetest::EngineTest {};

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Plants a link to another file at every temporary name a write tries
// first, as another user could in a shared folder.
class PlantingOps : public eng::FileOps {
 public:
  explicit PlantingOps(std::string victim) : victim_(std::move(victim)) {}
  int Open(const std::string& path) override {
    if (planted_++ == 0) fs::create_symlink(victim_, path);
    return FileOps::Open(path);
  }

 private:
  std::string victim_;
  int planted_ = 0;
};

TEST_F(FileFaults, AFailedWriteLeavesTheOldFileWholeAndNothingBesideIt) {
  const std::string oldSave = "<root><hp>500</hp></root>";
  const std::string newSave = "<root><hp>1200</hp><floor>7</floor></root>";
  for (Fault fault : {Fault::Open, Fault::MidWrite, Fault::FullDisk, Fault::ZeroWrite, Fault::Sync, Fault::Close,
                      Fault::Rename, Fault::ReadOnlyDir}) {
    SCOPED_TRACE(static_cast<int>(fault));
    e().SetFileOps(nullptr);
    ASSERT_TRUE(e().WriteFile("byXML1.txt", oldSave));
    e().SetFileOps(std::make_shared<FaultyOps>(fault));
    EXPECT_FALSE(e().WriteFile("byXML1.txt", newSave));
    EXPECT_EQ(e().ReadFile("byXML1.txt"), oldSave);
    EXPECT_EQ(Entries(e().DataDir()), std::vector<std::string>{"byXML1.txt"});
    // A slot never written stays absent rather than appearing torn.
    EXPECT_FALSE(e().WriteFile("byXML2.txt", newSave));
    EXPECT_FALSE(e().FileExists("byXML2.txt"));
  }
  // The same engine writes again once the disk is well.
  e().SetFileOps(nullptr);
  EXPECT_TRUE(e().WriteFile("byXML1.txt", newSave));
  EXPECT_EQ(e().ReadFile("byXML1.txt"), newSave);
}

TEST_F(FileFaults, AWriteNeverGoesThroughALinkPlantedAtItsTemporaryName) {
  const std::string victim = root_ + "/victim.txt";
  std::ofstream(victim) << "not a save";
  ASSERT_TRUE(e().WriteFile("byXML2.txt", "old save"));
  // The name the writer used to take for every write.
  fs::create_symlink(victim, e().DataDir() + "/byXML2.txt.tmp");
  e().SetFileOps(std::make_shared<PlantingOps>(victim));
  EXPECT_TRUE(e().WriteFile("byXML2.txt", "new save"));
  EXPECT_EQ(test_read(victim), "not a save");
  EXPECT_FALSE(fs::is_symlink(e().DataDir() + "/byXML2.txt"));
  EXPECT_EQ(e().ReadFile("byXML2.txt"), "new save");
}

TEST_F(FileFaults, AWriteTheCheckRefusesLeavesTheOldFile) {
  ASSERT_TRUE(e().WriteFile("byXML1.txt", "old save"));
  std::string seen, why;
  EXPECT_FALSE(e().WriteFile("byXML1.txt", "new save", &why, [&](std::string_view written) {
    seen = written;
    return std::string("it would not load");
  }));
  EXPECT_EQ(seen, "new save");  // read back from the disk
  EXPECT_EQ(why, "it would not load");
  EXPECT_EQ(e().ReadFile("byXML1.txt"), "old save");
  EXPECT_EQ(Entries(e().DataDir()), std::vector<std::string>{"byXML1.txt"});
}

// Two games saving into one slot at once: each save lands whole, one after
// the other, and the slot is always one of them.
TEST_F(FileFaults, TwoProcessesWritingOneSlotLeaveItWhole) {
  const std::string a(300000, 'a'), b(200000, 'b');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool all = true;
    for (int i = 0; i < 40; ++i) all = e().WriteFile("byXML1.txt", a) && all;
    ::_exit(all ? 0 : 1);
  }
  int failed = 0;
  for (int i = 0; i < 40; ++i) {
    failed += e().WriteFile("byXML1.txt", b) ? 0 : 1;
    const std::optional<std::string> now = e().ReadFile("byXML1.txt");
    ASSERT_TRUE(now == a || now == b) << "a torn slot of " << (now ? now->size() : 0) << " bytes";
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write of the other game failed";
  EXPECT_EQ(failed, 0);
  const std::optional<std::string> last = e().ReadFile("byXML1.txt");
  EXPECT_TRUE(last == a || last == b);
  EXPECT_EQ(Entries(e().DataDir()), std::vector<std::string>{"byXML1.txt"});
}

TEST_F(FileFaults, TheDataDirectoryIsPrivateAndOneOfAnotherUserIsRefused) {
  struct stat st {};
  ASSERT_EQ(::stat(e().DataDir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(e().DataDirRefused(), "");

  // Another user's folder: as root, one given away; otherwise one that root owns.
  std::string foreign = root_ + "/foreign";
  fs::create_directories(foreign);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  } else {
    foreign = "/";
  }
  eng::EngineOptions o;
  o.resRoot = root_ + "/res";
  o.dataDir = foreign;
  engine_.reset();
  engine_ = std::make_unique<eng::Engine>(eng::MakeHeadlessPlatform({64, 64}), o);
  EXPECT_NE(e().DataDirRefused().find("belongs to another user"), std::string::npos) << e().DataDirRefused();
  std::string why;
  EXPECT_FALSE(e().WriteFile("byXML1.txt", "save", &why));
  EXPECT_EQ(why, e().DataDirRefused());
  EXPECT_FALSE(fs::exists(foreign + "/byXML1.txt"));
}

// In a shared folder (the temporary one, where the default data directory
// goes without a home) the owner of a link can point it elsewhere later, so
// a folder of ours reached through another user's link is not ours.
TEST_F(FileFaults, ADataDirectoryBehindAnotherUsersLinkIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link another user owns";
  const std::string ours = root_ + "/ours";
  fs::create_directories(ours);
  const std::string link = root_ + "/link";
  fs::create_directory_symlink(ours, link);
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  for (const std::string& dir : {link, link + "/pilgrim"}) {
    eng::EngineOptions o;
    o.resRoot = root_ + "/res";
    o.dataDir = dir;
    engine_.reset();
    engine_ = std::make_unique<eng::Engine>(eng::MakeHeadlessPlatform({64, 64}), o);
    EXPECT_NE(e().DataDirRefused().find("another user"), std::string::npos) << dir << ": " << e().DataDirRefused();
    EXPECT_FALSE(e().WriteFile("byXML1.txt", "save", nullptr)) << dir;
  }
  EXPECT_FALSE(fs::exists(ours + "/byXML1.txt"));
  EXPECT_FALSE(fs::exists(ours + "/pilgrim/byXML1.txt"));
}

TEST_F(FileFaults, TheNextStartRemovesTheTemporaryFilesOfAKilledSave) {
  ASSERT_TRUE(e().WriteFile("byXML1.txt", "whole save"));
  const std::string victim = root_ + "/victim.txt";
  std::ofstream(victim) << "kept";
  std::ofstream(e().DataDir() + "/byXML1.txt.tmp") << "<save name=";  // an older game's name
  std::ofstream(e().DataDir() + "/byXML2.txt.4242-7.tmp") << "<save";
  fs::create_symlink(victim, e().DataDir() + "/byXML3.txt.4242-8.tmp");
  Make({64, 64});
  EXPECT_EQ(Entries(e().DataDir()), std::vector<std::string>{"byXML1.txt"});
  EXPECT_EQ(e().ReadFile("byXML1.txt"), "whole save");
  EXPECT_EQ(test_read(victim), "kept");
}

}  // namespace
