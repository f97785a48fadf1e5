#include "Solver.h"

#include "rules/Ids.h"
#include "rules/Items.h"
#include "rules/Leaders.h"
#include "rules/Monsters.h"
#include "rules/Stores.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <map>
#include <queue>
#include <set>
#include <tuple>
#include <unordered_map>

namespace solver {

namespace {

bool HasWallTrigger(const Tower& t, int floor, int x, int y) {
  for (const auto& wt : t.res.CfgWallTriggerDic) {
    if (wt->floor == floor && wt->posX == x && wt->posY == y) return true;
  }
  return false;
}

// The cells the hero can walk to from (x, y) without touching an object.
std::array<bool, kCells> Region(const FloorView& v, int x, int y) {
  std::array<bool, kCells> in{};
  if (!InGrid(x, y)) return in;
  // A flood fill over at most 121 cells: a stack on the stack, not the heap.
  std::array<int, kCells> todo;
  int n = 0;
  todo[n++] = CellIndex(x, y);
  in[todo[0]] = true;
  while (n > 0) {
    const int c = todo[--n];
    const int cx = c % kSide, cy = c / kSide;
    const auto visit = [&](int i) {
      if (in[i] || v.blocked[i]) return;
      in[i] = true;
      todo[n++] = i;
    };
    if (cy + 1 < kSide) visit(c + kSide);
    if (cx + 1 < kSide) visit(c + 1);
    if (cx > 0) visit(c - 1);
    if (cy > 0) visit(c - kSide);
  }
  return in;
}

// FNV-1a over the ints of a key.
struct KeyHash {
  uint64_t h = 1469598103934665603ull;
  void Put(int v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) h = (h ^ ((u >> (8 * i)) & 0xFF)) * 1099511628211ull;
  }
};

bool Dominates(const Numbers& a, const Numbers& b) {
  return a.hp >= b.hp && a.at >= b.at && a.df >= b.df && a.gold >= b.gold && a.yk >= b.yk && a.bk >= b.bk &&
         a.rk >= b.rk && a.jieDu >= b.jieDu && a.fanZhuan >= b.fanZhuan && a.xinRen >= b.xinRen && a.du <= b.du;
}

// The life a fight would cost, with a smooth price on a monster the hero
// cannot yet hurt: what the missing attack would cost at the store's rate.
double FightPrice(const Numbers& n, int hp, int at, int df) {
  const double hurt = static_cast<double>(n.at) - df;
  const double missing = hurt >= 1 ? 0 : 1 - hurt;
  const double blows = std::ceil(std::max(1.0, static_cast<double>(hp)) / std::max(1.0, hurt));
  const double back = std::max(0.0, static_cast<double>(at) - n.df);
  return std::min(1e7, (blows - 1) * back) + 400.0 * missing;
}

}  // namespace

Solver::Solver(const Tower& t, Options o) : t_(t), o_(o) {
  foes_.resize(82);
  const State fresh = NewGame();
  for (int f : t_.floors) {
    const int rank = ClimbRank(f);
    if (rank < 0) continue;
    const FloorView v = t_.View(fresh, f);
    for (const Placed& p : v.objs) {
      if (p.type != OT_Monster) continue;
      const CfgMonster* row = t_.MonsterOf(p.id);
      if (row == nullptr) continue;
      const CfgMonster m = FoughtMonster(t_, fresh, v, *row);
      foes_[rank].push_back({Cell{f, p.x, p.y}, m.hp, m.at, m.df});
    }
  }
}

// Order of the search: strength first, with a pull towards the states
// further along so that an ending is found early and then improved. With a
// lookahead, attack and defence are worth the life they save in the fights
// ahead, so that gold goes where it pays.
double Solver::Score(const State& s, int depth) const {
  const Numbers& n = s.n;
  // Keys are worth more the stronger the hero: a door saves the fight or
  // the detour a hero of that size would need.
  const double hp = std::max(1.0, static_cast<double>(n.hp));
  const double keys = 150.0 * n.yk + 400.0 * n.bk + 800.0 * n.rk;
  double score = hp + keys * (1.0 + hp / 2000.0) + 0.5 * n.gold + 30.0 * n.jieDu - 20.0 * n.du + 40.0 * depth +
                 300.0 * s.top - 400.0 * s.idle;
  if (o_.lookahead <= 0) return score + 25.0 * (static_cast<double>(n.at) + n.df);
  double ahead = 0;
  for (int r = s.top; r < s.top + o_.lookahead && r < static_cast<int>(foes_.size()); ++r) {
    // A monster beaten (or changed) is no longer ahead: a fight then costs
    // the state nothing it had not already counted.
    for (const Foe& f : foes_[r]) {
      if (s.ChangeAt(f.cell, -1) == -1) ahead += FightPrice(n, f.hp, f.at, f.df);
    }
  }
  return score - ahead;
}

State Solver::NewGame() const {
  State s;
  s.floor = 1;
  s.hx = t_.startX;
  s.hy = t_.startY;
  return s;
}

std::vector<Move> Solver::Moves(const State& s, const FloorView* cur) const {
  std::vector<Move> moves;
  if (s.ending >= 0 || s.broken) return moves;
  if (s.leftPage != 0 || s.rightPage != 0) {
    for (int b : {1, 2}) moves.push_back(Move{Move::Choose, {}, b});
    return moves;
  }
  if (s.storeOpen) {
    for (int g : {0, 1, 2}) {
      if (!o_.lifeOnly || rules::kMapGoods[static_cast<size_t>(g)].field == rules::Field::Hp) {
        moves.push_back(Move{Move::Buy, {}, g});
      }
    }
    moves.push_back(Move{Move::CloseStore, {}, 0});
    return moves;
  }

  // Where the hero can get to: a search over the floors' stairs by the life
  // left on arrival, each leg walked the way the game walks it.
  struct Node {
    int floor, x, y, hp, parent, tx, ty, legs;
  };
  std::vector<Node> nodes{{s.floor, s.hx, s.hy, s.n.hp, -1, 0, 0, 0}};
  std::map<std::tuple<int, int, int>, int> nodeAt{{{s.floor, s.hx, s.hy}, 0}};
  std::map<int, FloorView> views;
  if (cur != nullptr && cur->floor == s.floor) views.emplace(s.floor, *cur);
  const auto view = [&](int f) -> const FloorView& {
    auto it = views.find(f);
    if (it == views.end()) it = views.emplace(f, t_.View(s, f)).first;
    return it->second;
  };
  // Objects already offered, by floor and place in that floor's list.
  std::map<int, std::vector<bool>> handled;
  const auto firstOffer = [&](int floor, int oi) {
    std::vector<bool>& seen = handled[floor];
    if (seen.size() <= static_cast<size_t>(oi)) seen.resize(static_cast<size_t>(oi) + 1, false);
    if (seen[oi]) return false;
    seen[oi] = true;
    return true;
  };
  std::priority_queue<std::pair<int, int>> open;
  open.push({s.n.hp, 0});
  std::vector<bool> done(1, false);
  State scratch = s;
  scratch.leftPage = scratch.rightPage = 0;
  const auto pathTo = [&](int idx, int tx, int ty) {
    std::vector<std::pair<int, int>> taps{{tx, ty}};
    for (int i = idx; nodes[i].parent >= 0; i = nodes[i].parent) taps.push_back({nodes[i].tx, nodes[i].ty});
    std::reverse(taps.begin(), taps.end());
    return taps;
  };
  while (!open.empty()) {
    const auto [hp, idx] = open.top();
    open.pop();
    if (done[idx]) continue;
    done[idx] = true;
    const Node n = nodes[idx];
    const FloorView& v = view(n.floor);
    const auto region = Region(v, n.x, n.y);
    for (int c = 0; c < kCells; ++c) {
      if (!region[c]) continue;
      const int cx = c % kSide, cy = c / kSide;
      const int nbs[4][2] = {{cx, cy + 1}, {cx + 1, cy}, {cx - 1, cy}, {cx, cy - 1}};
      for (const auto& nb : nbs) {
        if (!InGrid(nb[0], nb[1])) continue;
        const int ni = CellIndex(nb[0], nb[1]);
        if (!v.blocked[ni] || v.cover[ni] < 0) continue;
        const int oi = v.cover[ni];
        if (!firstOffer(n.floor, oi)) continue;
        const Placed& o = v.objs[oi];
        if (o.type == OT_Teleporter) {
          if (o_.onlyFloor != INT_MIN || n.legs >= o_.maxLegs) continue;
          scratch.floor = n.floor;
          scratch.hx = n.x;
          scratch.hy = n.y;
          scratch.n.hp = n.hp;
          Game g(t_, scratch, nullptr);
          if (!g.Tap(nb[0], nb[1]) || scratch.broken || g.minHp <= 0) {
            scratch.broken = false;
            continue;
          }
          const auto key = std::make_tuple(scratch.floor, scratch.hx, scratch.hy);
          auto it = nodeAt.find(key);
          if (it == nodeAt.end()) {
            nodeAt[key] = static_cast<int>(nodes.size());
            nodes.push_back({scratch.floor, scratch.hx, scratch.hy, scratch.n.hp, idx, nb[0], nb[1], n.legs + 1});
            done.push_back(false);
            open.push({scratch.n.hp, static_cast<int>(nodes.size()) - 1});
          } else if (!done[it->second] && nodes[it->second].hp < scratch.n.hp) {
            Node& m = nodes[it->second];
            m.hp = scratch.n.hp;
            m.parent = idx;
            m.tx = nb[0];
            m.ty = nb[1];
            m.legs = n.legs + 1;
            open.push({m.hp, it->second});
          }
          continue;
        }
        if (o.id == ids::obj::StoneDoor) continue;  // opened only by the story
        if (o.type == OT_Wall && !HasWallTrigger(t_, n.floor, o.x, o.y)) continue;
        Move walk{Move::Walk, pathTo(idx, nb[0], nb[1]), 0};
        // A door without its key: the key bought on the way, if the gold is there.
        Numbers have = s.n;
        const int* key = rules::KeyFor(have, o.id);
        const int good = key != nullptr && *key <= 0 ? rules::PropGoodOf(rules::KeyField(o.id)) : -1;
        if (good >= 0) {
          if (s.n.gold < rules::kPropGoods[static_cast<size_t>(good)].price) continue;
          walk.buy = good;
        }
        moves.push_back(std::move(walk));
      }
    }
  }

  // Flips from the hero's own part of the floor into another part: one move
  // per part reached, from the nearest cell that gets there.
  const int talisman = rules::PropGoodOf(rules::Field::FanZhuan);
  const int flipBuy = s.n.fanZhuan > 0 ? -1 : talisman;
  if ((flipBuy < 0 || s.n.gold >= rules::kPropGoods[static_cast<size_t>(talisman)].price) && InGrid(s.hx, s.hy)) {
    const FloorView& v = view(s.floor);
    std::array<int, kCells> part;
    part.fill(-1);
    for (int c = 0; c < kCells; ++c) {
      if (part[c] >= 0 || v.blocked[c]) continue;
      const auto r = Region(v, c % kSide, c / kSide);
      for (int i = 0; i < kCells; ++i) {
        if (r[i]) part[i] = c;
      }
    }
    // Nearest first: breadth-first from the hero over its own part.
    std::array<int, kCells> dist;
    dist.fill(-1);
    std::vector<int> order{CellIndex(s.hx, s.hy)};
    dist[order[0]] = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      const int c = order[i], cx = c % kSide, cy = c / kSide;
      const int nbs[4][2] = {{cx, cy + 1}, {cx + 1, cy}, {cx - 1, cy}, {cx, cy - 1}};
      for (const auto& nb : nbs) {
        if (!InGrid(nb[0], nb[1])) continue;
        const int ni = CellIndex(nb[0], nb[1]);
        if (dist[ni] >= 0 || v.blocked[ni]) continue;
        dist[ni] = dist[c] + 1;
        order.push_back(ni);
      }
    }
    const int own = part[order[0]];
    std::set<int> reached;
    for (int c : order) {
      const int cx = c % kSide, cy = c / kSide;
      for (int dir : {0, 1}) {
        const int tx = dir == 0 ? static_cast<int>(rules::Mirror(cx)) : cx;
        const int ty = dir == 0 ? cy : static_cast<int>(rules::Mirror(cy));
        const int ti = CellIndex(tx, ty);
        if (v.cover[ti] >= 0 || part[ti] < 0 || part[ti] == own || !reached.insert(part[ti]).second) continue;
        Move m{Move::Flip, {}, dir, flipBuy};
        if (c != order[0]) m.taps.push_back({cx, cy});
        moves.push_back(std::move(m));
      }
    }
  }

  for (int l : {s.n.leader - 1, s.n.leader + 1}) {
    if (l >= 0 && l < rules::kLeaderCount) moves.push_back(Move{Move::Leader, {}, l});
  }
  if (s.n.du > 0 && s.n.jieDu > 0) moves.push_back(Move{Move::Antidote, {}, 0});
  const int antidote = rules::PropGoodOf(rules::Field::JieDu);
  if (s.n.du > 0 && s.n.jieDu <= 0 && s.n.gold >= rules::kPropGoods[static_cast<size_t>(antidote)].price) {
    moves.push_back(Move{Move::Antidote, {}, 0, antidote});
  }
  if (s.Flag(StoryFlag::BananaFan)) {
    for (const Placed& o : view(s.floor).objs) {
      if (o.id == ids::obj::TangJiao) {
        moves.push_back(Move{Move::Fan, {}, 0});
        break;
      }
    }
  }
  if (o_.lifeOnly) {
    std::erase_if(moves, [](const Move& m) { return m.buy >= 0; });
  }
  return moves;
}

void Solver::Settle(Game& g) {
  // Bounded: pages that lead into each other would otherwise go round for ever.
  for (int i = 0; i < 100000 && g.SettleOne(); ++i) {
  }
}

Outcome Solver::Apply(const State& s, const Move& m, Script* out, const FloorView* cur) const {
  Outcome r;
  r.s = s;
  Game g(t_, r.s, out, cur);
  bool ok = m.buy < 0 || g.PropBuy(m.buy);
  if (ok) switch (m.kind) {
    case Move::Walk:
      for (size_t i = 0; ok && i < m.taps.size(); ++i) {
        ok = g.Tap(m.taps[i].first, m.taps[i].second) && !r.s.broken;
        // Every leg but the last is a stair that only takes the hero elsewhere.
        if (ok && i + 1 < m.taps.size()) {
          ok = r.s.leftPage == 0 && r.s.rightPage == 0 && !r.s.important && !r.s.storeOpen;
        }
      }
      break;
    case Move::Choose: ok = g.Choose(m.arg); break;
    case Move::Buy: ok = g.Buy(m.arg); break;
    case Move::CloseStore: g.CloseStore(); break;
    case Move::Leader: ok = g.SwitchLeader(m.arg); break;
    case Move::Antidote: ok = g.UseAntidote(); break;
    case Move::Fan: ok = g.UseFan(); break;
    case Move::Flip:
      for (const auto& [x, y] : m.taps) ok = ok && g.Tap(x, y) && !r.s.broken && r.s.leftPage == 0;
      ok = ok && g.Flip(m.arg);
      break;
  }
  if (!ok) return r;
  Settle(g);
  r.minHp = g.minHp;
  r.steps = g.steps;
  r.fights = std::move(g.fights);
  r.hurts = std::move(g.hurts);
  r.ok = !r.s.broken && g.minHp > 0 && r.s.n.hp > 0;
  if (r.ok) r.view = g.TakeView();
  return r;
}

namespace {

// The state's place, flags and cells, hashed: two different states sharing
// a key is a chance of about one in 10^12 over a long search.
uint64_t Key(const Tower& t, const State& s, const FloorView* known) {
  KeyHash k;
  // Where the hero is counts only as far as what it can walk to.
  std::optional<FloorView> built;
  if (known == nullptr || known->floor != s.floor) known = &built.emplace(t.View(s, s.floor));
  const auto region = Region(*known, s.hx, s.hy);
  int comp = -1;
  for (int c = 0; c < kCells; ++c) {
    if (region[c]) {
      comp = c;
      break;
    }
  }
  k.Put(s.floor);
  k.Put(comp);
  k.Put(s.n.leader);
  k.Put(s.storeOpen ? s.storeFloor : INT_MIN);
  k.Put(s.leftPage);
  k.Put(s.rightPage);
  k.Put(s.ending);
  k.Put(static_cast<int>(s.flags.size()));
  for (int f : s.flags) k.Put(f);
  k.Put(static_cast<int>(s.fences.size()));
  for (int f : s.fences) k.Put(f);
  k.Put(static_cast<int>(s.changes.size()));
  for (const auto& [c, id] : s.changes) {
    k.Put(c.floor);
    k.Put(c.x);
    k.Put(c.y);
    k.Put(id);
  }
  for (const auto& [f, n] : s.buys) {
    k.Put(f);
    k.Put(n);
  }
  return k.h;
}

// What an expanded or forgotten state still needs: its numbers, for the
// dominance test. The rest is memory a long search cannot afford.
void Forget(State& s) {
  std::vector<int>().swap(s.flags);
  std::vector<int>().swap(s.fences);
  std::vector<std::pair<Cell, int>>().swap(s.changes);
  std::vector<std::pair<int, int>>().swap(s.buys);
}

}  // namespace

void Solver::TakeFreePickups(Outcome& out, std::vector<Move>& taken) const {
  // Whatever lies on the hero's floor and can be taken without a scratch is
  // taken at once: no order of play does better than having it, and the
  // search is spared every order of picking it up. A pickup refused once
  // (its walk hurts, or it opens a page) is not tried again in this call:
  // it stays an ordinary move.
  std::array<bool, kCells> refused{};
  for (int round = 0; round < kCells && out.s.ending < 0 && !out.s.storeOpen && out.s.leftPage == 0 &&
                      out.s.rightPage == 0;
       ++round) {
    const FloorView v = out.view && out.view->floor == out.s.floor ? *out.view : t_.View(out.s, out.s.floor);
    const auto region = Region(v, out.s.hx, out.s.hy);
    bool took = false;
    for (int c = 0; c < kCells && !took; ++c) {
      if (!region[c]) continue;
      const int cx = c % kSide, cy = c / kSide;
      const int nbs[4][2] = {{cx, cy + 1}, {cx + 1, cy}, {cx - 1, cy}, {cx, cy - 1}};
      for (const auto& nb : nbs) {
        const Placed* o = v.CoverAt(nb[0], nb[1]);
        if (o == nullptr || !IsFreePickup(o->id) || refused[CellIndex(nb[0], nb[1])]) continue;
        const Move m{Move::Walk, {{nb[0], nb[1]}}, 0};
        Outcome next = Apply(out.s, m, nullptr, &v);
        if (!next.ok || next.minHp < out.s.n.hp || next.s.leftPage != 0 || next.s.rightPage != 0) {
          refused[CellIndex(nb[0], nb[1])] = true;
          continue;
        }
        next.minHp = std::min(next.minHp, out.minHp);
        out = std::move(next);
        taken.push_back(m);
        took = true;
        break;
      }
    }
    if (!took) break;
  }
}

Solver::Report Solver::Search(const State& start) const {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  struct Node {
    State s;
    int parent;
    std::vector<Move> moves;  // the move chosen, then the pickups taken on the spot
    int minHp;
    int depth;
    bool dead;
    bool expanded;
  };
  std::vector<Node> nodes;
  std::unordered_map<uint64_t, std::vector<int>> frontier;
  std::priority_queue<std::pair<double, int>> open;
  Report rep;
  std::map<int, int> bestEnding;  // ending -> node
  int bestIdx = -1;

  const auto add = [&](State s, int parent, std::vector<Move> move, int minHp, int depth, const FloorView* view) {
    std::vector<int>& same = frontier[Key(t_, s, view)];
    for (int j : same) {
      if (!nodes[j].dead && Dominates(nodes[j].s.n, s.n)) {
        ++rep.pruned;
        return;
      }
    }
    const int idx = static_cast<int>(nodes.size());
    std::erase_if(same, [&](int j) {
      if (Dominates(s.n, nodes[j].s.n)) {
        nodes[j].dead = true;
        if (!nodes[j].expanded) Forget(nodes[j].s);
        ++rep.pruned;
        return true;
      }
      return false;
    });
    same.push_back(idx);
    nodes.push_back(Node{std::move(s), parent, std::move(move), minHp, depth, false, false});
    const State& st = nodes.back().s;
    if (st.ending >= 0) {
      auto it = bestEnding.find(st.ending);
      if (it == bestEnding.end() || nodes[it->second].s.n.hp < st.n.hp) bestEnding[st.ending] = idx;
      return;
    }
    if (st.top > rep.best.top || (st.top == rep.best.top && st.changes.size() > rep.best.changes.size())) {
      rep.best = st;
      bestIdx = idx;
    }
    open.push({Score(st, depth), idx});
  };

  add(start, -1, {}, start.n.hp, 0, nullptr);
  // A beam that has found an ending gives the others this many more layers
  // before it stops: an ending is improved on only a little after that, and
  // a whole tower's beam holds millions of states.
  constexpr int kLayersAfterEnding = 150;
  int firstEndingLayer = -1;
  int layers = 0;
  const auto outOfTime = [&] {
    if (o_.beam > 0 && !bestEnding.empty()) {
      if (firstEndingLayer < 0) firstEndingLayer = layers;
      if (bestEnding.size() >= 3 || layers - firstEndingLayer > kLayersAfterEnding) return true;
    }
    return nodes.size() >= o_.maxStates ||
           std::chrono::duration<double>(Clock::now() - t0).count() > o_.maxSeconds;
  };
  const auto expand = [&](int idx) {
    ++rep.explored;
    const State s = nodes[idx].s;
    const int depth = nodes[idx].depth;
    const int minHp = nodes[idx].minHp;
    nodes[idx].expanded = true;
    Forget(nodes[idx].s);
    const FloorView cur = t_.View(s, s.floor);
    for (const Move& m : Moves(s, &cur)) {
      Outcome out = Apply(s, m, nullptr, &cur);
      if (!out.ok) continue;
      std::vector<Move> taken{m};
      TakeFreePickups(out, taken);
      const bool same = out.s.n == s.n && out.s.changes == s.changes && out.s.flags == s.flags &&
                        out.s.fences == s.fences && out.s.buys == s.buys;
      out.s.idle = same ? s.idle + 1 : 0;
      add(std::move(out.s), idx, std::move(taken), std::min(minHp, out.minHp), depth + 1,
          out.view ? &*out.view : nullptr);
    }
  };
  bool stopped = false;
  if (o_.beam == 0) {
    while (!open.empty() && !(stopped = outOfTime())) {
      const int idx = open.top().second;
      open.pop();
      if (!nodes[idx].dead) expand(idx);
    }
  } else {
    // The queue holds one layer at a time: its best states are expanded and
    // the rest forgotten.
    while (!open.empty() && !(stopped = outOfTime())) {
      // No floor may take more than a fifth of the beam while others wait:
      // states idling round one store or one dead end would otherwise crowd
      // out the ones that climb, and the beam would die with them.
      std::vector<int> layer, overflow;
      std::map<std::pair<int, int>, size_t> perFloor;
      const size_t quota = std::max<size_t>(1, o_.beam / 5);
      while (!open.empty() && layer.size() < o_.beam) {
        const int idx = open.top().second;
        open.pop();
        if (nodes[idx].dead) continue;
        size_t& n = perFloor[{nodes[idx].s.top, nodes[idx].s.floor}];
        if (n < quota) {
          ++n;
          layer.push_back(idx);
        } else {
          overflow.push_back(idx);
        }
      }
      for (size_t i = 0; i < overflow.size(); ++i) {
        if (layer.size() < o_.beam) {
          layer.push_back(overflow[i]);
        } else {
          nodes[overflow[i]].dead = true;
          Forget(nodes[overflow[i]].s);
        }
      }
      // What falls outside the beam is never expanded, so it must not prune.
      for (; !open.empty(); open.pop()) {
        Node& n = nodes[open.top().second];
        n.dead = true;
        Forget(n.s);
      }
      ++layers;
      if (o_.verbose) {
        int top = 0;
        for (int i : layer) top = std::max(top, nodes[i].s.top);
        const State& b = nodes[layer.front()].s;
        std::fprintf(stderr, "move %d: %zu states, highest floor place %d; best on floor %d, life %d, attack %d, defence %d\n",
                     nodes[layer.front()].depth, layer.size(), top, b.floor, b.n.hp, b.n.at, b.n.df);
      }
      for (int idx : layer) {
        if (!nodes[idx].dead) expand(idx);
        if ((stopped = outOfTime())) break;
      }
      if (stopped) break;
    }
  }
  rep.exhausted = !stopped;
  rep.kept = nodes.size();
  rep.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  const auto plan = [&](int idx) {
    Plan p;
    p.ending = nodes[idx].s.ending;
    p.final = nodes[idx].s;
    p.minHp = nodes[idx].minHp;
    for (int i = idx; nodes[i].parent >= 0; i = nodes[i].parent) {
      p.moves.insert(p.moves.begin(), nodes[i].moves.begin(), nodes[i].moves.end());
    }
    p.script = Replay(start, p.moves);
    return p;
  };
  for (const auto& [ending, idx] : bestEnding) rep.endings.push_back(plan(idx));
  if (rep.endings.empty() && bestIdx >= 0) {
    rep.furthest = plan(bestIdx);
    rep.furthest.final = rep.best;  // the node itself may keep only its numbers
  }
  return rep;
}

Solver::NoReturnReport Solver::CheckNoReturn(const State& start, int goalFloor) const {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  NoReturnReport rep;
  rep.exhausted = true;
  struct Node {
    State s;
    int parent;
    std::vector<Move> moves;  // the move, then the pickups taken on the spot
    bool goal;
  };
  // A floor at a time: each stage starts from the arrivals of the one before
  // and ends on the next floor up, and keeps to its floor (what was left
  // below could only help). Every arrival at the same place does not go on:
  // that would multiply the stages into more states than a machine holds.
  // One hero per place does, as weak as all of them together (each number
  // the lowest any arrival has, the poison the highest): whatever traps an
  // arrival traps him, and a floor that lets him through forgives every
  // order of play below it. The stage itself is exact: every number counts
  // and nothing dominates.
  std::vector<std::pair<State, std::vector<Move>>> seeds{{start, {}}};
  for (int rank = ClimbRank(start.floor) + 1; rank <= ClimbRank(goalFloor) && !rep.trap; ++rank) {
    std::vector<Node> nodes;
    std::vector<std::vector<int>> preds;
    std::unordered_map<uint64_t, int> seen;
    const int floor = rules::kClimb[static_cast<size_t>(rank - 1)];
    // A stage keeps to its floor, so what was left below makes no state of
    // its own: the floor's cells, the place on it and every number do.
    const auto idOn = [&](const State& st, const FloorView* view, int onFloor) {
      KeyHash k;
      std::optional<FloorView> built;
      if (view == nullptr || view->floor != st.floor) view = &built.emplace(t_.View(st, st.floor));
      const auto region = Region(*view, st.hx, st.hy);
      k.Put(st.floor);
      k.Put(static_cast<int>(std::find(region.begin(), region.end(), true) - region.begin()));
      for (int v : {st.leftPage, st.rightPage, st.storeOpen ? 1 : 0, st.ending, st.top}) k.Put(v);
      for (int f : st.flags) k.Put(f);
      k.Put(-1);
      for (int f : st.fences) k.Put(f);
      k.Put(-1);
      for (const auto& [c, objId] : st.changes) {
        if (c.floor != onFloor) continue;
        k.Put(c.x);
        k.Put(c.y);
        k.Put(objId);
      }
      k.Put(-1);
      for (const auto& [f, b] : st.buys) {
        k.Put(f);
        k.Put(b);
      }
      const Numbers& n = st.n;
      for (int v : {n.hp, n.at, n.df, n.gold, n.yk, n.bk, n.rk, n.du, n.jieDu, n.fanZhuan, n.xinRen, n.leader}) k.Put(v);
      return k.h;
    };
    const auto id = [&](const State& st, const FloorView* view) { return idOn(st, view, floor); };
    std::vector<int> todo;
    std::vector<std::vector<Move>> prefix;  // per seed node: the way to it from start
    const auto add = [&](State st, int parent, std::vector<Move> moves, const FloorView* view) {
      const uint64_t h = id(st, view);
      auto [it, fresh] = seen.try_emplace(h, static_cast<int>(nodes.size()));
      if (fresh) {
        const bool reached = st.top >= rank;
        nodes.push_back(Node{std::move(st), parent, std::move(moves), reached});
        preds.emplace_back();
        if (!reached) todo.push_back(it->second);
      }
      if (parent >= 0) preds[static_cast<size_t>(it->second)].push_back(parent);
      return it->second;
    };
    std::vector<int> seedNode;
    for (auto& [st, way] : seeds) {
      seedNode.push_back(add(st, -1, {}, nullptr));
      prefix.push_back(way);
    }
    for (size_t next = 0; next < todo.size(); ++next) {
      if (nodes.size() >= o_.maxStates ||
          std::chrono::duration<double>(Clock::now() - t0).count() > o_.maxSeconds) {
        rep.exhausted = false;
        break;
      }
      const int idx = todo[next];
      const State s = nodes[static_cast<size_t>(idx)].s;
      const FloorView cur = t_.View(s, s.floor);
      std::vector<Move> moves = Moves(s, &cur);
      // The item store is open everywhere, and a newcomer may buy what he
      // does not need yet: each good is a move of its own.
      if (s.leftPage == 0 && s.rightPage == 0 && !s.storeOpen) {
        for (int g = 0; g < static_cast<int>(rules::kPropGoods.size()); ++g) {
          if (s.n.gold >= rules::kPropGoods[static_cast<size_t>(g)].price) moves.push_back(Move{Move::Walk, {}, 0, g});
        }
      }
      for (const Move& m : moves) {
        Outcome out = Apply(s, m, nullptr, &cur);
        if (!out.ok || (out.s.floor != floor && out.s.top < rank)) continue;
        std::vector<Move> taken{m};
        TakeFreePickups(out, taken);
        // A walk that only costs life (the poison's steps to a spent
        // character) is no choice: a pilgrim who walks in circles until he
        // drops is not trapped by the floor. It would also make a state of
        // every life the poison leaves.
        Numbers lost = out.s.n;
        lost.hp = s.n.hp;
        if (lost == s.n && out.s.n.hp <= s.n.hp && out.s.changes == s.changes && out.s.flags == s.flags &&
            out.s.fences == s.fences && out.s.buys == s.buys && out.s.floor == s.floor && out.s.leftPage == 0 &&
            out.s.rightPage == 0 && !out.s.storeOpen) {
          State here = s, there = out.s;
          here.n.hp = there.n.hp = 0;
          if (idOn(here, &cur, floor) == idOn(there, nullptr, floor)) continue;
        }
        out.s.idle = 0;
        add(std::move(out.s), idx, std::move(taken), out.view ? &*out.view : nullptr);
      }
    }
    rep.states += nodes.size();
    if (!rep.exhausted) break;
    // Back from every state on the next floor: what cannot get there is a trap.
    std::vector<bool> alive(nodes.size(), false);
    std::vector<int> back;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].goal) {
        alive[i] = true;
        back.push_back(static_cast<int>(i));
      }
    }
    while (!back.empty()) {
      const int i = back.back();
      back.pop_back();
      for (int p : preds[static_cast<size_t>(i)]) {
        if (!alive[static_cast<size_t>(p)]) {
          alive[static_cast<size_t>(p)] = true;
          back.push_back(p);
        }
      }
    }
    const auto wayTo = [&](int i) {
      std::vector<Move> way;
      int j = i;
      for (; nodes[static_cast<size_t>(j)].parent >= 0; j = nodes[static_cast<size_t>(j)].parent) {
        const auto& mv = nodes[static_cast<size_t>(j)].moves;
        way.insert(way.begin(), mv.begin(), mv.end());
      }
      const auto seed = std::find(seedNode.begin(), seedNode.end(), j);
      const auto& pre = prefix[static_cast<size_t>(seed - seedNode.begin())];
      way.insert(way.begin(), pre.begin(), pre.end());
      return way;
    };
    // The first trap in breadth-first order is the one reached soonest.
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (alive[i]) continue;
      Trap t;
      t.s = nodes[i].s;
      t.moves = wayTo(static_cast<int>(i));
      t.script = Replay(start, t.moves);
      rep.trap = std::move(t);
      break;
    }
    // The weakest arrival at each place seeds the next stage. No single way
    // may lead to him: a trap found from him is reported with the way to the
    // first arrival he was drawn from.
    std::map<uint64_t, std::pair<State, std::vector<Move>>> weakest;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (!nodes[i].goal) continue;
      ++rep.reachedGoal;
      State place = nodes[i].s;
      place.n = Numbers{};
      const Numbers& n = nodes[i].s.n;
      auto [it, fresh] = weakest.try_emplace(idOn(place, nullptr, place.floor), nodes[i].s, std::vector<Move>{});
      if (fresh) {
        it->second.second = wayTo(static_cast<int>(i));
        continue;
      }
      Numbers& w = it->second.first.n;
      w.hp = std::min(w.hp, n.hp), w.at = std::min(w.at, n.at), w.df = std::min(w.df, n.df);
      w.gold = std::min(w.gold, n.gold), w.yk = std::min(w.yk, n.yk), w.bk = std::min(w.bk, n.bk);
      w.rk = std::min(w.rk, n.rk), w.jieDu = std::min(w.jieDu, n.jieDu), w.fanZhuan = std::min(w.fanZhuan, n.fanZhuan);
      w.xinRen = std::min(w.xinRen, n.xinRen), w.du = std::max(w.du, n.du);
    }
    seeds.clear();
    for (auto& [k, seed] : weakest) seeds.push_back(std::move(seed));
    // Breadth-first from the earliest arrival: the same order every run.
    std::sort(seeds.begin(), seeds.end(), [](const auto& x, const auto& y) { return x.second.size() < y.second.size() || (x.second.size() == y.second.size() && StateText(x.first) < StateText(y.first)); });
    if (o_.verbose) {
      std::fprintf(stderr, "floor %d: %zu states, %zu weakest arrivals go on\n", rules::kClimb[static_cast<size_t>(rank - 1)],
                   nodes.size(), seeds.size());
      for (const auto& [st, way] : seeds) {
        std::fprintf(stderr, "  life %d, attack %d, defence %d, gold %d, keys %d/%d/%d, poison %d\n", st.n.hp, st.n.at,
                     st.n.df, st.n.gold, st.n.yk, st.n.bk, st.n.rk, st.n.du);
      }
    }
  }
  rep.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return rep;
}

Script Solver::Replay(const State& start, const std::vector<Move>& moves) const {
  Script sc;
  // A search resumed from a state goes on from where its plan left off.
  if (start.top == 0 && start.floor == 1 && start.changes.empty()) {
    sc.Line("press LobbyScene.onBtnNewClicked");
    sc.Line("press StorySys.startWnd");
  }
  sc.Wait(0.3);
  State s = start;
  for (const Move& m : moves) {
    Outcome out = Apply(s, m, &sc);
    s = std::move(out.s);
    const Numbers& n = s.n;
    char buf[256];
    std::snprintf(buf, sizeof buf, "floor %d (%d, %d): life %d, attack %d, defence %d, gold %d, keys %d/%d/%d",
                  s.floor, s.hx, s.hy, n.hp, n.at, n.df, n.gold, n.yk, n.bk, n.rk);
    sc.Comment(buf);
    // What the move cost, which the numbers after it do not tell apart from
    // what it gained: tools/curve.py reads these lines.
    for (const Game::FightNote& f : out.fights) {
      std::snprintf(buf, sizeof buf,
                    "fight on floor %d (%d, %d): monster %d, life %d, attack %d, defence %d; hero attack %d, "
                    "defence %d; %d exchanges, %s %d",
                    f.floor, f.x, f.y, f.monster, f.hp, f.at, f.df, f.heroAt, f.heroDf, f.exchanges,
                    f.escaped ? "fled, life lost" : "life lost", f.lost);
      sc.Comment(buf);
    }
    for (const auto& [floor, lost] : out.hurts) {
      std::snprintf(buf, sizeof buf, "hurt on floor %d: life lost %d", floor, lost);
      sc.Comment(buf);
    }
    if (out.minHp < n.hp) {
      std::snprintf(buf, sizeof buf, "lowest life in the move: %d", out.minHp);
      sc.Comment(buf);
    }
  }
  sc.Wait(0.3);
  sc.Flush();
  return sc;
}

Solver::GreedyResult Solver::Greedy(const State& start) const {
  GreedyResult r;
  State s = start;
  for (; r.moves < 100000; ++r.moves) {
    if (s.ending >= 0) {
      r.stop = "reached ending " + std::to_string(s.ending);
      break;
    }
    std::optional<Outcome> pick;
    for (const Move& m : Moves(s)) {
      // Only what takes an object, opens a cell or moves the story on: the
      // greedy hero never goes back for more of the same.
      if (m.kind == Move::Leader || m.kind == Move::Buy || m.buy >= 0) continue;
      Outcome out = Apply(s, m, nullptr);
      if (!out.ok) continue;
      const bool onward = m.kind != Move::Walk || out.s.changes != s.changes || out.s.flags != s.flags ||
                          out.s.fences != s.fences || out.s.ending >= 0;
      if (!onward) continue;
      if (!pick || out.steps < pick->steps) pick = std::move(out);
      if (m.kind != Move::Walk) break;  // answers to windows: the first that works
    }
    if (!pick) {
      r.stop = "nothing in reach it can afford";
      break;
    }
    s = std::move(pick->s);
  }
  r.final = s;
  return r;
}

Solver::GreedyResult Solver::Shortest(const State& start) const {
  GreedyResult r;
  State s = start;
  const auto stop = [&](const std::string& why) {
    r.stop = why;
    r.final = s;
    return r;
  };
  for (; r.moves < 100000; ++r.moves) {
    if (s.ending >= 0) return stop("reached ending " + std::to_string(s.ending));
    Game g(t_, s, nullptr);
    if (s.leftPage != 0 || s.rightPage != 0) {
      if (!g.Choose(1) && !g.Choose(2)) return stop("a choice it cannot answer");
      Settle(g);
      if (s.broken || s.n.hp <= 0) return stop("the choice went wrong");
      continue;
    }
    if (s.storeOpen) {
      g.CloseStore();
      continue;
    }
    const FloorView v = g.Cur();
    // The stairs up: those leading to the next floor of the climb.
    const int rank = ClimbRank(s.floor);
    std::vector<int> exits;
    for (const Placed& o : v.objs) {
      const CfgTeleporter* tp = o.type == OT_Teleporter ? t_.FindTeleporter(s.floor, o.x, o.y) : nullptr;
      if (tp != nullptr && rank >= 0 && ClimbRank(tp->targetFloor) == rank + 1) exits.push_back(CellIndex(o.x, o.y));
    }
    // The top floor's way leads to the gate of light.
    for (const Placed& o : v.objs) {
      if (exits.empty() && o.id == ids::obj::EndGate) exits.push_back(CellIndex(o.x, o.y));
    }
    if (exits.empty()) return stop("no stairs up and no gate on the floor");
    // What he can get through as he stands: not a wall or a store, a door
    // only with its key, a monster only one he beats.
    const StateFlags flags(s);
    const auto passable = [&](const Placed& o) {
      if (o.type == OT_Shop || (o.type == OT_Wall && !HasWallTrigger(t_, s.floor, o.x, o.y))) return false;
      Numbers keys = s.n;
      if (const int* k = rules::KeyFor(keys, o.id); k != nullptr && *k <= 0) return false;
      const CfgMonster* row = o.type == OT_Monster ? t_.MonsterOf(o.id) : nullptr;
      if (row == nullptr) return true;
      const CfgMonster m = FoughtMonster(t_, s, v, *row);
      const rules::FightStart fs = rules::StartFight(m, s.n, flags);
      const rules::Fight f = rules::ResolveFight(s.n.hp, s.n.at, s.n.df, fs, m.at, m.df, rules::FlightsOf(m, flags));
      return f.outcome != rules::Fight::Lose;
    };
    // Breadth-first from the hero over what he can get through, to the
    // nearest stairs up; then the first object on that way is next.
    std::array<int, kCells> from;
    from.fill(-2);
    const int h = CellIndex(s.hx, s.hy);
    from[h] = -1;
    std::vector<int> order{h};
    int found = -1;
    for (size_t i = 0; i < order.size() && found < 0; ++i) {
      const int c = order[i], cx = c % kSide, cy = c / kSide;
      const int nbs[4][2] = {{cx, cy + 1}, {cx + 1, cy}, {cx - 1, cy}, {cx, cy - 1}};
      for (const auto& nb : nbs) {
        if (!InGrid(nb[0], nb[1])) continue;
        const int ni = CellIndex(nb[0], nb[1]);
        if (from[ni] != -2) continue;
        const Placed* o = v.CoverAt(nb[0], nb[1]);
        if (o != nullptr && !passable(*o)) continue;
        from[ni] = c;
        order.push_back(ni);
        if (std::find(exits.begin(), exits.end(), ni) != exits.end()) {
          found = ni;
          break;
        }
      }
    }
    if (found < 0) return stop("no way to the stairs up that he can get through");
    std::vector<int> way;
    for (int c = found; c != h; c = from[c]) way.push_back(c);
    std::reverse(way.begin(), way.end());
    int target = way.back();
    for (int c : way) {
      if (v.blocked[c]) {
        target = c;
        break;
      }
    }
    const State before = s;
    if (!g.Tap(target % kSide, target / kSide)) {
      return stop("cannot walk to (" + std::to_string(target % kSide) + ", " + std::to_string(target / kSide) + ")");
    }
    Settle(g);
    if (s.broken || g.minHp <= 0 || s.n.hp <= 0) {
      s = before;
      return stop("cannot get past (" + std::to_string(target % kSide) + ", " + std::to_string(target / kSide) + ")");
    }
    if (s.n == before.n && s.changes == before.changes && s.flags == before.flags && s.floor == before.floor &&
        s.hx == before.hx && s.hy == before.hy && s.leftPage == 0 && s.rightPage == 0 && !s.storeOpen) {
      return stop("(" + std::to_string(target % kSide) + ", " + std::to_string(target / kSide) + ") does not give way");
    }
  }
  return stop("out of moves");
}

std::string ScriptText(const Solver::Plan& p, const std::string& towerName) {
  std::string text;
  const Numbers& n = p.final.n;
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "# Walkthrough to ending %d of %s, written by pilgrim_solver: do not edit, run the solver again.\n"
                "# A new game played to the end window with taps and presses only.\n"
                "# expect ending %d\n"
                "# expect i_hp %d i_at %d i_df %d i_gold %d i_yellowKeyNum %d i_blueKeyNum %d i_redKeyNum %d "
                "i_curFloor %d\n"
                "# lowest life on the way: %d\n",
                p.ending, towerName.c_str(), p.ending, n.hp, n.at, n.df, n.gold, n.yk, n.bk, n.rk, p.final.floor,
                p.minHp);
  text += buf;
  for (const std::string& l : p.script.Lines()) text += l + "\n";
  return text;
}

}  // namespace solver
