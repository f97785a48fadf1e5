/*
 * Checks the loaded configuration tables against one another and against the game rules held in
 * TableFacts, and returns the faults as notes with file, line and text. CheckTables builds a
 * Checker for a single call; its Run takes over the loader's notes and then applies one group of
 * rules after another. Cells fills cells_ and stairs_, which later groups read, so it has to come
 * before Teleporters, MapChanges, Roles, Reachable and WholeTower. Faults are collected rather
 * than thrown, so one bad row does not hide the next.
 */
#include "config/TableCheck.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "engine/Engine.h"
#include "config/Constants.h"

namespace {

// The position in kNames is the object type number, so the list must keep the order of those
// numbers. The number comes from table data, hence the range test: type 7 or -1 gives "unknown"
// instead of reading outside the array.
const char* TypeName(int t) {
  static const char* const kNames[] = {"none", "floor tile", "wall", "monster", "character", "stairs", "shop"};
  return t >= 0 && t <= 6 ? kNames[t] : "unknown";
}

using Cell = std::tuple<int, int, int>;  // floor, x, y

// Takes 64-bit values so that Cells can pass the far corner of an object without narrowing it
// first. Valid coordinates run from 0 to 10.
bool OnGrid(int64_t x, int64_t y) {
  return x >= 0 && x < Constants::tileNumX && y >= 0 && y < Constants::tileNumY;
}

std::string CellText(int64_t x, int64_t y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Meant for one Run: cells_, stairs_ and the probe results build up as the rules go, and the
// result list is moved out at the end.
class Checker {
 public:
  Checker(const ResSvc& svc, const TableFacts& facts, const PictureProbe& probe)
      : s_(svc), f_(facts), probe_(probe) {}

  std::vector<TableNote> Run() {
    // The loader's notes go first, so references it could not resolve appear ahead of the faults
    // found here.
    for (const TableNote& n : s_.tableNotes) out_.push_back(n);
    MapObjects();
    Cells();
    Teleporters();
    Stories();
    Selects();
    MapChanges();
    NumChanges();
    Monsters();
    Triggers();
    Roles();
    Reachable();
    // A tower that has the top of the climb claims to be the whole tower
    // and must hold every floor and every fixed piece the rules name.
    if (!f_.climb.empty() && cells_.count({f_.climb.back(), 0, 0})) WholeTower();
    // out_ is a member, so a plain return would copy the whole list; the move leaves it unusable
    // for a second Run.
    return std::move(out_);
  }

 private:
  template <class T>
  void Fault(const CfgTable<T>& table, int id, const std::string& what) {
    // Ties the fault to the line of the row that holds the bad value, not to the row it points at.
    // A typical text is "row 12: nextStoryId 99 names no row of story".
    out_.push_back({table.File(), table.LineOf(id), "row " + std::to_string(id) + ": " + what});
  }
  // A reference to another table; 0 means none unless required.
  template <class T, class U>
  void Ref(const CfgTable<T>& table, int id, const char* field, int value, const CfgTable<U>& target,
           const char* targetName, bool required = false) {
    // required changes the handling of 0 alone. An optional 0 returns here, while a required 0
    // goes on to the lookup and is reported unless the target has a row 0. Other values are looked
    // up either way.
    if (value == 0 && !required) return;
    if (!target.Contains(value)) {
      Fault(table, id, std::string(field) + " " + std::to_string(value) + " names no row of " + targetName);
    }
  }
  template <class T>
  void Grid(const CfgTable<T>& table, int id, const char* what, int x, int y) {
    // Reports and carries on, so one row can collect several faults, such as both of its cells
    // being off the grid.
    if (!OnGrid(x, y)) Fault(table, id, std::string(what) + CellText(x, y) + " is off the 11 x 11 grid");
  }
  // Links that come back round never end: a dialogue that cannot be closed,
  // a chain of changes that runs for ever.
  template <class T, class Next>
  void Loops(const CfgTable<T>& table, const char* field, Next next) {
    // Rows absent from the map read as 0, not yet visited. Since finished rows are marked 2 and
    // never walked again, the whole table costs about one step per row, however the chains share
    // their tails.
    std::unordered_map<int, int> state;  // 1 on the walk being made, 2 done
    for (const auto& row : table) {
      std::vector<int> walk;
      int id = row->Id;
      // The walk stops at a link of 0, at an id without a row (Ref reports that one) or at a row
      // already visited.
      while (id != 0 && table.Contains(id) && state[id] == 0) {
        state[id] = 1;
        walk.push_back(id);
        id = next(*table.Get(id));
      }
      // State 1 can only have been set by this walk, so meeting it means the chain closed on
      // itself and walk is not empty. With 1 -> 2 -> 3 -> 2 the walk is 1, 2, 3 and stops at 2;
      // the fault goes to row 3, whose link closes the ring. Meeting state 2 is no fault: that
      // part was judged in an earlier walk.
      if (id != 0 && state[id] == 1) {
        const int last = walk.back();
        Fault(table, last, std::string(field) + " " + std::to_string(id) + " leads back into its own chain");
      }
      // Marking the walk as done lets a later chain run into it without reporting the same ring
      // again.
      for (int w : walk) state[w] = 2;
    }
  }

  void MapObjects() {
    const auto& t = s_.mapObjDic;
    for (const auto& o : t) {
      // Sizes below 1 are tested first, so each object gets at most one size fault.
      if (o->width < 1 || o->height < 1) {
        Fault(t, o->Id, "size " + std::to_string(o->width) + " x " + std::to_string(o->height) +
                            ": both must be at least 1");
      } else if (o->width > Constants::tileNumX || o->height > Constants::tileNumY) {
        Fault(t, o->Id, "size " + std::to_string(o->width) + " x " + std::to_string(o->height) +
                            " is larger than a floor");
      }
      if (o->prefab.empty()) {
        Fault(t, o->Id, "no prefab (picture name)");
        // Leaving here also keeps an empty name away from LeavesResources, which reads its first
        // character.
        continue;
      }
      if (LeavesResources(o->prefab)) {
        Fault(t, o->Id, "prefab '" + o->prefab + "' points outside Img/MapObj/");
        continue;
      }
      const std::string picture = "Img/MapObj/" + o->prefab;
      // ResolveResource is given the name without extension plus the endings to consider; the
      // empty ending admits a prefab that already carries its own.
      const std::optional<std::string> file = eng::E().ResolveResource(picture, {".png", ".jpg", ""});
      if (!file) {
        Fault(t, o->Id, "picture " + picture + " does not exist");
      } else if (probe_) {
        // One look per file: many objects share a picture.
        auto [at, fresh] = probed_.try_emplace(*file);
        // The answer is kept per resolved file, not per prefab name. The probe runs once, yet each
        // object using a bad picture still gets its own fault, because the stored text is read
        // again below. An empty text means the picture passed.
        if (fresh) at->second = probe_(*file);
        if (!at->second.empty()) Fault(t, o->Id, "picture " + *file + " " + at->second);
      }
    }
  }

  // Expects a name that is not empty. A leading slash or backslash counts as leaving, and so does
  // a ".." that is a whole path part: "a/../b" splits into "a", "..", "b" and is refused, while
  // "a..b" is one part and passes.
  static bool LeavesResources(std::string_view p) {
    if (p.front() == '/' || p.front() == '\\') return true;
    for (size_t at = 0; at <= p.size();) {
      // When no separator is left, find_first_of gives npos and min turns it into the length, so
      // the last part is compared too. The next at is then one past the length and ends the loop.
      const size_t end = std::min(p.find_first_of("/\\", at), p.size());
      if (p.substr(at, end - at) == "..") return true;
      at = end + 1;
    }
    return false;
  }

  void Cells() {
    const auto& t = s_.mapCfgDic;
    std::map<int, int> heroes;  // floor -> hero objects
    for (const auto& c : t) {
      // Enters the floor with a count of 0 before the row can be skipped, so a floor without a
      // hero, or with nothing but rows off the grid, is still reported below.
      heroes.try_emplace(c->floor, 0);
      if (!OnGrid(c->posX, c->posY)) {
        Fault(t, c->Id, "cell " + CellText(c->posX, c->posY) + " is off the 11 x 11 grid");
        continue;
      }
      // The first row to claim a cell keeps it. A duplicate is reported and then skipped, so its
      // hero or stairs do not count and later rules look at one row per cell.
      if (const auto [at, fresh] = cells_.try_emplace({c->floor, c->posX, c->posY}, c->Id); !fresh) {
        Fault(t, c->Id, "floor " + std::to_string(c->floor) + " cell " + CellText(c->posX, c->posY) +
                            " already has row " + std::to_string(at->second));
        continue;
      }
      // A cell without an object on it is valid and has nothing more to check.
      if (!c->upObj) continue;
      const CfgMapObj& o = *c->upObj;
      if (o.Id == f_.heroObj) ++heroes[c->floor];
      // 64 bits: the size of a hostile row must not overflow the sum.
      const int64_t right = int64_t{c->posX} + o.width - 1;
      const int64_t top = int64_t{c->posY} + o.height - 1;
      if (o.width >= 1 && o.height >= 1 && !OnGrid(right, top)) {
        Fault(t, c->Id, "object " + std::to_string(o.Id) + " (" + std::to_string(o.width) + " x " +
                            std::to_string(o.height) + ") at " + CellText(c->posX, c->posY) +
                            " reaches past the grid");
      }
      // Stairs are remembered here and judged in Teleporters, which has the source cells to
      // compare them with.
      if (o.objType == OT_Teleporter) stairs_.push_back(c.get());
    }
    for (const auto& [floor, n] : heroes) {
      if (n == 1) continue;
      // The floor's first row stands for the floor.
      for (const auto& c : t) {
        if (c->floor != floor) continue;
        Fault(t, c->Id, "floor " + std::to_string(floor) + " has " + std::to_string(n) + " hero objects (id " +
                            std::to_string(f_.heroObj) + "), it needs exactly one");
        break;
      }
    }
  }

  void Teleporters() {
    const auto& t = s_.teleporterCfgDic;
    // Source cells are collected from the whole table before any stairs are judged, so the order
    // of the teleporter rows does not matter.
    std::set<Cell> sources;
    std::set<int> floors;
    // Floors come from cells_, so a floor whose rows are all off the grid counts as having no
    // cells.
    for (const auto& [cell, id] : cells_) floors.insert(std::get<0>(cell));
    for (const auto& r : t) {
      Grid(t, r->Id, "from cell ", r->fromPosX, r->fromPosY);
      Grid(t, r->Id, "target cell ", r->targetPosX, r->targetPosY);
      sources.insert({r->fromFloor, r->fromPosX, r->fromPosY});
      if (!floors.count(r->targetFloor)) {
        Fault(t, r->Id, "target floor " + std::to_string(r->targetFloor) + " has no cells");
      }
    }
    // Works in one direction: stairs need a teleporter row, but a row whose source cell holds no
    // stairs is not reported, as the story's jump also uses a row of this table.
    for (const CfgMap* c : stairs_) {
      if (sources.count({c->floor, c->posX, c->posY})) continue;
      Fault(s_.mapCfgDic, c->Id, "stairs (object " + std::to_string(c->upObj->Id) + ") on floor " +
                                     std::to_string(c->floor) + " at " + CellText(c->posX, c->posY) +
                                     " have no teleporter row");
    }
  }

  void Stories() {
    const auto& t = s_.storyCfgDic;
    for (const auto& r : t) {
      // Unlike the links below, the speaker has no "none" value: 0 is looked up like any other id.
      if (!s_.mapObjDic.Contains(r->speakerId)) {
        Fault(t, r->Id, "speakerId " + std::to_string(r->speakerId) + " names no map object");
      }
      Ref(t, r->Id, "numChangeId", r->numChangeId, s_.numChangeCfgDic, "numChange");
      Ref(t, r->Id, "mapChangeId", r->mapChangeId, s_.mapChangeCfgDic, "mapchange");
      Ref(t, r->Id, "nextStoryId", r->nextStoryId, t, "story");
      Ref(t, r->Id, "selectId", r->selectId, s_.selectCfgDic, "select");
    }
    Loops(t, "nextStoryId", [](const CfgStory& r) { return r.nextStoryId; });
  }

  void Selects() {
    const auto& t = s_.selectCfgDic;
    for (const auto& r : t) {
      // The speaker must exist, as in Stories, while each of the two answers may leave its number
      // change and next page at 0.
      if (!s_.mapObjDic.Contains(r->speakerId)) {
        Fault(t, r->Id, "speakerId " + std::to_string(r->speakerId) + " names no map object");
      }
      Ref(t, r->Id, "select01_numChangeId", r->select01_numChangeId, s_.numChangeCfgDic, "numChange");
      Ref(t, r->Id, "select01_nextStoryId", r->select01_nextStoryId, s_.storyCfgDic, "story");
      Ref(t, r->Id, "select02_numChangeId", r->select02_numChangeId, s_.numChangeCfgDic, "numChange");
      Ref(t, r->Id, "select02_nextStoryId", r->select02_nextStoryId, s_.storyCfgDic, "story");
    }
  }

  void MapChanges() {
    const auto& t = s_.mapChangeCfgDic;
    for (const auto& r : t) {
      Grid(t, r->Id, "cell ", r->posX, r->posY);
      // The game keeps the hero's marker whatever a change says: the change
      // would silently do nothing.
      if (const auto at = cells_.find({r->floor, r->posX, r->posY}); at != cells_.end()) {
        const auto c = s_.mapCfgDic.Get(at->second);
        if (c && c->upObj && c->upObj->Id == f_.heroObj) {
          Fault(t, r->Id, "changes floor " + std::to_string(r->floor) + " " + CellText(r->posX, r->posY) +
                              ", the cell of the hero's marker, which no change may replace");
        }
      }
      Ref(t, r->Id, "nextMapChangId", r->nextMapChangId, t, "mapchange");
    }
    Loops(t, "nextMapChangId", [](const CfgMapChange& r) { return r.nextMapChangId; });
  }

  void NumChanges() {
    const auto& t = s_.numChangeCfgDic;
    // A link to a missing row is reported here; Loops then simply ends its walk at that link, so
    // the two checks do not report the same link twice.
    for (const auto& r : t) Ref(t, r->Id, "nextChangeId", r->nextChangeId, t, "numChange");
    Loops(t, "nextChangeId", [](const CfgNumChange& r) { return r.nextChangeId; });
  }

  void Monsters() {
    const auto& t = s_.monsterCfgDic;
    for (const auto& r : t) {
      if (!s_.mapObjDic.Contains(r->mapObjId)) {
        Fault(t, r->Id, "mapObjId " + std::to_string(r->mapObjId) + " names no map object");
      }
      Ref(t, r->Id, "dead_story", r->dead_story, s_.storyCfgDic, "story");
      Ref(t, r->Id, "dead_mapChange", r->dead_mapChange, s_.mapChangeCfgDic, "mapchange");
      // Gold below zero takes from the hero's, down under nought; an attack or
      // defence below zero means nothing a fight can show (a blow is never
      // less than none) and is a slip of the pen. Life may be nought or less:
      // a monster that falls at the first blow.
      for (const auto& [name, value] : {std::pair{"at", r->at}, {"df", r->df}, {"dead_gold", r->dead_gold}}) {
        if (value < 0) Fault(t, r->Id, std::string(name) + " " + std::to_string(value) + " is negative");
      }
    }
  }

  void Triggers() {
    const auto& st = s_.StoryTriggerCfgDic;
    for (const auto& r : st) {
      Grid(st, r->Id, "cell ", r->posX, r->posY);
      // The last argument makes the reference required: a trigger exists to start its story or map
      // change, so 0 is a fault here and in the two loops below.
      Ref(st, r->Id, "storyId", r->storyId, s_.storyCfgDic, "story", true);
    }
    const auto& wt = s_.CfgWallTriggerDic;
    for (const auto& r : wt) {
      Grid(wt, r->Id, "cell ", r->posX, r->posY);
      Ref(wt, r->Id, "mapChangeId", r->mapChangeId, s_.mapChangeCfgDic, "mapchange", true);
    }
    const auto& ft = s_.cfgFenceTriggerDic;
    for (const auto& r : ft) {
      Grid(ft, r->Id, "first watched cell ", r->tirgger01_PosX, r->tirgger01_PosY);
      Grid(ft, r->Id, "second watched cell ", r->tirgger02_PosX, r->tirgger02_PosY);
      Ref(ft, r->Id, "mapChangeId", r->mapChangeId, s_.mapChangeCfgDic, "mapchange", true);
    }
  }

  // Ids the rules of the game give a role: each must be of the kind the
  // rule expects, or the rule silently does nothing in play.
  void Roles() {
    const auto& objs = s_.mapObjDic;
    for (int id : f_.fixedObjects) {
      const auto o = objs.Get(id);
      // A range test, so it relies on wall, monster, character, stairs and shop being consecutive
      // types. Type none and floor tile pass, and an id without a row is left alone.
      if (o && o->objType >= OT_Wall && o->objType <= OT_Shop) {
        Fault(objs, id, std::string("object ") + std::to_string(id) + " takes its effect when stepped on; as a " +
                            TypeName(o->objType) + " (type " + std::to_string(o->objType) + ") it never does");
      }
    }
    if (const auto o = objs.Get(f_.freeGoldObj); o && o->objType != OT_Npc) {
      Fault(objs, f_.freeGoldObj, "object " + std::to_string(f_.freeGoldObj) +
                                      " (free gold) must be a character (type 4), not type " +
                                      std::to_string(o->objType));
    }
    const auto& mons = s_.monsterCfgDic;
    for (const auto& m : mons) {
      const auto o = objs.Get(m->mapObjId);
      // A missing object is passed over, since Monsters has already reported it.
      if (o && o->objType != OT_Monster) {
        Fault(mons, m->Id, "mapObjId " + std::to_string(m->mapObjId) + " is a " + TypeName(o->objType) +
                               " (type " + std::to_string(o->objType) + "): it can never be fought");
      }
    }
    // Pages that start a battle with the object of a fixed cell.
    for (const auto& [page, floor, x, y] : f_.storyBattles) {
      // A page that is not in the table starts no battle, so its cell need not hold a monster.
      if (!s_.storyCfgDic.Contains(page)) continue;
      if (!Fightable(floor, x, y)) {
        Fault(s_.storyCfgDic, page, "page " + std::to_string(page) + " starts a battle with the object of floor " +
                                        std::to_string(floor) + " " + CellText(x, y) +
                                        ", which is no monster with a monster row");
      }
    }
    // A page's id becomes a story flag when it is read; these flags are the
    // equipment and items, so such a page would hand out their effects.
    for (int flag : f_.itemFlags) {
      if (s_.storyCfgDic.Contains(flag)) {
        Fault(s_.storyCfgDic, flag, "page " + std::to_string(flag) + " sets the flag of an item when read");
      }
    }
    // The row is needed only once the page that uses it exists, so a small set of tables without
    // that page stays free of this fault.
    if (s_.storyCfgDic.Contains(f_.storyJumpPage) && !s_.teleporterCfgDic.Contains(f_.storyJumpRow)) {
      Fault(s_.storyCfgDic, f_.storyJumpPage,
            "page " + std::to_string(f_.storyJumpPage) + " moves the pilgrim through teleporter row " +
                std::to_string(f_.storyJumpRow) + ", which is missing");
    }
  }

  // True when the cell has a row, the row has an object, the object is of the monster type and
  // some monster row names that object. Reads cells_, so it is valid only after Cells has run.
  bool Fightable(int floor, int x, int y) const {
    const auto at = cells_.find({floor, x, y});
    if (at == cells_.end()) return false;
    const auto c = s_.mapCfgDic.Get(at->second);
    if (!c || !c->upObj || c->upObj->objType != OT_Monster) return false;
    for (const auto& m : s_.monsterCfgDic) {
      if (m->mapObjId == c->upObj->Id) return true;
    }
    return false;
  }

  // Every floor can be reached from floor 1 by stairs (teleporter rows whose
  // cell holds stairs) or by the story's jump; floor 0 excepted, which the
  // game never records as reached.
  void Reachable() {
    std::map<int, std::set<int>> next;  // floor -> floors one stair away
    for (const auto& r : s_.teleporterCfgDic) {
      const auto at = cells_.find({r->fromFloor, r->fromPosX, r->fromPosY});
      // Rows that start from an empty place or from something other than stairs add no way up or
      // down.
      if (at == cells_.end()) continue;
      const auto c = s_.mapCfgDic.Get(at->second);
      if (c && c->upObj && c->upObj->objType == OT_Teleporter) next[r->fromFloor].insert(r->targetFloor);
    }
    std::set<int> seen;
    std::vector<int> todo;
    // Marks a floor as seen before queueing it, so each is queued once. With stairs 1 -> 2 and 2
    // -> 1 the second visit to 1 is dropped and the search ends.
    auto reach = [&](int f) {
      if (seen.insert(f).second) todo.push_back(f);
    };
    // Without floor 1 there is no starting point, and every other floor would be reported; the
    // rule is skipped instead.
    if (!cells_.count({1, 0, 0})) return;
    reach(1);
    const auto jump = s_.teleporterCfgDic.Get(f_.storyJumpRow);
    // The jump's target is a second starting point as soon as its page and its row exist, wherever
    // the page is read.
    if (jump && s_.storyCfgDic.Contains(f_.storyJumpPage)) reach(jump->targetFloor);
    while (!todo.empty()) {
      const int f = todo.back();
      todo.pop_back();
      for (int n : next[f]) reach(n);
    }
    std::set<int> reported;
    for (const auto& c : s_.mapCfgDic) {
      // The insert stands last, so it runs just for unreachable floors and lets through the first
      // row of each: one fault per floor, not one per cell.
      if (c->floor == 0 || seen.count(c->floor) || !reported.insert(c->floor).second) continue;
      Fault(s_.mapCfgDic, c->Id, "floor " + std::to_string(c->floor) + " cannot be reached from floor 1 by stairs or "
                                 "by the story");
    }
  }

  // The whole tower: every floor of the flight list, the pages, rows and
  // objects that the rules of the game name by id.
  void WholeTower() {
    const auto& map = s_.mapCfgDic;
    const int topFloor = f_.climb.back();
    // at() throws for a missing key; the condition in Run has already established that this cell
    // exists.
    const int top = cells_.at({topFloor, 0, 0});
    // Something absent has no line of its own, so these faults are all placed on the top floor's
    // (0, 0) row, the one that makes the tower claim to be whole.
    auto missing = [&](const std::string& what) {
      Fault(map, top, "the tower has floor " + std::to_string(topFloor) + " but " + what);
    };
    for (int f : f_.climb) {
      if (!cells_.count({f, 0, 0})) missing("no floor " + std::to_string(f));
    }
    for (int page : f_.fixedPages) {
      if (!s_.storyCfgDic.Contains(page)) missing("no story page " + std::to_string(page));
    }
    for (const auto& [a, b] : f_.joinPages) {
      // Either page of the pair is enough; the fault needs both to be absent.
      if (!s_.storyCfgDic.Contains(a) && !s_.storyCfgDic.Contains(b)) {
        missing("neither page " + std::to_string(a) + " nor " + std::to_string(b) + " announces the companion");
      }
    }
    for (int m : f_.fixedMonsters) {
      if (!s_.monsterCfgDic.Contains(m)) missing("no monster row " + std::to_string(m));
    }
    const std::string followUp = "map change " + std::to_string(f_.followUpMapChange);
    const std::string followCell =
        "floor " + std::to_string(f_.followUpFloor) + " " + CellText(f_.followUpX, f_.followUpY);
    if (!s_.mapChangeCfgDic.Contains(f_.followUpMapChange)) {
      missing("no " + followUp + " (after the fight on floor " + std::to_string(f_.followUpFloor) + " at " +
              CellText(f_.followUpX, f_.followUpY) + ")");
    }
    // Gathered once for the three placement checks below: fixed objects, shops and the patrol
    // monster.
    std::map<int, std::set<int>> placed;  // object -> floors
    for (const auto& c : map) {
      if (c->upObj) placed[c->upObj->Id].insert(c->floor);
    }
    for (int o : f_.placedObjects) {
      if (!placed.count(o)) missing("object " + std::to_string(o) + " stands on no floor");
    }
    for (int f : f_.storeFloors) {
      bool has = false;
      for (const auto& [o, floors] : placed) {
        // Shops are recognised by object type, so any shop object will do on a store floor.
        const auto r = s_.mapObjDic.Get(o);
        if (r && r->objType == OT_Shop && floors.count(f)) has = true;
      }
      if (!has) missing("no shop on floor " + std::to_string(f));
    }
    // The facts name a monster row, but the map holds objects, so the row's mapObjId has to be
    // found before floors can be compared.
    std::set<int> patrolObjs;
    for (const auto& m : s_.monsterCfgDic) {
      if (m->Id == f_.patrolMonster) patrolObjs.insert(m->mapObjId);
    }
    for (int f : f_.patrolFloors) {
      bool has = false;
      // count() comes first because placed[o] alone would add an empty entry for an object that
      // stands nowhere.
      for (int o : patrolObjs) has = has || (placed.count(o) && placed[o].count(f));
      if (!has) missing("monster " + std::to_string(f_.patrolMonster) + " is not on floor " + std::to_string(f));
    }
    // The mirror's hidden monsters: the marker on its cell, the monster it
    // shows with a row.
    for (const auto& [floor, x, y, marker, shown] : f_.mirror) {
      const auto at = cells_.find({floor, x, y});
      // An absent cell and an absent row both become null, so a single test below covers them
      // along with an empty cell or the wrong object.
      const auto c = at == cells_.end() ? nullptr : map.Get(at->second);
      if (!c || !c->upObj || c->upObj->Id != marker) {
        missing("floor " + std::to_string(floor) + " " + CellText(x, y) + " does not hold the mirror's marker " +
                std::to_string(marker));
      }
      bool row = false;
      // The marker stands on the map in place of the monster, so the monster shown is checked by
      // its row alone and not by its position.
      for (const auto& m : s_.monsterCfgDic) row = row || m->mapObjId == shown;
      if (!row) missing("the mirror's hidden monster (object " + std::to_string(shown) + ") has no monster row");
    }
    if (!Fightable(f_.followUpFloor, f_.followUpX, f_.followUpY)) {
      missing(followCell + " holds no monster for " + followUp + " to follow");
    }
  }

  // The three references are borrowed, so the service, the facts and the probe must outlive the
  // checker.
  const ResSvc& s_;
  const TableFacts& f_;
  const PictureProbe& probe_;
  std::map<std::string, std::string> probed_;  // file -> its fault
  std::vector<TableNote> out_;
  // Holds the cell an object is placed on, not the further cells a larger object covers.
  std::map<Cell, int> cells_;  // cells on the grid -> their row
  // Points into rows owned by mapCfgDic, which stays unchanged during the run.
  std::vector<const CfgMap*> stairs_;
};

}  // namespace

// The checker lives until the end of this expression, so its borrowed references stay valid
// throughout Run. An empty probe leaves out the look into the picture files; whether they exist is
// checked regardless.
std::vector<TableNote> CheckTables(const ResSvc& svc, const TableFacts& facts, const PictureProbe& probe) {
  return Checker(svc, facts, probe).Run();
}
