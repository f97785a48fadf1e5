// Resources, audio, the private data directory and the log.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/EngineInternal.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadWhole(const std::string& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // Sized up front: the start-up tables come through here, and growing a
  // string stream copied them several times over.
  const auto size = fs::file_size(file, ec);
  std::string text(ec ? 0 : static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) return std::nullopt;
  if (in && in.peek() != std::char_traits<char>::eof()) {
    std::ostringstream rest;  // the file grew meanwhile
    rest << in.rdbuf();
    text += rest.str();
  }
  if (in.bad()) return std::nullopt;
  return text;
}

// A resource path stays inside the resource root: no absolute path, no ".."
// part, no backslash (a ".." in disguise on some systems), no NUL.
bool InsideRoot(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (path.substr(start, slash - start) == "..") return false;
    start = slash + 1;
  }
  return true;
}

}  // namespace

// --- Resources ------------------------------------------------------------------

std::string Engine::TextResourceFile(std::string_view path) const {
  for (const auto& [p, file] : textOverrides_) {
    if (p == path) return file;
  }
  return options_.resRoot + "/" + std::string(path) + ".xml";
}

std::optional<std::string> Engine::LoadTextResource(std::string_view path) const {
  for (const auto& o : textOverrides_) {
    if (o.first == path) return ReadWhole(o.second);
  }
  if (!AllowedResourcePath(path)) return std::nullopt;
  return ReadWhole(TextResourceFile(path));
}

bool Engine::AllowedResourcePath(std::string_view path) const {
  if (InsideRoot(path)) return true;
  if (refusedPaths_.insert(std::string(path)).second) {
    // The renderer holds a const engine; the log is the only thing touched.
    const_cast<Engine*>(this)->Log("refused resource path outside the resource root: " + std::string(path));
  }
  return false;
}

void Engine::OverrideTextResource(std::string path, std::string file) {
  for (auto& o : textOverrides_) {
    if (o.first == path) {
      o.second = std::move(file);
      return;
    }
  }
  textOverrides_.emplace_back(std::move(path), std::move(file));
}

std::optional<std::string> Engine::ResolveResource(std::string_view path,
                                                   std::initializer_list<std::string_view> exts) const {
  if (!AllowedResourcePath(path)) return std::nullopt;
  const std::string base = options_.resRoot + "/" + std::string(path);
  std::error_code ec;
  for (std::string_view ext : exts) {
    std::string file = base + std::string(ext);
    if (fs::is_regular_file(file, ec)) return file;
  }
  return std::nullopt;
}

void Engine::ReportMissingPicture(const std::string& path) const {
  if (!missingReported_.insert(path).second) return;
  const_cast<Engine*>(this)->Log("missing picture: " + path);
}

// --- Audio ----------------------------------------------------------------------

namespace {

// The log and the unread lists are kept to the newest lines: a long session in
// the window (every "No road" tap logs) must not grow without end. Trimmed in
// halves, so keeping them costs nothing per line.
constexpr size_t kKeptLines = 5000;

template <class T>
void KeepNewest(std::vector<T>& list, size_t* dropped = nullptr) {
  if (list.size() < 2 * kKeptLines) return;
  const size_t cut = list.size() - kKeptLines;
  list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(cut));
  if (dropped != nullptr) *dropped += cut;
}

}  // namespace

void Engine::PlayMusic(const std::string& path) {
  currentMusic_ = path;
  soundsSince_.push_back({"music", path});
  KeepNewest(soundsSince_);
  platform_->PlayMusic(path, musicVolume_);
}

void Engine::PlayEffect(const std::string& path) {
  soundsSince_.push_back({"effect", path});
  KeepNewest(soundsSince_);
  platform_->PlayEffect(path, effectVolume_);
}

void Engine::SetMusicVolume(float v) {
  musicVolume_ = detail::Clamp01(v);
  platform_->SetMusicVolume(musicVolume_);
}

void Engine::SetEffectVolume(float v) { effectVolume_ = detail::Clamp01(v); }

// --- Files ----------------------------------------------------------------------

namespace {

fs::path InDataDir(const std::string& dataDir, const std::string& path) {
  fs::path p(path);
  return p.is_absolute() ? p : fs::path(dataDir) / p;
}

}  // namespace

bool Engine::FileExists(const std::string& path) const {
  std::error_code ec;
  return fs::is_regular_file(InDataDir(dataDir_, path), ec);
}

int FileOps::MakeDirs(const std::string& dir) {
  // Folder by folder, so that each one made is private from the start (not
  // open to others until a chmod comes).
  fs::path made;
  for (const fs::path& part : fs::path(dir)) {
    made /= part;
    // The root is there; some systems (the browser's) refuse even to try.
    if (made == made.root_path()) continue;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return -1;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return -1;
  }
  return 0;
}

int FileOps::Open(const std::string& path) {
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

long FileOps::Write(int fd, const char* data, size_t size) { return ::write(fd, data, size); }

int FileOps::Sync(int fd) { return ::fsync(fd); }

int FileOps::Close(int fd) { return ::close(fd); }

int FileOps::Rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }

int FileOps::Remove(const std::string& path) { return ::unlink(path.c_str()); }

void Engine::SetFileOps(std::shared_ptr<FileOps> ops) { fileOps_ = std::move(ops); }

std::string DataDirFault(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return "cannot use data directory " + dir + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "data directory " + dir + " is not a directory";
  if (st.st_uid != ::geteuid()) {
    return "data directory " + dir + " belongs to another user (uid " + std::to_string(st.st_uid) +
           "), who could read or replace the saves in it";
  }
  // The owner of a link on the way can point it elsewhere between two saves
  // (in the shared temporary folder, where links of every user stand).
  std::error_code ec;
  fs::path walked;
  for (const fs::path& part : fs::absolute(dir, ec)) {
    walked /= part;
    struct stat link {};
    if (::lstat(walked.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) continue;
    if (link.st_uid != ::geteuid() && link.st_uid != 0) {
      return "data directory " + dir + " is reached through " + walked.string() + ", a link of another user (uid " +
             std::to_string(link.st_uid) + "), who could point it elsewhere";
    }
  }
  return {};
}

namespace {

// Temporary files of a write end in this; nothing else in the data
// directory does.
constexpr std::string_view kTempSuffix = ".tmp";

// Holds the advisory lock of a folder while a write replaces a file in it:
// two games saving into the same slot take turns, each rename then puts one
// whole save in place. A game that holds it for long (stopped in a debugger)
// makes the other's save fail rather than hang.
class DirLock {
 public:
  DirLock(const fs::path& dir, bool wait) {
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      err_ = errno;
      return;
    }
    for (int tries = 0;; ++tries) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return;
      }
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || !wait || tries >= kTries) {
        err_ = errno;
        return;
      }
      ::usleep(kPauseMicros);
    }
  }
  ~DirLock() {
    if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
  }
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;
  bool Locked() const { return locked_; }
  int Error() const { return err_; }
  int Fd() const { return fd_; }

 private:
  static constexpr int kTries = 300;
  static constexpr useconds_t kPauseMicros = 10000;  // 3 s in all
  int fd_ = -1;
  int err_ = 0;
  bool locked_ = false;
};

// The folder a data file lives in.
fs::path DirOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

}  // namespace

void Engine::PrepareDataDir() {
  static FileOps real;
  const bool ownDefault = options_.dataDir.empty();
  if (real.MakeDirs(dataDir_) != 0) {
    dataDirRefused_ = "cannot create data directory " + dataDir_ + ": " + std::strerror(errno);
  } else {
    dataDirRefused_ = DataDirFault(dataDir_);
    // The default folder may stand in the shared temporary directory: there
    // its parent must be ours too, or another user could swap ours away.
    if (dataDirRefused_.empty() && ownDefault) dataDirRefused_ = DataDirFault(fs::path(dataDir_).parent_path());
  }
  if (!dataDirRefused_.empty()) {
    Log(dataDirRefused_);
    return;
  }
  // A game killed while saving leaves its temporary file; under the lock no
  // other game is writing one now, so every one found is stale.
  DirLock lock(dataDir_, false);
  if (!lock.Locked()) return;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dataDir_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= kTempSuffix.size() || !name.ends_with(kTempSuffix)) continue;
    // A link is removed as the link; what it points at stays untouched.
    if (::unlinkat(lock.Fd(), name.c_str(), 0) == 0) Log("removed the unfinished save " + it->path().string());
  }
}

bool Engine::WriteFile(const std::string& path, const std::string& contents, std::string* error,
                       const WrittenCheck& check) const {
  static FileOps real;
  FileOps& ops = fileOps_ ? *fileOps_ : real;
  const fs::path target = InDataDir(dataDir_, path);
  std::string why;
  const auto done = [&](bool ok) {
    if (!ok && error != nullptr) *error = why;
    return ok;
  };
  if (!dataDirRefused_.empty()) {
    why = dataDirRefused_;
    return done(false);
  }
  const fs::path dir = DirOf(target);
  if (target.has_parent_path() && ops.MakeDirs(dir.string()) != 0) {
    why = "cannot create " + dir.string() + ": " + std::strerror(errno);
    return done(false);
  }
  const DirLock lock(dir, true);
  if (!lock.Locked()) {
    why = "cannot lock " + dir.string() + ": " +
          (lock.Error() == EWOULDBLOCK ? "another game has been writing there for seconds" : std::strerror(lock.Error()));
    return done(false);
  }
  // A name of its own for every write, made new: another game's temporary
  // file, or a link planted where one would go, is never written through.
  fs::path tmp;
  int fd = -1;
  int openErr = 0;
  static uint64_t serial = 0;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    tmp = target;
    tmp += "." + std::to_string(::getpid()) + "-" + std::to_string(++serial) + std::string(kTempSuffix);
    fd = ops.Open(tmp.string());
    openErr = errno;
    if (fd < 0 && openErr != EEXIST) break;
  }
  const auto fail = [&](const char* step, int err) {
    if (why.empty()) why = std::string(step) + " " + tmp.string() + ": " + std::strerror(err);
  };
  if (fd < 0) {
    fail("cannot create", openErr);
    return done(false);
  }
  // The data reaches the disk before the rename makes it the file, and every
  // step's result is checked: a failure leaves the old file as it was.
  bool ok = true;
  size_t written = 0;
  while (ok && written < contents.size()) {
    const long n = ops.Write(fd, contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A full disk ends here, with ENOSPC or a write of nothing.
      fail("cannot write", n < 0 ? errno : ENOSPC);
      ok = false;
    } else {
      written += static_cast<size_t>(n);
    }
  }
  if (ok && ops.Sync(fd) != 0) {
    fail("cannot sync", errno);
    ok = false;
  }
  if (ok && check) {
    // What the disk holds now, not what was meant to go there, is what the
    // slot will give back.
    std::string back(contents.size() + 1, '\0');
    size_t got = 0;
    while (got < back.size()) {
      const ssize_t n = ::pread(fd, back.data() + got, back.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    back.resize(got);
    if (const std::string fault = check(back); !fault.empty()) {
      why = fault;
      ok = false;
    }
  }
  if (ops.Close(fd) != 0 && ok) {
    fail("cannot close", errno);
    ok = false;
  }
  if (ok && ops.Rename(tmp.string(), target.string()) != 0) {
    why = "cannot rename " + tmp.string() + " to " + target.string() + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    ops.Remove(tmp.string());
    return done(false);
  }
  ++filesWritten_;
  ::fsync(lock.Fd());
  if (!platform_->KeepData(target.string(), &why)) return done(false);
  return done(true);
}

std::optional<std::string> Engine::ReadFile(const std::string& path) const {
  return ReadWhole(InDataDir(dataDir_, path).string());
}

std::optional<std::string> Engine::ReadFile(const std::string& path, size_t maxBytes) const {
  const fs::path file = InDataDir(dataDir_, path);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const size_t limit = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
  const auto size = fs::file_size(file, ec);
  // Sized for the file as it is now, within the limit; a file that grows
  // meanwhile is still cut at the limit.
  std::string text(std::min<uintmax_t>(ec ? limit : size, limit), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) return std::nullopt;
  while (text.size() < limit && in) {
    char buf[4096];
    in.read(buf, static_cast<std::streamsize>(std::min(sizeof buf, limit - text.size())));
    text.append(buf, static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return text;
}

// --- Log ------------------------------------------------------------------------

void Engine::Log(std::string line) {
  if (echoLog_) std::cerr << "log: " << line << '\n';
  ++logSerial_;
  allLog_.push_back(line);
  KeepNewest(allLog_);
  logSince_.push_back(std::move(line));
  KeepNewest(logSince_, &logDropped_);
}

std::vector<std::string> Engine::LogSince(uint64_t serial) const {
  const uint64_t first = logSerial_ - allLog_.size();  // serial of allLog_.front(), less one
  const uint64_t from = std::max(serial, first);
  if (from >= logSerial_) return {};
  return {allLog_.begin() + static_cast<std::ptrdiff_t>(from - first), allLog_.end()};
}

std::vector<std::string> Engine::TakeLog() {
  std::vector<std::string> out;
  if (logDropped_ > 0) {
    // Said where the lines would have been, so a reader knows the list is cut.
    out.push_back(std::to_string(logDropped_) + " earlier log lines not kept");
    logDropped_ = 0;
  }
  out.insert(out.end(), std::make_move_iterator(logSince_.begin()), std::make_move_iterator(logSince_.end()));
  logSince_.clear();
  return out;
}

std::vector<PlayedSound> Engine::TakeSounds() {
  std::vector<PlayedSound> out;
  out.swap(soundsSince_);
  return out;
}

}  // namespace eng
