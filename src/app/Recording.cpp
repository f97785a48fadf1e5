/*
 * Converts one frame's input to event text and back, and appends such text to a file.
 * InputOfEvents and EventsOfInput mirror each other: both start from a CarriedInput and leave in
 * it the state the frame ends with, so frames must go through in order. While recording, the
 * engine's frameBegun signal hands each input to EventsOfInput, FrameLine puts the times in front
 * and Line writes the result. Bad event text throws; a file fault is reported by Open or, in Line,
 * ends the recording.
 */
#include "app/Recording.h"
#include "app/Words.h"

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/NumText.h"

namespace {

// Read in both directions: KeyNamed looks names up here and EventsOfInput walks it to write them,
// so a key without an entry would be left out of a recording.
constexpr std::pair<const char*, eng::Key> kKeyNames[] = {
    {"up", eng::Key::Up},       {"down", eng::Key::Down},   {"left", eng::Key::Left},
    {"right", eng::Key::Right}, {"enter", eng::Key::Enter}, {"space", eng::Key::Space},
    {"escape", eng::Key::Escape}, {"f11", eng::Key::Fullscreen},
};

eng::Key KeyNamed(const std::string& name) {
  for (const auto& [n, k] : kKeyNames) {
    if (name == n) return k;
  }
  throw std::runtime_error("unknown key '" + name + "' (up down left right enter space escape f11)");
}

float FloatWord(const std::string& text, const char* what) { return app::NumberWord<float>(text, what); }

// A pixel, within what a screen can have.
float Pixel(const std::string& text, const char* what) {
  const float v = FloatWord(text, what);
  if (v < -1e7f || v > 1e7f) throw std::runtime_error(std::string(what) + " '" + text + "' is out of range");
  return v;
}

// The count includes the event's own name, so "tap X Y" needs n = 3.
void Arity(const std::vector<std::string>& w, size_t n, const char* usage) {
  if (w.size() != n) throw std::runtime_error(std::string("usage: ") + usage);
}

}  // namespace

std::string FloatText(float v) {
  char buf[64];
  auto [p, ec] = num::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

eng::InputFrame InputOfEvents(CarriedInput& c, std::string_view events) {
  eng::InputFrame in;
  std::string text(events);
  size_t start = 0;
  // The last piece sets start to size + 1, which ends the loop. With "tap 1 2;" (8 characters) the
  // second pass starts at 8, finds no words and is skipped.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::istringstream words(text.substr(start, end - start));
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    start = end + 1;
    if (w.empty()) continue;
    const std::string& e = w[0];
    if (e == "tap" || e == "down" || e == "up" || e == "move") {
      Arity(w, 3, (e + " X Y").c_str());
      const eng::Vec2 p{Pixel(w[1], "x"), Pixel(w[2], "y")};
      // Carried state changes as the events are read, so an event that throws leaves the effects
      // of those before it in c.
      c.pos = p;
      if (e == "tap" || e == "down") {
        in.pointerDown = true;
        in.downPos = p;
        // A tap sets both edges in one frame and ends released; only "down" carries the hold into
        // later frames.
        c.held = e == "down";
      }
      if (e == "tap" || e == "up") {
        in.pointerUp = true;
        in.upPos = p;
        c.held = false;
      }
    } else if (e == "held" || e == "hover") {
      Arity(w, 2, (e + " on|off").c_str());
      if (w[1] != "on" && w[1] != "off") throw std::runtime_error("usage: " + e + " on|off");
      (e == "held" ? c.held : c.hover) = w[1] == "on";
    } else if (e == "wheel") {
      Arity(w, 2, "wheel AMOUNT");
      in.wheel = FloatWord(w[1], "wheel amount");
    } else if (e == "key" || e == "key-down" || e == "key-held" || e == "key-up") {
      Arity(w, 2, (e + " NAME").c_str());
      const uint32_t bit = eng::KeyBit(KeyNamed(w[1]));
      if (e != "key-up" && e != "key-held") in.keysDown |= bit;
      // Escape going down is also the back key, as on a keyboard.
      if (e != "key-up" && e != "key-held" && bit == eng::KeyBit(eng::Key::Escape)) in.back = true;
      // The four key events differ in edge and hold: "key" gives the edge and ends released,
      // "key-down" gives both, "key-held" holds without an edge, "key-up" only releases.
      if (e == "key-down" || e == "key-held") c.keysHeld |= bit;
      if (e == "key" || e == "key-up") c.keysHeld &= ~bit;
    } else if (e == "back" || e == "redraw" || e == "background" || e == "close") {
      Arity(w, 1, e.c_str());
      (e == "back" ? in.back : e == "redraw" ? in.redraw : e == "background" ? in.background : in.quit) = true;
    } else if (e == "resize") {
      Arity(w, 3, "resize WIDTH HEIGHT");
      const float x = Pixel(w[1], "width");
      const float y = Pixel(w[2], "height");
      // Written as a negation so that a NaN, which fails both comparisons, is refused too.
      if (!(x >= 1 && y >= 1)) throw std::runtime_error("resize " + w[1] + " " + w[2] + " is not a screen");
      in.resized = eng::Vec2{x, y};
    } else {
      throw std::runtime_error("unknown frame event '" + e + "'");
    }
  }
  // Taken after the last event: these are the values at the frame's end, while downPos and upPos
  // keep where the edges happened.
  in.pos = c.pos;
  in.pointerHeld = c.held;
  in.hover = c.hover;
  in.keysHeld = c.keysHeld;
  return in;
}

std::string EventsOfInput(CarriedInput& c, const eng::InputFrame& in, eng::Vec2& screen, eng::Vec2 actual) {
  std::vector<std::string> ev;
  const auto at = [](const char* what, eng::Vec2 p) {
    return std::string(what) + " " + FloatText(p.x) + " " + FloatText(p.y);
  };
  if (!(actual == screen)) ev.push_back("resize " + FloatText(actual.x) + " " + FloatText(actual.y));
  screen = actual;
  if (in.redraw) ev.push_back("redraw");
  if (in.background) ev.push_back("background");
  if (in.hover != c.hover) ev.push_back(in.hover ? "hover on" : "hover off");
  // The pointer: its press and release where they happened, then where it
  // is now; a press held from here on is a "down".
  eng::Vec2 pos = c.pos;
  bool held = c.held;
  // Here pos and held follow what InputOfEvents would have after the events so far, and only what
  // still differs is added. Down and up at 10,20 with the pointer now at 12,20 give "tap 10 20 ;
  // move 12 20".
  if (in.pointerDown && in.pointerUp && in.downPos == in.upPos) {
    ev.push_back(at("tap", in.downPos));
    pos = in.downPos;
    held = false;
  } else {
    if (in.pointerDown) {
      ev.push_back(at("down", in.downPos));
      pos = in.downPos;
      held = true;
    }
    if (in.pointerUp) {
      ev.push_back(at("up", in.upPos));
      pos = in.upPos;
      held = false;
    }
  }
  if (!(in.pos == pos)) ev.push_back(at("move", in.pos));
  // Needed when the edges alone mislead: a release and a new press in one frame are written down
  // first, then up, which leaves held false although the pointer is held.
  if (in.pointerHeld != held) ev.push_back(in.pointerHeld ? "held on" : "held off");
  if (in.wheel != 0) ev.push_back("wheel " + FloatText(in.wheel));
  bool backGiven = false;
  for (const auto& [name, k] : kKeyNames) {
    const uint32_t bit = eng::KeyBit(k);
    const bool down = (in.keysDown & bit) != 0;
    const bool heldNow = (in.keysHeld & bit) != 0;
    const bool heldBefore = (c.keysHeld & bit) != 0;
    if (down) {
      ev.push_back(std::string(heldNow ? "key-down " : "key ") + name);
      if (k == eng::Key::Escape) backGiven = true;
    } else if (heldNow && !heldBefore) {
      ev.push_back(std::string("key-held ") + name);
    } else if (!heldNow && heldBefore) {
      ev.push_back(std::string("key-up ") + name);
    }
  }
  // Reading an Escape press back sets in.back by itself, so the event is written only for a back
  // that came another way.
  if (in.back && !backGiven) ev.push_back("back");
  if (in.quit) ev.push_back("close");
  c.pos = in.pos;
  c.held = in.pointerHeld;
  c.hover = in.hover;
  c.keysHeld = in.keysHeld;
  std::string out;
  for (const std::string& e : ev) out += (out.empty() ? "" : " ; ") + e;
  return out;
}

std::string FrameLine(float seconds, float wallSeconds, const std::string& events) {
  std::string line = "frame " + FloatText(seconds);
  if (wallSeconds != seconds) line += " " + FloatText(wallSeconds);
  if (!events.empty()) line += " ; " + events;
  return line;
}

std::unique_ptr<Recording> Recording::Open(const std::string& path, std::string& error) {
  // Not through a link at the last name (it would write wherever the link
  // points), and not blocking on a FIFO that nobody reads.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  // Asked of the open descriptor, not the path, so the file checked is the one written. It also
  // comes before ftruncate, so nothing but a regular file is emptied.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "it is not a regular file";
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
    // Read before close, which may change errno.
    error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<Recording>(new Recording(fd, path));
}

Recording::~Recording() {
  // Disconnected first, so that no frame can reach Line once the descriptor is closed.
  frames_.Disconnect();
  ::close(fd_);
}

void Recording::Line(std::string_view line) {
  // After one failure nothing more is written, so the file cannot continue past a gap.
  if (failed_) return;
  std::string whole(line);
  whole += '\n';
  // One write a line: what reaches the file is whole lines.
  size_t done = 0;
  while (done < whole.size()) {
    const ssize_t n = ::write(fd_, whole.data() + done, whole.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure as well; otherwise the loop could repeat without progress.
    if (n <= 0) {
      failed_ = true;
      if (eng::Engine::Exists()) eng::E().Log("recording: cannot write " + path_ + ": " + std::strerror(errno));
      return;
    }
    done += static_cast<size_t>(n);
  }
}

void Recording::RecordFrames(eng::Engine& engine) {
  // Starting from the replay's size makes the first frame of a 1280 by 720 window begin with
  // "resize 1280 720"; later frames add one only when the size changes.
  screen_ = kReplayScreen;
  frames_ = engine.frameBegun.Connect([this, &engine](const eng::InputFrame& in, float seconds, float wall) {
    Line(FrameLine(seconds, wall, EventsOfInput(carried_, in, screen_, engine.ScreenSize())));
  });
}
