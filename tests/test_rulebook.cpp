// The game and the solver's model play the same cases of stepping, battle,
// story, leaders and stores from the same numbers, and must end on the same
// numbers: both call the one rulebook, and this holds them to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Model.h"
#include "config/ResSvc.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "rules/Ids.h"
#include "shop/StoreWnds.h"
#include "state/SaveNumbers.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StorySys.h"
#include "story/StoryWnd.h"
#include "TestSupport.h"

namespace {

// The fixture's own map objects and monsters.
enum Obj : int { kGuard = 50, kArcher = 51, kPatrol = 52, kFox = 54, kSnake = 55, kFled = 56 };

// Write passes type 3 for the six objects of Obj and 0 for every other id. The size is fixed at
// one cell, so no object of these floors reaches onto a neighbour.
std::string ObjRow(int id, int type) {
  return "<item id=\"" + std::to_string(id) + "\"><name>o" + std::to_string(id) + "</name><type>" +
         std::to_string(type) + "</type><prefab>p" + std::to_string(id) + "</prefab><width>1</width>"
         "<height>1</height></item>";
}

// The row ties a monster's own id to the map object that stands for it, and the two differ: the
// letter 'a' puts object 51 on the floor, and the row with mapObjId 51 is monster 5, which brings
// the Ranged skill. A monster needs both this row and an ObjRow.
std::string MonsterRow(int id, int obj, int hp, int at, int df, int skill, int gold, int story = 0) {
  return "<item id=\"" + std::to_string(id) + "\"><name>m" + std::to_string(id) + "</name><mapObjId>" +
         std::to_string(obj) + "</mapObjId><hp>" + std::to_string(hp) + "</hp><at>" + std::to_string(at) +
         "</at><df>" + std::to_string(df) + "</df><skillId>" + std::to_string(skill) + "</skillId><dead_gold>" +
         std::to_string(gold) + "</dead_gold><dead_story>" + std::to_string(story) +
         "</dead_story><dead_mapChange>0</dead_mapChange></item>";
}

// A page can carry a chain of number changes and lead on to another page; 0 in either place names
// no row, so it ends there.
std::string StoryRow(int id, int speaker, int numChange, int next) {
  return "<item id=\"" + std::to_string(id) + "\"><speakerId>" + std::to_string(speaker) + "</speakerId><words>p" +
         std::to_string(id) + "</words><numChangeId>" + std::to_string(numChange) +
         "</numChangeId><mapChangeId>0</mapChangeId><nextStoryId>" + std::to_string(next) +
         "</nextStoryId><selectId>0</selectId></item>";
}

// A change can name the next one to apply, so one page can alter several numbers.
std::string NumRow(int id, int type, int amount, int next) {
  return "<item id=\"" + std::to_string(id) + "\"><changeType>" + std::to_string(type) + "</changeType><changeNum>" +
         std::to_string(amount) + "</changeNum><nextChangeId>" + std::to_string(next) + "</nextChangeId></item>";
}

// The cases fill this by position, so the order of the fields is part of the table: a new field
// belongs at the end, with a default.
struct Case {
  const char* what;
  std::vector<std::string> floor;  // 11 rows, top first
  std::function<void(rules::Numbers&, std::vector<int>&)> setup;  // numbers and flags to start from
  // The action: a tap on a cell, or a story page shown, or a HUD or store
  // action (leader switch to the right, a prop store purchase).
  enum Kind { Tap, Story, LeadRight, PropBuy } kind = Tap;
  int x = 0, y = 0;  // Tap: the cell; Story: page in x; PropBuy: good in x
  // True waives the demand that the numbers differ from the start. It does not demand that they
  // stay equal; the game and the model must agree either way.
  bool changesNothing = false;
};

// Must stay above kCases, which copies it while being initialised: globals of one file are set up
// from top to bottom.
const std::vector<std::string> kOpen(11, "...........");

std::vector<std::string> With(std::vector<std::string> rows, std::initializer_list<std::tuple<int, int, char>> put) {
  // The rows run from the top and y counts from the bottom, so (5, 6) is the sixth character of
  // rows[4]. The rows came in by value, so kOpen itself stays empty for the next case.
  for (const auto& [x, y, c] : put) rows[10 - y][x] = c;
  return rows;
}

// The floors also use H, M, Y and T, which are not listed here, so a new letter must avoid them.
// Its object also needs a row in Write.
const std::map<char, int> kLetters = {
    {'g', kGuard}, {'a', kArcher}, {'p', kPatrol}, {'f', kFox}, {'s', kSnake}, {'z', kFled},
    {'1', 31},     {'2', 32},      {'3', 33},      {'4', 34},   {'5', 116},   {'6', 161},
    {'7', 165},    {'8', 167},     {'9', 168},     {'0', 214},  {'b', 23},    {'r', 24},
    {'j', 172},    {'t', 163},     {'R', 27},      {'e', 84},   {'c', 170},   {'n', 215},
};

void Write(test::Tower& t, const Case& c) {
  test::FloorArt art;
  art.floor = 1;
  // The hero goes in last and wins over anything a case put on (5, 5). PlayModel starts from the
  // same cell by number, so the two must move together.
  art.rows = With(c.floor, {{5, 5, 'H'}});
  art.more = kLetters;
  t.AddFloor(art);
  std::string objs;
  for (int id : {23, 24, 27, 31, 32, 33, 34, 84, 116, 161, 163, 165, 167, 168, 170, 172, 214, 215}) objs += ObjRow(id, 0);
  for (int id : {int{kGuard}, int{kArcher}, int{kPatrol}, int{kFox}, int{kSnake}, int{kFled}}) objs += ObjRow(id, 3);
  t.AddRows("mapObj", objs);
  namespace skill = ids::skill;
  // The patrol's row says 12 gold while its case speaks of 20, so a side that paid by the row
  // would part from one that paid by the rule.
  t.AddRows("monster", MonsterRow(1, test::kMonster, 50, 20, 5, 0, 7) +
                           MonsterRow(3, kGuard, 10, 1, 0, skill::DoorGuard, 0) +
                           MonsterRow(5, kArcher, 10, 1, 0, skill::Ranged, 0) +
                           MonsterRow(ids::monster::Patrol, kPatrol, 30, 5, 1, 0, 12) +
                           MonsterRow(7, kFox, 100, 20, 0, skill::Cunning, 3) +
                           MonsterRow(9, kSnake, 20, 15, 0, skill::Poison, 2) +
                           MonsterRow(ids::monster::FleesOnceA, kFled, 100, 12, 0, 0, 9));
  const int hero = test::kHero;
  // Pages 3 and 113 carry no number change, yet their cases require the numbers to move, so the
  // effect has to come from the page id itself. Page 500 leads to 501, which tests a conversation
  // of two pages.
  t.AddRows("story", StoryRow(3, hero, 0, 0) + StoryRow(113, hero, 0, 0) +
                         StoryRow(ids::page::CunningFled, hero, 0, 0) + StoryRow(StoryFlag::Monster19Fled, hero, 0, 0) +
                         StoryRow(500, hero, 1, 501) + StoryRow(501, 90, 3, 0));
  // Page 500 starts at change 1 (-30) and goes on to 2 (+5); page 501 starts at 3 (40) and goes on
  // to 4 (99).
  t.AddRows("numChange", NumRow(1, 4, -30, 2) + NumRow(2, 2, 5, 0) + NumRow(3, 9, 40, 4) + NumRow(4, 8, 99, 0));
  t.Write();
}

// A case that names no cell leaves x and y at 0, and the test turns that into a tap on (5, 6), the
// cell above the hero. An empty setup starts from the default numbers with no flags.
const Case kCases[] = {
    {"a red potion", With(kOpen, {{5, 6, '1'}}), {}},
    {"a blue gourd, walked to over two cells", With(kOpen, {{5, 7, '2'}}), {}, Case::Tap, 5, 7},
    {"the gems", With(kOpen, {{5, 6, '3'}}), {}},
    {"a defence gem", With(kOpen, {{5, 6, '4'}}), {}},
    {"the key bundle", With(kOpen, {{5, 6, '5'}}), {}},
    {"the demon staff", With(kOpen, {{5, 6, '6'}}), {}},
    {"the rake", With(kOpen, {{5, 6, '7'}}), {}},
    {"gold", With(kOpen, {{5, 6, '0'}}), {}},
    {"an antidote and a talisman", With(kOpen, {{5, 6, 'j'}}), {}},
    {"a flip talisman", With(kOpen, {{5, 6, 't'}}), {}},
    {"the mirror and the cloud set flags only", With(kOpen, {{5, 6, 'e'}, {5, 7, 'c'}}), {}, Case::Tap, 5, 7, true},
    {"a red door with its key", With(kOpen, {{5, 6, 'R'}}), [](rules::Numbers& n, auto&) { n.rk = 1; }},
    {"a yellow door without its key is not walked to", With(kOpen, {{5, 6, 'Y'}}), {}, Case::Tap, 5, 6, true},
    {"two door guards take half the life", With(kOpen, {{4, 6, 'g'}, {6, 6, 'g'}}), {}, Case::Tap, 5, 7},
    {"the middle shield halves their share", With(kOpen, {{4, 6, 'g'}, {6, 6, 'g'}}),
     [](rules::Numbers&, std::vector<int>& f) { f.push_back(StoryFlag::MiddleShield); }, Case::Tap, 5, 7},
    {"door guards at life below zero take nothing", With(kOpen, {{4, 6, 'g'}, {6, 6, 'g'}}),
     [](rules::Numbers& n, auto&) { n.hp = -9; }, Case::Tap, 5, 7, true},
    {"archers two cells away, poison and a scalding tile", With(kOpen, {{5, 8, 'a'}, {3, 6, 'a'}, {5, 7, 'T'}}),
     [](rules::Numbers& n, auto&) { n.du = 3; }, Case::Tap, 5, 7},
    {"the upper shield keeps the archers off", With(kOpen, {{5, 8, 'a'}, {3, 6, 'a'}}),
     [](rules::Numbers& n, std::vector<int>& f) {
       n.du = 3;
       f.push_back(StoryFlag::UpperShield);
     },
     Case::Tap, 5, 6, true},
    {"a fight won", With(kOpen, {{5, 6, 'M'}}), [](rules::Numbers& n, auto&) { n.at = 20; }},
    {"monster 12 pays 20 gold whatever its row", With(kOpen, {{5, 6, 'p'}}), {}},
    {"a cunning fox flees at a fifth", With(kOpen, {{5, 6, 'f'}}), [](rules::Numbers& n, auto&) { n.at = 30; },
     Case::Tap, 5, 6, true},
    {"with the rake the fox fights to the end", With(kOpen, {{5, 6, 'f'}}),
     [](rules::Numbers& n, std::vector<int>& f) {
       // Same floor and attack as the case before, so the flag alone decides how the fight ends.
       n.at = 30;
       f.push_back(StoryFlag::NineToothRake);
     }},
    {"monster 19 flees at half its life", With(kOpen, {{5, 6, 'z'}}), [](rules::Numbers& n, auto&) { n.at = 30; },
     Case::Tap, 5, 6, true},
    {"monster 19 back at half its life", With(kOpen, {{5, 6, 'z'}}),
     [](rules::Numbers& n, std::vector<int>& f) {
       n.at = 30;
       f.push_back(StoryFlag::Monster19Fled);
     }},
    {"a poisonous snake adds poison", With(kOpen, {{5, 6, 's'}}), [](rules::Numbers& n, auto&) { n.at = 30; }},
    {"page 3: Tang Seng joins", kOpen, {}, Case::Story, 3},
    {"page 113: attack +20", kOpen, {}, Case::Story, 113},
    {"a conversation's number chains", kOpen, [](rules::Numbers& n, auto&) { n.gold = 100; }, Case::Story, 500},
    {"the lead passes with its bonus", kOpen,
     [](rules::Numbers& n, std::vector<int>& f) {
       n.hp = 1200;
       f.push_back(StoryFlag::WuKongJoined);
     },
     Case::LeadRight},
    {"a flip talisman from the prop store", kOpen, [](rules::Numbers& n, auto&) { n.gold = 1700; }, Case::PropBuy, 3},
};

// PlayGame calls both of these before they are defined.
std::string Text(const rules::Numbers& n);
std::string PlayModel(const Case& c, const rules::Numbers& start, const std::vector<int>& flags);

// The leading semicolon matters: the test cuts there to get the numbers alone, so Text must never
// write one. Flags are sorted because the two sides may gather them in different orders.
std::string Where(int floor, int x, int y, std::vector<int> flags) {
  std::sort(flags.begin(), flags.end());
  std::string out = "; floor " + std::to_string(floor) + " (" + std::to_string(x) + ", " + std::to_string(y) + "); flags";
  for (int f : flags) out += " " + std::to_string(f);
  return out;
}

// What the game ends on (numbers, cell and story flags), and, played on the
// tables the game has loaded before it moves, what the model ends on.
std::string PlayGame(test::Tower& t, const Case& c, const rules::Numbers& start, const std::vector<int>& flags,
                     std::string& model) {
  // The game has to exist before the model plays, since PlayModel reads its tables through
  // ResSvc::Instance.
  test::Game game(t.root());
  model = PlayModel(c, start, flags);
  game.NewGame();
  game.root().startWnd->SetWndState(false);
  game.SettleTaps();
  SaveSys& s = *SaveSys::Instance;
  // Comes after NewGame, whose own starting numbers would otherwise replace those of the case.
  StoreNumbers(s, start);
  s.setLeaderIndex(start.leader);
  for (int f : flags) s.setStoryDate(f, 1);
  switch (c.kind) {
    case Case::Tap:
      game.TapCell(c.x, c.y);
      break;
    case Case::Story:
      StorySys::Instance->showStory(c.x);
      break;
    case Case::LeadRight:
      MapSys::Instance->mapWnd->onBtnRightLeaderClicked();
      break;
    case Case::PropBuy: {
      // The cast is unchecked: propStoreWnd must really be a PropStoreWnd. The good is selected
      // before the confirming click, which takes no argument and relies on the selection.
      auto* store = static_cast<PropStoreWnd*>(MapSys::Instance->propStoreWnd);
      store->SetWndState(true);
      store->setSelectIndex(c.x);
      store->onBtnSureClicked();
      break;
    }
  }
  // The game acts over many frames while the model settles at once; reading too early would catch
  // a walk or a fight half done.
  game.Wait(4);
  // Tap every page past, as a player would.
  for (int i = 0; i < 20; ++i) {
    // A page may be in either window. The loop taps at most twenty, so pages that lead round in a
    // circle cannot hang the test.
    StoryWnd* shown = StorySys::Instance->storyWnd->IsShown()        ? StorySys::Instance->storyWnd
                      : StorySys::Instance->storyWndRight->IsShown() ? StorySys::Instance->storyWndRight
                                                                     : nullptr;
    if (shown == nullptr) break;
    shown->onTapped();
    game.Frames(2);
  }
  std::vector<int> set;
  // An entry counts as a flag only at value 1, the value the setup above stores.
  for (const auto& [id, v] : s.m_storyDic) {
    if (v == 1) set.push_back(id);
  }
  return Text(NumbersOf(s)) + Where(s.i_curFloor, s.i_heroPosX, s.i_heroPosY, set);
}

// What the solver's model ends on, from the same start on the same tables.
std::string PlayModel(const Case& c, const rules::Numbers& start, const std::vector<int>& flags) {
  const solver::Tower tower(*ResSvc::Instance);
  solver::State s;
  // The leader comes along with the copied numbers. The floor keeps its default, which has to
  // agree with the floor 1 that Write builds.
  s.n = start;
  s.hx = 5;
  s.hy = 5;
  for (int f : flags) s.SetFlag(f);
  // g works on s itself: the page is handed over through s after this line, and the results are
  // read from s at the end.
  solver::Game g(tower, s, nullptr);
  switch (c.kind) {
    case Case::Tap: g.Tap(c.x, c.y); break;
    case Case::Story: s.leftPage = c.x; break;
    case Case::LeadRight: g.SwitchLeader(s.n.leader + 1); break;
    case Case::PropBuy: g.PropBuy(c.x); break;
  }
  // Each call settles one pending thing, such as the page left above, until nothing remains. This
  // is the model's counterpart to waiting and tapping pages past.
  while (g.SettleOne()) {
  }
  return Text(s.n) + Where(s.floor, s.hx, s.hy, s.flags);
}

// The comparison sees just what is written here, so a number added to rules::Numbers goes
// unchecked until it is added to this text.
std::string Text(const rules::Numbers& n) {
  return "life " + std::to_string(n.hp) + ", attack " + std::to_string(n.at) + ", defence " + std::to_string(n.df) +
         ", gold " + std::to_string(n.gold) + ", keys " + std::to_string(n.yk) + "/" + std::to_string(n.bk) + "/" +
         std::to_string(n.rk) + ", poison " + std::to_string(n.du) + ", antidotes " + std::to_string(n.jieDu) +
         ", talismans " + std::to_string(n.fanZhuan) + ", trust " + std::to_string(n.xinRen) + ", leader " +
         std::to_string(n.leader);
}

TEST(Rulebook, TheGameAndTheSolverEndOnTheSameNumbers) {
  for (const Case& c : kCases) {
    test::Tower t;
    Write(t, c);
    rules::Numbers start;
    std::vector<int> flags;
    // Calling an empty std::function throws, and many cases have no setup.
    if (c.setup) c.setup(start, flags);
    Case tap = c;
    // Works on a copy because the table is const. Since (0, 0) stands for "not given", no case can
    // tap that corner.
    if (tap.kind == Case::Tap && tap.x == 0 && tap.y == 0) tap.x = 5, tap.y = 6;
    std::string model;
    // Also fills model, so it must run before the comparison.
    const std::string game = PlayGame(t, tap, start, flags, model);
    EXPECT_EQ(game, model) << c.what;
    // Without this, two sides that both ignored the action would pass as agreeing. Only the part
    // before the semicolon is compared, so a mere step or a new flag does not count as a change.
    if (!c.changesNothing) {
      EXPECT_NE(game.substr(0, game.find(';')), Text(start)) << c.what << ": the numbers do not change";
    }
  }
}

}  // namespace
