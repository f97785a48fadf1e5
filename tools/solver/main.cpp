// pilgrim_solver: proves that a tower can be won. Searches the tower the
// tables describe for the best plan to every ending, writes each plan as an
// automation script, and plays a greedy hero to show how far grabbing the
// nearest thing gets.
#include <CLI/CLI.hpp>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Solver.h"
#include "config/Tables.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "rules/Ids.h"

namespace fs = std::filesystem;

namespace {

// The tables a walkthrough was written for: FNV-1a over the eleven files in
// loading order, as tools/check_walkthroughs.py computes it.
std::string TablesHash(const eng::Engine& engine) {
  uint64_t h = 1469598103934665603ull;
  // The digest runs on through the tables with nothing between them, so both their bytes and their
  // order in kTables decide the result.
  for (const TableInfo& t : kTables) {
    // Binary mode hashes the bytes as stored, so line endings count too and no platform translates
    // them first.
    std::ifstream in(engine.TextResourceFile(t.path), std::ios::binary);
    // The cast matters for bytes above 0x7f: where char is signed, byte 0xE9 would widen to a
    // negative number and flip the high bits of h as well as the low eight.
    for (char c; in.get(c);) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  char buf[20];
  // Zero padding keeps the text at 16 digits even when the hash is small; with the terminator that
  // is 17 of the 20 bytes.
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

void PrintNumbers(const char* label, const solver::State& s) {
  const solver::Numbers& n = s.n;
  std::printf("%s floor %d (%d, %d): life %d, attack %d, defence %d, gold %d, keys %d/%d/%d, poison %d, leader %d\n",
              label, s.floor, s.hx, s.hy, n.hp, n.at, n.df, n.gold, n.yk, n.bk, n.rk, n.du, n.leader);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"pilgrim_solver: searches a tower for its winning plans"};
  std::string resRoot = "res";
  std::string cfgDir;
  std::string outDir;
  size_t maxStates = 20000000;
  double maxSeconds = 120;
  bool greedyOnly = false;
  bool lifeOnly = false;
  size_t beam = 0;
  int maxLegs = 4;
  bool verbose = false;
  int lookahead = 3;
  std::string resume;
  // INT_MIN stands for "not given", so a floor of 0 or below typed by the user still reaches the
  // ClimbRank check and is refused there.
  int noReturn = INT_MIN;
  app.add_option("--no-return", noReturn,
                 "only check that no order of play below floor N shuts the way to floor N; prints a trap's plan and "
                 "exits 1 when one does");
  app.add_option("--resume", resume,
                 "go on from DIR/furthest.txt and DIR/furthest.state, written by a search with --out DIR that found no ending");
  app.add_option("--lookahead", lookahead, "weigh attack and defence by the fights of this many floors ahead (0: by fixed weights)");
  app.add_option("--res", resRoot, "resource root (default res)");
  app.add_option("--cfg", cfgDir, "read the eleven tables from DIR instead of RES/ResCfgs");
  app.add_option("--out", outDir, "write the walkthrough scripts to DIR (one per ending found)");
  app.add_option("--max-states", maxStates, "stop the search after this many stored states");
  app.add_option("--max-seconds", maxSeconds, "stop the search after this many seconds");
  app.add_option("--beam", beam, "expand the moves layer by layer, keeping the N best states of each (0: best-first)");
  app.add_option("--max-legs", maxLegs, "at most this many stairs on the way to a target");
  app.add_flag("--verbose", verbose, "report the beam's progress on standard error");
  app.add_flag("--greedy-only", greedyOnly, "only play the greedy and the shortest-way heroes (and the life-only one)");
  app.add_flag("--life-only", lifeOnly, "also search for a hero who buys nothing but life, and say where he stalls");
  // The macro returns from main itself, after --help as well as on a bad option, so nothing below
  // runs in those cases.
  CLI11_PARSE(app, argc, argv);
  // A long search is watched as it goes, and a killed one keeps what it said.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  eng::EngineOptions options;
  options.resRoot = resRoot;
  options.dataDir = (fs::temp_directory_path() / "pilgrim-solver").string();
  eng::Engine engine(eng::MakeHeadlessPlatform({1920, 1080}), options);
  // The overrides go in before InitSvc. Each table keeps its path as the key, and only the file
  // behind it changes to DIR plus the table's bare file name.
  if (!cfgDir.empty()) {
    for (const TableInfo& t : kTables) engine.OverrideTextResource(t.path, (fs::path(cfgDir) / t.fileName).string());
  }
  ResSvc res;
  try {
    res.InitSvc();
  } catch (const TableError& err) {
    std::cerr << "error: " << err.what() << std::endl;
    return 65;
  }
  const std::string towerName = cfgDir.empty() ? (fs::path(resRoot) / "ResCfgs").string() : cfgDir;
  solver::Tower tower(res);
  // A negative startX means the tower has no starting place for the hero. It ends with 65, like
  // tables that fail to load.
  if (tower.startX < 0) {
    std::cerr << "error: " << towerName << ": floor 1 has no hero marker (object " << ids::obj::Hero << ")" << std::endl;
    return 65;
  }
  solver::Solver::Options o;
  o.maxStates = maxStates;
  o.maxSeconds = maxSeconds;
  o.beam = beam;
  o.maxLegs = maxLegs;
  o.verbose = verbose;
  o.lookahead = lookahead;
  solver::Solver s(tower, o);
  // The common starting point of every run below: a new game, unless --resume replaces it with the
  // saved state.
  solver::State start = s.NewGame();
  // The plan so far, when resuming: its commands lead the scripts written.
  std::vector<std::string> prefix;
  // INT_MAX is neutral in the std::min of withPrefix, so a resumed script without a lowest-life
  // line leaves the new plan's margin alone.
  int prefixLowest = INT_MAX;
  if (!resume.empty()) {
    std::ifstream st(fs::path(resume) / "furthest.state", std::ios::binary);
    std::ifstream sc(fs::path(resume) / "furthest.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(st)), std::istreambuf_iterator<char>());
    // Reading through istreambuf_iterator does not set the stream's fail bit, so !st here tells
    // that the file did not open; bad contents are left to ReadStateText.
    if (!st || !sc || !solver::ReadStateText(text, start)) {
      std::cerr << "error: " << resume << ": no furthest.state and furthest.txt to resume from" << std::endl;
      return 66;
    }
    for (std::string line; std::getline(sc, line);) {
      // 26 is the length of the text matched, so "# lowest life on the way: 137" gives 137.
      if (line.rfind("# lowest life on the way: ", 0) == 0) prefixLowest = std::atoi(line.c_str() + 26);
      // Heading and expectation lines of the earlier script stay out of the prefix. Any other
      // line, blank ones and other comments included, is kept in its order.
      if (line.rfind("# expect", 0) == 0 || line.rfind("# Walkthrough", 0) == 0 || line.rfind("# A new game", 0) == 0 ||
          line.rfind("# lowest", 0) == 0 || line.rfind("# tables", 0) == 0) {
        continue;
      }
      prefix.push_back(line);
    }
  }
  // Works on its own copy of the plan, putting the resumed commands before the new ones. The
  // margin becomes the lower of both parts: 40 before and 95 after gives 40. The moves list is
  // untouched, so its count covers only the part searched in this run.
  const auto withPrefix = [&](solver::Solver::Plan p) {
    if (prefix.empty()) return p;
    solver::Script joined;
    for (const std::string& l : prefix) joined.Line(l);
    joined.Append(p.script);
    p.script = joined;
    p.minHp = std::min(p.minHp, prefixLowest);
    return p;
  };
  std::printf("tower %s: %zu floors\n", towerName.c_str(), tower.floors.size());
  if (noReturn != INT_MIN) {
    if (solver::ClimbRank(noReturn) <= 0) {
      std::cerr << "error: --no-return " << noReturn << ": not a floor of the climb above floor 1" << std::endl;
      return 64;
    }
    const auto rep = s.CheckNoReturn(start, noReturn);
    std::printf("no return below floor %d: %zu states, %zu of them arrivals a floor up, %.2f s%s\n", noReturn,
                rep.states, rep.reachedGoal, rep.seconds, rep.exhausted ? "" : ", stopped at its limit");
    // Tested before the trap, because a run cut short gives no verdict: it exits 1 rather than let
    // an unfinished check pass for a proof.
    if (!rep.exhausted) {
      std::printf("not every state was expanded: raise --max-states or --max-seconds\n");
      return 1;
    }
    if (!rep.trap) {
      std::printf("every state reached keeps a way to floor %d\n", noReturn);
      return 0;
    }
    PrintNumbers("trapped on", rep.trap->s);
    std::printf("what it could still do:\n");
    // Each move is tried from the same trapped state, not after the one before it, so the lines
    // are alternatives and not a sequence.
    for (const auto& m : s.Moves(rep.trap->s)) {
      const auto out = s.Apply(rep.trap->s, m, nullptr);
      std::printf("  %s", m.kind == solver::Move::Walk ? "walk to" : "move");
      for (auto [x, y] : m.taps) std::printf(" (%d, %d)", x, y);
      std::printf(": %s, life after %d, floor %d\n", out.ok ? "ok" : "refused", out.s.n.hp, out.s.floor);
    }
    std::printf("the way into the trap, as a script:\n");
    for (const std::string& l : rep.trap->script.Lines()) std::printf("  %s\n", l.c_str());
    return 1;
  }

  const auto greedy = s.Greedy(start);
  std::printf("greedy hero: %d moves, stopped: %s\n", greedy.moves, greedy.stop.c_str());
  PrintNumbers("greedy hero ends on", greedy.final);
  const auto shortest = s.Shortest(start);
  std::printf("shortest-way hero: %d moves, stopped: %s\n", shortest.moves, shortest.stop.c_str());
  PrintNumbers("shortest-way hero ends on", shortest.final);
  if (lifeOnly) {
    // The search itself, buying nothing but life: where it stalls.
    solver::Solver::Options lo = o;
    // Only the copy of the options changes, and a second solver takes it, so the main search below
    // still buys freely under the same limits.
    lo.lifeOnly = true;
    const solver::Solver life(tower, lo);
    const auto rep = life.Search(start);
    // Without an ending, the best state reached shows where the hero stalled.
    const solver::State& end = rep.endings.empty() ? rep.best : rep.endings.front().final;
    // The joined string is a temporary, but it lives until the whole printf call is over, so its
    // c_str() stays valid.
    std::printf("life-only hero: %s after %zu states, %.2f s\n",
                rep.endings.empty() ? "no ending found" : ("reached ending " + std::to_string(rep.endings.front().ending)).c_str(),
                rep.explored, rep.seconds);
    PrintNumbers("life-only hero ends on", end);
  }
  // Comes after the life-only block so that both flags can be given together; only the full search
  // is skipped.
  if (greedyOnly) return 0;

  const auto rep = s.Search(start);
  // The wording differs because a beam drops states beyond the N best of a layer: running out of
  // moves then does not mean that every state was expanded.
  std::printf("search: %zu states explored, %zu kept, %zu dropped as dominated, %.2f s%s\n", rep.explored, rep.kept,
              rep.pruned, rep.seconds, rep.exhausted ? (o.beam == 0 ? ", every state expanded" : ", the beam ran out of moves")
                               : ", stopped at its limit");
  if (rep.endings.empty()) {
    std::printf("no ending found\n");
    PrintNumbers("furthest state:", rep.best);
    if (!outDir.empty()) {
      // The way to it, for a designer to see where the climb stalls.
      fs::create_directories(outDir);
      const fs::path file = fs::path(outDir) / "furthest.txt";
      // With the prefix in front, the script still begins where the first search began, so a
      // search can be resumed again and again. It pairs with furthest.state, and --resume needs
      // both.
      std::ofstream(file, std::ios::binary) << solver::ScriptText(withPrefix(rep.furthest), towerName);
      std::ofstream(fs::path(outDir) / "furthest.state", std::ios::binary) << solver::StateText(rep.best);
      std::printf("  wrote %s and furthest.state\n", file.string().c_str());
    }
    if (verbose) {
      // What the furthest state could still do, and why each move fails.
      for (const auto& m : s.Moves(rep.best)) {
        const auto out = s.Apply(rep.best, m, nullptr);
        std::printf("  move kind %d arg %d to", static_cast<int>(m.kind), m.arg);
        for (auto [x, y] : m.taps) std::printf(" (%d, %d)", x, y);
        std::printf(": %s, life after %d, lowest %d, floor %d\n", out.ok ? "ok" : "refused", out.s.n.hp, out.minHp,
                    out.s.floor);
      }
    }
    // Finding no ending counts as failure for a calling script, even though the furthest state may
    // have been written.
    return 1;
  }
  for (const auto& found : rep.endings) {
    const solver::Solver::Plan p = withPrefix(found);
    std::printf("ending %d: final life %d, margin (lowest life on the way) %d, %zu moves, %.0f s of play\n",
                p.ending, p.final.n.hp, p.minHp, p.moves.size(), p.script.GameSeconds());
    PrintNumbers("  ends on", p.final);
    if (!outDir.empty()) {
      fs::create_directories(outDir);
      // Named by the ending's number alone, so a later run into the same DIR replaces the file.
      const fs::path file = fs::path(outDir) / ("ending" + std::to_string(p.ending) + ".txt");
      // The hash line goes ahead of the script text, and a reader can match it against the tables
      // in use.
      std::ofstream(file, std::ios::binary) << "# tables " << TablesHash(engine) << "\n"
                                            << solver::ScriptText(p, towerName);
      std::printf("  wrote %s\n", file.string().c_str());
    }
  }
  return 0;
}
