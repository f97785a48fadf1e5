/*
 * Replays a player's moves on a compact game state and, when given a Script, writes the taps and
 * button presses that would make the same moves in the game. Tower overlays a State's changed
 * cells on the config tables to build a FloorView; FindRoute walks that view and ResolveFight
 * settles a battle in closed form. Game ties these together: Tap walks, bumps and picks up, which
 * may leave windows open in the State. Call SettleOne until it returns false, then Choose if
 * ChoicePage names a page. Game caches one view of the current floor, so a change to the floor
 * must also update or drop that cache.
 */
#include "Model.h"

#include <sstream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <climits>
#include <limits>

#include "battle/MonsterSys.h"
#include "map/OpenSet.h"
#include "shop/StorePrices.h"

namespace solver {

// Saturating add: 2147483647 plus 1 stays 2147483647. The second operand is 64-bit so that callers
// can pass a negated or multiplied int without overflowing first.
int Plus(int a, int64_t b) {
  const int64_t sum = int64_t{a} + b;
  return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Puts floors in climbing order: 1 to 70 give 0 to 69, then -10 to 0 give 70 to 80, and 71 gives
// 81. So floor -10 ranks just above floor 70. Other floors give -1, which the max in Teleport lets
// pass without raising top.
int ClimbRank(int floor) {
  if (floor >= 1 && floor <= 70) return floor - 1;
  if (floor >= -10 && floor <= 0) return 80 + floor;
  if (floor == 71) return 81;
  return -1;
}

// ---------------------------------------------------------------- State

namespace {

// Finds the first pair whose key is not less than k. The result may be the end or a pair with a
// larger key, so callers must compare the key before using it; when there is no match it is also
// the insertion point that keeps the list sorted.
template <class V, class K>
auto FindSorted(V& v, const K& k) {
  return std::lower_bound(v.begin(), v.end(), k, [](const auto& e, const K& key) { return e.first < key; });
}

}  // namespace

bool State::Flag(int id) const { return std::binary_search(flags.begin(), flags.end(), id); }

// Keeps the list sorted and free of duplicates. Flag relies on the order for its binary search,
// and the same set of flags is stored the same way whatever order they were set in.
void State::SetFlag(int id) {
  auto it = std::lower_bound(flags.begin(), flags.end(), id);
  if (it == flags.end() || *it != id) flags.insert(it, id);
}

// The fallback stands for a cell with no entry. That differs from a stored 0, which says the cell
// has been emptied.
int State::ChangeAt(const Cell& c, int fallback) const {
  auto it = FindSorted(changes, c);
  return it != changes.end() && it->first == c ? it->second : fallback;
}

// A cell has at most one entry, so a later change replaces an earlier one. Emptying a cell stores
// 0 instead of erasing the entry; without the entry, View would put the config's object back.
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

// Counts purchases per floor; StorePrice reads the count, so each purchase feeds into the price of
// the next one on that floor.
void State::AddBuy(int floor) {
  auto it = FindSorted(buys, floor);
  if (it != buys.end() && it->first == floor) {
    it->second = Plus(it->second, 1);
  } else {
    buys.insert(it, {floor, 1});
  }
}

bool State::Fired(int fence) const { return std::binary_search(fences.begin(), fences.end(), fence); }

// Sorted and unique like the flags. FenceCheck skips a fence recorded here, so its chain of map
// changes runs once.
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

namespace {
// The config row with this object only marks the starting cell: the constructor reads it, and View
// leaves it out of the floor.
constexpr int kHero = 35;
// The one object that does not block a route. Stepping on it costs hp in SpecialAttack, Enter
// leaves it in place, and UseFan clears it.
constexpr int kTangJiao = 135;
}  // namespace

// Indexes the config tables once, so that later lookups need not scan them. The indexes hold raw
// pointers to rows the tables own, so those rows must outlive the Tower.
Tower::Tower(const ResSvc& r) : res(r) {
  for (const auto& row : res.mapCfgDic) rows_[row->floor].push_back(row.get());
  for (const auto& [floor, rows] : rows_) floors.push_back(floor);
  for (const auto& m : res.monsterCfgDic) monsterByObj_[m->mapObjId] = m.get();  // the last row wins
  // Asked for every cell around every step: a flat table for the ids a tower
  // uses, the map for the rest.
  for (const auto& [obj, m] : monsterByObj_) {
    if (obj >= 0 && obj < kFlatIds) flatMonsters_[obj] = m;
  }
  // The hero starts where floor 1 places the kHero object; if several rows do, the last one
  // counts.
  for (const CfgMap* row : Rows(1)) {
    if (row->upObj && row->upObj->Id == kHero) {
      startX = row->posX;
      startY = row->posY;
    }
  }
}

// A floor without rows yields the shared none_ list, so callers can loop over the result without a
// check.
const std::vector<const CfgMap*>& Tower::Rows(int floor) const {
  auto it = rows_.find(floor);
  return it == rows_.end() ? none_ : it->second;
}

const CfgMonster* Tower::MonsterOf(int mapObjId) const {
  if (mapObjId >= 0 && mapObjId < kFlatIds) return flatMonsters_[mapObjId];
  auto it = monsterByObj_.find(mapObjId);
  return it == monsterByObj_.end() ? nullptr : it->second;
}

// Gives 0 both for an empty cell and for an object with no monster row, so callers can compare
// skills without first asking what stands there.
int Tower::SkillOf(int mapObjId) const {
  if (mapObjId == 0) return 0;
  const CfgMonster* m = MonsterOf(mapObjId);
  return m ? m->skillId : 0;
}

// The scan goes on after a match, so the last matching row wins, as it does for monsters. Returns
// null when no row starts at that cell.
const CfgTeleporter* Tower::FindTeleporter(int floor, int x, int y) const {
  const CfgTeleporter* found = nullptr;
  for (const auto& t : res.teleporterCfgDic) {
    if (t->fromFloor == floor && t->fromPosX == x && t->fromPosY == y) found = t.get();
  }
  return found;
}

// Builds the floor from the config rows, with a State change taking the place of a row's object.
// Changes are looked up by the cell of a row, so a change on a cell without a row adds nothing.
// Objects keep the order of the rows, which matters because several lookups take the first match.
FloorView Tower::View(const State& s, int floor) const {
  FloorView v;
  v.floor = floor;
  // The floor's changed cells, in one stretch of the sorted list.
  const auto first = std::lower_bound(s.changes.begin(), s.changes.end(), Cell{floor, INT_MIN, INT_MIN},
                                      [](const auto& e, const Cell& c) { return e.first < c; });
  // Left uninitialised on purpose: an entry is read only where isChanged is true, and both are
  // written together.
  std::array<int, kCells> changed;
  std::array<bool, kCells> isChanged{};
  for (auto it = first; it != s.changes.end() && it->first.floor == floor; ++it) {
    if (!InGrid(it->first.x, it->first.y)) continue;
    changed[CellIndex(it->first.x, it->first.y)] = it->second;
    isChanged[CellIndex(it->first.x, it->first.y)] = true;
  }
  for (const CfgMap* row : Rows(floor)) {
    const CfgMapObj* cfg = row->upObj.get();
    if (InGrid(row->posX, row->posY) && isChanged[CellIndex(row->posX, row->posY)]) {
      const int id = changed[CellIndex(row->posX, row->posY)];
      // An id of 0 means the object was removed, so the row contributes nothing.
      if (id == 0) continue;
      cfg = res.GetMapObjCfg(id).get();
    }
    if (cfg == nullptr || cfg->Id == kHero) continue;
    const int id = cfg->Id;
    // What does not fit on the grid is left out of the floor by the game.
    if (!InGrid(row->posX, row->posY) || cfg->width < 1 || cfg->height < 1 ||
        int64_t{row->posX} + cfg->width > kSide || int64_t{row->posY} + cfg->height > kSide) {
      continue;
    }
    v.objs.push_back(Placed{id, row->posX, row->posY, cfg->width, cfg->height, cfg->objType});
  }
  v.Reindex();
  return v;
}

// Rebuilds the per-cell lookups from objs. They hold positions in that list, so they go stale
// whenever an object is added or erased. Where objects overlap, cover keeps the first in the list
// but anchor keeps the last: if object 0 covers (2,2) and (3,2) and object 1 is anchored at (3,2),
// cover there is 0 and anchor is 1.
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
        if (o.id != kTangJiao) blocked[k] = true;
      }
    }
    anchor[CellIndex(o.x, o.y)] = static_cast<int16_t>(i);
  }
}

// ---------------------------------------------------------------- State text

std::string StateText(const State& s) {
  std::ostringstream out;
  const Numbers& n = s.n;
  out << "numbers " << n.hp << ' ' << n.at << ' ' << n.df << ' ' << n.gold << ' ' << n.yk << ' ' << n.bk << ' ' << n.rk
      << ' ' << n.du << ' ' << n.jieDu << ' ' << n.fanZhuan << ' ' << n.xinRen << ' ' << n.leader << '\n';
  out << "at " << s.floor << ' ' << s.hx << ' ' << s.hy << ' ' << s.top << '\n';
  for (int f : s.flags) out << "flag " << f << '\n';
  for (int f : s.fences) out << "fence " << f << '\n';
  for (const auto& [c, id] : s.changes) out << "change " << c.floor << ' ' << c.x << ' ' << c.y << ' ' << id << '\n';
  for (const auto& [f, k] : s.buys) out << "buys " << f << ' ' << k << '\n';
  return out.str();
}

// Clears s first, so a failed read leaves it partly filled and the caller must not use it. Blank
// lines are skipped, an unknown keyword or a missing number fails, and extra words after the
// expected ones are ignored. Kinds of line that are absent keep their defaults.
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
  // The lookups in State use binary search, so lines in any order have to be sorted before the
  // state is used. Repeated entries are not merged.
  std::sort(s.flags.begin(), s.flags.end());
  std::sort(s.fences.begin(), s.fences.end());
  std::sort(s.changes.begin(), s.changes.end());
  std::sort(s.buys.begin(), s.buys.end());
  return true;
}

// ---------------------------------------------------------------- Script

void Script::Flush() {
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

// The pending wait goes out first, so the command runs after everything it has to follow. The
// command itself is counted as one frame.
void Script::Line(const std::string& line) {
  Flush();
  lines_.push_back(line);
  seconds_ += 1.0 / 60.0;
}

// Does not flush, so the text lands ahead of a wait that is still pending and takes no time.
void Script::Comment(const std::string& text) { lines_.push_back("# " + text); }

// Our own pending wait must be written before the other script's lines. Its unwritten wait is
// taken over as ours, so a later command still waits for it.
void Script::Append(const Script& other) {
  Flush();
  lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
  seconds_ += other.seconds_;
  pending_ = other.pending_;
}

// ---------------------------------------------------------------- Route

Walk FindRoute(const FloorView& v, int sx, int sy, int tx, int ty) {
  Walk w;
  if (!InGrid(sx, sy) || !InGrid(tx, ty)) return w;
  std::array<bool, kCells> blocked = v.blocked;
  // The target is opened even when an object stands on it, since walking into a monster, door or
  // shop is how it is used. Blocked cells elsewhere still have to be walked round.
  blocked[CellIndex(tx, ty)] = false;
  std::array<bool, kCells> seen{};
  std::array<int, kCells> cost{};
  std::array<int, kCells> from{};
  from.fill(-1);
  const auto h = [&](int x, int y) { return std::abs(x - tx) + std::abs(y - ty); };
  OpenSet open;
  const int start = CellIndex(sx, sy);
  open.Add(GridPos{sx, sy, 0}, h(sx, sy));
  seen[start] = true;
  from[start] = start;
  while (!open.Empty()) {
    const GridPos cur = open.Take(open.BestSlot());
    if (cur.x == tx && cur.y == ty) break;
    const int ci = CellIndex(cur.x, cur.y);
    // The order of the neighbours can decide which of several equal routes is found, and with it
    // the cells where SpecialAttack is applied.
    const GridPos nbs[4] = {{cur.x, cur.y + 1, 0}, {cur.x + 1, cur.y, 0}, {cur.x - 1, cur.y, 0}, {cur.x, cur.y - 1, 0}};
    for (const GridPos& nb : nbs) {
      if (!InGrid(nb.x, nb.y)) continue;
      const int ni = CellIndex(nb.x, nb.y);
      // A cell is marked as seen when it is added, so its first cost and parent stand and it is
      // never queued twice.
      if (blocked[ni] || seen[ni]) continue;
      cost[ni] = cost[ci] + 1;
      open.Add(nb, cost[ni] + h(nb.x, nb.y));
      from[ni] = ci;
      seen[ni] = true;
    }
  }
  const int target = CellIndex(tx, ty);
  if (!seen[target]) return w;
  w.ok = true;
  // Follows the parents back from the target, turning each index into x (remainder) and y
  // (quotient), which relies on CellIndex storing the grid row by row. The list comes out
  // backwards and is reversed below.
  for (int c = target; c != start; c = from[c]) w.route.push_back({c % kSide, c / kSide});
  std::reverse(w.route.begin(), w.route.end());
  return w;
}

// ---------------------------------------------------------------- Fights

CfgMonster FoughtMonster(const Tower& t, const State& s, const FloorView& v, const CfgMonster& row) {
  int leaders = 1;
  for (const Placed& o : v.objs) {
    if (o.type != OT_Monster) continue;
    const CfgMonster* m = t.MonsterOf(o.id);
    if (m && m->skillId == 10) ++leaders;
  }
  return MonsterAsFought(row, s.floor, s.n.xinRen, leaders);
}

// Finds the result by comparing the exchange at which each ending would come, without looping.
// Hero 100 hp, attack 20, defence 5 against 50 hp, attack 15, defence 10: both deal 10, so the win
// comes at exchange 5 and death at 10. The monster strikes back only four times, leaving 60 hp.
// Pass the smallest int as escapeAt for a monster that does not escape.
Fight ResolveFight(int hp, int at, int df, int mHp, int mAt, int mDf, int escapeAt) {
  constexpr int64_t kNever = std::numeric_limits<int64_t>::max() / 4;
  // Rounds up, and is right only for a positive a and b; the tests around each call see to that.
  const auto ceilDiv = [](int64_t a, int64_t b) { return (a + b - 1) / b; };
  const int64_t hb = std::max<int64_t>(0, int64_t{at} - mDf);
  const int64_t mb = std::max<int64_t>(0, int64_t{mAt} - df);
  Fight f;
  if (at <= mDf && mAt <= df) {  // neither side can hurt the other: refused at once
    f.outcome = Fight::Lose;
    f.hpAfter = hp;
    return f;
  }
  // Exchange k: the hero strikes (the monster dies at kWin), the monster
  // strikes back (the hero dies at kDie), then the escape test (kEsc).
  const int64_t kWin = mHp <= 0 ? 1 : hb > 0 ? ceilDiv(mHp, hb) : kNever;
  const int64_t kDie = hp <= 0 ? 1 : mb > 0 ? ceilDiv(hp, mb) : kNever;
  int64_t kEsc = kNever;
  if (escapeAt != std::numeric_limits<int>::min()) {
    if (int64_t{mHp} <= escapeAt) {
      kEsc = 1;
    } else if (hb > 0) {
      // Strikes needed to bring the monster down to escapeAt or below. With 100 hp, escapeAt 50
      // and 20 per strike, three strikes leave 40, so it escapes at exchange 3, before the win at
      // 5.
      kEsc = ceilDiv(int64_t{mHp} - escapeAt, hb);
    }
  }
  // Ties follow the order within an exchange. A win beats a death at the same count because the
  // hero strikes first, while a death beats an escape because the escape test comes last.
  if (kWin <= kDie && kWin <= kEsc) {
    f.outcome = Fight::Win;
    f.exchanges = static_cast<int>(std::min<int64_t>(kWin, std::numeric_limits<int>::max()));
    f.hpAfter = Plus(hp, -(kWin - 1) * mb);
  } else if (kEsc < kWin && kEsc < kDie) {
    f.outcome = Fight::Escape;
    f.exchanges = static_cast<int>(std::min<int64_t>(kEsc, std::numeric_limits<int>::max()));
    // An escape costs the hero nothing: the blows taken on the way are not charged, and Battle
    // likewise leaves hp alone in this case.
    f.hpAfter = hp;
  } else {
    f.outcome = Fight::Lose;
    f.exchanges = static_cast<int>(std::min<int64_t>(kDie, std::numeric_limits<int>::max()));
    f.hpAfter = Plus(hp, -kDie * mb);
  }
  return f;
}

// ---------------------------------------------------------------- Game

namespace {

constexpr int kNoEscape = std::numeric_limits<int>::min();
constexpr int kStoneDoor = 83;
constexpr int kFreeGoldNpc = 217;
constexpr int kEndGate = 216;
constexpr double kReload = 0.25;  // a new map scene reads no tap for its first 0.1 s

// What an object gives when the hero steps on it. The amounts are added to the hero's numbers; a
// flag of 0 means none is set. An important item opens a window that SettleOne must press away,
// while other items with a flag only make the next tap wait longer.
struct Pickup {
  int id;
  int hp, at, df, gold, yk, bk, rk, fanZhuan, jieDu;
  int flag;
  bool important;
};

// Some flags here change rules elsewhere: 316 (object 165) stops monsters with skill 11 from
// escaping, 320 (167) and 321 (168) soften or end the damage in SpecialAttack, and 327 (215)
// allows UseFan.
constexpr Pickup kPickups[] = {
    {22, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, false},   {23, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, false},
    {24, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, false},   {116, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, false},
    {31, 150, 0, 0, 0, 0, 0, 0, 0, 0, 0, false}, {32, 400, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},
    {171, 600, 0, 0, 0, 0, 0, 0, 0, 0, 0, false}, {172, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, false},
    {33, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, false},   {34, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, false},
    {163, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, false},  {214, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, false},
    {161, 0, 40, 0, 0, 0, 0, 0, 0, 0, 317, false}, {164, 0, 20, 0, 0, 0, 0, 0, 0, 0, 318, false},
    {165, 0, 30, 0, 0, 0, 0, 0, 0, 0, 316, true}, {166, 0, 0, 20, 0, 0, 0, 0, 0, 0, 319, false},
    {167, 0, 0, 30, 0, 0, 0, 0, 0, 0, 320, true}, {168, 0, 0, 40, 0, 0, 0, 0, 0, 0, 321, true},
    {84, 0, 0, 0, 0, 0, 0, 0, 0, 0, 326, true},   {170, 0, 0, 0, 0, 0, 0, 0, 0, 0, 325, true},
    {215, 0, 0, 0, 0, 0, 0, 0, 0, 0, 327, true},
};

// A story shown once a floor is down to a given number of monsters. In {-7, 1, 314}, story 314
// opens when one monster is left on floor -7. DeleteObj tests these after each removal.
struct Cleared {
  int floor;
  int monstersLeft;  // -1: the floor's red door cell (6, 1) is empty instead
  int story;
};
constexpr Cleared kCleared[] = {{59, 0, 313}, {-7, 1, 314}, {65, 0, 322}, {-1, 0, 323}, {-4, -1, 315}, {0, 0, 328}};

}  // namespace

bool IsFreePickup(int objId) {
  // Asked for every cell next to the hero's part of the floor, many times a
  // state: a table, built once.
  static const auto table = [] {
    std::array<bool, 1024> t{};
    for (const Pickup& p : kPickups) {
      if (p.id >= 0 && p.id < 1024) t[p.id] = true;
    }
    return t;
  }();
  // Ids outside the table fall through to the plain scan, so a pickup with a larger id would still
  // be found, only more slowly.
  if (objId >= 0 && objId < 1024) return table[objId];
  for (const Pickup& p : kPickups) {
    if (p.id == objId) return true;
  }
  return false;
}

// A known view saves building the floor again, but only its floor number is compared. The caller
// must make sure it already reflects the changes in s. A null out plays the moves on the state
// alone.
Game::Game(const Tower& t, State& s, Script* out, const FloorView* known) : t_(t), s_(s), out_(out) {
  minHp = s.n.hp;
  if (known != nullptr && known->floor == s.floor) view_ = *known;
}

// Builds the view on first use and keeps it until it is dropped. The reference, and pointers into
// its objects, do not outlast a removal or a map change, which is why callers copy a Placed before
// acting on it.
const FloorView& Game::Cur() {
  if (!view_) view_ = t_.View(s_, s_.floor);
  return *view_;
}

double Game::StepTime() const { return s_.n.leader == 0 && s_.Flag(110) ? 0.15 : 0.3; }

void Game::Press(const std::string& what) {
  if (out_ != nullptr) out_->Line(what);
}

// Takes hp away and keeps the lowest value seen in minHp. Nothing stops at zero here: a walk goes
// on, and minHp tells the caller how low hp fell along the way.
void Game::Hurt(int amount) {
  s_.n.hp = Plus(s_.n.hp, -int64_t{amount});
  minHp = std::min(minHp, s_.n.hp);
}

// Applies the damage for standing on a cell, after each step. Being flanked by two monsters with
// skill 9, left and right or above and below, takes half of hp, or a quarter with flag 320: 101 hp
// loses 50 or 25. This comes before the fixed losses, so it is worked out on the hp before them.
void Game::SpecialAttack(int x, int y) {
  const FloorView& v = Cur();
  const auto skill = [&](int cx, int cy) { return t_.SkillOf(v.IdAt(cx, cy)); };
  const bool lr = skill(x - 1, y) == 9 && skill(x + 1, y) == 9;
  // Tested only when the left and right pair is absent, so a hero flanked both ways is halved
  // once.
  const bool du = !lr && skill(x, y - 1) == 9 && skill(x, y + 1) == 9;
  if (lr || du) Hurt(s_.Flag(320) ? s_.n.hp / 4 : s_.n.hp / 2);
  // This flag ends the ranged hits, the du loss and the kTangJiao loss together, but not the
  // flanking loss above.
  if (s_.Flag(321)) return;
  // Monsters with skill 8 hit from exactly two cells away in a straight line, 10 hp each, so up to
  // 40 for one step.
  const int ranged[4][2] = {{x - 2, y}, {x + 2, y}, {x, y - 2}, {x, y + 2}};
  for (const auto& c : ranged) {
    if (skill(c[0], c[1]) == 8) Hurt(10);
  }
  if (s_.n.du > 0) Hurt(s_.n.du);
  if (v.IdAt(x, y) == kTangJiao) Hurt(10);
}

// Plays one tap on a cell. False means the tap was refused and nothing changed; true means it was
// taken, even if the hero was stopped before reaching the target. Windows may be open afterwards.
bool Game::Tap(int tx, int ty) {
  if (!InGrid(tx, ty) || !InGrid(s_.hx, s_.hy) || (tx == s_.hx && ty == s_.hy)) return false;
  // A copy, since the walk can change or drop the cached view while the scan and route still have
  // to describe the floor at the moment of the tap.
  FloorView v = Cur();
  // The tap handler's scan of the objects covering the cell.
  bool lift = !v.blocked[CellIndex(tx, ty)];
  for (const Placed& o : v.objs) {
    if (!o.Covers(tx, ty) || o.type == OT_Land) continue;
    // Objects 25, 26 and 27 need a yk, bk or rk key. Without one the object is passed over, so it
    // does not make the tap count by itself.
    if ((o.id == 25 && s_.n.yk <= 0) || (o.id == 26 && s_.n.bk <= 0) || (o.id == 27 && s_.n.rk <= 0)) continue;
    if (o.type == OT_Wall) {
      bool trigger = false;
      for (const auto& wt : t_.res.CfgWallTriggerDic) {
        if (wt->floor != s_.floor || wt->posX != o.x || wt->posY != o.y) continue;
        // The first object anchored there must be the wall itself.
        for (const Placed& a : v.objs) {
          if (a.x == o.x && a.y == o.y) {
            trigger = a.type == OT_Wall;
            break;
          }
        }
        if (trigger) break;
      }
      lift = lift || trigger;
    } else {
      lift = true;
    }
    break;
  }
  if (!lift) return false;
  const Walk w = FindRoute(v, s_.hx, s_.hy, tx, ty);
  if (!w.ok || w.route.empty()) return false;
  // The map reads no tap until 0.1 s of frames without a blocking window
  // have passed since the last one.
  if (out_ != nullptr) out_->Wait(s_.tishi ? 1.05 : 0.1);
  s_.tishi = false;
  if (out_ != nullptr) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "tap-cell %d %d", tx, ty);
    Press(buf);
  }
  const double step = StepTime();
  for (size_t i = 0; i < w.route.size(); ++i) {
    const auto [cx, cy] = w.route[i];
    // A false result means the hero bumped into something and stays on the previous cell. The tap
    // is still used up, so after winning a fight another tap is needed to step onto the cell.
    if (!Collide(cx, cy)) return true;
    if (out_ != nullptr) out_->Wait(step + 1.0 / 60.0);
    // The position is set before Enter, because Enter may teleport the hero and that new position
    // must stand. Damage also comes before Enter, so hp from a pickup is added after the step's
    // losses.
    s_.hx = cx;
    s_.hy = cy;
    ++steps;
    SpecialAttack(cx, cy);
    if (i + 1 == w.route.size()) Enter(cx, cy);
  }
  return true;
}

// Decides whether the hero may move onto a cell, and runs what happens on contact: a wall's
// trigger, a fight, a talk or a shop. False keeps the hero where he is. Doors and items return
// true here and are dealt with by Enter.
bool Game::Collide(int x, int y) {
  const Placed* found = Cur().CoverAt(x, y);
  if (found == nullptr) return true;
  // Copied because a battle or removal below changes the list that found points into.
  const Placed o = *found;
  if (o.id == kStoneDoor) return false;
  switch (o.type) {
    case OT_Wall: {
      for (const auto& wt : t_.res.CfgWallTriggerDic) {
        if (wt->floor != s_.floor || wt->posX != o.x || wt->posY != o.y) continue;
        const FloorView& v = Cur();
        const Placed* first = nullptr;
        for (const Placed& a : v.objs) {
          if (a.x == o.x && a.y == o.y) {
            first = &a;
            break;
          }
        }
        // As in Tap, the trigger works only while a wall is the first object anchored there; once
        // the map change has replaced it, the same row no longer fires.
        if (first != nullptr && first->type == OT_Wall) {
          MapChangeChain(wt->mapChangeId);
          return false;
        }
      }
      return true;
    }
    case OT_Monster:
      if (t_.MonsterOf(o.id) != nullptr) {
        Battle(o);
        return false;
      }
      // An object of monster type without a monster row cannot be fought, so it is simply removed
      // and the hero walks in.
      DeleteObj(o);
      return true;
    case OT_Npc:
      // No advert is ever watched on the plan, so the free gold is always ready.
      if (o.id == kFreeGoldNpc) {
        ShowStory(329, false);
      } else {
        StoryTrigger(s_.floor, o.x, o.y);
      }
      return false;
    case OT_Shop:
      s_.storeOpen = true;
      s_.storeFloor = s_.floor;
      return false;
    default:
      return true;
  }
}

// Handles what lies on the last cell of a walk; cells passed on the way do not come here. An
// object that no branch treats specially is removed without effect.
void Game::Enter(int x, int y) {
  const Placed* found = Cur().CoverAt(x, y);
  if (found == nullptr) return;
  const Placed o = *found;
  if (o.type == OT_Monster) {
    DeleteObj(o);
    if (const CfgMonster* r = t_.MonsterOf(o.id)) {
      if (r->dead_mapChange != 0) MapChangeChain(r->dead_mapChange);
      if (r->dead_story != 0) ShowStory(r->dead_story, false);
      if (r->dead_gold != 0) s_.n.gold = Plus(s_.n.gold, r->dead_gold);
    }
    return;
  }
  if (o.type == OT_Npc) return;
  if (o.type == OT_Teleporter) {
    // Looked up by the object's anchor and not by the cell stepped on, so any cell of a wide
    // teleporter works.
    Teleport(t_.FindTeleporter(s_.floor, o.x, o.y));
    return;
  }
  if (o.id == 25 || o.id == 26 || o.id == 27) {
    int& keys = o.id == 25 ? s_.n.yk : o.id == 26 ? s_.n.bk : s_.n.rk;
    if (keys < 1) return;
    keys -= 1;
    DeleteObj(o);
    // The door at (6,1) on floor -4 has its own story, shown until page 324 has been read and its
    // flag set.
    if (o.id == 27 && s_.floor == -4 && o.x == 6 && o.y == 1 && !s_.Flag(324)) ShowStory(324, false);
    return;
  }
  if (o.id == kEndGate) {
    s_.ending = 2;
    return;
  }
  if (o.id == kTangJiao) return;
  for (const Pickup& p : kPickups) {
    if (p.id != o.id) continue;
    Numbers& n = s_.n;
    n.hp = Plus(n.hp, p.hp);
    n.at = Plus(n.at, p.at);
    n.df = Plus(n.df, p.df);
    n.gold = Plus(n.gold, p.gold);
    n.yk = Plus(n.yk, p.yk);
    n.bk = Plus(n.bk, p.bk);
    n.rk = Plus(n.rk, p.rk);
    n.fanZhuan = Plus(n.fanZhuan, p.fanZhuan);
    n.jieDu = Plus(n.jieDu, p.jieDu);
    DeleteObj(o);
    if (p.important) s_.important = true;
    if (p.flag != 0 && !p.important) s_.tishi = true;
    if (p.flag != 0) s_.SetFlag(p.flag);
    return;
  }
  DeleteObj(o);
}

// Fights one monster and applies the outcome. The argument must not refer into the cached view,
// since DeleteObj erases from that list. A lost or refused fight sets broken, which makes
// SettleOne stop: such a line of play is given up, not continued.
void Game::Battle(const Placed& o) {
  const CfgMonster* row = t_.MonsterOf(o.id);
  if (row == nullptr) {
    s_.broken = true;
    return;
  }
  const CfgMonster m = FoughtMonster(t_, s_, Cur(), *row);
  int start = m.hp;
  // Monsters 19 and 50 are fought in two parts. With 1000 hp, the first fight ends in an escape at
  // 500 and shows page 46 or 167; reading that page sets the flag of the same number, and the next
  // fight starts at 500 with no escape.
  if ((m.Id == 19 && s_.Flag(46)) || (m.Id == 50 && s_.Flag(167))) start = m.hp / 2;
  int escapeAt = kNoEscape;
  int escapeStory = 0;
  // A monster with skill 11 escapes at a fifth of its hp and is then removed from the floor,
  // without the gold or changes a win would bring. Flag 316 turns this off.
  const bool cunning = m.skillId == 11 && !s_.Flag(316);
  if (cunning) {
    escapeAt = m.hp / 5;
    escapeStory = 315;
  } else if (m.Id == 19 && !s_.Flag(46)) {
    escapeAt = m.hp / 2;
    escapeStory = 46;
  } else if (m.Id == 50 && !s_.Flag(167)) {
    escapeAt = m.hp / 2;
    escapeStory = 167;
  }
  const bool stalemate = s_.n.at <= m.df && m.at <= s_.n.df;
  const Fight f = ResolveFight(s_.n.hp, s_.n.at, s_.n.df, start, m.at, m.df, escapeAt);
  // Skill 1 adds 2 to du whenever blows are exchanged, so an escape costs this too. A fight
  // refused because neither side can hurt the other adds nothing.
  if (!stalemate && m.skillId == 1) s_.n.du = Plus(s_.n.du, 2);
  if (out_ != nullptr) out_->Wait(f.exchanges * 0.1 + 0.05);
  switch (f.outcome) {
    case Fight::Lose:
      s_.broken = true;
      return;
    case Fight::Escape:
      ShowStory(escapeStory, false);
      if (cunning) DeleteObj(o);
      return;
    case Fight::Win:
      break;
  }
  // Goes through Hurt so that minHp sees the loss. The result of the fight was computed from the
  // current hp, so this lands exactly on hpAfter.
  Hurt(s_.n.hp - f.hpAfter);
  DeleteObj(o);
  if (row->dead_mapChange != 0) MapChangeChain(row->dead_mapChange);
  if (row->dead_story != 0) ShowStory(row->dead_story, false);
  // The gold comes from the monster as fought and not from its config row, so it follows what
  // FoughtMonster made of it.
  if (m.dead_gold != 0) {
    s_.n.gold = Plus(s_.n.gold, m.dead_gold);
    s_.tishi = true;
  }
  if (s_.floor == 9 && o.x == 6 && o.y == 9) MapChangeChain(167);
}

// Empties the object's cell on the current floor, then runs what depends on it: fences first, then
// the stories of a cleared floor. Both read the view, so it has to be brought up to date before
// them.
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
      view_->Reindex();
    } else {
      Invalidate();
    }
  }
  FenceCheck(s_.floor, o.x, o.y);
  for (const Cleared& c : kCleared) {
    // SettleOne sets a page's flag when it is pressed, so a story already read is not opened again
    // by a later removal.
    if (c.floor != s_.floor || s_.Flag(c.story)) continue;
    const bool holds = c.monstersLeft < 0 ? Cur().IdAt(6, 1) == 0 : Cur().MonsterCount() == c.monstersLeft;
    if (holds) ShowStory(c.story, false);
  }
}

// Runs the map changes of a fence once both of its cells hold the expected objects. It reacts only
// when one of the two is the cell just changed. If both expect 0, removing the first guard does
// nothing because the other cell is still occupied; removing the second fires it.
void Game::FenceCheck(int floor, int x, int y) {
  for (const auto& f : t_.res.cfgFenceTriggerDic) {
    if (s_.Fired(f->Id)) continue;
    const bool one = f->tirgger01_Floor == floor && f->tirgger01_PosX == x && f->tirgger01_PosY == y;
    const bool two = f->tirgger02_Floor == floor && f->tirgger02_PosX == x && f->tirgger02_PosY == y;
    if (!one && !two) continue;
    // A cell on another floor counts as empty here, whatever that floor really holds.
    const auto idAt = [&](int fl, int cx, int cy) { return fl == s_.floor ? Cur().IdAt(cx, cy) : 0; };
    if (idAt(f->tirgger01_Floor, f->tirgger01_PosX, f->tirgger01_PosY) != f->tirgger01_MapObjId) continue;
    if (idAt(f->tirgger02_Floor, f->tirgger02_PosX, f->tirgger02_PosY) != f->tirgger02_MapObjId) continue;
    MapChangeChain(f->mapChangeId);
    s_.Fire(f->Id);
  }
}

// Follows a linked list of cell changes, which may lie on any floor. A missing row sets broken,
// with the earlier links already applied. These changes do not go through DeleteObj, so they set
// off no fences or stories of their own.
void Game::MapChangeChain(int id) {
  // Chains are meant to end; a looping one is cut off rather than followed.
  for (int links = 0; id != 0 && links < 10000; ++links) {
    auto row = t_.res.GetMapChangeCfg(id);
    if (!row) {
      s_.broken = true;
      return;
    }
    // An id with no map object is stored as 0, so the cell becomes empty.
    const int placed = t_.res.GetMapObjCfg(row->new_ObjId) ? row->new_ObjId : 0;
    s_.SetChange(Cell{row->floor, row->posX, row->posY}, placed);
    Invalidate();
    id = row->nextMapChangId;
  }
  if (out_ != nullptr) out_->Wait(kReload);
}

// Applies a linked list of changes to the hero's numbers, each one saturating. Types without a
// case are passed over but their next link is still followed. The hp case also updates minHp,
// since it does not go through Hurt.
void Game::NumChangeChain(int id) {
  for (int links = 0; id != 0 && links < 10000; ++links) {
    auto row = t_.res.GetNumChangeCfg(id);
    if (!row) {
      s_.broken = true;
      return;
    }
    Numbers& n = s_.n;
    const int d = row->changeNum;
    switch (row->changeType) {
      case 1: n.hp = Plus(n.hp, d); minHp = std::min(minHp, n.hp); break;
      case 2: n.at = Plus(n.at, d); break;
      case 3: n.df = Plus(n.df, d); break;
      case 4: n.gold = Plus(n.gold, d); break;
      case 5: n.yk = Plus(n.yk, d); break;
      case 6: n.bk = Plus(n.bk, d); break;
      case 7: n.rk = Plus(n.rk, d); break;
      case 9: n.xinRen = Plus(n.xinRen, d); break;
      default: break;
    }
    id = row->nextChangeId;
  }
}

// Asked before a choice is pressed, so that a price the hero cannot pay refuses the choice with
// nothing changed. Only links of type 4, gold, can refuse.
bool Game::NumChangeEnough(int id) const {
  for (int links = 0; id != 0 && links < 10000; ++links) {
    auto row = t_.res.GetNumChangeCfg(id);
    if (!row) return true;  // the chain itself reports the fault
    if (row->changeType == 4 && int64_t{s_.n.gold} + row->changeNum < 0) return false;
    id = row->nextChangeId;
  }
  return true;
}

// Opens a page in the right or left window. It replaces a page already shown on that side; reading
// it is left to SettleOne or Choose.
void Game::ShowStory(int page, bool right) {
  if (!t_.res.GetStoryCfg(page)) {
    s_.broken = true;
    return;
  }
  (right ? s_.rightPage : s_.leftPage) = page;
}

// Shows the story of the first row that matches the cell and its switches; a switch of 0 sets no
// condition. Later rows are not tried, so their order in the table matters. Without a match
// nothing opens.
void Game::StoryTrigger(int floor, int x, int y) {
  for (const auto& tr : t_.res.StoryTriggerCfgDic) {
    if (tr->floor != floor || tr->posX != x || tr->posY != y) continue;
    if (tr->switchOn != 0 && !s_.Flag(tr->switchOn)) continue;
    if (tr->switchOff != 0 && s_.Flag(tr->switchOff)) continue;
    ShowStory(tr->storyId, false);
    return;
  }
}

// Moves the hero to the target floor and cell. The cached view belongs to the old floor, so it
// must be dropped. Whatever lies on the arrival cell is not entered, and no step is counted.
void Game::Teleport(const CfgTeleporter* t) {
  if (t == nullptr) {
    s_.broken = true;
    return;
  }
  s_.floor = t->targetFloor;
  s_.hx = t->targetPosX;
  s_.hy = t->targetPosY;
  s_.top = std::max(s_.top, ClimbRank(s_.floor));
  Invalidate();
  if (out_ != nullptr) out_->Wait(kReload);
}

// Runs the effect tied to the last page of a talk, after its window has closed. Pages without a
// case have none.
void Game::EndEvent(int page) {
  const auto fightAt = [&](int floor, int x, int y) {
    // The battle takes the first object anchored there, on the floor shown.
    if (s_.floor != floor) {
      s_.broken = true;
      return;
    }
    const FloorView& v = Cur();
    for (const Placed& o : v.objs) {
      if (o.x == x && o.y == y) {
        // Battle may erase this object from the list being looped over, so it works on a copy and
        // the loop ends at once.
        const Placed copy = o;
        Battle(copy);
        return;
      }
    }
    s_.broken = true;
  };
  switch (page) {
    case 3: s_.n.hp = Plus(s_.n.hp, 1000); s_.important = true; break;
    case 18: case 19: case 78: case 80: case 123: case 136: case 138:
      if (page == 78) s_.SetFlag(326);
      s_.important = true;
      break;
    case 49: fightAt(23, 1, 2); break;
    case 110: s_.tishi = true; break;
    case 113: s_.n.at = Plus(s_.n.at, 20); s_.tishi = true; break;
    case 176: fightAt(62, 4, 5); break;
    case 250: s_.ending = 0; break;
    case 280: s_.ending = 1; break;
    case 283: Teleport(t_.res.GetTeleporterCfg(193).get()); break;
    case 329: s_.confirm = true; break;
    default: break;
  }
}

// Presses away one open window and applies its effects; true means something was pressed and it
// should be called again. False means nothing is open, the page shown needs Choose, the game has
// ended or the state is broken. The order is fixed: important notice, confirmation, left talk,
// right talk.
bool Game::SettleOne() {
  if (s_.broken || s_.ending >= 0) return false;
  if (s_.important) {
    Press("press ImportantTiShiWnd.onBtnSureClicked");
    s_.important = false;
    return true;
  }
  if (s_.confirm) {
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
    if (page->selectId != 0) return false;
    Press(right ? "press StorySys.storyWndRight" : "press StorySys.storyWnd");
    // The page's flag is set before its changes run. Story switches, DeleteObj and Battle read
    // these flags to tell which pages have been seen.
    s_.SetFlag(page->Id);
    if (page->numChangeId != 0) NumChangeChain(page->numChangeId);
    if (page->mapChangeId != 0) MapChangeChain(page->mapChangeId);
    // Page 62 ignores its own link: it leads to 63 when flag 55 is set and otherwise ends the
    // talk.
    const int next = page->Id == 62 ? (s_.Flag(55) ? 63 : 0) : page->nextStoryId;
    if (next != 0) {
      auto nextPage = t_.res.GetStoryCfg(next);
      if (!nextPage) {
        s_.broken = true;
        return false;
      }
      // Each window belongs to one speaker: the same speaker goes on in this window, while a new
      // one closes it and opens the other.
      if (nextPage->speakerId == page->speakerId) {
        shown = next;
      } else {
        shown = 0;
        (right ? s_.leftPage : s_.rightPage) = next;
      }
    } else {
      // The window closes now; a fight the last page starts ends later.
      shown = 0;
      EndEvent(page->Id);
    }
    return true;
  }
  return false;
}

// Looks at the windows in the same order as SettleOne and stops at the first one open. If that
// page has no choice the answer is 0, since it must be settled before the other window. The right
// argument may be null and is written only when a choice is found.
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

// Presses button 1, or the second button for any other value. The conditions are tested before the
// first press, so a refusal leaves the numbers and windows as they were; a missing selection row
// also sets broken.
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
  // The first option of selection 7 costs one jieDu, taken below, so it is refused when there is
  // none.
  if (first && page->selectId == 7 && s_.n.jieDu <= 0) return false;
  const int chain = first ? sel->select01_numChangeId : sel->select02_numChangeId;
  if (chain != 0 && !NumChangeEnough(chain)) return false;
  const int next = first ? sel->select01_nextStoryId : sel->select02_nextStoryId;
  // A choice in the right window that ends the talk would leave it open.
  if (next == 0 && right) return false;
  if (next != 0 && !t_.res.GetStoryCfg(next)) return false;
  Press(std::string(right ? "press StorySys.storyWndRight" : "press StorySys.storyWnd") +
        (first ? ".onBtn01Clicked" : ".onBtn02Clicked"));
  if (first && page->selectId == 7) s_.n.jieDu -= 1;
  if (chain != 0) NumChangeChain(chain);
  (right ? s_.rightPage : s_.leftPage) = next;
  return true;
}

int Game::StorePrice() const { return shop::MapStorePrice(shop::ZeroPrice(s_.floor), s_.Buys(s_.floor), s_.n.leader); }

// Buys one prop by its index into kPropPrices; no map shop has to be open. The buttons are
// numbered from 1, so good 0 presses onItem01 and adds a yk.
bool Game::PropBuy(int good) {
  if (good < 0 || good >= static_cast<int>(shop::kPropPrices.size())) return false;
  const int price = shop::kPropPrices[good];
  if (s_.n.gold < price) return false;
  Press("press MapWnd.onBtnPropStoreClicked");
  Press("press PropStoreWnd.onItem0" + std::to_string(good + 1) + "Clicked");
  Press("press PropStoreWnd.onBtnSureClicked");
  Press("press PropStoreWnd.onBtnCloseClicked");
  s_.n.gold -= price;
  Numbers& n = s_.n;
  int& got = good == 0 ? n.yk : good == 1 ? n.jieDu : good == 2 ? n.bk : good == 3 ? n.fanZhuan : n.rk;
  got = Plus(got, 1);
  s_.tishi = true;
  return true;
}

// Needs a store opened by walking into a shop. It stays open afterwards, so several purchases can
// follow, each priced anew because AddBuy raises the floor's count.
bool Game::Buy(int good) {
  if (!s_.storeOpen || good < 0 || good > 2) return false;
  const int price = StorePrice();
  if (s_.n.gold < price) return false;
  Press("press MapStoreWnd.onItem0" + std::to_string(good + 1) + "Clicked");
  Press("press MapStoreWnd.onBtnSureClicked");
  s_.n.gold -= price;
  if (good == 0) s_.n.at = Plus(s_.n.at, 3);
  if (good == 1) s_.n.df = Plus(s_.n.df, 3);
  if (good == 2) s_.n.hp = Plus(s_.n.hp, 500);
  s_.AddBuy(s_.floor);
  s_.tishi = true;
  return true;
}

void Game::CloseStore() {
  if (!s_.storeOpen) return;
  Press("press MapStoreWnd.onBtnCloseClicked");
  s_.storeOpen = false;
}

// Moves to the leader next to the current one, swapping one bonus for another. From leader 0 with
// 1500 hp and 30 attack, leader 1 has 500 hp and 55 attack. Leaders 1 to 3 each need their flag,
// and leader 3 carries no bonus.
bool Game::SwitchLeader(int target) {
  const int cur = s_.n.leader;
  if (target != cur - 1 && target != cur + 1) return false;
  if (target < 0 || target > 3) return false;
  Numbers& n = s_.n;
  // The current leader's bonus must be there in full to be taken back, so leaving cannot push the
  // number below zero. It may reach it: 1000 hp is enough to leave leader 0, and leaves 0.
  const bool can = cur == 0 ? n.hp >= 1000 : cur == 1 ? n.at >= 25 : cur == 2 ? n.df >= 20 : true;
  const int unlock[4] = {0, 14, 67, 133};
  if (target > 0 && !s_.Flag(unlock[target])) return false;
  if (!can) return false;
  Press(target > cur ? "press MapWnd.onBtnRightLeaderClicked" : "press MapWnd.onBtnLeftLeaderClicked");
  const auto bonus = [&](int leader, int sign) {
    if (leader == 0) n.hp = Plus(n.hp, sign * 1000);
    if (leader == 1) n.at = Plus(n.at, sign * 25);
    if (leader == 2) n.df = Plus(n.df, sign * 20);
  };
  bonus(cur, -1);
  bonus(target, +1);
  // Leaving leader 0 lowers hp without going through Hurt, so the low mark is updated here.
  minHp = std::min(minHp, n.hp);
  n.leader = target;
  return true;
}

// One jieDu clears du completely, however high it is, and is refused when du is already zero so
// that none is wasted.
bool Game::UseAntidote() {
  if (s_.n.du <= 0 || s_.n.jieDu <= 0) return false;
  Press("press MapWnd.onBtnProp06Clicked");
  s_.n.jieDu -= 1;
  s_.n.du = 0;
  s_.tishi = true;
  return true;
}

// Mirrors the hero across the grid, left to right for dir 0 and top to bottom otherwise: column 0
// goes to kSide - 1. On the middle line the mirror cell is the hero's own, which is refused. It is
// not a step, so no step damage is applied and nothing is entered.
bool Game::Flip(int dir) {
  if (s_.n.fanZhuan <= 0 || !InGrid(s_.hx, s_.hy)) return false;
  const FloorView& v = Cur();
  const Placed* under = v.AnchorAt(s_.hx, s_.hy);
  if (under != nullptr && under->type == OT_Teleporter) return false;
  const int tx = dir == 0 ? kSide - 1 - s_.hx : s_.hx;
  const int ty = dir == 0 ? s_.hy : kSide - 1 - s_.hy;
  // The game only refuses a cell with an object anchored on it; the plan
  // also keeps out of cells that a wider object covers.
  if ((tx == s_.hx && ty == s_.hy) || v.CoverAt(tx, ty) != nullptr) return false;
  Press("press MapWnd.onBtnProp02Clicked");
  Press(dir == 0 ? "press MapWnd.onBtnLeftRightClicked" : "press MapWnd.onBtnUpDownClicked");
  s_.hx = tx;
  s_.hy = ty;
  s_.n.fanZhuan -= 1;
  if (out_ != nullptr) out_->Wait(kReload);
  return true;
}

// Clears the kTangJiao objects from the current floor with one press, and is refused when there
// are none. The flag stays set, so it can be used again on other floors.
bool Game::UseFan() {
  if (!s_.Flag(327)) return false;
  const FloorView v = Cur();
  bool any = false;
  for (auto it = v.objs.rbegin(); it != v.objs.rend(); ++it) {
    if (it->id != kTangJiao) continue;
    // Written straight to the changes instead of through DeleteObj, so no fence or cleared-floor
    // story is tested. The cached view is dropped once, after the loop.
    s_.SetChange(Cell{s_.floor, it->x, it->y}, 0);
    any = true;
  }
  if (!any) return false;
  Invalidate();
  Press("press MapWnd.onBtnProp04Clicked");
  return true;
}

}  // namespace solver
