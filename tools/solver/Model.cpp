/*
 * Plays the tower's rules on a compact State, so that a search can weigh moves and, when a Script
 * is attached, have the matching taps and presses written out. Tower turns the config tables and a
 * state's recorded changes into a FloorView, and Game acts on the State through that view. A tap
 * leads through route, collision, step, special attack and arrival; what it meets sets off
 * deletions, fences, map changes and story pages. Pages and prompts are only noted in the State:
 * the caller drains them with SettleOne and answers choices with Choose. What the plan cannot
 * follow sets broken, and SettleOne then stops.
 */
#include "Model.h"

#include <sstream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <climits>
#include <limits>

#include "rules/OpenSet.h"
#include "rules/Route.h"
#include "rules/Ids.h"
#include "rules/Items.h"
#include "rules/Leaders.h"
#include "rules/Stepping.h"
#include "rules/Stores.h"
#include "rules/Story.h"

namespace solver {

// ---------------------------------------------------------------- State

namespace {

// Gives the first entry whose key is not below k, which is also where a new entry must go to keep
// the order. With keys 2 and 5, asking for 3 gives the entry of 5, so callers test for the end and
// for an equal key before they read the value.
template <class V, class K>
auto FindSorted(V& v, const K& k) {
  return std::lower_bound(v.begin(), v.end(), k, [](const auto& e, const K& key) { return e.first < key; });
}

}  // namespace

bool State::Flag(int id) const { return std::binary_search(flags.begin(), flags.end(), id); }

// Setting a flag twice leaves one entry, and the list stays sorted, as the binary search in Flag
// needs.
void State::SetFlag(int id) {
  auto it = std::lower_bound(flags.begin(), flags.end(), id);
  if (it == flags.end() || *it != id) flags.insert(it, id);
}

// The fallback tells a cell that was never changed from one recorded as 0, which is an emptied
// cell.
int State::ChangeAt(const Cell& c, int fallback) const {
  auto it = FindSorted(changes, c);
  return it != changes.end() && it->first == c ? it->second : fallback;
}

// An objId of 0 is stored like any other and not erased. The entry makes Tower::View skip the
// cell, whereas without an entry the config's own object would stand there again.
void State::SetChange(const Cell& c, int objId) {
  auto it = FindSorted(changes, c);
  if (it != changes.end() && it->first == c) {
    it->second = objId;
  } else {
    changes.insert(it, {c, objId});
  }
}

int State::Buys(int floor) const {
  auto it = FindSorted(buys, floor);
  return it != buys.end() && it->first == floor ? it->second : 0;
}

// The first buy on a floor makes its entry with 1; until then Buys answers 0 for that floor.
void State::AddBuy(int floor) {
  auto it = FindSorted(buys, floor);
  if (it != buys.end() && it->first == floor) {
    it->second = safe_int::Add(it->second, 1);
  } else {
    buys.insert(it, {floor, 1});
  }
}

bool State::Fired(int fence) const { return std::binary_search(fences.begin(), fences.end(), fence); }

// A fence is never taken out again here, and FenceCheck passes over those that have fired, so each
// acts once per state.
void State::Fire(int fence) {
  auto it = std::lower_bound(fences.begin(), fences.end(), fence);
  if (it == fences.end() || *it != fence) fences.insert(it, fence);
}

// ---------------------------------------------------------------- Floor

int FloorView::MonsterCount() const {
  int n = 0;
  for (const Placed& o : objs) n += o.type == OT_Monster;
  return n;
}

// ---------------------------------------------------------------- Tower

Tower::Tower(const ResSvc& r) : res(r) {
  // Only raw pointers are kept, so they hold just as long as the config tables keep their rows.
  for (const auto& row : res.mapCfgDic) rows_[row->floor].push_back(row.get());
  for (const auto& [floor, rows] : rows_) floors.push_back(floor);
  for (const auto& m : res.monsterCfgDic) monsterByObj_[m->mapObjId] = m.get();  // the last row wins
  // Asked for every cell around every step: a flat table for the ids a tower
  // uses, the map for the rest.
  for (const auto& [obj, m] : monsterByObj_) {
    if (obj >= 0 && obj < kFlatIds) flatMonsters_[obj] = m;
  }
  // The start is the cell of the Hero row on floor 1; with several such rows the last one counts.
  // The Hero is only a marker here, as View leaves it out of the objects.
  for (const CfgMap* row : Rows(1)) {
    if (row->upObj && row->upObj->Id == ids::obj::Hero) {
      startX = row->posX;
      startY = row->posY;
    }
  }
}

// A floor without rows gets the none_ list, so callers can loop over the result without a test.
const std::vector<const CfgMap*>& Tower::Rows(int floor) const {
  auto it = rows_.find(floor);
  return it == rows_.end() ? none_ : it->second;
}

// An id from 0 up to kFlatIds is answered by the flat table alone, even when it has no monster.
// The map serves only ids outside that range, negative ones included.
const CfgMonster* Tower::MonsterOf(int mapObjId) const {
  if (mapObjId >= 0 && mapObjId < kFlatIds) return flatMonsters_[mapObjId];
  auto it = monsterByObj_.find(mapObjId);
  return it == monsterByObj_.end() ? nullptr : it->second;
}

int Tower::SkillOf(int mapObjId) const {
  if (mapObjId == 0) return 0;
  const CfgMonster* m = MonsterOf(mapObjId);
  return m ? m->skillId : 0;
}

// The loop runs to the end on purpose of the result: of several rows for one cell the last wins.
// Null means no row, which Teleport turns into a broken state.
const CfgTeleporter* Tower::FindTeleporter(int floor, int x, int y) const {
  const CfgTeleporter* found = nullptr;
  for (const auto& t : res.teleporterCfgDic) {
    if (t->fromFloor == floor && t->fromPosX == x && t->fromPosY == y) found = t.get();
  }
  return found;
}

// Lays the state's changes over the floor's config rows. A row whose cell has no change keeps its
// own object, a change to 0 drops it, and another id puts that object in its place. The list
// follows the order of the rows, which matters to lookups that take the first object on a cell.
FloorView Tower::View(const State& s, int floor) const {
  FloorView v;
  v.floor = floor;
  // The floor's changed cells, in one stretch of the sorted list.
  const auto first = std::lower_bound(s.changes.begin(), s.changes.end(), Cell{floor, INT_MIN, INT_MIN},
                                      [](const auto& e, const Cell& c) { return e.first < c; });
  // The ids are left unset, so a slot may be read only where isChanged is true.
  std::array<int, kCells> changed;
  std::array<bool, kCells> isChanged{};
  for (auto it = first; it != s.changes.end() && it->first.floor == floor; ++it) {
    // Changes outside the grid have no slot in these arrays and would write past their ends.
    if (!InGrid(it->first.x, it->first.y)) continue;
    changed[CellIndex(it->first.x, it->first.y)] = it->second;
    isChanged[CellIndex(it->first.x, it->first.y)] = true;
  }
  for (const CfgMap* row : Rows(floor)) {
    const CfgMapObj* cfg = row->upObj.get();
    if (InGrid(row->posX, row->posY) && isChanged[CellIndex(row->posX, row->posY)]) {
      const int id = changed[CellIndex(row->posX, row->posY)];
      if (id == 0) continue;
      cfg = res.GetMapObjCfg(id).get();
    }
    if (cfg == nullptr || cfg->Id == ids::obj::Hero) continue;
    const int id = cfg->Id;
    // Reindex writes an object's whole footprint without a bounds test of its own, so only objects
    // that pass this check may enter the list.
    if (!rules::FitsGrid(row->posX, row->posY, cfg->width, cfg->height)) continue;
    v.objs.push_back(Placed{id, row->posX, row->posY, cfg->width, cfg->height, cfg->objType});
  }
  v.Reindex();
  return v;
}

// Must run after each edit of objs, since cover and anchor hold positions in that list, with -1
// for none. On a shared cell cover keeps the first object but anchor the last. Say object 0 is two
// wide at (3,4) and object 1 stands at (4,4): cover there is 0, anchor is 1.
void FloorView::Reindex() {
  cover.fill(-1);
  anchor.fill(-1);
  blocked.fill(false);
  for (size_t i = 0; i < objs.size(); ++i) {
    const Placed& o = objs[i];
    for (int c = 0; c < o.w; ++c) {
      for (int r = 0; r < o.h; ++r) {
        const int k = CellIndex(o.x + c, o.y + r);
        if (cover[k] < 0) cover[k] = static_cast<int16_t>(i);
        // One blocking object is enough, even if cover names another object on the cell.
        if (rules::Blocks(o.id)) blocked[k] = true;
      }
    }
    anchor[CellIndex(o.x, o.y)] = static_cast<int16_t>(i);
  }
}

// ---------------------------------------------------------------- State text

std::string StateText(const State& s) {
  std::ostringstream out;
  const Numbers& n = s.n;
  // The order of the numbers is the format: ReadStateText reads them back by place, so both lists
  // must change together.
  out << "numbers " << n.hp << ' ' << n.at << ' ' << n.df << ' ' << n.gold << ' ' << n.yk << ' ' << n.bk << ' ' << n.rk
      << ' ' << n.du << ' ' << n.jieDu << ' ' << n.fanZhuan << ' ' << n.xinRen << ' ' << n.leader << '\n';
  out << "at " << s.floor << ' ' << s.hx << ' ' << s.hy << ' ' << s.top << '\n';
  for (int f : s.flags) out << "flag " << f << '\n';
  for (int f : s.fences) out << "fence " << f << '\n';
  for (const auto& [c, id] : s.changes) out << "change " << c.floor << ' ' << c.x << ' ' << c.y << ' ' << id << '\n';
  for (const auto& [f, k] : s.buys) out << "buys " << f << ' ' << k << '\n';
  return out.str();
}

// Takes the lines in any order and skips blank ones. An unknown word or a value that does not
// parse gives false and leaves s partly filled. Open pages, prompts and the shop are not in the
// text, so they come back with the defaults of State.
bool ReadStateText(const std::string& text, State& s) {
  s = State();
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::string what;
    if (!(l >> what)) continue;
    Numbers& n = s.n;
    bool ok = false;
    if (what == "numbers") {
      ok = static_cast<bool>(l >> n.hp >> n.at >> n.df >> n.gold >> n.yk >> n.bk >> n.rk >> n.du >> n.jieDu >>
                             n.fanZhuan >> n.xinRen >> n.leader);
    } else if (what == "at") {
      ok = static_cast<bool>(l >> s.floor >> s.hx >> s.hy >> s.top);
    } else if (what == "flag" || what == "fence") {
      int f;
      ok = static_cast<bool>(l >> f);
      if (ok) (what == "flag" ? s.flags : s.fences).push_back(f);
    } else if (what == "change") {
      Cell c;
      int id;
      ok = static_cast<bool>(l >> c.floor >> c.x >> c.y >> id);
      if (ok) s.changes.push_back({c, id});
    } else if (what == "buys") {
      int f, k;
      ok = static_cast<bool>(l >> f >> k);
      if (ok) s.buys.push_back({f, k});
    }
    if (!ok) return false;
  }
  // The lines may come unsorted, such as flag 7 before flag 3, while lookups are binary searches
  // and View reads a floor's changes as one stretch.
  std::sort(s.flags.begin(), s.flags.end());
  std::sort(s.fences.begin(), s.fences.end());
  std::sort(s.changes.begin(), s.changes.end());
  std::sort(s.buys.begin(), s.buys.end());
  return true;
}

// ---------------------------------------------------------------- Script

void Script::Flush() {
  // Waits add up in pending_ and come out as one line, rounded up to a multiple of 0.05 s. For
  // 0.32 pending, 0.42 times 20 is 8.4, which rounds up to 9 and gives "wait 0.45". With nothing
  // pending no line is written.
  if (pending_ <= 0) return;
  // Frames are 1/60 s: a little room so that every step and exchange due has
  // run before the next command.
  double w = std::ceil((pending_ + 0.1) * 20.0) / 20.0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "wait %.2f", w);
  lines_.emplace_back(buf);
  seconds_ += w;
  pending_ = 0;
}

// The wait still owed goes out first, or the command would run before the steps it follows. Each
// command is counted as one frame of time.
void Script::Line(const std::string& line) {
  Flush();
  lines_.push_back(line);
  seconds_ += 1.0 / 60.0;
}

// Takes no time and does not flush, so a comment stands ahead of a wait that is still pending.
void Script::Comment(const std::string& text) { lines_.push_back("# " + text); }

// This script's own wait must be written before the other's lines. The wait the other still owes
// is carried over unwritten, so that it can merge with what follows.
void Script::Append(const Script& other) {
  Flush();
  lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
  seconds_ += other.seconds_;
  pending_ = other.pending_;
}

// ---------------------------------------------------------------- Route

Walk FindRoute(const FloorView& v, int sx, int sy, int tx, int ty) {
  Walk w;
  // A cell outside the grid would index past the arrays; the walk returned then has ok false.
  if (!InGrid(sx, sy) || !InGrid(tx, ty)) return w;
  std::array<bool, kCells> blocked = v.blocked;
  // A tap may aim at something that blocks, and Collide or Enter then decides what happens. Only
  // this one cell is opened: the other cells of a wide object stay blocked.
  blocked[CellIndex(tx, ty)] = false;
  // Asked for every move the search weighs: the open set keeps its memory.
  thread_local OpenSet open;
  // The set still holds what the thread's last search left in it.
  open.Clear();
  rules::RouteSearch found;
  rules::SearchRoute(blocked, GridPos{sx, sy, 0}, GridPos{tx, ty, 0}, open, found);
  if (!found.found) return w;
  w.ok = true;
  const int start = CellIndex(sx, sy);
  // The from links lead back from the target, so the cells are gathered in reverse and turned
  // round afterwards. The start is left out: a straight walk from (2,5) to (2,7) gives (2,6) and
  // (2,7).
  for (int c = CellIndex(tx, ty); c != start; c = found.from[static_cast<size_t>(c)]) w.route.push_back({c % kSide, c / kSide});
  std::reverse(w.route.begin(), w.route.end());
  return w;
}

// ---------------------------------------------------------------- Fights

CfgMonster FoughtMonster(const Tower& t, const State& s, const FloorView& v, const CfgMonster& row) {
  // Asked for every fight the search weighs: the list is kept, not made anew.
  thread_local std::vector<const CfgMonster*> monsters;
  // How strong a monster is fought depends on the others standing on the floor, so removing one
  // can alter later fights. The view passed in must be that of s.floor, since both go into the
  // same reckoning.
  monsters.clear();
  for (const Placed& o : v.objs) {
    if (o.type == OT_Monster) monsters.push_back(t.MonsterOf(o.id));
  }
  return rules::MonsterAsFought(row, s.floor, s.n.xinRen, rules::LeaderCount(monsters));
}

// ---------------------------------------------------------------- Game

namespace {

constexpr double kReload = 0.25;  // a new map scene reads no tap for its first 0.1 s

}  // namespace

bool IsFreePickup(int objId) { return rules::ItemOf(objId) != nullptr; }

namespace {

// The wall trigger of a wall's cell, asked as the game asks it: the first
// object anchored there must be the wall.
const CfgWallTrigger* WallTrigger(const Tower& t, const FloorView& v, int floor, int x, int y) {
  const auto first = std::find_if(v.objs.begin(), v.objs.end(), [&](const Placed& a) { return a.x == x && a.y == y; });
  const bool wall = first != v.objs.end() && first->type == OT_Wall;
  return rules::WallTriggerAt(t.res.CfgWallTriggerDic, floor, x, y, wall);
}

}  // namespace

// A view the caller already has spares building one, but it is taken only if it is of the hero's
// floor. That it also agrees with the state's changes is not checked and is up to the caller. The
// least hp, minHp, starts from the present hp.
Game::Game(const Tower& t, State& s, Script* out, const FloorView* known) : t_(t), s_(s), out_(out) {
  minHp = s.n.hp;
  if (known != nullptr && known->floor == s.floor) view_ = *known;
}

// Built on first use and kept. Code that moves the hero to another floor or records a change must
// call Invalidate or edit the view itself, and a reference taken from here must not be used past
// that point.
const FloorView& Game::Cur() {
  if (!view_) view_ = t_.View(s_, s_.floor);
  return *view_;
}

double Game::StepTime() const { return rules::Rides(s_.n.leader, StateFlags(s_)) ? 0.15 : 0.3; }

// Without a script only the state moves, so the same methods serve both for weighing a move and
// for writing it down.
void Game::Press(const std::string& what) {
  if (out_ != nullptr) out_->Line(what);
}

// The amount is widened before its sign is turned, so even the lowest int does not overflow. minHp
// keeps the lowest point reached, which later healing does not hide.
void Game::Hurt(int amount) {
  s_.n.hp = safe_int::Add(s_.n.hp, -int64_t{amount});
  minHp = std::min(minHp, s_.n.hp);
}

void Game::SpecialAttack(int x, int y) {
  // The hits are all worked out before the first is applied, so the hp lost to one does not alter
  // the next.
  const rules::Hits hits = rules::SpecialAttacks(ViewFloor(t_, Cur()), x, y, s_.n, StateFlags(s_));
  for (int i = 0; i < hits.count; ++i) {
    Hurt(hits.hit[i].amount);
    // Hits in a row on one floor share an entry, and coming back later opens a new one. Hits of 10
    // and 20 on floor 3, 5 on floor 4 and 8 on floor 3 again give (3,30), (4,5), (3,8).
    if (hurts.empty() || hurts.back().first != s_.floor) hurts.push_back({s_.floor, 0});
    hurts.back().second = safe_int::Add(hurts.back().second, hits.hit[i].amount);
  }
}

// False means the tap does nothing, and state and script are then untouched, as each refusal comes
// before the first change. True means the tap was made, even if the hero was stopped at the first
// cell.
bool Game::Tap(int tx, int ty) {
  if (!InGrid(tx, ty) || !InGrid(s_.hx, s_.hy) || (tx == s_.hx && ty == s_.hy)) return false;
  FloorView v = Cur();
  // The tap handler's scan of the objects covering the cell.
  bool lift = !v.blocked[CellIndex(tx, ty)];
  for (const Placed& o : v.objs) {
    if (!o.Covers(tx, ty)) continue;
    const bool trigger = o.type == OT_Wall && WallTrigger(t_, v, s_.floor, o.x, o.y) != nullptr;
    const rules::TapOn on = rules::TapOnObject(o.id, o.type, s_.n, trigger);
    // These two let the scan go on to the next object on the cell; any other answer ends it, and
    // Lift makes the tap count. A blocked cell whose objects all answer NoKey thus refuses the
    // tap.
    if (on == rules::TapOn::Pass || on == rules::TapOn::NoKey) continue;
    lift = lift || on == rules::TapOn::Lift;
    break;
  }
  if (!lift) return false;
  const Walk w = FindRoute(v, s_.hx, s_.hy, tx, ty);
  if (!w.ok || w.route.empty()) return false;
  // The map reads no tap until 0.1 s of frames without a blocking window
  // have passed since the last one.
  if (out_ != nullptr) out_->Wait(s_.tishi ? 1.05 : 0.1);
  // Cleared with or without a script, so that a weighed state and a written one stay equal.
  s_.tishi = false;
  if (out_ != nullptr) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "tap-cell %d %d", tx, ty);
    Press(buf);
  }
  const double step = StepTime();
  // The collision is asked before the hero moves, so when it stops him he stays on the cell
  // before. With a monster to fight on the third cell he takes two steps and fights from the
  // second. Special attacks strike on each cell stepped on, but Enter runs only on the last.
  for (size_t i = 0; i < w.route.size(); ++i) {
    const auto [cx, cy] = w.route[i];
    if (!Collide(cx, cy)) return true;
    if (out_ != nullptr) out_->Wait(step + 1.0 / 60.0);
    s_.hx = cx;
    s_.hy = cy;
    ++steps;
    SpecialAttack(cx, cy);
    if (i + 1 == w.route.size()) Enter(cx, cy);
  }
  return true;
}

// Tells whether the hero may step onto the cell, after doing what touching its object does.
bool Game::Collide(int x, int y) {
  const Placed* found = Cur().CoverAt(x, y);
  if (found == nullptr) return true;
  // A copy, because the cases below can erase from the list that found points into or drop the
  // view.
  const Placed o = *found;
  const CfgWallTrigger* wall = o.type == OT_Wall ? WallTrigger(t_, Cur(), s_.floor, o.x, o.y) : nullptr;
  switch (rules::CollideWith(o.id, o.type, t_.MonsterOf(o.id) != nullptr, wall != nullptr)) {
    case rules::Collision::StoneDoor:
      return false;
    case rules::Collision::WallTrigger:
      MapChangeChain(wall->mapChangeId);
      return false;
    case rules::Collision::Battle:
      Battle(o);
      return false;
    case rules::Collision::SweepMonster:
      // The monster is only removed: Defeat is not called, so its gold, story and map changes do
      // not come.
      DeleteObj(o);
      return true;
    case rules::Collision::FreeGold:
      // No advert is ever watched on the plan, so the free gold is always ready.
      ShowStory(rules::FreeGoldPage(true), false);
      return false;
    case rules::Collision::StoryTrigger:
      StoryTrigger(s_.floor, o.x, o.y);
      return false;
    case rules::Collision::Shop:
      // Opens the shop and stops the hero in front of it. It stays open until CloseStore, and Buy
      // refuses while it is shut.
      s_.storeOpen = true;
      s_.storeFloor = s_.floor;
      return false;
    case rules::Collision::Pass:
      return true;
  }
  return true;
}

void Game::Enter(int x, int y) {
  const Placed* found = Cur().CoverAt(x, y);
  if (found == nullptr) return;
  const Placed o = *found;
  switch (rules::ArrivalAt(o.id, o.type)) {
    case rules::Arrival::Defeat: {
      // Removed first, so FoughtMonster below counts the floor without this monster. Battle takes
      // its numbers before the removal.
      DeleteObj(o);
      // Fallen without a fight, as one fought falls.
      const CfgMonster* r = t_.MonsterOf(o.id);
      const CfgMonster fought = r != nullptr ? FoughtMonster(t_, s_, Cur(), *r) : CfgMonster{};
      Defeat(o, r, r != nullptr ? &fought : nullptr);
      return;
    }
    case rules::Arrival::Nothing:
    case rules::Arrival::Stays:
      return;
    case rules::Arrival::Stairs:
      Teleport(t_.FindTeleporter(s_.floor, o.x, o.y));
      return;
    case rules::Arrival::Door: {
      if (!rules::OpenDoor(s_.n, o.id)) return;
      DeleteObj(o);
      const int story = rules::DoorStory(o.id, s_.floor, o.x, o.y, StateFlags(s_));
      if (story != 0) ShowStory(story, false);
      return;
    }
    case rules::Arrival::Ending:
      s_.ending = 2;
      return;
    case rules::Arrival::Remove:
      DeleteObj(o);
      return;
    case rules::Arrival::Item:
      break;
  }
  // Only Arrival::Item gets here, and the pointer is used untested, so ArrivalAt may answer Item
  // only for ids that ItemOf knows.
  const rules::ItemDef& item = *rules::ItemOf(o.id);
  rules::Take(s_.n, item);
  DeleteObj(o);
  // An important prompt has to be pressed away by SettleOne, while tishi only makes the next tap
  // wait longer.
  if (item.importantPrompt != nullptr) s_.important = true;
  if (item.shortPrompt != nullptr) s_.tishi = true;
  if (item.flag != 0) s_.SetFlag(item.flag);
}

void Game::Battle(const Placed& o) {
  const CfgMonster* row = t_.MonsterOf(o.id);
  if (row == nullptr) {
    s_.broken = true;
    return;
  }
  const CfgMonster m = FoughtMonster(t_, s_, Cur(), *row);
  const StateFlags flags(s_);
  const rules::FightStart start = rules::StartFight(m, s_.n, flags);
  const rules::Flights flights = rules::FlightsOf(m, flags);
  const rules::Fight f = rules::ResolveFight(s_.n.hp, s_.n.at, s_.n.df, start, m.at, m.df, flights);
  // Added before the outcome is looked at, so a fight that ends in a loss or an escape poisons
  // too.
  if (start.poisons) s_.n.du = safe_int::Add(s_.n.du, rules::kPoisonPerFight);
  if (out_ != nullptr) out_->Wait(f.exchanges * 0.1 + 0.05);
  // Noted while s_.n.hp is still the hp from before the fight: with 500 before and 380 after, the
  // note holds a loss of 120.
  fights.push_back(FightNote{s_.floor, o.x, o.y, row->Id, m.hp, m.at, m.df, s_.n.at, s_.n.df, f.exchanges,
                             f.outcome == rules::Fight::Win ? s_.n.hp - f.hpAfter : 0,
                             f.outcome == rules::Fight::Escape});
  switch (f.outcome) {
    case rules::Fight::Lose:
      s_.broken = true;
      return;
    case rules::Fight::Escape:
      for (int i = 0; i < flights.count; ++i) {
        const rules::Flight& way = flights.way[i];
        // A way out is taken at its limit or under it: with below at 100, a monster left with 100
        // hp takes it and one with 101 does not.
        if (f.monsterHp > way.below) continue;
        ShowStory(way.story, false);
        if (way.leavesFloor) DeleteObj(o);
      }
      return;
    case rules::Fight::Win:
      break;
  }
  Hurt(s_.n.hp - f.hpAfter);
  // The removal comes before Defeat, so if both open a page, the one from Defeat takes the left
  // window last and stays.
  DeleteObj(o);
  Defeat(o, row, &m);
  if (m.dead_gold != 0) s_.tishi = true;
}

// The caller has already removed the object. Both pointers are null together when its id has no
// monster row. The gold is paid between the two map changes.
void Game::Defeat(const Placed& o, const CfgMonster* row, const CfgMonster* fought) {
  const rules::Defeat d = rules::DefeatOf(row, fought, s_.floor, o.x, o.y);
  if (d.mapChange != 0) MapChangeChain(d.mapChange);
  if (d.story != 0) ShowStory(d.story, false);
  if (d.gold != 0) s_.n.gold = safe_int::Add(s_.n.gold, d.gold);
  if (d.thenMapChange != 0) MapChangeChain(d.thenMapChange);
}

// Pass a copy, not a reference into the view's list, since the erase below shifts the entries
// while o is still needed.
void Game::DeleteObj(const Placed& o) {
  s_.SetChange(Cell{s_.floor, o.x, o.y}, 0);
  // The view follows without being built again: the object leaves its list,
  // as the game's own list loses it.
  if (view_) {
    auto& objs = view_->objs;
    const auto it = std::find_if(objs.begin(), objs.end(),
                                 [&](const Placed& p) { return p.x == o.x && p.y == o.y && p.id == o.id; });
    if (it != objs.end()) {
      objs.erase(it);
      // The erase moves later objects down by one, so the positions in cover and anchor are stale
      // until this runs.
      view_->Reindex();
    } else {
      Invalidate();
    }
  }
  // Runs once the view has lost the object, because fences look at the floor through Cur. The
  // cleared stories come after, as a fence may have changed the floor again.
  FenceCheck(s_.floor, o.x, o.y);
  const rules::Pages stories = rules::ClearedStoriesNow(s_.floor, ViewFloor(t_, Cur()), StateFlags(s_));
  for (int i = 0; i < stories.count; ++i) ShowStory(stories.page[i], false);
}

void Game::FenceCheck(int floor, int x, int y) {
  // Only the hero's floor can be looked up; a cell on another floor reads as 0. Cur is asked anew
  // each time, so changes made by one fence are seen by those after it in the table.
  const auto idAt = [&](int fl, int cx, int cy) { return fl == s_.floor ? Cur().IdAt(cx, cy) : 0; };
  for (const auto& f : t_.res.cfgFenceTriggerDic) {
    if (s_.Fired(f->Id) || !rules::FenceFires(*f, floor, x, y, idAt)) continue;
    MapChangeChain(f->mapChangeId);
    s_.Fire(f->Id);
  }
}

// Applies the rows of a linked chain one by one. A chain that does not end as Done marks the state
// broken, and changes already made are not taken back.
void Game::MapChangeChain(int id) {
  const rules::ChainEnd end = rules::WalkChain(
      t_.res.mapChangeCfgDic, id, [](const CfgMapChange& r) { return r.nextMapChangId; },
      [&](const CfgMapChange& row) {
        // An id without a config row is recorded as 0, which empties the cell.
        const int placed = t_.res.GetMapObjCfg(row.new_ObjId) ? row.new_ObjId : 0;
        s_.SetChange(Cell{row.floor, row.posX, row.posY}, placed);
        Invalidate();
        return true;
      });
  if (end.kind != rules::ChainEnd::Done) s_.broken = true;
  if (out_ != nullptr) out_->Wait(kReload);
}

void Game::NumChangeChain(int id) {
  const rules::ChainEnd end = rules::WalkChain(
      t_.res.numChangeCfgDic, id, [](const CfgNumChange& r) { return r.nextChangeId; },
      [&](const CfgNumChange& row) {
        rules::ApplyNumChange(s_.n, row);
        // Looked at after each row, so a dip inside the chain counts: if hp goes from 100 to 40
        // and then back to 90, minHp is at most 40.
        minHp = std::min(minHp, s_.n.hp);
        return true;
      });
  if (end.kind != rules::ChainEnd::Done) s_.broken = true;
}

// Changes nothing; Choose asks it before it lets NumChangeChain take the cost.
bool Game::NumChangeEnough(int id) const { return rules::ChainAffordable(t_.res.numChangeCfgDic, id, s_.n); }

// Only opens the window, replacing a page already in it. What the page does happens when SettleOne
// presses it.
void Game::ShowStory(int page, bool right) {
  if (!t_.res.GetStoryCfg(page)) {
    s_.broken = true;
    return;
  }
  (right ? s_.rightPage : s_.leftPage) = page;
}

void Game::StoryTrigger(int floor, int x, int y) {
  if (const CfgStoryTrigger* tr = rules::PickStoryTrigger(t_.res.StoryTriggerCfgDic, floor, x, y, StateFlags(s_))) {
    ShowStory(tr->storyId, false);
  }
}

void Game::Teleport(const CfgTeleporter* t) {
  if (t == nullptr) {
    s_.broken = true;
    return;
  }
  // The hero is set down without Collide, SpecialAttack or Enter for the cell he lands on. The
  // kept view is of the old floor, hence the Invalidate below.
  s_.floor = t->targetFloor;
  s_.hx = t->targetPosX;
  s_.hy = t->targetPosY;
  // top never falls: going to a floor of lower rank leaves it as it is.
  s_.top = std::max(s_.top, rules::ClimbRank(s_.floor));
  Invalidate();
  if (out_ != nullptr) out_->Wait(kReload);
}

// Does what is tied to the end of a talk; most of the parts are optional. A negative battle.x,
// ending or confirm means there is none, and so does a setFlag or teleporter of 0.
void Game::EndEvent(int page) {
  const rules::EndEvent* e = rules::EndEventOf(page);
  if (e == nullptr) return;
  rules::ApplyEndEvent(s_.n, *e);
  minHp = std::min(minHp, s_.n.hp);
  if (e->setFlag != 0) s_.SetFlag(e->setFlag);
  if (e->prompt != nullptr) (e->important ? s_.important : s_.tishi) = true;
  if (e->battle.x >= 0) {
    // The battle takes the first object anchored there, on the floor shown.
    if (s_.floor != e->battle.floor) {
      s_.broken = true;
      return;
    }
    const FloorView& v = Cur();
    const auto it = std::find_if(v.objs.begin(), v.objs.end(),
                                 [&](const Placed& o) { return o.x == e->battle.x && o.y == e->battle.y; });
    if (it == v.objs.end()) {
      s_.broken = true;
      return;
    }
    // Battle can erase this object from the list the iterator points into.
    const Placed copy = *it;
    Battle(copy);
  }
  if (e->ending >= 0) s_.ending = e->ending;
  if (e->teleporter != 0) Teleport(t_.res.GetTeleporterCfg(e->teleporter).get());
  if (e->confirm >= 0) s_.confirm = true;
}

// Does one press per call, so the caller repeats it until it gives false. False means that nothing
// is open, that a choice waits for Choose, or that the state is broken or ended. Prompts go before
// pages, and the left window before the right.
bool Game::SettleOne() {
  if (s_.broken || s_.ending >= 0) return false;
  if (s_.important) {
    Press("press ImportantTiShiWnd.onBtnSureClicked");
    s_.important = false;
    return true;
  }
  if (s_.confirm) {
    // The window is always answered with cancel, which changes nothing else in the state.
    Press("press ConfirmWnd.onBtnCancleClicked");
    s_.confirm = false;
    return true;
  }
  for (const bool right : {false, true}) {
    int& shown = right ? s_.rightPage : s_.leftPage;
    if (shown == 0) continue;
    auto page = t_.res.GetStoryCfg(shown);
    if (!page) {
      s_.broken = true;
      return false;
    }
    // A choice holds everything up: with one in the left window, the right window is not reached
    // either.
    if (page->selectId != 0) return false;
    Press(right ? "press StorySys.storyWndRight" : "press StorySys.storyWnd");
    // Page ids share the list with the other flags. This and the two chains come before NextPage,
    // which is given the flags as they stand after them.
    s_.SetFlag(page->Id);
    if (page->numChangeId != 0) NumChangeChain(page->numChangeId);
    if (page->mapChangeId != 0) MapChangeChain(page->mapChangeId);
    const int next = rules::NextPage(*page, StateFlags(s_));
    if (next != 0) {
      auto nextPage = t_.res.GetStoryCfg(next);
      if (!nextPage) {
        s_.broken = true;
        return false;
      }
      // The same speaker goes on in the same window and another one answers in the opposite
      // window, which shuts this one. Since shown refers to the state's own field, assigning it is
      // what turns or closes the page.
      if (nextPage->speakerId == page->speakerId) {
        shown = next;
      } else {
        shown = 0;
        (right ? s_.leftPage : s_.rightPage) = next;
      }
    } else {
      // The window closes now; a fight the last page starts ends later.
      shown = 0;
      // Must follow the closing above, since the event can open a new page in this very window and
      // clearing it later would lose that page.
      EndEvent(page->Id);
    }
    return true;
  }
  return false;
}

// Looks only at the first open window, left before right, to match SettleOne. A plain page on the
// left gives 0 even if a choice waits on the right.
int Game::ChoicePage(bool* right) const {
  for (const bool r : {false, true}) {
    const int shown = r ? s_.rightPage : s_.leftPage;
    if (shown == 0) continue;
    auto page = t_.res.GetStoryCfg(shown);
    if (page && page->selectId != 0) {
      if (right != nullptr) *right = r;
      return shown;
    }
    return 0;
  }
  return 0;
}

// All refusals come before the first press, so false leaves script and state alone, except that a
// missing select row marks the state broken. Button 1 is the first answer and any other number the
// second.
bool Game::Choose(int button) {
  bool right = false;
  const int shown = ChoicePage(&right);
  if (shown == 0) return false;
  auto page = t_.res.GetStoryCfg(shown);
  auto sel = t_.res.GetSelectCfg(page->selectId);
  if (!sel) {
    s_.broken = true;
    return false;
  }
  const bool first = button == 1;
  const bool antidote = rules::ChoiceNeedsAntidote(page->selectId, button);
  if (antidote && s_.n.jieDu <= 0) return false;
  const int chain = first ? sel->select01_numChangeId : sel->select02_numChangeId;
  // A chain of 0 costs nothing, so there is nothing to afford.
  if (chain != 0 && !NumChangeEnough(chain)) return false;
  const int next = first ? sel->select01_nextStoryId : sel->select02_nextStoryId;
  // A choice in the right window that ends the talk would leave it open.
  if (next == 0 && right) return false;
  if (next != 0 && !t_.res.GetStoryCfg(next)) return false;
  Press(std::string(right ? "press StorySys.storyWndRight" : "press StorySys.storyWnd") +
        (first ? ".onBtn01Clicked" : ".onBtn02Clicked"));
  if (antidote) s_.n.jieDu -= 1;
  if (chain != 0) NumChangeChain(chain);
  (right ? s_.rightPage : s_.leftPage) = next;
  return true;
}

// Worked out from the floor, the buys made there and the leader, so ask again after a buy or a
// change of leader.
int Game::StorePrice() const {
  return rules::MapStorePrice(rules::ZeroPrice(s_.floor), s_.Buys(s_.floor), s_.n.leader);
}

// Needs no open shop and does not count towards Buys, as these goods have fixed prices. Gold equal
// to the price is enough. The index starts at 0 but the buttons at 1, so good 0 presses onItem01.
bool Game::PropBuy(int good) {
  if (good < 0 || good >= static_cast<int>(rules::kPropGoods.size())) return false;
  const rules::Good& g = rules::kPropGoods[static_cast<size_t>(good)];
  if (s_.n.gold < g.price) return false;
  Press("press MapWnd.onBtnPropStoreClicked");
  Press("press PropStoreWnd.onItem0" + std::to_string(good + 1) + "Clicked");
  Press("press PropStoreWnd.onBtnSureClicked");
  Press("press PropStoreWnd.onBtnCloseClicked");
  rules::Buy(s_.n, g, g.price);
  s_.tishi = true;
  return true;
}

bool Game::Buy(int good) {
  if (!s_.storeOpen || good < 0 || good >= static_cast<int>(rules::kMapGoods.size())) return false;
  const int price = StorePrice();
  if (s_.n.gold < price) return false;
  Press("press MapStoreWnd.onItem0" + std::to_string(good + 1) + "Clicked");
  Press("press MapStoreWnd.onBtnSureClicked");
  rules::Buy(s_.n, rules::kMapGoods[static_cast<size_t>(good)], price);
  // Counted after paying, so this buy goes at the old price and only the next sees the new count.
  // The shop stays open for more.
  s_.AddBuy(s_.floor);
  s_.tishi = true;
  return true;
}

void Game::CloseStore() {
  if (!s_.storeOpen) return;
  Press("press MapStoreWnd.onBtnCloseClicked");
  s_.storeOpen = false;
}

// Moves by one place only: from leader 1 to 3 takes two calls by way of 2, and CanLead must agree
// to each.
bool Game::SwitchLeader(int target) {
  const int cur = s_.n.leader;
  if (target != cur - 1 && target != cur + 1) return false;
  if (!rules::CanLead(s_.n, StateFlags(s_), target).ok) return false;
  Press(target > cur ? "press MapWnd.onBtnRightLeaderClicked" : "press MapWnd.onBtnLeftLeaderClicked");
  // Runs while s_.n.leader still names the old leader; the new one is written only afterwards.
  rules::MoveLead(s_.n, target);
  minHp = std::min(minHp, s_.n.hp);
  s_.n.leader = target;
  return true;
}

bool Game::UseAntidote() {
  // Tried on a copy, so a refusal leaves the numbers as they were and presses nothing.
  Numbers n = s_.n;
  if (rules::UseAntidote(n) != rules::Cure::Cured) return false;
  Press("press MapWnd.onBtnProp06Clicked");
  s_.n = n;
  s_.tishi = true;
  return true;
}

bool Game::Flip(int dir) {
  if (s_.n.fanZhuan <= 0 || !InGrid(s_.hx, s_.hy)) return false;
  const FloorView& v = Cur();
  const Placed* under = v.AnchorAt(s_.hx, s_.hy);
  if (under != nullptr && rules::FlipRefusedOn(under->type)) return false;
  // A dir of 0 mirrors the column, any other value the row. If that gives the hero's own cell, the
  // flip is refused below and no charge is spent.
  const int tx = dir == 0 ? static_cast<int>(rules::Mirror(s_.hx)) : s_.hx;
  const int ty = dir == 0 ? s_.hy : static_cast<int>(rules::Mirror(s_.hy));
  // The game only refuses a cell with an object anchored on it; the plan
  // also keeps out of cells that a wider object covers.
  if ((tx == s_.hx && ty == s_.hy) || v.CoverAt(tx, ty) != nullptr) return false;
  Press("press MapWnd.onBtnProp02Clicked");
  Press(dir == 0 ? "press MapWnd.onBtnLeftRightClicked" : "press MapWnd.onBtnUpDownClicked");
  // Only the hero moves, so the view stays valid. The landing sets off neither SpecialAttack nor
  // Enter.
  s_.hx = tx;
  s_.hy = ty;
  s_.n.fanZhuan -= 1;
  if (out_ != nullptr) out_->Wait(kReload);
  return true;
}

bool Game::UseFan() {
  if (!s_.Flag(StoryFlag::BananaFan)) return false;
  const FloorView v = Cur();
  bool any = false;
  for (auto it = v.objs.rbegin(); it != v.objs.rend(); ++it) {
    if (it->id != ids::obj::TangJiao) continue;
    // Goes straight to SetChange and not through DeleteObj, so clearing these objects sets off no
    // fence and no cleared-floor story. One Invalidate after the loop is enough, as it runs over a
    // copy of the view.
    s_.SetChange(Cell{s_.floor, it->x, it->y}, 0);
    any = true;
  }
  if (!any) return false;
  Invalidate();
  Press("press MapWnd.onBtnProp04Clicked");
  return true;
}

}  // namespace solver
