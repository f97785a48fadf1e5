// Recorded sessions: the input of one frame written as the events of a
// `frame` line of the automation, read back from it, and the file a session
// is recorded into, a line at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Signal.h"

// What the input of one frame leaves to the next: where the pointer is,
// whether it is held, whether a mouse is over the window, the keys held.
struct CarriedInput {
  eng::Vec2 pos;
  bool held = false;
  bool hover = false;
  uint32_t keysHeld = 0;
};

// The input of a frame from its events (the words of a `frame` line after
// its numbers, events separated by ";"), starting from what the frames
// before it left. Throws std::runtime_error naming a bad event.
eng::InputFrame InputOfEvents(CarriedInput& carried, std::string_view events);

// The events that give exactly `in` from `carried` (which they update),
// "" for a frame without input. `screen` is the screen size the replay has
// before this frame, `actual` the one the frame has: a difference is written
// as a resize.
std::string EventsOfInput(CarriedInput& carried, const eng::InputFrame& in, eng::Vec2& screen, eng::Vec2 actual);

// "frame 0.016666668", "frame 0.1 2.5 ; tap 10 20": the text of a number
// reads back as the very same float.
std::string FrameLine(float seconds, float wallSeconds, const std::string& events);

// Shortest text that reads back as the same float.
std::string FloatText(float v);

// The file a session is written into, line by line: each line reaches the
// file whole with one write, so a game killed at any moment leaves a script
// that runs up to its last line.
class Recording {
 public:
  // Creates or empties FILE for writing, never through a link at its last
  // name and never a file that is not a regular one (a FIFO, a device).
  // nullptr with the reason in `error` when it cannot.
  static std::unique_ptr<Recording> Open(const std::string& path, std::string& error);
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  void Line(std::string_view line);
  // Writes a `frame` line for every frame the engine runs (the window).
  void RecordFrames(eng::Engine& engine);
  const std::string& Path() const { return path_; }

 private:
  Recording(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
  bool failed_ = false;
  CarriedInput carried_;
  eng::Vec2 screen_;
  eng::Connection frames_;
};

// The screen a replay starts on: the binary's default size.
inline constexpr eng::Vec2 kReplayScreen{1920, 1080};
