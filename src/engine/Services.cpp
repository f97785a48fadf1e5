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
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    errno = ec.value();
    return -1;
  }
  return 0;
}

int FileOps::Open(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); }

long FileOps::Write(int fd, const char* data, size_t size) { return ::write(fd, data, size); }

int FileOps::Sync(int fd) { return ::fsync(fd); }

int FileOps::Close(int fd) { return ::close(fd); }

int FileOps::Rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }

int FileOps::Remove(const std::string& path) { return ::unlink(path.c_str()); }

void Engine::SetFileOps(std::shared_ptr<FileOps> ops) { fileOps_ = std::move(ops); }

// Written beside the target and renamed over it, so a crash mid-save leaves
// the previous save intact.
bool Engine::WriteFile(const std::string& path, const std::string& contents, std::string* error) const {
  static FileOps real;
  FileOps& ops = fileOps_ ? *fileOps_ : real;
  const fs::path target = InDataDir(dataDir_, path);
  if (target.has_parent_path()) ops.MakeDirs(target.parent_path().string());
  fs::path tmp = target;
  tmp += ".tmp";
  std::string why;
  const auto fail = [&](const char* step, int err) {
    if (why.empty()) why = std::string(step) + " " + tmp.string() + ": " + std::strerror(err);
  };
  // The data reaches the disk before the rename makes it the file, and every
  // step's result is checked: a failure leaves the old file as it was.
  const int fd = ops.Open(tmp.string());
  if (fd < 0) {
    fail("cannot create", errno);
    if (error != nullptr) *error = why;
    return false;
  }
  bool ok = true;
  size_t done = 0;
  while (ok && done < contents.size()) {
    const long n = ops.Write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A full disk ends here, with ENOSPC or a write of nothing.
      fail("cannot write", n < 0 ? errno : ENOSPC);
      ok = false;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  if (ok && ops.Sync(fd) != 0) {
    fail("cannot sync", errno);
    ok = false;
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
    if (error != nullptr) *error = why;
    return false;
  }
  ++filesWritten_;
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  if (std::string kept; !platform_->KeepData(&kept)) {
    if (error != nullptr) *error = kept;
    return false;
  }
  return true;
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
