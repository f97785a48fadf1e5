// `monkey N SEED`: random player actions on the real game, through the same
// paths as the automation commands, with the game's invariants checked after
// each one. The generator is seeded from the script alone (never the clock)
// and numbers are drawn with plain modulo arithmetic rather than the standard
// distributions, whose results differ between libraries, so a run replays
// exactly anywhere. Each statement draws at most once: the order in which
// the arguments of one call are evaluated is the compiler's to choose.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdNetwork.h"
#include "ads/AdsSvc.h"
#include "engine/Engine.h"
#include "app/Automation.h"
#include "app/GameRoot.h"
#include "ui/WindowDesc.h"
#include "state/SaveFile.h"
#include "state/SaveSys.h"

namespace {

// Far above what the game holds at once (the windows, a floor of 121 cells
// with its layers and route markers, a battle), far below what a leak of one
// object per action reaches in a long run.
constexpr size_t kMaxLiveObjects = 20000;
constexpr size_t kMaxTimers = 2000;
constexpr size_t kMaxTweens = 2000;

}  // namespace

class MonkeyDice {
 public:
  explicit MonkeyDice(uint64_t seed) : gen_(seed) {}
  // 0 .. n-1; n > 0.
  uint64_t Below(uint64_t n) { return gen_() % n; }
  bool OneIn(uint64_t n) { return Below(n) == 0; }
  float Within(float lo, float hi) {
    const double f = static_cast<double>(gen_() >> 11) / static_cast<double>(uint64_t{1} << 53);
    return static_cast<float>(lo + (hi - lo) * f);
  }

 private:
  std::mt19937_64 gen_;
};

namespace {

eng::Vec2 Centre(const eng::Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// A control a tap reaches, or an invalid handle when there is none.
eng::SceneObject PickControl(MonkeyDice& dice) {
  const std::vector<eng::SceneObject> controls = ReachableControls();
  if (controls.empty()) return {};
  return controls[dice.Below(controls.size())];
}

// A number that is not finite would be written as null and lose its value.
const char* NonFinite(const nlohmann::ordered_json& j) {
  if (j.is_number_float() && !std::isfinite(j.get<double>())) return "a number that is not finite";
  if (j.is_structured()) {
    for (const auto& v : j) {
      if (const char* why = NonFinite(v)) return why;
    }
  }
  return nullptr;
}

bool OnGrid(const nlohmann::ordered_json& cell) {
  return cell.is_array() && cell.size() == 2 && cell[0].is_number_integer() && cell[1].is_number_integer() &&
         cell[0].get<long>() >= 0 && cell[0].get<long>() <= 10 && cell[1].get<long>() >= 0 &&
         cell[1].get<long>() <= 10;
}

// The first invariant the state breaks, or an empty string.
std::string Breach(const nlohmann::ordered_json& state, const std::string& dumped) {
  // Checked as a reader would take it, without building it again.
  if (dumped.empty() || dumped.front() != '{' || !nlohmann::json::accept(dumped)) {
    return "the state is not a well-formed JSON object";
  }
  if (const char* why = NonFinite(state)) return std::string("the state holds ") + why;
  if (state.contains("map")) {
    const auto& m = state["map"];
    if (!OnGrid(m["hero"])) return "the hero's registered cell " + m["hero"].dump() + " is off the grid";
    if (!m["isHeroMoving"].get<bool>() && m["heroDrawn"] != m["hero"]) {
      return "the hero stands still drawn on " + m["heroDrawn"].dump() + " but registered on " + m["hero"].dump();
    }
  }
  const auto& live = state["live"];
  if (live["objects"].get<size_t>() > kMaxLiveObjects) return "live scene objects grew to " + live["objects"].dump();
  if (live["timers"].get<size_t>() > kMaxTimers) return "pending continuations grew to " + live["timers"].dump();
  if (live["tweens"].get<size_t>() > kMaxTweens) return "running tweens grew to " + live["tweens"].dump();
  return {};
}

// The slots the save window writes; the fourth is only ever read.
constexpr int kWrittenSlots = 3;

// The slot files as last checked, so only what a run writes is judged.
struct SlotWatch {
  std::array<std::string, kWrittenSlots + 1> known;
  uint64_t writes = 0;
};

std::optional<std::string> SlotText(int slot) {
  eng::Engine& e = eng::E();
  const std::string file = SaveSlotFile(slot);
  if (!e.FileExists(file)) return std::nullopt;
  return e.ReadFile(file, SlotByteLimit()).value_or(std::string());
}

// A save loads back (it parses, and this tower takes it) to a snapshot that
// is written as the very same bytes.
std::string RoundTripFault(const std::string& text) {
  SaveDate date;
  if (const std::string fault = SlotLoadFault(text, date); !fault.empty()) return "does not load: " + fault;
  if (WriteSaveText(date) != text) return "loads back to a state that saves other bytes";
  return {};
}

// Every slot file written since the last look.
std::string SaveBreach(SlotWatch& watch) {
  eng::Engine& e = eng::E();
  if (e.FilesWritten() == watch.writes) return {};
  watch.writes = e.FilesWritten();
  for (int slot = 1; slot <= kWrittenSlots; ++slot) {
    const std::optional<std::string> text = SlotText(slot);
    if (!text || *text == watch.known[slot]) continue;
    watch.known[slot] = *text;
    if (std::string fault = RoundTripFault(*text); !fault.empty()) {
      return "the save written into slot " + std::to_string(slot) + " " + fault;
    }
  }
  return {};
}

// A coordinate as a script writes it: read back, it is the same float.
std::string Px(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}

bool MapShownUnblocked() { return eng::E().LoadedSceneName() == "Map" && !IsMapBlockedByWindow(); }

}  // namespace

void ScriptRunner::MonkeyDo(const std::string& command) {
  eng::E().Log("monkey " + std::to_string(monkeyAction_) + ": " + command);
  Execute(command);
}

// A save into a random slot, as a player opens the save window and picks
// one: only on the map with nothing in the way.
bool ScriptRunner::MonkeySave(uint64_t slot) {
  if (root_.FindWindow("SaveSys.saveWnd") == nullptr || !MapShownUnblocked()) return false;
  MonkeyDo("show SaveSys.saveWnd");
  MonkeyDo("press SaveWnd.onBtn0" + std::to_string(slot) + "Clciked");
  return true;
}

// A load of a random slot from the load window (the lobby's, or opened on
// the map). Returns the fault when the game it loads into does not save as
// the file's own state would be saved, the cool-down aside, which the frame
// after the tap has already counted down. The state, not the file's bytes:
// a slot placed by hand (spaces in a number, another name) loads well and is
// never written back byte for byte; the game's own saves are held to their
// bytes as they are written.
std::string ScriptRunner::MonkeyLoad(uint64_t slot, bool& acted) {
  acted = false;
  if (root_.FindWindow("SaveSys.readWnd") == nullptr) return {};
  const std::string& scene = eng::E().LoadedSceneName();
  if (scene == "Lobby") {
    const std::vector<eng::SceneObject> reachable = ReachableControls();
    if (std::none_of(reachable.begin(), reachable.end(),
                     [](eng::SceneObject c) { return c.GetBindName() == "LobbyScene.onBtnOldClicked"; })) {
      return {};
    }
    MonkeyDo("press LobbyScene.onBtnOldClicked");
  } else if (MapShownUnblocked()) {
    MonkeyDo("show SaveSys.readWnd");
  } else {
    return {};
  }
  acted = true;
  const std::optional<std::string> text = SlotText(static_cast<int>(slot));
  const bool loads = SaveSys::Instance->loadBaseInfo(static_cast<int>(slot)).kind == SaveBaseInfo::Kind::Saved;
  MonkeyDo("press ReadWnd.onBtn0" + std::to_string(slot) + "Clciked");
  if (!loads || !text) return {};
  SaveDate file;
  ParseSaveText(*text, file, SlotByteLimit());
  SaveDate now = SaveSys::Instance->CreateSaveDate();
  now.guangGaoTime = file.guangGaoTime;
  if (WriteSaveText(now) != WriteSaveText(file)) {
    return "slot " + std::to_string(slot) + " loaded into a game that saves other bytes";
  }
  return {};
}

// A notification of the scripted advert network at any moment, as a network
// sends them: a load that ends, well or not, for any kind; what follows a
// show (opening, a failure to show, the reward, the close) for the kind the
// game asked for last.
bool ScriptRunner::MonkeyAdvert(MonkeyDice& dice) {
  AdsSvc* ads = AdsSvc::Instance;
  if (ads == nullptr || dynamic_cast<ads::ScriptedAdNetwork*>(&ads->Network()) == nullptr) return false;
  static const char* const kLoadEvents[] = {"loaded", "failed no fill"};
  static const char* const kShowEvents[] = {"opening", "failed-to-show timeout", "earned coins 1", "closed"};
  if (dice.OneIn(2)) {
    const uint64_t kind = 1 + dice.Below(4);
    const char* event = kLoadEvents[dice.Below(std::size(kLoadEvents))];
    MonkeyDo("ad " + std::to_string(kind) + " " + event);
  } else {
    MonkeyDo("ad " + std::to_string(1 + static_cast<int>(ads->m_addsType)) + " " +
            kShowEvents[dice.Below(std::size(kShowEvents))]);
  }
  return true;
}

void ScriptRunner::Monkey(long actions, uint64_t seed) {
  eng::Engine& e = eng::E();
  MonkeyDice dice(seed);
  // The state at the breach goes out as a `state` line would (the error line
  // is kept short), so a reader has it whole.
  const auto fail = [&](long action, const std::string& why, const std::string& dumped) {
    out_ << dumped << std::endl;
    throw std::runtime_error("monkey action " + std::to_string(action) + " of " + std::to_string(actions) +
                             ", seed " + std::to_string(seed) + ": " + why);
  };
  const uint64_t firstFrame = e.FrameCount();
  SlotWatch slots;
  slots.writes = e.FilesWritten();
  for (int slot = 1; slot <= kWrittenSlots; ++slot) slots.known[slot] = SlotText(slot).value_or(std::string());
  for (long action = 1; action <= actions; ++action) {
    monkeyAction_ = action;
    const uint64_t logSerial = e.LogSerial();
    std::string loadFault;
    try {
      const eng::Vec2 size = e.ScreenSize();
      const uint64_t roll = dice.Below(100);
      bool done = false;
      if (roll < 40) {
        // A control of a shown window (or of the lobby): tapped at its
        // centre, or dragged across when it is a slider or takes drags.
        if (eng::SceneObject c = PickControl(dice)) {
          const eng::Rect r = c.ScreenRect();
          if (c.IsSlider()) {
            const float y = r.y + r.h / 2;
            const float x0 = std::max(0.0f, r.x), x1 = std::min(size.x - 1, r.x + r.w);
            const float from = dice.Within(x0, x1);
            const float to = dice.Within(x0, x1);
            MonkeyDo("drag " + Px(from) + " " + Px(y) + " " + Px(to) + " " + Px(y));
          } else if (c.IsDragTarget() && (!c.HasOnClick() || dice.OneIn(2))) {
            // Onto another control (a leader portrait onto another) or anywhere.
            eng::Vec2 to;
            to.x = dice.Within(0, size.x - 1);
            to.y = dice.Within(0, size.y - 1);
            if (eng::SceneObject other = PickControl(dice)) to = Centre(other.ScreenRect());
            const eng::Vec2 from = Centre(r);
            MonkeyDo("drag " + Px(from.x) + " " + Px(from.y) + " " + Px(to.x) + " " + Px(to.y));
          } else {
            const eng::Vec2 p = Centre(r);
            MonkeyDo("tap " + Px(p.x) + " " + Px(p.y));
          }
          done = true;
        }
      } else if (roll < 70) {
        const int x = static_cast<int>(dice.Below(11));
        const int y = static_cast<int>(dice.Below(11));
        const std::optional<eng::Vec2> p = CellPixel(x, y);
        if (p && p->x >= 0 && p->y >= 0 && p->x < size.x && p->y < size.y) {
          MonkeyDo("tap-cell " + std::to_string(x) + " " + std::to_string(y));
          done = true;
        }
      } else if (roll < 76) {
        eng::Vec2 from, to;
        from.x = dice.Within(0, size.x - 1);
        from.y = dice.Within(0, size.y - 1);
        to.x = dice.Within(0, size.x - 1);
        to.y = dice.Within(0, size.y - 1);
        MonkeyDo("drag " + Px(from.x) + " " + Px(from.y) + " " + Px(to.x) + " " + Px(to.y));
        done = true;
      } else if (roll < 80) {
        static const char* const kKeys[] = {"up", "down", "left", "right", "enter", "space", "escape", "f11"};
        MonkeyDo(std::string("key ") + kKeys[dice.Below(std::size(kKeys))]);
        done = true;
      } else if (roll < 82) {
        done = MonkeySave(1 + dice.Below(kWrittenSlots));
      } else if (roll < 83) {
        loadFault = MonkeyLoad(1 + dice.Below(kWrittenSlots + 1), done);
      } else if (roll < 85) {
        done = MonkeyAdvert(dice);
      }
      if (!done) {
        const float x = dice.Within(0, size.x - 1);
        const float y = dice.Within(0, size.y - 1);
        MonkeyDo("tap " + Px(x) + " " + Px(y));
      }
      // A few frames, now and then long enough for a walk or a battle to end.
      const bool longer = dice.OneIn(16);
      const uint64_t frames = longer ? 20 + dice.Below(60) : dice.Below(4);
      if (frames > 0) MonkeyDo("frames " + std::to_string(frames));
    } catch (const std::exception& ex) {
      fail(action, ex.what(), DumpJson(PeekState(logSerial)));
    }
    const nlohmann::ordered_json state = PeekState(logSerial);
    const std::string dumped = DumpJson(state);
    if (!loadFault.empty()) fail(action, loadFault, dumped);
    if (std::string why = Breach(state, dumped); !why.empty()) fail(action, why, dumped);
    if (std::string why = SaveBreach(slots); !why.empty()) fail(action, why, dumped);
  }
  monkeyAction_ = 0;
  e.Log("monkey: " + std::to_string(actions) + " actions, " + std::to_string(e.FrameCount() - firstFrame) +
        " frames, seed " + std::to_string(seed));
}
