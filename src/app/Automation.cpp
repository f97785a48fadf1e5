/*
 * Runs a line-based script against the live game and reports its state as JSON. ScriptRunner::Run
 * reads a line, records it when a recording is set, and hands it to Execute, which checks the
 * words and turns them into input frames, direct clicks or service calls. Faults travel as
 * exceptions up to Run, which prints the line number and stops. Tap and Drag feed pointer input
 * through an engine frame, while Press clicks the control object itself and so must test
 * visibility, disabling and modal windows first. StateWith gathers services, windows and map for
 * State and PeekState.
 */
#include "app/Automation.h"
#include "app/Words.h"
#include "engine/NumText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "ads/AdsSvc.h"
#include "battle/BattleSys.h"
#include "battle/MonsterSys.h"
#include "config/ResSvc.h"
#include "engine/Engine.h"
#include "map/HurtEffects.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "map/PickupTexts.h"
#include "map/RoleController.h"
#include "config/Constants.h"
#include "app/GameRoot.h"
#include "ui/WindowDesc.h"
#include "ui/WindowRoot.h"
#include "shop/StoreWnds.h"
#include "sound/SoundSys.h"
#include "state/SaveFields.h"
#include "state/SaveSys.h"
#include "story/StorySys.h"
#include "story/StoryWnd.h"

using nlohmann::ordered_json;

namespace {

// Runs of spaces and tabs count as one separator and a blank line gives an empty list. There is no
// quoting, so a single word cannot contain a space.
std::vector<std::string> Split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

double Number(const std::string& text, const char* what) { return app::NumberWord<double>(text, what); }

// The whole word must be the number: for "12x" parsing stops at the x, p differs from end and the
// word is refused. A value too large for long gets its own message, since its digits are otherwise
// well formed.
long Integer(const std::string& text, const char* what) {
  long v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = num::from_chars(text.data(), end, v);
  if (ec == std::errc::result_out_of_range) {
    throw std::runtime_error(std::string(what) + " '" + text + "' is out of range");
  }
  if (ec != std::errc() || p != end) throw std::runtime_error(std::string(what) + " '" + text + "' is not an integer");
  return v;
}

// An integer that must fit an int: a cell beyond it would wrap into a real one.
int IntInRange(const std::string& text, const char* what) {
  // Parsed as long first, so that a value beyond int is still there to be compared before the
  // narrowing cast.
  const long v = Integer(text, what);
  if (v < INT_MIN || v > INT_MAX) throw std::runtime_error(std::string(what) + " '" + text + "' is out of range");
  return static_cast<int>(v);
}

// A screen coordinate; far-off values are refused before they are narrowed
// to float, where they would not fit.
float Coordinate(const std::string& text, const char* what) {
  const double v = Number(text, what);
  if (v < -1e7 || v > 1e7) throw std::runtime_error(std::string(what) + " '" + text + "' is out of range");
  return static_cast<float>(v);
}

// Scripts are a few dozen bytes a line; anything longer is not a command, and
// a file without line breaks must not be read whole into one line.
constexpr size_t kMaxLineBytes = 4096;
// An hour of game time: a longer wait is a typo that would run for hours.
constexpr double kMaxWaitSeconds = 3600;
// 3600 seconds of 60 frames make 216000, the figure the error text of "frames" spells out; the two
// have to change together.
constexpr long kMaxFrames = 3600L * 60;

// Reads one line of at most kMaxLineBytes; false at the end of the input.
bool ReadLine(std::istream& in, std::string& line, bool& tooLong) {
  // Both outputs are reset on each call, because Run passes the same string and flag again for
  // every line.
  line.clear();
  tooLong = false;
  std::istream::int_type c;
  while ((c = in.get()) != std::istream::traits_type::eof()) {
    if (c == '\n') return true;
    // The newline test comes first, so a line of exactly 4096 bytes passes. One byte more sets
    // tooLong and returns with the rest of the line still in the stream; Run stops on that flag,
    // so the remainder is not taken for a new command.
    if (line.size() == kMaxLineBytes) {
      tooLong = true;
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
  // A last line without a newline still counts as a line; an empty one at the end of the input
  // ends the script.
  return !line.empty();
}

// An error quotes the script's own words, which may be any bytes: it stays one
// short line of valid UTF-8 (control bytes as '?', invalid bytes as U+FFFD).
std::string Printable(const std::string& text) {
  // The limit is tested before each character is added, not after, so a character is not cut in
  // half. The text can therefore pass 200 bytes slightly: 199 bytes plus a four-byte character
  // give 203, before the dots.
  constexpr size_t kMaxBytes = 200;
  std::string out;
  size_t i = 0;
  while (i < text.size() && out.size() < kMaxBytes) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length of the sequence: 0xE5 has the top bits 1110 and so announces
    // 3 bytes. A stray continuation byte such as 0x80 fits no pattern and gives 0, which marks it
    // invalid.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text is ruled out here, before the loops below read its
    // later bytes.
    bool valid = len != 0 && i + len <= text.size();
    for (size_t k = 1; valid && k < len; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (valid && len > 1) {
      // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
      uint32_t cp = b & (0x7F >> len);
      // Each continuation byte adds six bits to what the lead byte holds: E5 B9 BF goes from 0x5
      // to 0x179 to 0x5E7F.
      for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      // Indexed by the length in bytes, the smallest value that needs that many. C0 80 decodes to
      // 0, below the 0x80 required of two bytes, and is refused.
      static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      valid = cp >= kMin[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    }
    if (!valid) {
      // Moves on by one byte only, whatever length the lead byte announced, so that a good
      // character right after a broken one is still read.
      out += "\xEF\xBF\xBD";
      ++i;
    } else if (len == 1 && (b < 0x20 || b == 0x7F)) {
      out += '?';
      ++i;
    } else {
      out.append(text, i, len);
      i += len;
    }
  }
  // Bytes left over mean the loop stopped at the limit, and the dots say so.
  if (i < text.size()) out += "...";
  return out;
}

// The counts include the command word itself, so "wait SECONDS" asks for 2 and 2. Once this has
// passed, the caller may index the words up to min without a further test.
void Expect(const std::vector<std::string>& w, size_t min, size_t max, const char* usage) {
  if (w.size() < min || w.size() > max) throw std::runtime_error(std::string("usage: ") + usage);
}

// The third component of the position is left out: cells appear in the dump as [x, y].
ordered_json Cell(GridPos p) { return ordered_json::array({p.x, p.y}); }

// The match is exact, not a substring, and an inactive object hides its whole subtree. Only the
// object and what lies below it are tested, so the caller has to check that its ancestors are
// active, as Press does.
bool ShowsText(eng::SceneObject o, const std::string& text) {
  if (!o.IsActiveSelf()) return false;
  if (o.HasText() && o.GetText() == text) return true;
  for (eng::SceneObject c : o.GetChildren()) {
    if (ShowsText(c, text)) return true;
  }
  return false;
}

// The first object of the subtree with the name, depth first.
eng::SceneObject FindBelow(eng::SceneObject o, const std::string& name) {
  // A child's whole subtree is searched before its next sibling. The starting object is not tested
  // itself, and inactive objects are found too, so a caller that needs a visible one checks that
  // afterwards.
  for (eng::SceneObject c : o.GetChildren()) {
    if (c.GetName() == name) return c;
    if (eng::SceneObject found = FindBelow(c, name)) return found;
  }
  return {};
}

ordered_json ColorOf(eng::Color c) { return ordered_json::array({c.r, c.g, c.b, c.a}); }

// One row of a list: its widgets' texts, pictures and text colours by name.
void CollectRowWidgets(eng::SceneObject o, ordered_json& row) {
  // The tree is flattened: widgets at any depth are filed under their bare names, and of two with
  // the same name in one row the later one visited replaces the earlier. A widget can have both a
  // text and a picture entry.
  for (eng::SceneObject c : o.GetChildren()) {
    if (!c.IsActiveInHierarchy()) continue;
    if (c.HasText()) {
      row["texts"][c.GetName()] = c.GetText();
      row["colors"][c.GetName()] = ColorOf(c.GetTextColor());
    }
    if (!c.GetPicture().empty()) row["images"][c.GetName()] = c.GetPicture();
    CollectRowWidgets(c, row);
  }
}

// Lists are the scroll containers of a window; their children are the rows.
void CollectRows(eng::SceneObject o, const std::string& prefix, ordered_json& out) {
  if (!o.IsActiveInHierarchy()) return;
  if (o.IsScrollContainer()) {
    ordered_json rows = ordered_json::array();
    for (eng::SceneObject r : o.GetChildren()) {
      if (!r.IsActiveInHierarchy()) continue;
      ordered_json row = {{"name", r.GetName()},
                          {"texts", ordered_json::object()},
                          {"images", ordered_json::object()},
                          {"colors", ordered_json::object()}};
      // The row object itself contributes only its name; its texts and pictures are gathered from
      // the objects below it.
      CollectRowWidgets(r, row);
      rows.push_back(std::move(row));
    }
    out[prefix + "." + o.GetName()] = std::move(rows);
    // The search ends at a scroll container. One nested inside a row gets no entry of its own; its
    // widgets end up among those of the outer row.
    return;
  }
  for (eng::SceneObject c : o.GetChildren()) CollectRows(c, prefix, out);
}

// A control named by its window's owner and its path below the window
// ("MapSys.mapWnd.go_RightLayer/btn01"); a scene's by its root
// ("LobbyCanvas.bg/content/btnNew").
std::string ControlPath(eng::SceneObject c) {
  // A control outside any window has no BuiltWindow, and top then stays an empty object that no
  // step of the climb can equal.
  const BuiltWindow* wnd = WindowOf(c);
  const eng::SceneObject top = wnd != nullptr ? wnd->wnd->go : eng::SceneObject();
  std::string path;
  eng::SceneObject o = c;
  // Builds the path from the control upwards, "btn01" first and then "go_RightLayer/btn01", and
  // stops at the window's root or at an object without a parent. In the second case o is left on
  // the scene's root, whose name becomes the owner below.
  for (; o && o != top && o.GetParent(); o = o.GetParent()) path = path.empty() ? o.GetName() : o.GetName() + "/" + path;
  const std::string owner = wnd != nullptr ? wnd->desc->owner : o.GetName();
  // An empty path means the control is the root itself, so the owner's name stands alone without a
  // dot.
  return path.empty() ? owner : owner + "." + path;
}

// Lists the controls a tap can reach now, in the order of ReachableControls: those drawn on top
// come first.
ordered_json Controls() {
  // Pixels to the hundredth: the dump stays free of float noise.
  const auto px = [](float v) { return std::round(static_cast<double>(v) * 100) / 100; };
  ordered_json out = ordered_json::array();
  for (const eng::SceneObject c : ReachableControls()) {
    const eng::Rect r = c.ScreenRect();
    out.push_back({{"path", ControlPath(c)},
                   {"handler", c.GetBindName()},
                   {"rect", ordered_json::array({px(r.x), px(r.y), px(r.w), px(r.h)})}});
  }
  return out;
}

ordered_json BattleState(const BattleWnd& w) {
  return {{"m_monsterId", w.m_monsterId}, {"monsterCurHp", w.monsterCurHp}, {"selfCurHp", w.selfCurHp},
          {"monsterAt", w.monsterAt},     {"monsterDf", w.monsterDf},       {"selfAt", w.selfAt},
          {"selfDf", w.selfDf}};
}

// What walking into the monster on the cell does: the fight and its sound.
void StartBattle(int x, int y) {
  MapController* mc = MapController::Instance;
  if (mc == nullptr) throw std::runtime_error("battle needs the map scene");
  auto obj = mc->getObjDateFormPos(SaveSys::Instance->i_curFloor, x, y);
  // An id of 0 means the object on the cell is no monster, so an item or a door is refused just
  // like an empty cell. The lookup uses the current floor, and the hero's distance from the cell
  // is not considered.
  if (!obj || !obj->cfgMapObj || MonsterSys::Instance->getMonsterIdFormMapObjId(obj->cfgMapObj->Id) == 0) {
    throw std::runtime_error("no monster on cell (" + std::to_string(x) + ", " + std::to_string(y) + ")");
  }
  BattleSys::Instance->showBattle(obj);
  SoundSys::Instance->PlaySound(Constants::Sound_Battle);
}

// --- Designer commands: set, warp, story, show, hide -------------------------

int IntArg(const std::string& text, const char* what) {
  const long v = Integer(text, what);
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
    throw std::runtime_error(std::string(what) + " '" + text + "' is out of range");
  }
  return static_cast<int>(v);
}

// Key and value are parsed before the dictionary's name is looked at, so a bad number is reported
// ahead of an unknown name. Writes go through SaveSys's setters, not into the dictionaries
// directly.
void SetSaveDict(const std::string& dict, const std::string& key, const std::string& value) {
  SaveSys& s = *SaveSys::Instance;
  const int k = IntArg(key, "key");
  const int v = IntArg(value, "value");
  if (dict == "m_storyDic") {
    s.setStoryDate(k, v);
  } else if (dict == "m_selectDic") {
    s.setSelectDate(k, v);
  } else if (dict == "m_fanceTriggerDic") {
    s.setFanceTriggerDate(k, v);
  } else if (dict == "m_buyNumDic") {
    s.setBuyNum(k, v);
  } else {
    throw std::runtime_error("unknown SaveSys dictionary '" + dict + "'");
  }
}

// A press does what a tap can do: a control under a modal window is out of
// every tap's reach (a save in the middle of a fight, say).
void CheckReachable(eng::SceneObject o, const std::string& what) {
  // Throws for a covered control and returns quietly otherwise. Press and SliderCommand call it
  // right before they act, since a direct click does not pass through the hit test that would stop
  // a finger.
  if (const BuiltWindow* over = ModalWindowOver(o)) {
    throw std::runtime_error(what + " is under the modal window " + over->desc->owner);
  }
}

// Returns null when no window has exactly this owner name. ShowWindow makes that an error, while
// Press takes it as a sign to read its target another way.
WindowRoot* WindowByOwner(GameRoot& root, const std::string& owner) {
  for (WindowRoot* wnd : root.Windows()) {
    if (wnd->ownerName == owner) return wnd;
  }
  return nullptr;
}

// Shows or hides a window the way the game's own opener does; a story window
// is opened on the page it showed last.
void ShowWindow(GameRoot& root, const std::string& owner, bool isShow) {
  WindowRoot* wnd = WindowByOwner(root, owner);
  if (wnd == nullptr) throw std::runtime_error("unknown window '" + owner + "'");
  if (isShow) {
    // Every opener a player taps lies under a shown modal window: the save
    // window, say, cannot be opened in the middle of a fight. A window the
    // game opens over a modal one it opens itself, with no command.
    const BuiltWindow* over = ModalWindowOver(eng::SceneObject{});
    // The modal window found may be the very one asked for, already shown. Then only a window
    // lying over it counts, so showing it a second time is allowed.
    if (over != nullptr && over->wnd == wnd) over = ModalWindowOver(wnd->go);
    if (over != nullptr) throw std::runtime_error(owner + " cannot be shown under the modal window " + over->desc->owner);
  }
  // Only showing needs the special path, because a story window must have a page to display;
  // hiding one takes the common way at the end.
  if (auto* story = dynamic_cast<StoryWnd*>(wnd); story != nullptr && isShow) {
    if (!story->m_cfgStory) throw std::runtime_error(owner + " has no page yet: use 'story ID'");
    story->SetWndState(true);
    // The page is applied again after the window is shown, in the same order on each such command.
    story->setStoryId(story->m_cfgStory->Id);
    return;
  }
  wnd->SetWndState(isShow);
}

// True when the command was one of these.
bool DesignerCommand(GameRoot& root, const std::vector<std::string>& w) {
  // The list must not be empty; Execute has already returned for a blank line.
  const std::string& cmd = w[0];
  if (cmd == "set") {
    Expect(w, 3, 4, "set FIELD VALUE | set DICT KEY VALUE");
    if (w.size() == 3) {
      // Through the field's setter where it has one, so its displays follow.
      if (const std::string fault = AssignField(*SaveSys::Instance, w[1], w[2]); !fault.empty()) {
        throw std::runtime_error("set: " + fault);
      }
    } else {
      SetSaveDict(w[1], w[2], w[3]);
    }
  } else if (cmd == "warp") {
    Expect(w, 4, 4, "warp FLOOR X Y");
    // A teleporter record made up for this one jump, with just the target filled in, lets the warp
    // take the same teleportMap call as a record from the configuration.
    auto arrival = std::make_shared<CfgTeleporter>();
    arrival->targetFloor = IntArg(w[1], "floor");
    arrival->targetPosX = IntArg(w[2], "cell x");
    arrival->targetPosY = IntArg(w[3], "cell y");
    // A floor is 11 by 11 cells, numbered 0 to 10 in both directions, so 10 is accepted and 11 is
    // not.
    if (arrival->targetPosX < 0 || arrival->targetPosX > 10 || arrival->targetPosY < 0 || arrival->targetPosY > 10) {
      throw std::runtime_error("cell (" + w[2] + ", " + w[3] + ") is off the floor");
    }
    // A floor the tower does not have would leave the hero on an empty floor.
    const auto& cells = ResSvc::Instance->mapCfgDic;
    if (std::none_of(cells.begin(), cells.end(), [&](const auto& r) { return r->floor == arrival->targetFloor; })) {
      throw std::runtime_error("floor " + w[1] + " has no cells");
    }
    MapSys::Instance->teleportMap(arrival);
  } else if (cmd == "story") {
    Expect(w, 2, 2, "story ID");
    StorySys::Instance->showStory(IntArg(w[1], "story id"));
  } else if (cmd == "show" || cmd == "hide") {
    Expect(w, 2, 2, cmd == "show" ? "show Owner.field" : "hide Owner.field");
    ShowWindow(root, w[1], cmd == "show");
  } else {
    // Leaves before the frame below, so an unknown word has no effect on the game when Execute
    // reports it.
    return false;
  }
  // One shared frame after any of these commands lets the engine act on the change before the next
  // script line looks at it. A command that throws does not get here.
  eng::E().Frame(eng::InputFrame{});
  return true;
}

}  // namespace

// Finds the controls a tap at their centre would really hit. One that is covered at the centre is
// left out even when an edge of it is free, because the centre is the single point tested.
std::vector<eng::SceneObject> ReachableControls() {
  eng::Engine& e = eng::E();
  const eng::Vec2 screen = e.ScreenSize();
  const std::vector<eng::SceneObject> shown = e.ShownControls();
  std::vector<eng::SceneObject> out;
  // Drawn bottom first: the reverse is the order in which a tap meets them.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    const eng::SceneObject c = *it;
    if (IsButtonDisabled(c)) continue;
    const eng::Rect r = c.ScreenRect();
    const eng::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    // Half-open range: on a screen 1080 wide, a centre at 0 is inside and one at 1080 is outside.
    // Such points are dropped before the hit test is asked about them.
    if (!(centre.x >= 0 && centre.y >= 0 && centre.x < screen.x && centre.y < screen.y)) continue;
    bool reached = false;
    // The hit test may return a child, such as a button's caption or icon, so the climb through
    // the parents looks for the control itself. Something unrelated on top leads up to a root
    // without meeting it.
    for (eng::SceneObject o = e.HitTest(centre); o && !reached; o = o.GetParent()) reached = o == c;
    if (reached) out.push_back(c);
  }
  return out;
}

std::vector<ShownWidget> ShownWidgets(const WindowRoot& wnd) {
  std::vector<ShownWidget> out;
  const std::string& owner = wnd.ownerName;
  // An explicit stack takes the place of recursion; the window's root goes in first and is itself
  // examined for a text.
  std::vector<eng::SceneObject> todo{wnd.go};
  while (!todo.empty()) {
    const eng::SceneObject o = todo.back();
    todo.pop_back();
    if (!o.IsActiveInHierarchy()) continue;
    if (o.HasText()) {
      // A button's caption is its control's text.
      const eng::SceneObject parent = o.GetParent();
      // A caption is an object called "Text" directly below something clickable. It is listed
      // under the button's name, as otherwise every button of a window would share the key "Text".
      const bool caption = o.GetName() == "Text" && parent.HasOnClick();
      out.push_back({owner + "." + (caption ? parent : o).GetName(), o, true});
    }
    // The root's own picture, the window's background, is left out. An object with both a text and
    // a picture gives two entries under related keys, told apart by the last member.
    if (o != wnd.go && !o.GetPicture().empty()) out.push_back({owner + "." + o.GetName(), o, false});
    // The rows of a list are the list's, under `rows`.
    if (o.IsScrollContainer()) continue;
    const std::vector<eng::SceneObject> children = o.GetChildren();
    // Pushed in reverse, so the first child is popped first and the result follows the order of
    // the tree, parents before children. The order matters to StateWith, where a later widget with
    // the same key replaces an earlier one.
    for (auto it = children.rbegin(); it != children.rend(); ++it) todo.push_back(*it);
  }
  return out;
}

// An indent of -1 puts the whole document on one line, and non-ASCII text is written as it is, not
// as escapes. The replace handler puts U+FFFD for invalid UTF-8, where the default would throw.
std::string DumpJson(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The streams are held by reference and have to outlive the runner.
ScriptRunner::ScriptRunner(GameRoot& root, std::ostream& out, std::ostream& err) : root_(root), out_(out), err_(err) {}

// Returns 0 at the end of the input or once the game has been closed, and 2 at the first command
// that fails; no later line runs after a failure. Blank and comment lines are counted too, so the
// reported number matches the script.
int ScriptRunner::Run(std::istream& in) {
  std::string line;
  int number = 0;
  bool tooLong = false;
  while (ReadLine(in, line, tooLong)) {
    ++number;
    // A # starts a comment anywhere in the line, even inside a word, so no argument can contain
    // one.
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    try {
      // Thrown inside the try block, so an overlong line is reported with its number like any
      // other fault, even when all of it was a comment.
      if (tooLong) throw std::runtime_error("line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
      if (recording_ != nullptr) {
        // Before it runs: a command that fails or crashes the game is the
        // last line of the recording, and its replay fails the same way.
        const std::vector<std::string> w = Split(line);
        // Screenshot commands and lines without words do not enter the recording. The rest is
        // written with single spaces between the words and without its comment.
        if (!w.empty() && w[0] != "screenshot") {
          std::string words;
          for (const std::string& word : w) words += (words.empty() ? "" : " ") + word;
          recording_->Line(words);
        }
      }
      Execute(line);
      // A closed game ends the script as a success, and the lines that remain are not run.
      if (closed_) return 0;
    } catch (const std::exception& ex) {
      err_ << "script:" << number << ": " << Printable(ex.what());
      if (recording_ != nullptr) err_ << " (the session so far is recorded in " << recording_->Path() << ")";
      err_ << std::endl;
      return 2;
    }
  }
  return 0;
}

// Dispatches on the first word. Each branch checks its word count and ranges before it touches the
// game, so a mistyped command fails without a partial effect. The designer commands come last, and
// a word they do not know either is an error.
void ScriptRunner::Execute(const std::string& line) {
  const std::vector<std::string> w = Split(line);
  if (w.empty()) return;
  eng::Engine& e = eng::E();
  const std::string& cmd = w[0];
  if (cmd == "wait") {
    Expect(w, 2, 2, "wait SECONDS");
    const double s = Number(w[1], "seconds");
    if (s < 0) throw std::runtime_error("seconds must not be negative");
    if (s > kMaxWaitSeconds) throw std::runtime_error("seconds '" + w[1] + "' is out of range (at most 3600)");
    // The target is a fixed point on the game clock, not a count of frames. The wait ends with the
    // first frame that reaches it, so it may run over by less than one frame, and "wait 0" runs
    // none.
    const double until = e.Time() + s;
    // A frame of 1/60 s is counted as reached within float rounding.
    while (e.Time() + 1e-6 < until) e.Frame(eng::InputFrame{});
  } else if (cmd == "frame") {
    // "frame SECONDS [WALL] [; EVENT]...": one frame of exactly that length.
    const size_t semi = line.find(';');
    const std::vector<std::string> head = Split(line.substr(0, semi));
    Expect(head, 2, 3, "frame SECONDS [WALL] [; EVENT]...");
    // Read as floats straight from their text: the frame the recording
    // wrote, to the bit.
    const auto seconds = [](const std::string& text, const char* what) {
      float v = 0;
      const char* end = text.data() + text.size();
      auto [p, ec] = num::from_chars(text.data(), end, v);
      // The finite test is needed as well, because from_chars in the standard form accepts "inf"
      // and "nan" as complete numbers.
      if (ec != std::errc() || p != end || !std::isfinite(v)) {
        throw std::runtime_error(std::string(what) + " '" + text + "' is not a number");
      }
      if (v < 0) throw std::runtime_error(std::string(what) + " must not be negative");
      if (v > kMaxWaitSeconds) throw std::runtime_error(std::string(what) + " '" + text + "' is out of range (at most 3600)");
      return v;
    };
    const float sf = seconds(head[1], "seconds");
    // Without a WALL word the frame takes the same time on both clocks.
    const float wf = head.size() > 2 ? seconds(head[2], "wall seconds") : sf;
    // The events work on a copy of the input carried over from earlier frames. If one of them is
    // faulty and throws, carried_ keeps its old value; it is replaced only after the whole list
    // has been read.
    CarriedInput next = carried_;
    const eng::InputFrame in =
        InputOfEvents(next, semi == std::string::npos ? std::string_view() : std::string_view(line).substr(semi + 1));
    // A held pointer dragged past the window's edge is still seen there:
    // any place is taken (within the pixel range the events check).
    carried_ = next;
    // Run looks at closed_ after each command and stops there once it is set.
    if (!e.Frame(in, sf, wf)) closed_ = true;
  } else if (cmd == "frames") {
    Expect(w, 2, 2, "frames N");
    const long n = Integer(w[1], "frame count");
    if (n < 0) throw std::runtime_error("frame count must not be negative");
    if (n > kMaxFrames) throw std::runtime_error("frame count '" + w[1] + "' is out of range (at most 216000)");
    for (long i = 0; i < n; ++i) e.Frame(eng::InputFrame{});
  } else if (cmd == "tap") {
    Expect(w, 3, 3, "tap X Y");
    // One argument a statement: a fault is reported for the first bad word,
    // whatever order a compiler evaluates the arguments of a call in.
    const float x = Coordinate(w[1], "x");
    const float y = Coordinate(w[2], "y");
    Tap(x, y);
  } else if (cmd == "tap-cell") {
    Expect(w, 3, 3, "tap-cell X Y");
    const int x = IntInRange(w[1], "cell x");
    const int y = IntInRange(w[2], "cell y");
    TapCell(x, y, true);
  } else if (cmd == "back") {
    Expect(w, 1, 1, "back");
    eng::InputFrame in;
    in.back = true;
    e.Frame(in);
  } else if (cmd == "drag") {
    Expect(w, 5, 5, "drag X1 Y1 X2 Y2");
    // Inside braces the language evaluates the values from left to right, so with two bad words
    // the first is the one reported. An ordinary call would not promise that order.
    const eng::Vec2 from{Coordinate(w[1], "x1"), Coordinate(w[2], "y1")};
    const eng::Vec2 to{Coordinate(w[3], "x2"), Coordinate(w[4], "y2")};
    Drag(from, to);
  } else if (cmd == "key") {
    Expect(w, 2, 2, "key NAME");
    Key(w[1]);
  } else if (cmd == "press") {
    Expect(w, 2, 3, "press Owner.member [ARG]");
    // A missing argument becomes an empty string, which Press takes to mean that none was given.
    Press(w[1], w.size() > 2 ? w[2] : std::string());
  } else if (cmd == "monkey") {
    Expect(w, 3, 3, "monkey N SEED");
    const long n = Integer(w[1], "action count");
    if (n < 0) throw std::runtime_error("action count must not be negative");
    const long seed = Integer(w[2], "seed");
    // A negative seed is allowed: the cast wraps it, -1 becoming the largest 64-bit value, and the
    // same script word gives the same seed each time on one platform.
    Monkey(n, static_cast<uint64_t>(seed));
  } else if (cmd == "battle") {
    Expect(w, 3, 3, "battle X Y");
    const int x = IntInRange(w[1], "cell x");
    const int y = IntInRange(w[2], "cell y");
    StartBattle(x, y);
    e.Frame(eng::InputFrame{});
  } else if (cmd == "state") {
    Expect(w, 1, 1, "state");
    // State takes the log and the sounds out of the engine, so a second "state" right after this
    // one lists only what came in between. No frame is run here.
    out_ << DumpJson(State()) << std::endl;
  } else if (cmd == "ad") {
    AdCommand(w);
  } else if (cmd == "slider") {
    SliderCommand(w);
  } else if (cmd == "screenshot") {
    Expect(w, 2, 2, "screenshot FILE");
    // No frame runs before the picture is saved. On failure the platform's name decides the
    // message: headless has nothing to draw on, while elsewhere the file is to blame.
    if (!e.GetPlatform().SaveScreenshot(w[1])) {
      throw std::runtime_error(std::string(e.GetPlatform().Name()) == "headless"
                                   ? "screenshot needs --offscreen or the window"
                                   : "cannot write screenshot '" + w[1] + "'");
    }
  } else if (!DesignerCommand(root_, w)) {
    throw std::runtime_error("unknown command '" + cmd + "'");
  }
}

// The pixel at the centre of a cell, or nothing when there is no map. The result may lie off the
// screen, or for a cell beyond the floor point at no cell at all; the callers deal with both.
std::optional<eng::Vec2> ScriptRunner::CellPixel(int x, int y) {
  MapController* mc = MapController::Instance;
  if (mc == nullptr) return std::nullopt;
  const WorldPos p = mc->getWorldPosFormTilePos(GridPos{x, y, 0});
  // The controller's positions do not include the map's scale, so it is applied here: at a scale
  // of 0.5, a position of 2 becomes 1 before it is turned into pixels.
  const float s = MapSys::Instance->mapScale;
  return eng::E().WorldToScreen({p.x * s, p.y * s, 0});
}

// With required set, a missing map or a cell off the screen is an error. Without it, both give
// false and no frame is run, so a caller can try cells freely and learn whether a tap took place.
bool ScriptRunner::TapCell(int x, int y, bool required) {
  const std::optional<eng::Vec2> px = CellPixel(x, y);
  if (!px) {
    if (required) throw std::runtime_error("tap-cell needs the map scene");
    return false;
  }
  const eng::Vec2 size = eng::E().ScreenSize();
  // Only the optional tap is filtered here; a required one goes on to Tap, which throws for a
  // point off the screen.
  if (!required && !(px->x >= 0 && px->y >= 0 && px->x < size.x && px->y < size.y)) return false;
  Tap(px->x, px->y);
  return true;
}

void ScriptRunner::Tap(float x, float y) {
  const eng::Vec2 size = eng::E().ScreenSize();
  // The right and bottom edges are outside: on a screen 1080 wide the last whole pixel is 1079.
  if (x < 0 || y < 0 || x >= size.x || y >= size.y) {
    throw std::runtime_error("point (" + std::to_string(x) + ", " + std::to_string(y) + ") is off the screen");
  }
  eng::InputFrame in;
  // Down and up fall in the same frame and at the same point, so the press is complete at once and
  // no held pointer is left for the next command.
  in.pointerDown = true;
  in.pointerUp = true;
  in.downPos = in.upPos = in.pos = {x, y};
  eng::E().Frame(in);
}

void ScriptRunner::Drag(eng::Vec2 from, eng::Vec2 to) {
  // Both ends are checked before the first frame runs, so a bad end point cannot leave the pointer
  // down halfway through a drag.
  const eng::Vec2 size = eng::E().ScreenSize();
  for (eng::Vec2 p : {from, to}) {
    if (p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y) {
      throw std::runtime_error("point (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") is off the screen");
    }
  }
  // The pointer goes down and moves just past the engine's drag threshold
  // towards the end point, so the drag begins on this frame close to where
  // it went down; it goes up at the end point on the next.
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float len = std::hypot(dx, dy);
  // From (100, 100) to (100, 300) the length is 200 and k is 0.055, so the first frame ends at
  // (100, 111). A drag of 11 pixels or less has k at 1 and reaches its end point at once; a length
  // of zero is not divided by.
  const float k = len > 11.0f ? 11.0f / len : 1.0f;
  eng::InputFrame begin;
  begin.pointerDown = begin.pointerHeld = true;
  begin.downPos = from;
  begin.pos = {from.x + dx * k, from.y + dy * k};
  eng::E().Frame(begin);
  // A fresh frame with neither down nor held set: the release at the end point is all it reports.
  eng::InputFrame end;
  end.pointerUp = true;
  end.upPos = end.pos = to;
  eng::E().Frame(end);
}

void ScriptRunner::Key(const std::string& name) {
  // The error text at the end of the method lists these names by hand, so a new key has to be
  // added in both places.
  static const std::pair<const char*, eng::Key> kKeys[] = {
      {"up", eng::Key::Up},       {"down", eng::Key::Down},   {"left", eng::Key::Left},
      {"right", eng::Key::Right}, {"enter", eng::Key::Enter}, {"space", eng::Key::Space},
      {"escape", eng::Key::Escape}, {"f11", eng::Key::Fullscreen},
  };
  for (const auto& [n, k] : kKeys) {
    if (name != n) continue;
    eng::InputFrame in;
    in.keysDown = eng::KeyBit(k);
    // Down and up within the frame: nothing is held afterwards.
    in.back = k == eng::Key::Escape;
    eng::E().Frame(in);
    return;
  }
  throw std::runtime_error("unknown key '" + name + "' (up down left right enter space escape f11)");
}

// The target is read in three ways, in this order: the owner name of a window, a window's owner
// followed by a handler, and a binding name looked up among all controls. The first reading that
// fits decides; its faults are thrown and the next is not tried. Every successful press clicks
// once and then runs one frame.
void ScriptRunner::Press(const std::string& target, const std::string& arg) {
  if (target.find('.') == std::string::npos) throw std::runtime_error("'" + target + "' is not Owner.member");
  // A window's own field: tap the window itself.
  for (WindowRoot* wnd : root_.Windows()) {
    if (wnd->ownerName != target) continue;
    if (!arg.empty()) throw std::runtime_error("a window tap takes no argument");
    if (!wnd->go.IsActiveInHierarchy()) throw std::runtime_error(target + " is not shown");
    if (!wnd->go.HasOnClick()) throw std::runtime_error(target + " does not react to a tap");
    CheckReachable(wnd->go, target);
    wnd->go.Click();
    eng::E().Frame(eng::InputFrame{});
    return;
  }
  // Owner.field.handler: a control of one window, for windows of one class.
  const size_t lastDot = target.rfind('.');
  // For "MapSys.mapWnd.onBtnX" the window is "MapSys.mapWnd" and the suffix ".onBtnX". An ordinary
  // "Owner.handler" leaves a first part that names no window, and falls through to the search
  // below.
  if (WindowRoot* wnd = WindowByOwner(root_, target.substr(0, lastDot))) {
    if (!wnd->go.IsActiveInHierarchy()) throw std::runtime_error(target.substr(0, lastDot) + " is not shown");
    if (!arg.empty()) throw std::runtime_error(target + " takes no argument");
    // The dot stays in the suffix, so a handler's whole name has to match: ".onClose" does not fit
    // a binding that ends in ".btn_onClose".
    const std::string suffix = target.substr(lastDot);
    std::vector<eng::SceneObject> todo{wnd->go};
    while (!todo.empty()) {
      eng::SceneObject o = todo.back();
      todo.pop_back();
      // An inactive object is dropped together with everything below it, so hidden controls with
      // the same handler are passed over.
      if (!o.IsActiveInHierarchy()) continue;
      const std::string& bind = o.GetBindName();
      if (o != wnd->go && bind.size() > suffix.size() && bind.ends_with(suffix)) {
        if (IsButtonDisabled(o)) throw std::runtime_error(target + " is disabled");
        CheckReachable(o, target);
        o.Click();
        eng::E().Frame(eng::InputFrame{});
        return;
      }
      // The stack hands back the last child first, so of several shown controls bound to the
      // handler, the one under the later sibling is clicked.
      for (eng::SceneObject c : o.GetChildren()) todo.push_back(c);
    }
    throw std::runtime_error("no shown control of " + target.substr(0, lastDot) + " is bound to " +
                             target.substr(lastDot + 1));
  }
  // Bound controls are returned whether shown or not, which is why each branch below tests
  // visibility itself and can tell an unknown name from a hidden window.
  const std::vector<eng::SceneObject> bound = eng::E().FindBound(target);
  if (bound.empty()) throw std::runtime_error("no control is bound to " + target);
  if (!arg.empty()) {
    // A control of a list: ARG picks the row showing that value.
    for (eng::SceneObject o : bound) {
      // The first shown control with exactly this text in itself or below it is the one meant. If
      // two rows show the same text, the later one cannot be picked this way.
      if (!o.IsActiveInHierarchy() || !ShowsText(o, arg)) continue;
      if (IsButtonDisabled(o)) throw std::runtime_error(target + " " + arg + " is disabled");
      CheckReachable(o, target + " " + arg);
      o.Click();
      eng::E().Frame(eng::InputFrame{});
      return;
    }
    throw std::runtime_error("no shown row of " + target + " shows '" + arg + "'");
  }
  // Of two shown windows of one class, the one on top is the one a tap meets.
  eng::SceneObject shown;
  for (eng::SceneObject o : bound) {
    if (!o.IsActiveInHierarchy()) continue;
    // Keeps the first shown control that no modal window covers; a covered one is held only until
    // the next candidate comes. If all are covered, the last stays and CheckReachable below
    // refuses it with the name of the window in the way.
    if (!shown || ModalWindowOver(shown)) shown = o;
  }
  if (!shown) throw std::runtime_error(target + " is on a hidden window");
  if (IsButtonDisabled(shown)) throw std::runtime_error(target + " is disabled");
  CheckReachable(shown, target);
  shown.Click();
  eng::E().Frame(eng::InputFrame{});
}

namespace {

// Only story windows on show get an entry, so an empty object means that no dialogue is open. A
// page of 0 stands for a window without a page.
ordered_json StoryState() {
  ordered_json story = ordered_json::object();
  StorySys* ss = StorySys::Instance;
  if (ss == nullptr) return story;
  for (const auto& [owner, wnd] : {std::pair{"StorySys.storyWnd", ss->storyWnd},
                                   std::pair{"StorySys.storyWndRight", ss->storyWndRight}}) {
    if (wnd == nullptr || !wnd->go.IsActiveInHierarchy()) continue;
    story[owner] = {{"page", wnd->m_cfgStory ? wnd->m_cfgStory->Id : 0}, {"select", wnd->IsSelectShown()}};
  }
  return story;
}

}  // namespace

// Takes the log and the sounds, so each entry appears in one dump only. PeekState is the variant
// for a caller that must not disturb what the script will see.
ordered_json ScriptRunner::State() const {
  eng::Engine& e = eng::E();
  ordered_json log = ordered_json::array();
  for (auto& line : e.TakeLog()) log.push_back(line);
  ordered_json sounds = ordered_json::array();
  for (auto& snd : e.TakeSounds()) sounds.push_back({{"channel", snd.channel}, {"path", snd.path}});
  return StateWith(std::move(log), std::move(sounds));
}

// Reads the log from the given serial on and does not call TakeLog or TakeSounds, so a later State
// still reports those entries. Its list of sounds is empty for that reason.
ordered_json ScriptRunner::PeekState(uint64_t logSerial) const {
  ordered_json log = ordered_json::array();
  for (auto& line : eng::E().LogSince(logSerial)) log.push_back(line);
  return StateWith(std::move(log), ordered_json::array());
}

ordered_json ScriptRunner::StateWith(ordered_json log, ordered_json sounds) const {
  eng::Engine& e = eng::E();
  ordered_json j;
  // The scene asked for and, next to it, the one that is loaded; the two differ while a change of
  // scene is pending.
  j["scene"] = ResSvc::Instance ? ResSvc::Instance->curSceneName : std::string();
  j["loaded"] = e.LoadedSceneName();

  const SaveSys& s = *SaveSys::Instance;
  ordered_json st;
  for (const SaveField& f : SaveFields()) {
    // The callback is compiled once for each type a field can have, and the branches pick how that
    // type is written. Since every field comes from SaveFields, one added there shows up here
    // without a change, provided its type converts to JSON.
    VisitField(s, f, [&](const auto& v) {
      using T = std::decay_t<decltype(v)>;
      ordered_json& out = st[std::string(f.name)];
      if constexpr (std::is_same_v<T, OrderedIntDict>) {
        out = ordered_json::object();
        // JSON keys are strings, so an entry 3 to 1 is written as "3": 1. The order of the
        // dictionary is kept by ordered_json.
        for (const auto& [k, value] : v) out[std::to_string(k)] = value;
      } else if constexpr (std::is_same_v<T, HeroDir>) {
        out = static_cast<int>(v);
      } else if constexpr (std::is_same_v<T, Counter>) {
        out = v.Get();
      } else {
        out = v;
      }
    });
  }
  j["SaveSys"] = st;

  ordered_json windows = ordered_json::array();
  ordered_json texts = ordered_json::object();
  ordered_json images = ordered_json::object();
  ordered_json rows = ordered_json::object();
  for (WindowRoot* wnd : root_.Windows()) {
    if (!wnd->go.IsActiveInHierarchy()) continue;
    windows.push_back(wnd->ownerName);
    for (const ShownWidget& w : ShownWidgets(*wnd)) {
      if (w.text) {
        // Keys hold the window and the widget's name but not its path; of two widgets with the
        // same name in one window, the one later in the tree is reported.
        texts[w.key] = w.widget.GetText();
      } else {
        images[w.key] = {{"picture", w.widget.GetPicture()}, {"grey", w.widget.IsGrey()}};
      }
    }
    CollectRows(wnd->go, wnd->ownerName, rows);
  }
  j["windows"] = windows;
  j["texts"] = texts;
  j["images"] = images;
  j["rows"] = rows;
  if (const BattleSys* b = BattleSys::Instance) {
    // The battle entry is present only while its window is shown, so numbers left from a finished
    // fight do not look like a running one.
    if (b->battleWnd != nullptr && b->battleWnd->IsShown()) j["battle"] = BattleState(*b->battleWnd);
    j["BattleSys"] = {{"m_beforeBattleHp", b->m_beforeBattleHp}};
  }
  j["story"] = StoryState();

  MapController* mc = MapController::Instance;
  // Both conditions matter: the map part is written only when the controller exists and the loaded
  // scene is the map.
  if (mc != nullptr && e.LoadedSceneName() == "Map") {
    ordered_json m;
    m["floor"] = s.i_curFloor.Get();
    ordered_json objs = ordered_json::array();
    for (const auto& d : mc->mapObjList) {
      // An object without a configuration still takes its place in the list, with 0 as its id.
      objs.push_back({d->cfgMapObj ? d->cfgMapObj->Id : 0, d->tilePos.x, d->tilePos.y});
    }
    m["mapObjList"] = objs;
    ordered_json obst = ordered_json::array();
    for (const GridPos& p : mc->obstacle) obst.push_back(Cell(p));
    m["obstacle"] = obst;
    ordered_json walk = ordered_json::array();
    for (const GridPos& p : mc->roleWalkPath) walk.push_back(Cell(p));
    m["roleWalkPath"] = walk;
    ordered_json markers = ordered_json::array();
    // Read back from the drawn markers, not from roleWalkPath, so a dump shows when the picture
    // and the path disagree.
    for (eng::SceneObject marker : mc->pathLayer.GetChildren()) {
      const eng::Vec3 p = marker.GetLocalPosition();
      markers.push_back(Cell(mc->getTilePosFormWorldPos({p.x, p.y, 0})));
    }
    m["markers"] = markers;
    m["hero"] = ordered_json::array({s.i_heroPosX, s.i_heroPosY});
    RoleController* hero = RoleController::Instance;
    if (hero != nullptr) {
      // The cell the figure is drawn on, which can differ from the saved position written as
      // "hero" while a walk is under way.
      const eng::Vec3 p = hero->Owner().GetLocalPosition();
      m["heroDrawn"] = Cell(mc->getTilePosFormWorldPos({p.x, p.y, 0}));
      m["isHeroMoving"] = hero->isHeroMoving;
    } else {
      // Null, and not a cell, says that there is no figure, which keeps it apart from one standing
      // on (0, 0).
      m["heroDrawn"] = nullptr;
      m["isHeroMoving"] = false;
    }
    m["mapScale"] = MapSys::Instance->mapScale;
    // What a driver outside needs to tap a cell as a finger would: the
    // centre of cell (0, 0) and the offset of one cell in x and in y.
    const std::optional<eng::Vec2> c00 = CellPixel(0, 0), c11 = CellPixel(1, 1);
    // A cell's pixel is the origin plus its x and y times the step. With an origin of (100, 800)
    // and a step of (60, -60), cell (2, 3) lies at (220, 620).
    if (c00 && c11) {
      m["cellScreen"] = {{"origin", {c00->x, c00->y}}, {"step", {c11->x - c00->x, c11->y - c00->y}}};
    }
    j["map"] = m;
  }

  if (const MapWnd* hud = MapSys::Instance->mapWnd) {
    j["hud"] = {{"propBtnLayer", hud->propBtnLayer.IsActiveSelf()},
                {"leaderStripX", hud->go_leaderHeroLayer.GetLocalPosition().x}};
  }

  AddShopState(j);

  ordered_json hurt = ordered_json::array();
  for (const LiveHurt& h : LiveHurts()) {
    // Each live entry is either a number or an effect. An effect is listed only while there is a
    // map controller, which is needed to turn its position into a cell.
    if (h.num != nullptr) {
      hurt.push_back({{"kind", "num"}, {"hurtType", h.num->m_hurtType}, {"text", h.num->text_hurtNum.GetText()}});
    } else if (h.effect != nullptr && mc != nullptr) {
      // Effects sit on the monster that struck: its cell is the attacker's.
      const eng::Vec3 p = h.obj.GetParent().GetLocalPosition();
      hurt.push_back({{"kind", "effect"},
                      {"type", FarHurtEffectName(h.effect->effectType)},
                      {"cell", Cell(mc->getTilePosFormWorldPos({p.x, p.y, 0}))}});
    }
  }
  j["hurt"] = hurt;

  ordered_json pickups = ordered_json::array();
  // Without a hero, or without the component on it, the list stays empty but is still written, so
  // a reader finds the key in every dump.
  if (RoleController::Instance != nullptr) {
    if (const PickupTexts* p = RoleController::Instance->Owner().GetComponent<PickupTexts>()) {
      for (const std::string& t : p->Alive()) pickups.push_back(t);
    }
  }
  j["pickups"] = pickups;

  ordered_json changes = ordered_json::array();
  for (const auto& c : MapSys::Instance->changeDate) {
    // The last number is 0 when the change leaves no object on the cell.
    changes.push_back({c->floor, c->posX, c->posY, c->upObj ? c->upObj->Id : 0});
  }
  j["changeDate"] = changes;

  j["log"] = std::move(log);
  j["sounds"] = std::move(sounds);
  j["live"] = {{"objects", e.LiveObjectCount()}, {"timers", e.TimerCount()}, {"tweens", e.TweenCount()},
               {"drawn", e.DrawnFrames()}};
  j["controls"] = Controls();
  return j;
}

// --- stores, flight, adverts and sound ----------------------------------------

void ScriptRunner::AdCommand(const std::vector<std::string>& w) {
  if (w.size() < 3) throw std::runtime_error("usage: ad KIND EVENT [ARGS]");
  AdsSvc* svc = AdsSvc::Instance;
  // Events can be injected into the scripted network alone; with any other network the command is
  // refused before its words are looked at.
  if (svc == nullptr || dynamic_cast<ads::ScriptedAdNetwork*>(&svc->Network()) == nullptr) {
    throw std::runtime_error("ad needs the scripted advert network (--ads scripted)");
  }
  const long kind = Integer(w[1], "advert kind");
  // Scripts count the kinds from 1 and the slots from 0, so kind 4 is slot 3. The range is tested
  // while the value is still a long, before the cast to int.
  std::shared_ptr<ads::RewardedAd>* slot = kind >= 1 && kind <= 4 ? svc->AdSlot(static_cast<int>(kind - 1)) : nullptr;
  if (slot == nullptr) throw std::runtime_error("advert kind " + w[1] + " is not 1 to 4");
  const std::string& event = w[2];
  std::string rest;
  // The message is put together again from its words, so runs of spaces in the script become one.
  for (size_t i = 3; i < w.size(); ++i) rest += (i > 3 ? " " : "") + w[i];
  ads::AdEventArgs args;
  // Set in each branch below that does not throw, so it has a value when the event is posted.
  ads::AdEvent kindOfEvent;
  if (event == "loaded" || event == "opening" || event == "closed") {
    Expect(w, 3, 3, ("ad KIND " + event).c_str());
    kindOfEvent = event == "loaded"    ? ads::AdEvent::Loaded
                  : event == "opening" ? ads::AdEvent::Opening
                                       : ads::AdEvent::Closed;
  } else if (event == "failed") {
    kindOfEvent = ads::AdEvent::FailedToLoad;
    args.message = rest.empty() ? "no fill" : rest;
  } else if (event == "failed-to-show") {
    if (rest.empty()) throw std::runtime_error("usage: ad KIND failed-to-show MESSAGE");
    kindOfEvent = ads::AdEvent::FailedToShow;
    args.message = rest;
  } else if (event == "earned") {
    Expect(w, 5, 5, "ad KIND earned TYPE AMOUNT");
    kindOfEvent = ads::AdEvent::EarnedReward;
    args.rewardType = w[3];
    args.rewardAmount = Number(w[4], "reward amount");
  } else {
    throw std::runtime_error("unknown advert event '" + event +
                             "' (loaded, failed, opening, failed-to-show, earned, closed)");
  }
  svc->Network().Post(*slot, kindOfEvent, std::move(args));
  // Handed out at the start of the next frame, as from a real network.
  eng::E().Frame(eng::InputFrame{});
}

void ScriptRunner::SliderCommand(const std::vector<std::string>& w) {
  Expect(w, 3, 3, "slider Owner.field.widget VALUE");
  const std::string& target = w[1];
  const size_t dot = target.rfind('.');
  // Two dots are required. With just one, the first and the last are the same and the target is
  // refused: "MapSys.mapWnd" names a window but no slider in it.
  if (dot == std::string::npos || target.find('.') == dot) {
    throw std::runtime_error("'" + target + "' is not Owner.field.widget");
  }
  const std::string owner = target.substr(0, dot);
  const std::string widget = target.substr(dot + 1);
  const double value = Number(w[2], "slider value");
  // Both ends are allowed: 0 and 1 are the slider's extremes, whatever range the game maps them
  // to.
  if (value < 0 || value > 1) throw std::runtime_error("slider value " + w[2] + " is not between 0 and 1");
  for (WindowRoot* wnd : root_.Windows()) {
    if (wnd->ownerName != owner) continue;
    if (!wnd->go.IsActiveInHierarchy()) throw std::runtime_error(owner + " is not shown");
    // Finds hidden widgets too, so a slider that exists but is not shown gets a message of its
    // own. Where a name occurs twice in the window, the first one depth first is used.
    const eng::SceneObject o = FindBelow(wnd->go, widget);
    if (!o.IsSlider()) throw std::runtime_error(owner + " has no slider " + widget);
    if (!o.IsActiveInHierarchy()) throw std::runtime_error(target + " is hidden");
    CheckReachable(o, target);
    o.DragSliderTo(static_cast<float>(value));
    eng::E().Frame(eng::InputFrame{});
    return;
  }
  throw std::runtime_error("no window is " + owner);
}

// Adds the advert, audio and store parts to the dump. The advert part is left out when its service
// does not exist; the other two are written in any case.
void ScriptRunner::AddShopState(ordered_json& j) const {
  if (AdsSvc* svc = AdsSvc::Instance) {
    ordered_json a;
    a["provider"] = svc->Network().Name();
    a["m_addsType"] = static_cast<int>(svc->m_addsType);
    ordered_json loaded = ordered_json::object();
    // Numbered 1 to 4 as in the "ad" command. An empty slot counts as not loaded, and is tested
    // first so that it is not followed.
    for (int k = 0; k < 4; ++k) {
      const std::shared_ptr<ads::RewardedAd>* slot = svc->AdSlot(k);
      loaded[std::to_string(k + 1)] = *slot && (*slot)->IsLoaded();
    }
    a["loaded"] = loaded;
    j["ads"] = a;
  }
  eng::Engine& e = eng::E();
  // Volumes are floats; six decimals keep the dump free of float noise.
  const auto volume = [](float v) { return std::round(static_cast<double>(v) * 1e6) / 1e6; };
  j["audio"] = {{"music", e.CurrentMusic()},
                {"musicVolume", volume(e.MusicVolume())},
                {"effectVolume", volume(e.EffectVolume())}};
  ordered_json stores = ordered_json::object();
  // A window that is not found, or is of another class, gives a null pointer and no entry. The
  // selection is reported whether or not the store is on show.
  if (auto* w = dynamic_cast<MapStoreWnd*>(root_.FindWindow("MapSys.mapStoreWnd"))) {
    stores["MapSys.mapStoreWnd"] = w->m_selectIndex;
  }
  if (auto* w = dynamic_cast<PropStoreWnd*>(root_.FindWindow("MapSys.propStoreWnd"))) {
    stores["MapSys.propStoreWnd"] = w->m_selectIndex;
  }
  j["stores"] = stores;
}
