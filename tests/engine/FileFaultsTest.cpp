// Writes into the private data directory that fail part way: each leaves the
// file either as it was or wholly new, and nothing beside it.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "EngineFixture.h"

namespace {

namespace fs = std::filesystem;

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
    EXPECT_FALSE(fs::exists(e().DataDir() + "/byXML1.txt.tmp"));
    // A slot never written stays absent rather than appearing torn.
    EXPECT_FALSE(e().WriteFile("byXML2.txt", newSave));
    EXPECT_FALSE(e().FileExists("byXML2.txt"));
  }
  // The same engine writes again once the disk is well.
  e().SetFileOps(nullptr);
  EXPECT_TRUE(e().WriteFile("byXML1.txt", newSave));
  EXPECT_EQ(e().ReadFile("byXML1.txt"), newSave);
}

}  // namespace
