// The search over the tower: the player's possible moves from a state, the
// best-first search with dominance pruning, the greedy hero, and the plans
// written as automation scripts.
#pragma once

#include <climits>
#include <optional>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "Model.h"

namespace solver {

// One decision of the player.
struct Move {
  enum Kind : uint8_t { Walk, Choose, Buy, CloseStore, Leader, Antidote, Fan, Flip };
  Kind kind = Walk;
  // Walk: the cells tapped, each on the floor the hero stands on by then:
  // stairs on the way, then the target.
  std::vector<std::pair<int, int>> taps;
  // Choose: button 1 or 2; Buy: good 0-2; Leader: the new leader; Flip: 0
  // left-right, 1 up-down (after walking to the cell in taps, if any).
  int arg = 0;
  // The prop store's good bought first, -1 for none. Keys, antidotes and
  // talismans are bought only for the move that spends them: buying at the
  // moment of need keeps the gold longer and costs the same.
  int buy = -1;
};

// The state after a move and the windows it opened have been answered as far
// as they need no decision; ok is false for a move the plan must not make.
struct Outcome {
  bool ok = false;
  State s;
  int minHp = 0;
  int steps = 0;
  std::vector<Game::FightNote> fights;
  std::vector<std::pair<int, int>> hurts;
  std::optional<FloorView> view;  // of the floor the hero ends on, when ok
};

class Solver {
 public:
  struct Options {
    size_t maxStates = 20000000;
    double maxSeconds = 120;
    // Keep to this floor: no stairs (the benchmark's single floor).
    int onlyFloor = INT_MIN;
    // Walks take at most this many stairs on the way to their target.
    int maxLegs = 4;
    // 0: best-first over every state kept. Otherwise a beam: all states of
    // one number of moves expanded together, only this many best kept.
    size_t beam = 0;
    bool verbose = false;  // a line per layer of the beam on standard error
    // The search's order weighs the hero's life against the fights of this
    // many floors from the highest reached (0: numbers alone).
    int lookahead = 3;
    // A hero who buys nothing but life in the map stores, and nothing in the
    // item store: whether the climb can be won without buying strength.
    bool lifeOnly = false;
  };

  Solver(const Tower& t, Options o);
  Solver(const Tower& t) : Solver(t, Options()) {}

  // A new game: floor 1, on the hero marker, every number as the game sets it.
  State NewGame() const;
  // cur: the view of the state's floor, if the caller has built it.
  std::vector<Move> Moves(const State& s, const FloorView* cur = nullptr) const;
  Outcome Apply(const State& s, const Move& m, Script* out, const FloorView* cur = nullptr) const;
  // Answers every window that needs no decision.
  static void Settle(Game& g);

  struct Plan {
    int ending = -1;
    std::vector<Move> moves;
    State final;
    int minHp = 0;
    Script script;
  };
  struct Report {
    size_t explored = 0;     // states expanded
    size_t kept = 0;         // states stored after pruning
    size_t pruned = 0;       // states dropped as dominated
    double seconds = 0;
    bool exhausted = false;  // every undominated state was expanded
    std::vector<Plan> endings;  // the best (highest final life) plan per ending found
    State best;                 // the state of most progress when no ending is found
    Plan furthest;              // the plan that reaches it (ending -1)
  };
  Report Search(const State& start) const;

  struct GreedyResult {
    State final;
    int moves = 0;
    std::string stop;  // why the hero stopped
  };
  GreedyResult Greedy(const State& start) const;
  // A hero who never leaves the shortest way to the stairs up that he can
  // walk as he stands (a door only with its key, a monster only one he
  // beats): he takes, fights and opens only what lies on it, buys nothing
  // and answers every choice with its first button.
  GreedyResult Shortest(const State& start) const;

  // The script of a plan from a new game.
  Script Replay(const State& start, const std::vector<Move>& moves) const;

  // Whether a newcomer can trap himself below a floor: from every state
  // reachable by any order of the moves the search knows and any purchase in
  // the item store at any moment, the stairs to goalFloor must stay in
  // reach. Floor by floor (see the definition): each floor is searched
  // exactly, from the weakest hero that arrives there. What is free to take
  // is taken at once, as in the search: having it never closes a way; a walk
  // that only costs life (poison on the way to a spent character) is no
  // choice.
  struct Trap {
    State s;                  // the state from which goalFloor is out of reach
    std::vector<Move> moves;  // the shortest way to it from start
    Script script;            // the same, as the game plays it
  };
  struct NoReturnReport {
    size_t states = 0;       // distinct states reached below goalFloor
    size_t reachedGoal = 0;  // of which arrive on the next floor of their stage
    double seconds = 0;
    bool exhausted = false;  // every state was expanded within the limits
    std::optional<Trap> trap;
  };
  NoReturnReport CheckNoReturn(const State& start, int goalFloor) const;

 private:
  void TakeFreePickups(Outcome& out, std::vector<Move>& taken) const;
  double Score(const State& s, int depth) const;

  // The monsters of each floor as first built, by place in the climb.
  struct Foe {
    Cell cell;
    int hp, at, df;
  };
  std::vector<std::vector<Foe>> foes_;

  const Tower& t_;
  Options o_;
};

// The script text for a plan: header comments with the expected final
// numbers, the commands from a new game on.
std::string ScriptText(const Solver::Plan& p, const std::string& towerName);

}  // namespace solver
