// The solver's model against the game's rules on small cases, and the search
// and the greedy hero on fixture towers drawn as plans.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../TestSupport.h"
#include "../config/ConfigFixture.h"
#include "Solver.h"

namespace {

using rules::Fight;

TEST(SolverFight, OutcomesOfTheAutomaticBattle) {
  constexpr int kNone = INT_MIN;
  struct Case {
    const char* what;
    int hp, at, df, mHp, mAt, mDf, escapeAt;
    Fight::Outcome outcome;
    int exchanges, hpAfter;
  };
  const Case cases[] = {
      {"four blows, three answered", 500, 30, 10, 100, 20, 5, kNone, Fight::Win, 4, 470},
      {"a blow to exactly 0 is not answered", 500, 30, 10, 50, 20, 5, kNone, Fight::Win, 2, 490},
      {"neither side can hurt: refused at once", 500, 10, 10, 100, 10, 10, kNone, Fight::Lose, 0, 500},
      {"the hero cannot hurt it", 100, 10, 10, 100, 20, 10, kNone, Fight::Lose, 10, 0},
      {"the hero falls before the monster", 25, 30, 10, 100, 20, 5, kNone, Fight::Lose, 3, -5},
      {"cunning: flees at a fifth, life kept", 500, 30, 10, 100, 20, 0, 20, Fight::Escape, 3, 500},
      {"killed rather than fled when the blow reaches 0", 500, 50, 10, 100, 20, 0, 20, Fight::Win, 2, 490},
      {"dies before it can flee", 15, 30, 10, 100, 20, 0, 20, Fight::Lose, 2, -5},
      {"huge numbers do not overflow", INT_MAX, INT_MAX, 0, INT_MAX, INT_MAX, -5, kNone, Fight::Win, 1, INT_MAX},
  };
  for (const Case& c : cases) {
    rules::FightStart start;
    start.monsterHp = c.mHp;
    start.stalemate = c.at <= c.mDf && c.mAt <= c.df;
    rules::Flights flights;
    if (c.escapeAt != kNone) flights.way[flights.count++] = {0, c.escapeAt, false};
    const Fight f = rules::ResolveFight(c.hp, c.at, c.df, start, c.mAt, c.mDf, flights);
    EXPECT_EQ(f.outcome, c.outcome) << c.what;
    EXPECT_EQ(f.exchanges, c.exchanges) << c.what;
    EXPECT_EQ(f.hpAfter, c.hpAfter) << c.what;
  }
}

// The routes the game's search takes, ties and all.
TEST(SolverRoute, TheGamesRoutes) {
  using Route = std::vector<std::pair<int, int>>;
  struct Case {
    int sx, sy, tx, ty;
    std::vector<std::pair<int, int>> walls;
    Route route;
  };
  const Case cases[] = {
      {5, 5, 7, 7, {}, {{6, 5}, {7, 5}, {7, 6}, {7, 7}}},
      {5, 5, 3, 3, {}, {{4, 5}, {4, 4}, {4, 3}, {3, 3}}},
      {5, 5, 3, 7, {}, {{4, 5}, {3, 5}, {3, 6}, {3, 7}}},
      {5, 5, 7, 5, {{6, 4}, {6, 5}, {6, 6}}, {{5, 4}, {5, 3}, {6, 3}, {7, 3}, {7, 4}, {7, 5}}},
      // Cells are never opened again, so this one takes 9 steps where 7 would do.
      {6, 9, 0, 10, {{1, 10}}, {{5, 9}, {4, 9}, {4, 10}, {3, 10}, {2, 10}, {2, 9}, {1, 9}, {0, 9}, {0, 10}}},
  };
  for (const Case& c : cases) {
    solver::FloorView v;
    v.cover.fill(-1);
    v.anchor.fill(-1);
    v.blocked.fill(false);
    for (auto [x, y] : c.walls) v.blocked[solver::CellIndex(x, y)] = true;
    const solver::Walk w = solver::FindRoute(v, c.sx, c.sy, c.tx, c.ty);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.route, c.route) << "to (" << c.tx << ", " << c.ty << ")";
  }
}

// A tower drawn as plans (their last line is row 0; nothing above the top
// line) with the fixture towers' builder, and a few extra rows.
class SolverTower : public cfgtest::ConfigTest {
 protected:
  struct Extra {
    std::string monsters, stories, triggers, teleporters;
  };
  void Load(const std::map<int, std::vector<std::string>>& plans, const Extra& extra = {}) {
    files_ = std::make_unique<test::Tower>();
    for (const auto& [floor, rows] : plans) {
      test::FloorArt art;
      art.floor = floor;
      art.rows.assign(11 - rows.size(), std::string(11, ' '));
      for (const std::string& row : rows) art.rows.push_back(row + std::string(11 - row.size(), ' '));
      // Besides the builder's own: a red potion, a red gem, the flip talisman and the gate.
      art.more = {{'r', 31}, {'A', 33}, {'t', 163}, {'E', 216}, {'$', 214}, {'P', 100}};
      files_->AddFloor(art);
    }
    files_->AddRows("mapObj",
                    "<i id=\"31\"><type>0</type><prefab>med_red</prefab><width>1</width><height>1</height></i>"
                    "<i id=\"33\"><type>0</type><prefab>gem_red</prefab><width>1</width><height>1</height></i>"
                    "<i id=\"163\"><type>0</type><prefab>talisman</prefab><width>1</width><height>1</height></i>"
                    "<i id=\"216\"><type>0</type><prefab>end_gate</prefab><width>1</width><height>1</height></i>"
                    "<i id=\"214\"><type>0</type><prefab>gold</prefab><width>1</width><height>1</height></i>"
                    "<i id=\"100\"><type>6</type><prefab>shop</prefab><width>1</width><height>1</height></i>");
    files_->AddRows("monster", extra.monsters);
    files_->AddRows("story", extra.stories);
    files_->AddRows("storyTrigger", extra.triggers);
    files_->AddRows("teleporter", extra.teleporters);
    files_->Write();
    test::UseTables(E(), files_->root() + "/ResCfgs");
    svc.InitSvc();
    tower_ = std::make_unique<solver::Tower>(svc);
  }
  // Two floors: a monster too strong until the monk's page on floor 2
  // raises the attack.
  void LoadMonkTower() {
    Extra extra;
    extra.monsters = "<m id=\"1\"><mapObjId>40</mapObjId><hp>30</hp><at>30</at><df>14</df><dead_gold>5</dead_gold></m>";
    extra.stories = "<s id=\"1000\"><speakerId>90</speakerId><words>w</words><numChangeId>0</numChangeId></s>";
    extra.triggers = "<t id=\"1\"><floor>2</floor><posX>2</posX><posY>1</posY><storyId>1000</storyId></t>";
    extra.teleporters =
        "<t id=\"1\"><fromFloor>1</fromFloor><fromPosX>9</fromPosX><fromPosY>0</fromPosY><targetFloor>2</targetFloor>"
        "<targetPosX>0</targetPosX><targetPosY>0</targetPosY></t>"
        "<t id=\"2\"><fromFloor>2</fromFloor><fromPosX>0</fromPosX><fromPosY>1</fromPosY><targetFloor>1</targetFloor>"
        "<targetPosX>8</targetPosX><targetPosY>0</targetPosY></t>";
    Load({{1, {"###########", "EM..H....S#"}}, {2, {"S#N########", "H...A######"}}}, extra);
  }
  std::unique_ptr<test::Tower> files_;
  std::unique_ptr<solver::Tower> tower_;
};

// One key, two doors: the nearer one hides only a potion.
TEST_F(SolverTower, TheSearchKeepsTheKeyTheGreedyHeroSpends) {
  Load({{1, {"###########", "EY..HkYr###"}}});
  solver::Solver s(*tower_);
  const auto greedy = s.Greedy(s.NewGame());
  EXPECT_LT(greedy.final.ending, 0);
  EXPECT_EQ(greedy.final.n.hp, 650);  // it took the potion behind the near door

  const auto rep = s.Search(s.NewGame());
  EXPECT_TRUE(rep.exhausted);
  ASSERT_EQ(rep.endings.size(), 1u);
  const auto& plan = rep.endings[0];
  EXPECT_EQ(plan.ending, 2);
  EXPECT_EQ(plan.final.n.hp, 500);
  EXPECT_EQ(plan.final.hx, 0);
  const auto& lines = plan.script.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "press LobbyScene.onBtnNewClicked");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("tap-cell", 0) == 0; }),
            3);  // the key, the far door, the gate
  const std::string text = solver::ScriptText(plan, "fixture");
  EXPECT_NE(text.find("# expect ending 2\n"), std::string::npos);
  EXPECT_NE(text.find("# expect i_hp 500 "), std::string::npos);
}

// A monster too strong until the gem behind it on the other floor is taken;
// the monk's page raises the attack once. Fights, stairs and pages together.
TEST_F(SolverTower, StairsPagesAndAFightWonOnlyWhenStrongEnough) {
  LoadMonkTower();
  solver::Solver s(*tower_);
  const auto rep = s.Search(s.NewGame());
  ASSERT_EQ(rep.endings.size(), 1u);
  const auto& plan = rep.endings[0];
  // Attack 17 against defence 14: 10 blows, 9 answered with 20 each (with
  // attack 15 it would take 30 blows and more life than the hero has).
  EXPECT_EQ(plan.final.n.at, 17);
  EXPECT_EQ(plan.final.n.hp, 500 - 9 * 20);
  EXPECT_TRUE(plan.final.Flag(1000));
  EXPECT_EQ(plan.final.n.gold, 5);
  EXPECT_EQ(plan.final.floor, 1);
}

// A search stopped part way and resumed from its state as text ends where
// the whole search ends: the text keeps everything a later move reads.
TEST_F(SolverTower, AResumedSearchEndsAsTheWholeOne) {
  LoadMonkTower();
  solver::Solver s(*tower_);
  const auto whole = s.Search(s.NewGame());
  ASSERT_EQ(whole.endings.size(), 1u);
  const auto& plan = whole.endings[0];
  ASSERT_GE(plan.moves.size(), 3u);
  solver::State mid = s.NewGame();
  for (size_t i = 0; i < 2; ++i) mid = s.Apply(mid, plan.moves[i], nullptr).s;
  ASSERT_TRUE(mid.Flag(1000));  // the page read on floor 2 must survive the text

  solver::State back;
  ASSERT_TRUE(solver::ReadStateText(solver::StateText(mid), back));
  EXPECT_EQ(solver::StateText(back), solver::StateText(mid));
  const auto rest = s.Search(back);
  ASSERT_EQ(rest.endings.size(), 1u);
  EXPECT_EQ(rest.endings[0].final.n, plan.final.n);
  EXPECT_NE(rest.endings[0].script.Lines().front(), "press LobbyScene.onBtnNewClicked");

  solver::State bad;
  EXPECT_FALSE(solver::ReadStateText("numbers 1 2 three\n", bad));
}

// The gate stands in a room without a door: only the talisman's flip from
// the far corner of the hero's room lands beside it.
TEST_F(SolverTower, AFlipIntoARoomWithoutADoor) {
  Load({{1, {"###########", ".Ht######E."}}});
  solver::Solver s(*tower_);
  EXPECT_LT(s.Greedy(s.NewGame()).final.ending, 0);
  const auto rep = s.Search(s.NewGame());
  ASSERT_EQ(rep.endings.size(), 1u);
  EXPECT_EQ(rep.endings[0].final.n.fanZhuan, 0);
  const auto& lines = rep.endings[0].script.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "press MapWnd.onBtnLeftRightClicked"), lines.end());
}

// The stairs behind one door and a potion behind another: with one key the
// potion's door shuts the way up for good, with a key for each door no order
// does. The trap found is the soonest, and its way replays to it.
TEST_F(SolverTower, NoReturnFindsTheKeySpentOnTheWrongDoor) {
  const std::string teleporters =
      "<t id=\"1\"><fromFloor>1</fromFloor><fromPosX>0</fromPosX><fromPosY>0</fromPosY><targetFloor>2</targetFloor>"
      "<targetPosX>1</targetPosX><targetPosY>0</targetPosY></t>"
      "<t id=\"2\"><fromFloor>2</fromFloor><fromPosX>0</fromPosX><fromPosY>0</fromPosY><targetFloor>1</targetFloor>"
      "<targetPosX>2</targetPosX><targetPosY>0</targetPosY></t>";
  struct Case {
    const char* floor1;
    bool trapped;
  };
  for (const Case& c : {Case{"SY.kH.Yr###", true}, Case{"SY.kHkYr###", false}}) {
    SCOPED_TRACE(c.floor1);
    Extra extra;
    extra.teleporters = teleporters;
    Load({{1, {"###########", c.floor1}}, {2, {"###########", "SH.r#######"}}}, extra);
    solver::Solver s(*tower_);
    const auto rep = s.CheckNoReturn(s.NewGame(), 2);
    EXPECT_TRUE(rep.exhausted);
    EXPECT_GT(rep.reachedGoal, 0u);
    ASSERT_EQ(rep.trap.has_value(), c.trapped);
    if (!c.trapped) continue;
    EXPECT_EQ(rep.trap->s.floor, 1);
    EXPECT_EQ(rep.trap->s.n.yk, 0);
    EXPECT_EQ(rep.trap->s.n.hp, 650);  // the potion taken, the stairs' door shut
    solver::State replayed = s.NewGame();
    for (const auto& m : rep.trap->moves) replayed = s.Apply(replayed, m, nullptr).s;
    EXPECT_EQ(replayed.n, rep.trap->s.n);
  }
}

// The gate lies behind a monster the hero beats only with the attack the
// store sells: the search buys it; a hero who buys only life cannot, nor
// one who walks straight at the gate past the gold.
TEST_F(SolverTower, TheStoresAttackIsWhatOnlyTheSearchBuys) {
  Extra extra;
  extra.monsters = "<m id=\"1\"><mapObjId>40</mapObjId><hp>30</hp><at>30</at><df>15</df></m>";
  Load({{1, {"#######", "P$H.ME#"}}}, extra);
  const auto rep = solver::Solver(*tower_).Search(solver::Solver(*tower_).NewGame());
  ASSERT_EQ(rep.endings.size(), 1u);
  EXPECT_EQ(rep.endings[0].final.n.at, 18);

  solver::Solver::Options lifeOnly;
  lifeOnly.lifeOnly = true;
  const solver::Solver life(*tower_, lifeOnly);
  const auto none = life.Search(life.NewGame());
  EXPECT_TRUE(none.endings.empty());
  EXPECT_TRUE(none.exhausted);

  const solver::Solver s(*tower_);
  const auto straight = s.Shortest(s.NewGame());
  EXPECT_LT(straight.final.ending, 0);
  EXPECT_EQ(straight.final.n.gold, 0);
  EXPECT_NE(straight.stop.find("no way"), std::string::npos) << straight.stop;
}

}  // namespace
