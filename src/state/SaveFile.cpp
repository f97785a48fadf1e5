#include "state/SaveFile.h"
#include "engine/NumText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include <pugixml.hpp>

#include "config/ResSvc.h"
#include "config/Constants.h"
#include "state/SaveFields.h"
#include "rules/Items.h"
#include "rules/Story.h"

namespace {

// The saved fields in the order of the file, looked up once.
const std::vector<const SaveField*>& FileOrder() {
  static const std::vector<const SaveField*> order = SaveFieldsInFileOrder();
  return order;
}

// A group repeats its element once per entry and may have none, while a number has one required
// element. The type of the snapshot member decides, so a field that is not saved counts as no
// group.
bool IsGroup(const SaveField& f) {
  return std::holds_alternative<std::vector<int> SaveDate::*>(f.date) ||
         std::holds_alternative<OrderedIntDict SaveDate::*>(f.date);
}

// --- Writing ------------------------------------------------------------------

class Writer {
 public:
  explicit Writer(size_t reserve) { out_.reserve(reserve); }

  void Open(std::string_view name, int depth) {
    Indent(depth);
    out_ += '<';
    out_ += name;
    out_ += ">\n";
  }
  void Close(std::string_view name, int depth) {
    Indent(depth);
    out_ += "</";
    out_ += name;
    out_ += ">\n";
  }
  template <class T>
  void Value(std::string_view name, T v, int depth) {
    Indent(depth);
    out_ += '<';
    out_ += name;
    out_ += '>';
    Number(v);
    out_ += "</";
    out_ += name;
    out_ += ">\n";
  }
  void Raw(std::string_view text) { out_ += text; }
  // Moves the text out, so this must be the last call on a writer.
  std::string Take() { return std::move(out_); }

 private:
  void Indent(int depth) { out_.append(static_cast<size_t>(depth) * 2, ' '); }
  void Number(int v) {
    char buf[16];
    auto [end, ec] = num::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, end);
  }
  // Plain decimal with ".", the shortest text that reads back as the same
  // float: 287.25, 0, -0.016666668.
  void Number(float v) {
    char buf[128];
    auto [end, ec] = num::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    out_.append(buf, end);
  }
  std::string out_;
};

// --- Reading ------------------------------------------------------------------

// What an element name stands for in a save.
struct Slot {
  const SaveField* field = nullptr;  // nullptr: a `target`
  size_t index = 0;                  // in FileOrder()
};

// Maps element names to their fields. The keys are views into the static field table and a
// literal, so they outlive the map.
const std::unordered_map<std::string_view, Slot>& Slots() {
  static const auto slots = [] {
    std::unordered_map<std::string_view, Slot> m;
    for (size_t i = 0; i < FileOrder().size(); ++i) m.emplace(FileOrder()[i]->element, Slot{FileOrder()[i], i});
    m.emplace("target", Slot{nullptr});
    return m;
  }();
  return slots;
}

// The order is a contract: WriteSaveText pairs these names with its values by index, and Group
// reads the values back by position. Change all three together.
constexpr std::string_view kChildrenOfTarget[] = {"id", "floor", "posX", "posY", "upObjId", "landObjId"};

class Reader {
 public:
  // Only a view is kept, so the text must outlive the reader.
  explicit Reader(std::string_view text) : text_(text) {}

  std::string Read(SaveDate& out) {
    if (text_.find_first_not_of(" \t\r\n") == std::string_view::npos) return "the file is empty";
    pugi::xml_document doc;
    // Comments and instructions are kept as nodes so that one splitting a
    // value is seen, rather than the value read up to it.
    const pugi::xml_parse_result parsed = doc.load_buffer(
        text_.data(), text_.size(), pugi::parse_default | pugi::parse_comments | pugi::parse_pi, pugi::encoding_utf8);
    if (!parsed) return Where(parsed.offset) + "not XML: " + parsed.description();
    if (!doc.document_element()) return "not XML: no root element";

    // One walk in document order, without recursion: a hostile file may nest
    // far deeper than the stack would take.
    std::vector<pugi::xml_node> firstOf(FileOrder().size());
    std::vector<pugi::xml_node> groups;
    pugi::xml_node n = doc.first_child();
    int depth = 1;
    while (n) {
      if (n.type() == pugi::node_element) {
        auto it = Slots().find(n.name());
        if (it != Slots().end()) {
          const SaveField* f = it->second.field;
          if (f == nullptr || IsGroup(*f)) {
            groups.push_back(n);
          } else {
            pugi::xml_node& first = firstOf[it->second.index];
            if (!first) first = n;
          }
        }
        if (n.first_child()) {
          if (++depth > kMaxSaveDepth) {
            return Where(n) + "elements nested deeper than " + std::to_string(kMaxSaveDepth) + " levels";
          }
          n = n.first_child();
          continue;
        }
      }
      while (n && !n.next_sibling()) {
        n = n.parent();
        --depth;
      }
      if (n) n = n.next_sibling();
    }

    for (size_t i = 0; i < FileOrder().size(); ++i) {
      const SaveField* f = FileOrder()[i];
      if (IsGroup(*f)) continue;
      const pugi::xml_node node = firstOf[i];
      if (!node && f->sinceLater) continue;
      if (!node) return "no <" + std::string(f->element) + "> element";
      std::string fault;
      std::visit(
          [&](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, int SaveDate::*>) {
              fault = Int(node, out.*member);
            } else if constexpr (std::is_same_v<M, float SaveDate::*>) {
              fault = Float(node, out.*member);
            }
          },
          f->date);
      if (!fault.empty()) return fault;
    }

    for (const pugi::xml_node g : groups) {
      const std::string fault = Group(g, out);
      if (!fault.empty()) return fault;
    }
    return {};
  }

 private:
  std::string Group(pugi::xml_node g, SaveDate& out) {
    // at() cannot throw here, since only elements whose names were found in Slots() are collected.
    const SaveField* f = Slots().at(g.name()).field;
    pugi::xml_node child[std::size(kChildrenOfTarget)];
    // Six children for a change, one for a list item, two for a dictionary's key and value.
    const size_t want = f == nullptr ? std::size(kChildrenOfTarget) : f->valueElement.empty() ? 1 : 2;
    size_t have = 0;
    // Children are taken by position and their names are not compared. Comments and text between
    // them are skipped, and elements beyond the wanted number are ignored.
    for (pugi::xml_node c = g.first_child(); c && have < want; c = c.next_sibling()) {
      if (c.type() == pugi::node_element) child[have++] = c;
    }
    if (have < want) {
      return Where(g) + "<" + g.name() + "> has " + std::to_string(have) + " of its " + std::to_string(want) +
             " child elements";
    }
    int v[std::size(kChildrenOfTarget)] = {};
    for (size_t i = 0; i < want; ++i) {
      std::string fault = Int(child[i], v[i]);
      if (!fault.empty()) return fault;
    }
    if (f == nullptr) {
      out.ChangeList.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
      return {};
    }
    std::string fault;
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, std::vector<int> SaveDate::*>) {
            (out.*member).push_back(v[0]);
          } else if constexpr (std::is_same_v<M, OrderedIntDict SaveDate::*>) {
            OrderedIntDict& dict = out.*member;
            // Set would quietly overwrite the first value, so a repeated key is caught before it
            // gets there.
            if (dict.Contains(v[0])) {
              fault = Where(g) + "<" + g.name() + ">: " + std::string(f->keyElement) + " " + std::to_string(v[0]) +
                      " appears twice";
            } else {
              dict.Set(v[0], v[1]);
            }
          }
        },
        f->date);
    return fault;
  }

  // A value is one piece of text: "3<!-- -->256" is neither 3 nor 3256.
  std::string Split(pugi::xml_node n) const {
    int pieces = 0;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      const pugi::xml_node_type t = c.type();
      if (t == pugi::node_comment || t == pugi::node_pi) {
        return Where(c) + "<" + n.name() + ">: its value is split by " +
               (t == pugi::node_comment ? "a comment" : "a processing instruction");
      }
      if (t == pugi::node_element) return Where(c) + "<" + n.name() + ">: a value holds no <" + c.name() + ">";
      ++pieces;
    }
    if (pieces > 1) return Where(n) + "<" + n.name() + ">: its value is in pieces";
    return {};
  }

  static std::string_view Trimmed(pugi::xml_node n) {
    std::string_view t = n.text().get();
    // Surrounding blanks and line breaks are dropped because from_chars accepts none at the front
    // and the callers refuse leftovers at the end.
    const size_t b = t.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    return t.substr(b, t.find_last_not_of(" \t\r\n") - b + 1);
  }

  std::string Int(pugi::xml_node n, int& out) {
    if (std::string fault = Split(n); !fault.empty()) return fault;
    const std::string_view t = Trimmed(n);
    auto [end, ec] = num::from_chars(t.data(), t.data() + t.size(), out);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
      return Where(n) + "<" + n.name() + ">: '" + Shown(t) + "' is not a 32-bit integer";
    }
    return {};
  }

  std::string Float(pugi::xml_node n, float& out) {
    if (std::string fault = Split(n); !fault.empty()) return fault;
    const std::string_view t = Trimmed(n);
    auto [end, ec] = num::from_chars(t.data(), t.data() + t.size(), out);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(out)) {
      return Where(n) + "<" + n.name() + ">: '" + Shown(t) + "' is not a finite decimal number";
    }
    return {};
  }

  // A fault quotes no more of a hostile text than fits on a line.
  static std::string Shown(std::string_view t) {
    if (t.size() <= 40) return std::string(t);
    return std::string(t.substr(0, 40)) + "...";
  }

  std::string Where(pugi::xml_node n) const { return Where(n.offset_debug()); }
  std::string Where(ptrdiff_t offset) const {
    // A negative offset means the position is unknown, and the fault then goes without a line
    // prefix.
    if (offset < 0) return {};
    const size_t end = std::min(static_cast<size_t>(offset), text_.size());
    return "line " + std::to_string(1 + std::count(text_.begin(), text_.begin() + static_cast<ptrdiff_t>(end), '\n')) +
           ": ";
  }

  std::string_view text_;
};

}  // namespace

std::string SaveSlotFile(int saveIndex) { return "byXML" + std::to_string(saveIndex) + ".txt"; }

std::string WriteSaveText(const SaveDate& d) {
  // About 40 bytes a value line and 170 a change: one allocation.
  Writer w(1024 + d.ChangeList.size() * 180 +
           (d.arriveFloorList.size() + d.storyDic.Size() + d.selectDic.Size() + d.fanceTriggerDic.Size() +
            d.buyNumDic.Size()) *
               100);
  w.Raw("<save name=\"saveFile1\">\n");
  bool changesWritten = false;
  // The change list is the map's, not a field of the state: it sits between
  // the numbers and the state's lists.
  const auto writeChanges = [&] {
    for (const MapObjChangeDate& c : d.ChangeList) {
      w.Open("target", 1);
      const int v[] = {c.Id, c.floor, c.posX, c.posY, c.upObjId, c.landObjId};
      for (size_t i = 0; i < std::size(v); ++i) w.Value(kChildrenOfTarget[i], v[i], 2);
      w.Close("target", 1);
    }
    changesWritten = true;
  };
  for (const SaveField* f : FileOrder()) {
    // The numbers hold positions 1 to 18 and the first group has 20, so the changes are written
    // right after guangGaoTime. The flag keeps later groups from writing them again.
    if (IsGroup(*f) && !changesWritten) writeChanges();
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, int SaveDate::*> || std::is_same_v<M, float SaveDate::*>) {
            w.Value(f->element, d.*member, 1);
          } else if constexpr (std::is_same_v<M, std::vector<int> SaveDate::*>) {
            for (int v : d.*member) {
              w.Open(f->element, 1);
              w.Value(f->keyElement, v, 2);
              w.Close(f->element, 1);
            }
          } else if constexpr (std::is_same_v<M, OrderedIntDict SaveDate::*>) {
            for (const auto& [k, v] : d.*member) {
              w.Open(f->element, 1);
              w.Value(f->keyElement, k, 2);
              w.Value(f->valueElement, v, 2);
              w.Close(f->element, 1);
            }
          }
        },
        f->date);
  }
  // Covers a field order without any group, where the loop would have left the changes out.
  if (!changesWritten) writeChanges();
  w.Raw("</save>\n");
  return w.Take();
}

namespace {

// The longest text one entry of a list can take, its numbers at their widest.
size_t LongestEntryBytes() {
  static const size_t longest = [] {
    constexpr int w = std::numeric_limits<int>::min();
    SaveDate none;
    const size_t base = WriteSaveText(none).size();
    std::vector<SaveDate> one(6);
    one[0].ChangeList.push_back({w, w, w, w, w, w});
    one[1].arriveFloorList.push_back(w);
    one[2].storyDic.Set(w, w);
    one[3].selectDic.Set(w, w);
    one[4].fanceTriggerDic.Set(w, w);
    one[5].buyNumDic.Set(w, w);
    size_t most = 0;
    for (const SaveDate& d : one) most = std::max(most, WriteSaveText(d).size() - base);
    return most;
  }();
  return longest;
}


// The story ids the game itself sets: a page once read, and the flags the
// rules set beside the pages (an item taken, a conversation's end). A save
// holding others was not written by the game; the byte limit leaves no room
// for them, so a game loaded with thousands could never be saved again.
bool IsStoryIdOfTheGame(int id, const ResSvc& res) {
  if (res.GetStoryCfg(id)) return true;
  const auto items = rules::Items();
  const auto ends = rules::EndEvents();
  return std::any_of(items.begin(), items.end(), [id](const rules::ItemDef& i) { return i.flag == id; }) ||
         std::any_of(ends.begin(), ends.end(), [id](const rules::EndEvent& e) { return e.setFlag == id; });
}

using Cell = std::tuple<int, int, int>;  // floor, x, y

// The cells the tables name one by one: where a teleporter sets the hero
// down, and where a map change puts or takes an object. The game can hold
// what nothing else leads to there (the hero on stairs a teleporter aims at,
// a change off the grid); elsewhere it cannot.
std::set<Cell> CellsTheTablesName(const ResSvc& res) {
  std::set<Cell> cells;
  for (const auto& row : res.teleporterCfgDic) cells.insert({row->targetFloor, row->targetPosX, row->targetPosY});
  for (const auto& row : res.mapChangeCfgDic) cells.insert({row->floor, row->posX, row->posY});
  return cells;
}

// What a save's hero cell and map changes may name, besides the cells above:
// the hero stands on no wall, monster, stairs or character (a tap walks him
// into none, and a fight or a door leaves him beside it), and the game makes
// changes only on the grid of the map's floors, or on a cell of a map row.
std::string CheckPlaces(const SaveDate& d, const ResSvc& res) {
  const std::set<Cell> named = CellsTheTablesName(res);
  std::set<int> floors;
  std::set<Cell> mapCells;
  std::shared_ptr<const CfgMapObj> onHero;
  for (const auto& row : res.mapCfgDic) {
    floors.insert(row->floor);
    mapCells.insert({row->floor, row->posX, row->posY});
    if (row->floor == d.curFloor && row->posX == d.heroPosX && row->posY == d.heroPosY) onHero = row->upObj;
  }
  const auto onGrid = [](int x, int y) {
    return x >= 0 && x < Constants::tileNumX && y >= 0 && y < Constants::tileNumY;
  };
  for (const MapObjChangeDate& c : d.ChangeList) {
    const Cell cell{c.floor, c.posX, c.posY};
    if (c.floor == d.curFloor && c.posX == d.heroPosX && c.posY == d.heroPosY) onHero = res.GetMapObjCfg(c.upObjId);
    if (named.count(cell) != 0 || mapCells.count(cell) != 0) continue;
    if (floors.count(c.floor) == 0) {
      return "a map change on floor " + std::to_string(c.floor) + ", which has no rows in the map table";
    }
    if (!onGrid(c.posX, c.posY)) {
      return "a map change on cell (" + std::to_string(c.posX) + ", " + std::to_string(c.posY) + ") of floor " +
             std::to_string(c.floor) + " is off the grid";
    }
  }
  if (onHero && named.count({d.curFloor, d.heroPosX, d.heroPosY}) == 0) {
    switch (onHero->objType) {
      case OT_Wall:
      case OT_Monster:
      case OT_Npc:
      case OT_Teleporter:
        return "the hero's cell (" + std::to_string(d.heroPosX) + ", " + std::to_string(d.heroPosY) +
               ") holds " + onHero->name + " (map object " + std::to_string(onHero->Id) + "), where he cannot stand";
      default:
        break;
    }
  }
  return {};
}

}  // namespace

size_t SaveByteLimit(const ResSvc& res) {
  // A change stands for a cell of the map or of a map change (one per cell,
  // see CompactChanges), a reached floor and a floor's purchases for a floor
  // of the map, a story id for a page or a flag of the rules (no other
  // loads), a choice for a select row, a fired fence for a fence row.
  const uint64_t entries = 3 * uint64_t{res.mapCfgDic.size()} + res.mapChangeCfgDic.size() +
                           res.storyCfgDic.size() + rules::Items().size() + rules::EndEvents().size() +
                           res.selectCfgDic.size() + res.cfgFenceTriggerDic.size();
  const uint64_t bytes = kMaxSaveBytes + entries * LongestEntryBytes();
  return static_cast<size_t>(std::min<uint64_t>(bytes, SIZE_MAX / 2));
}

void CompactChanges(std::vector<MapObjChangeDate>& changes) {
  std::set<std::tuple<int, int, int>> seen;
  std::vector<MapObjChangeDate> kept;
  for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
    if (seen.insert({it->floor, it->posX, it->posY}).second) kept.push_back(*it);
  }
  changes.assign(kept.rbegin(), kept.rend());
}

std::string ParseSaveText(std::string_view text, SaveDate& out, size_t maxBytes) {
  out = SaveDate{};
  if (text.size() > maxBytes) {
    return "the file is larger than " + std::to_string(maxBytes) + " bytes, more than any save of this tower";
  }
  return Reader(text).Read(out);
}

std::string CheckSaveDate(const SaveDate& d, const ResSvc& res) {
  // (-1, -1) is the game's own "not placed yet": the floor's hero marker
  // decides, as in a new game.
  const bool unplaced = d.heroPosX == -1 && d.heroPosY == -1;
  const bool onGrid = d.heroPosX >= 0 && d.heroPosX < Constants::tileNumX && d.heroPosY >= 0 &&
                      d.heroPosY < Constants::tileNumY;
  if (!unplaced && !onGrid) {
    return "hero cell (" + std::to_string(d.heroPosX) + ", " + std::to_string(d.heroPosY) + ") is off the " +
           std::to_string(Constants::tileNumX) + " x " + std::to_string(Constants::tileNumY) + " grid";
  }
  if (d.leaderIndex < 0 || d.leaderIndex > 3) {
    return "leader " + std::to_string(d.leaderIndex) + " is none of the four (0 to 3)";
  }
  // A store's price is its floor's base plus the purchases made there:
  // fewer than none would make it negative, and each purchase pay the hero.
  for (const auto& [floor, bought] : d.buyNumDic) {
    if (bought < 0) {
      return "floor " + std::to_string(floor) + " has " + std::to_string(bought) + " purchases, fewer than none";
    }
  }
  for (const auto& [id, value] : d.storyDic) {
    if (!IsStoryIdOfTheGame(id, res)) return "story id " + std::to_string(id) + " is no page of the tower nor a flag of the game";
  }
  const bool floorExists = std::any_of(res.mapCfgDic.begin(), res.mapCfgDic.end(),
                                       [&](const auto& row) { return row->floor == d.curFloor; });
  if (!floorExists) return "floor " + std::to_string(d.curFloor) + " has no rows in the map table";
  return CheckPlaces(d, res);
}

std::string SaveSlotLabel(const SaveBaseInfo& info) {
  switch (info.kind) {
    case SaveBaseInfo::Kind::Empty:
      return "无数据";
    // The label stays general; the reason is in info.fault for the caller to use.
    case SaveBaseInfo::Kind::Damaged:
      return "存档已损坏";
    case SaveBaseInfo::Kind::Saved:
      break;
  }
  return std::to_string(info.curFloor) + "层（" + std::to_string(info.heroPosX) + "，" + std::to_string(info.heroPosY) +
         "）";
}

size_t SlotByteLimit() { return ResSvc::Instance != nullptr ? SaveByteLimit(*ResSvc::Instance) : kMaxSaveBytes; }

std::string SlotLoadFault(std::string_view text, SaveDate& out) {
  std::string fault = ParseSaveText(text, out, SlotByteLimit());
  if (fault.empty() && ResSvc::Instance != nullptr) fault = CheckSaveDate(out, *ResSvc::Instance);
  return fault;
}
