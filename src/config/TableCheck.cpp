#include "config/TableCheck.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "engine/Engine.h"
#include "shell/Constants.h"

namespace {

// The one map object every floor must hold once: where a new game starts.
constexpr int kHeroObjId = 35;

using Cell = std::tuple<int, int, int>;  // floor, x, y

bool OnGrid(int64_t x, int64_t y) {
  return x >= 0 && x < Constants::tileNumX && y >= 0 && y < Constants::tileNumY;
}

std::string CellText(int64_t x, int64_t y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

class Checker {
 public:
  explicit Checker(const ResSvc& svc) : s_(svc) {}

  std::vector<TableNote> Run() {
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
    return std::move(out_);
  }

 private:
  template <class T>
  void Fault(const CfgTable<T>& table, int id, const std::string& what) {
    out_.push_back({table.File(), table.LineOf(id), "row " + std::to_string(id) + ": " + what});
  }
  // A reference to another table; 0 means none unless required.
  template <class T, class U>
  void Ref(const CfgTable<T>& table, int id, const char* field, int value, const CfgTable<U>& target,
           const char* targetName, bool required = false) {
    if (value == 0 && !required) return;
    if (!target.Contains(value)) {
      Fault(table, id, std::string(field) + " " + std::to_string(value) + " names no row of " + targetName);
    }
  }
  template <class T>
  void Grid(const CfgTable<T>& table, int id, const char* what, int x, int y) {
    if (!OnGrid(x, y)) Fault(table, id, std::string(what) + CellText(x, y) + " is off the 11 x 11 grid");
  }
  // Links that come back round never end: a dialogue that cannot be closed,
  // a chain of changes that runs for ever.
  template <class T, class Next>
  void Loops(const CfgTable<T>& table, const char* field, Next next) {
    std::unordered_map<int, int> state;  // 1 on the walk being made, 2 done
    for (const auto& row : table) {
      std::vector<int> walk;
      int id = row->Id;
      while (id != 0 && table.Contains(id) && state[id] == 0) {
        state[id] = 1;
        walk.push_back(id);
        id = next(*table.Get(id));
      }
      if (id != 0 && state[id] == 1) {
        const int last = walk.back();
        Fault(table, last, std::string(field) + " " + std::to_string(id) + " leads back into its own chain");
      }
      for (int w : walk) state[w] = 2;
    }
  }

  void MapObjects() {
    const auto& t = s_.mapObjDic;
    for (const auto& o : t) {
      if (o->width < 1 || o->height < 1) {
        Fault(t, o->Id, "size " + std::to_string(o->width) + " x " + std::to_string(o->height) +
                            ": both must be at least 1");
      } else if (o->width > Constants::tileNumX || o->height > Constants::tileNumY) {
        Fault(t, o->Id, "size " + std::to_string(o->width) + " x " + std::to_string(o->height) +
                            " is larger than a floor");
      }
      if (o->prefab.empty()) {
        Fault(t, o->Id, "no prefab (picture name)");
        continue;
      }
      if (LeavesResources(o->prefab)) {
        Fault(t, o->Id, "prefab '" + o->prefab + "' points outside Img/MapObj/");
        continue;
      }
      const std::string picture = "Img/MapObj/" + o->prefab;
      if (!eng::E().ResolveResource(picture, {".png", ".jpg", ""})) {
        Fault(t, o->Id, "picture " + picture + " does not exist");
      }
    }
  }

  static bool LeavesResources(std::string_view p) {
    if (p.front() == '/' || p.front() == '\\') return true;
    for (size_t at = 0; at <= p.size();) {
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
      heroes.try_emplace(c->floor, 0);
      if (!OnGrid(c->posX, c->posY)) {
        Fault(t, c->Id, "cell " + CellText(c->posX, c->posY) + " is off the 11 x 11 grid");
        continue;
      }
      if (const auto [at, fresh] = cells_.try_emplace({c->floor, c->posX, c->posY}, c->Id); !fresh) {
        Fault(t, c->Id, "floor " + std::to_string(c->floor) + " cell " + CellText(c->posX, c->posY) +
                            " already has row " + std::to_string(at->second));
        continue;
      }
      if (!c->upObj) continue;
      const CfgMapObj& o = *c->upObj;
      if (o.Id == kHeroObjId) ++heroes[c->floor];
      // 64 bits: the size of a hostile row must not overflow the sum.
      const int64_t right = int64_t{c->posX} + o.width - 1;
      const int64_t top = int64_t{c->posY} + o.height - 1;
      if (o.width >= 1 && o.height >= 1 && !OnGrid(right, top)) {
        Fault(t, c->Id, "object " + std::to_string(o.Id) + " (" + std::to_string(o.width) + " x " +
                            std::to_string(o.height) + ") at " + CellText(c->posX, c->posY) +
                            " reaches past the grid");
      }
      if (o.objType == OT_Teleporter) stairs_.push_back(c.get());
    }
    for (const auto& [floor, n] : heroes) {
      if (n == 1) continue;
      // The floor's first row stands for the floor.
      for (const auto& c : t) {
        if (c->floor != floor) continue;
        Fault(t, c->Id, "floor " + std::to_string(floor) + " has " + std::to_string(n) + " hero objects (id " +
                            std::to_string(kHeroObjId) + "), it needs exactly one");
        break;
      }
    }
  }

  void Teleporters() {
    const auto& t = s_.teleporterCfgDic;
    std::set<Cell> sources;
    std::set<int> floors;
    for (const auto& [cell, id] : cells_) floors.insert(std::get<0>(cell));
    for (const auto& r : t) {
      Grid(t, r->Id, "from cell ", r->fromPosX, r->fromPosY);
      Grid(t, r->Id, "target cell ", r->targetPosX, r->targetPosY);
      sources.insert({r->fromFloor, r->fromPosX, r->fromPosY});
      if (!floors.count(r->targetFloor)) {
        Fault(t, r->Id, "target floor " + std::to_string(r->targetFloor) + " has no cells");
      }
    }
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
      Ref(t, r->Id, "nextMapChangId", r->nextMapChangId, t, "mapchange");
    }
    Loops(t, "nextMapChangId", [](const CfgMapChange& r) { return r.nextMapChangId; });
  }

  void NumChanges() {
    const auto& t = s_.numChangeCfgDic;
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
    }
  }

  void Triggers() {
    const auto& st = s_.StoryTriggerCfgDic;
    for (const auto& r : st) {
      Grid(st, r->Id, "cell ", r->posX, r->posY);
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

  const ResSvc& s_;
  std::vector<TableNote> out_;
  std::map<Cell, int> cells_;  // cells on the grid -> their row
  std::vector<const CfgMap*> stairs_;
};

}  // namespace

std::vector<TableNote> CheckTables(const ResSvc& svc) { return Checker(svc).Run(); }
