// Monsters as fought, battles and the monster information window.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "ads/AdsSvc.h"
#include "battle/BattleSys.h"
#include "battle/MonsterInfoWnd.h"
#include "battle/MonsterSys.h"
#include "rules/FightCheck.h"
#include "rules/Monsters.h"
#include "config/ResSvc.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "app/Automation.h"
#include "app/GameRoot.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StorySys.h"
#include "story/StoryWnd.h"
#include "TestSupport.h"

namespace {

// One object to place on a floor: its cell and its map object id, which is not the monster's id
// (the slime is object 50 but monster 1).
struct Obj {
  int x, y, id;
};

// A floor of plain tiles with the hero and the given objects; rows in the
// order of the cells (y, then x), so the floor's object list follows it.
void AddObjFloor(test::Tower& tower, int floor, int hx, int hy, const std::vector<Obj>& objs) {
  std::ostringstream out;
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 11; ++x) {
      // Entries of objs are applied after the hero, so an object on the hero's cell replaces the
      // hero, and of two entries for one cell the later one wins.
      int obj = x == hx && y == hy ? test::kHero : 0;
      for (const Obj& o : objs) {
        if (o.x == x && o.y == y) obj = o.id;
      }
      // Ids leave room for 1000 rows per floor, of which 121 are used, so floors cannot collide:
      // floor 1, cell (1, 1) gives 101 * 1000 + 11 + 1 + 1 = 101013.
      out << "<row id=\"" << (floor + 100) * 1000 + y * 11 + x + 1 << "\"><floor>" << floor << "</floor><posX>" << x
          << "</posX><posY>" << y << "</posY><objId>" << obj << "</objId><landId>1</landId></row>\n";
    }
  }
  tower.AddRows("map", out.str());
}

// Builds one row of the monster table. The text goes in as it is, without XML escaping, so names
// must not contain markup characters. A story or change of 0 means that the death opens no page or
// starts no chain of its own.
std::string MonsterRow(int id, const char* name, int mapObj, int hp, int at, int df, int skill, int gold,
                       int story = 0, int change = 0) {
  std::ostringstream o;
  o << "<m id=\"" << id << "\"><name>" << name << "</name><mapObjId>" << mapObj << "</mapObjId><hp>" << hp
    << "</hp><at>" << at << "</at><df>" << df << "</df><skillId>" << skill << "</skillId><dead_gold>" << gold
    << "</dead_gold><dead_story>" << story << "</dead_story><dead_mapChange>" << change << "</dead_mapChange></m>\n";
  return o.str();
}

// Builds one row of the map object table, always one cell in size; the type decides whether the
// object counts as a monster.
std::string MapObjRow(int id, int type, const char* prefab) {
  std::ostringstream o;
  o << "<o id=\"" << id << "\"><name>o" << id << "</name><type>" << type << "</type><prefab>" << prefab
    << "</prefab><width>1</width><height>1</height></o>\n";
  return o.str();
}

// Map objects of the monsters below.
enum : int {
  kSlime = 50,      // monster 1, plain
  kFollower2 = 51,  // monster 2
  kLeader = 52,     // monster 30, leader
  kRising = 53,     // monster 12, numbers by floor
  kTrusting = 54,   // monster 75, weakened by trust
  kFox = 55,        // monster 7, cunning
  kSnake = 56,      // monster 6, poison
  kStory19 = 57,    // monster 19
  kStory50 = 58,    // monster 50
  kFollower4 = 59,  // monster 4
  kLeader63 = 60,   // monster 63, a follower id that is itself a leader
  kTwice = 61,      // named by monsters 90 and 91
  kPoor = 62,       // monster 9, no gold
  kGuard = 63,      // monster 8, hard to hurt
  kScripted = 64,   // monster 40, its own map change
  kHiddenOne = 77,  // monster 77, listed by the mirror on floor 12
  kCover = 212,     // what hides it
};

test::Tower& Tower() {
  static test::Tower* t = [] {
    auto* tower = new test::Tower();
    std::string objs;
    for (auto [id, prefab] : std::vector<std::pair<int, const char*>>{
             {kSlime, "m_slime"}, {kFollower2, "m_bat"}, {kLeader, "m_bull"}, {kRising, "m_stone"},
             {kTrusting, "m_skeleton"}, {kFox, "m_fox"}, {kSnake, "m_snake"}, {kStory19, "m_bull"},
             {kStory50, "m_bull"}, {kFollower4, "m_bat"}, {kLeader63, "m_bull"}, {kTwice, "m_slime"},
             {kPoor, "m_slime"}, {kGuard, "m_stone"}, {kScripted, "m_skeleton"}, {kHiddenOne, "m_fox"}}) {
      objs += MapObjRow(id, OT_Monster, prefab);
    }
    objs += MapObjRow(kCover, OT_Null, "key_yellow");
    tower->AddRows("mapObj", objs);
    tower->AddRows("monster",
                   MonsterRow(1, "青泥怪", kSlime, 100, 20, 5, 0, 10) + MonsterRow(2, "蝙蝠", kFollower2, 50, 30, 4, 0, 6) +
                       MonsterRow(30, "牛魔", kLeader, 300, 60, 20, ids::skill::Leader, 40) +
                       MonsterRow(ids::monster::Patrol, "石精", kRising, 70, 30, 8, 0, 3) +
                       MonsterRow(ids::monster::TrustWeakened, "白骨", kTrusting, 1000, 77, 33, 0, 9) +
                       MonsterRow(7, "狐狸精", kFox, 100, 20, 5, ids::skill::Cunning, 12) +
                       MonsterRow(6, "毒蛇精", kSnake, 100, 20, 5, ids::skill::Poison, 0) +
                       MonsterRow(ids::monster::FleesOnceA, "黑熊", kStory19, 100, 20, 5, 0, 5) +
                       MonsterRow(ids::monster::FleesOnceB, "黄袍", kStory50, 100, 20, 5, 0, 5) +
                       MonsterRow(4, "小妖", kFollower4, 40, 25, 3, 0, 4) +
                       MonsterRow(63, "头目", kLeader63, 90, 35, 9, ids::skill::Leader, 8) +
                       MonsterRow(90, "先", kTwice, 1, 1, 1, 3, 1) +
                       MonsterRow(91, "后", kTwice, 1, 1, 1, ids::skill::Ranged, 1) +
                       MonsterRow(9, "穷鬼", kPoor, 100, 20, 5, 0, 0) +
                       MonsterRow(8, "石卫", kGuard, 100, 20, 10, 0, 3) +
                       MonsterRow(40, "守将", kScripted, 10, 1, 0, 0, 0, 0, 300) +
                       MonsterRow(77, "隐妖", kHiddenOne, 10, 10, 10, 2, 1));
    // The pages a fleeing monster opens.
    tower->AddRows("story",
                   "<s id=\"315\"><speakerId>55</speakerId><words>狐狸精逃走了</words><numChangeId>0</numChangeId>"
                   "<mapChangeId>0</mapChangeId><nextStoryId>0</nextStoryId><selectId>0</selectId></s>\n"
                   "<s id=\"46\"><speakerId>57</speakerId><words>黑熊逃走了</words><numChangeId>0</numChangeId>"
                   "<mapChangeId>0</mapChangeId><nextStoryId>0</nextStoryId><selectId>0</selectId></s>\n"
                   "<s id=\"167\"><speakerId>58</speakerId><words>黄袍逃走了</words><numChangeId>0</numChangeId>"
                   "<mapChangeId>0</mapChangeId><nextStoryId>0</nextStoryId><selectId>0</selectId></s>\n");
    tower->AddRows("mapchange",
                   "<c id=\"300\"><floor>9</floor><posX>0</posX><posY>0</posY><old_ObjId>0</old_ObjId>"
                   "<new_ObjId>22</new_ObjId><nextMapChangId>0</nextMapChangId></c>\n"
                   "<c id=\"167\"><floor>9</floor><posX>1</posX><posY>0</posY><old_ObjId>0</old_ObjId>"
                   "<new_ObjId>22</new_ObjId><nextMapChangId>0</nextMapChangId></c>\n");
    AddObjFloor(*tower, 1, 5, 5,
                {{1, 1, kSlime}, {2, 1, kSnake}, {3, 1, kFox}, {4, 1, kStory19}, {5, 1, kStory50},
                 {6, 1, kPoor}, {7, 1, kGuard}, {8, 1, kFollower4}, {9, 1, kTwice}});
    AddObjFloor(*tower, 2, 5, 5, {{1, 1, kLeader}, {2, 1, kFollower4}, {3, 1, kFollower2}});
    AddObjFloor(*tower, 3, 5, 5, {{1, 1, kLeader}, {2, 1, kLeader63}, {3, 1, kFollower4}});
    AddObjFloor(*tower, 9, 5, 5, {{6, 9, kScripted}, {3, 3, kSlime}});
    AddObjFloor(*tower, 12, 5, 5,
                {{0, 0, kSlime}, {1, 0, kSnake}, {2, 0, kSlime}, {3, 0, kSlime}, {4, 0, kGuard}, {1, 3, kCover}});
    AddObjFloor(*tower, 13, 5, 5, {});
    tower->Write();
    return tower;
  }();
  return *t;
}

// A new game on the fixture tower, on the given floor, opening window gone.
struct BattleGame {
  // The opening window is closed before any floor change. The log is drained last, so a test that
  // compares the next TakeLog() sees only the lines it caused itself.
  explicit BattleGame(int floor = 1, eng::Vec2 screen = {1920, 1080}) : game(Tower().root(), screen) {
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    if (floor != 1) GoTo(floor);
    game.SettleTaps();
    game.engine().TakeLog();
  }
  void GoTo(int floor) {
    MapSys::Instance->changeFloor(floor);
    game.Frames(1);
  }
  // The accessors read the singletons anew on each call, so they always speak of the game that is
  // current at that moment.
  SaveSys& save() { return *SaveSys::Instance; }
  MapController& mc() { return *MapController::Instance; }
  BattleWnd& battle() { return *BattleSys::Instance->battleWnd; }
  std::shared_ptr<MapObjDate> At(int x, int y) { return mc().getObjDateFormPos(save().i_curFloor, x, y); }
  // Looks up the object on the current floor and starts the battle at once, without running a
  // frame. The assertion leaves only this helper when the cell is empty; the calling test goes on,
  // so its later checks fail as well.
  void Fight(int x, int y) {
    auto obj = At(x, y);
    ASSERT_TRUE(obj) << x << "," << y;
    BattleSys::Instance->showBattle(obj);
  }
  void Hero(int hp, int at, int df) {
    save().setHpNum(hp);
    save().setAtNum(at);
    save().setDfNum(df);
  }
  // Compares whole lines, so a changed character or asterisk in a log message makes this false.
  bool Logged(const std::string& line) {
    const auto& log = game.engine().AllLog();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  // Whether the dialogue window shows the page.
  bool StoryOpened(int storyId) {
    const StoryWnd* w = StorySys::Instance->storyWnd;
    // The page pointer is tested before its id is read, and a page counts only while the window is
    // shown.
    return w->IsShown() && w->m_cfgStory && w->m_cfgStory->Id == storyId;
  }
  // Takes the snapshot the automation's "state" command is built on, directly from the running
  // game; the runner's two streams are discarded.
  nlohmann::ordered_json State() {
    std::ostringstream out, err;
    ScriptRunner runner(game.root(), out, err);
    return runner.State();
  }
  test::Game game;
};

// --- Monster data ---------------------------------------------------------------

// The estimate as a loop over the blows, in 64 bits so that it stays exact
// where 32-bit arithmetic would overflow.
int64_t LoopPrice(int64_t hp, int64_t at, int64_t df, int64_t heroAt, int64_t heroDf) {
  // Equal attack and defence already means no damage, hence >= and not >.
  if (df >= heroAt) return -1;
  // Life left after the hero's first blow, since the hero strikes first. Below 1 the monster is
  // dead before it can answer.
  int64_t rest = hp + df - heroAt;
  if (rest < 1) return 0;
  int64_t loss = 0;
  do {
    // Each pass is one answer followed by the hero's next blow, so the killing blow is never
    // answered. With 100 life, defence 5 and attack 20 against 30 and 10, rest runs 75, 50, 25, 0
    // and the loss 10, 20, 30. The max keeps a weak attack from healing the hero: 9 against 10
    // costs 0, not -1.
    loss += std::max<int64_t>(0, at - heroDf);
    rest -= heroAt - df;
  } while (rest > 0);
  return loss;
}

TEST(MonsterData, TheLossEstimateInClosedFormEqualsTheLoop) {
  struct Case {
    int hp, at, df, heroAt, heroDf;
  };
  const Case cases[] = {
      {100, 20, 5, 30, 10},  // four hero blows, three back: 30
      {100, 20, 30, 30, 10}, // cannot hurt it
      {25, 20, 5, 30, 10},   // one blow kills
      {26, 20, 5, 30, 10},   // one life left after the first blow
      {50, 20, 0, 25, 10},   // the second blow leaves exactly 0
      {51, 20, 0, 25, 10},   // ... and one more is needed
      {100, 10, 5, 30, 10},  // its attack does not pass the defence
      {100, 9, 5, 30, 10},
      {0, 20, 5, 30, 10},    // no life at all
      {-1, 20, 5, 30, 10},
      {100, 20, 29, 30, 10}, // a blow of 1
      {100, 20, -5, -4, 10}, // negative numbers, still hurting
      {1000000, 7, 0, 1, 3},
      {1000000, INT_MAX, 0, 1, INT_MIN},  // each blow back is near 2^32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hp << " " << c.at << " " << c.df << " vs " << c.heroAt << " " << c.heroDf);
    const int64_t loop = LoopPrice(c.hp, c.at, c.df, c.heroAt, c.heroDf);
    EXPECT_EQ(rules::KillPrice(c.hp, c.at, c.df, c.heroAt, c.heroDf), std::clamp<int64_t>(loop, INT_MIN, INT_MAX));
  }
  EXPECT_EQ(rules::KillPrice(100, 20, 5, 30, 10), 30);
  EXPECT_EQ(rules::KillPrice(100, 20, 30, 30, 10), -1);
  EXPECT_EQ(rules::KillPrice(25, 20, 5, 30, 10), 0);
  // Too long for the loop: two billion life against a blow of 1.
  EXPECT_EQ(rules::KillPrice(INT_MAX, 2, 0, 1, 1), INT_MAX - 1);
  EXPECT_EQ(rules::KillPrice(2000000000, 1, 0, 1, 1), 0);
  EXPECT_EQ(rules::KillPrice(INT_MAX, INT_MAX, 0, 1, INT_MIN), INT_MAX);  // clamped
  EXPECT_EQ(rules::KillPrice(INT_MAX, 0, INT_MIN, INT_MAX, 0), 0);
  EXPECT_EQ(rules::KillPrice(INT_MAX, 5, INT_MIN, INT_MIN, 0), -1);
}

TEST(MonsterData, NumbersAsFoughtOnTheFloor) {
  BattleGame g;
  MonsterSys& ms = *MonsterSys::Instance;
  struct Rising {
    int floor, hp, at, df;
  };
  for (const Rising& r : {Rising{7, 70, 30, 8}, Rising{6, 160, 70, 19}, Rising{10, 200, 90, 21},
                          Rising{16, 400, 100, 80}, Rising{40, 1200, 260, 210}, Rising{65, 1300, 450, 300}}) {
    SCOPED_TRACE(r.floor);
    g.save().i_curFloor.Store(r.floor);
    const CfgMonster m = ms.getMonsterDate(12);
    EXPECT_EQ(std::tie(m.hp, m.at, m.df, m.dead_gold), std::make_tuple(r.hp, r.at, r.df, 20));
  }
  g.save().i_curFloor.Store(1);

  struct Trust {
    int trust, hp, at, df;
  };
  for (const Trust& t : {Trust{0, 1000, 77, 33}, Trust{30, 700, 53, 23}, Trust{100, 0, 0, 0},
                         Trust{150, -500, -38, -16},
                         // Far beyond the range: life clamped, the rest as single precision rounds them.
                         Trust{INT_MIN, INT_MAX, 1653562368, 708669632}}) {
    SCOPED_TRACE(t.trust);
    g.save().i_xinRenNum.Store(t.trust);
    const CfgMonster m = ms.getMonsterDate(75);
    EXPECT_EQ(std::tie(m.hp, m.at, m.df), std::tie(t.hp, t.at, t.df));
  }
  // The table row itself never changes.
  EXPECT_EQ(ResSvc::Instance->GetMonsterCfg(75)->hp, 1000);
  g.save().i_xinRenNum.Store(0);

  // Followers grow with the leaders on the floor; gold never does, and a
  // leader with a follower's id stays as it is.
  struct Led {
    int floor, monster, factor;
  };
  for (const Led& l : {Led{1, 4, 1}, Led{2, 4, 2}, Led{2, 2, 2}, Led{2, 30, 1}, Led{3, 4, 3}, Led{3, 63, 1}}) {
    SCOPED_TRACE(testing::Message() << "floor " << l.floor << " monster " << l.monster);
    g.GoTo(l.floor);
    const auto row = ResSvc::Instance->GetMonsterCfg(l.monster);
    const CfgMonster m = ms.getMonsterDate(l.monster);
    EXPECT_EQ(ms.getCurMapLeaderMonsterCount(), l.floor);
    EXPECT_EQ(std::tie(m.hp, m.at, m.df, m.dead_gold),
              std::make_tuple(row->hp * l.factor, row->at * l.factor, row->df * l.factor, row->dead_gold));
  }
}

TEST(MonsterData, LookupsSkillsAndMissingRows) {
  BattleGame g;
  MonsterSys& ms = *MonsterSys::Instance;
  EXPECT_EQ(ms.getMonsterIdFormMapObjId(kTwice), 91);  // the later row wins
  EXPECT_EQ(ms.getMonsterIdFormMapObjId(test::kWall), 0);
  // The skill follows the same choice of row as the id: 8 from monster 91, not 3 from monster 90.
  EXPECT_EQ(ms.getSkillIdFormMapObjId(kTwice), 8);
  EXPECT_EQ(ms.getSkillIdFormMapObjId(kFox), 11);
  EXPECT_EQ(ms.getSkillIdFormMapObjId(0), 0);
  EXPECT_EQ(ms.getSkillIdFormMapObjId(test::kWall), 0);

  EXPECT_EQ(ms.getMonsterSkillName(11), "狡猾");
  EXPECT_EQ(ms.getMonsterSkillIconUrl(10), "Img/UI/icon_yin");
  // Skill 0 and skill 7 share one icon, while ids beyond the range give an empty text instead of
  // an error.
  EXPECT_EQ(ms.getMonsterSkillIconUrl(0), ms.getMonsterSkillIconUrl(7));
  EXPECT_EQ(ms.getMonsterSkillIconUrl(7), "Img/UI/icon_wu");
  EXPECT_EQ(ms.getMonsterSkillName(12), "");
  EXPECT_EQ(ms.getMonsterSkillIconUrl(-1), "");

  // An id without a row: an empty record or -1, and one log line each.
  g.game.engine().TakeLog();
  const CfgMonster none = ms.getMonsterDate(999);
  EXPECT_EQ(std::tie(none.Id, none.hp, none.at, none.df), std::make_tuple(0, 0, 0, 0));
  // The same -1 as for a monster that cannot be hurt, so the result alone does not tell a missing
  // row; the log line does.
  EXPECT_EQ(ms.getKillMosterPrice(999), -1);
  EXPECT_EQ(g.game.engine().TakeLog(),
            (std::vector<std::string>{"monster row 999 not found", "monster row 999 not found"}));

  // The estimate follows the hero's numbers at the time of the call.
  g.Hero(500, 30, 10);
  EXPECT_EQ(ms.getKillMosterPrice(1), 30);
  // An attack of 5 only equals the slime's defence, so the estimate turns from 30 to -1.
  g.save().setAtNum(5);
  EXPECT_EQ(ms.getKillMosterPrice(1), -1);
}

// --- Battles ------------------------------------------------------------------------

TEST(Battle, CountsDownOneExchangeEveryTenthOfASecond) {
  BattleGame g;
  g.Hero(500, 30, 10);
  g.save().setLeaderIndex(3);
  g.Fight(1, 1);
  BattleWnd& b = g.battle();
  ASSERT_TRUE(b.IsShown());
  EXPECT_EQ(b.text_selfName.GetText(), "沙僧");
  EXPECT_EQ(b.img_self.GetPicture(), "Img/MapObj/shaseng01");
  EXPECT_EQ(b.text_enemyName.GetText(), "青泥怪");
  EXPECT_EQ(b.img_enemyHead.GetPicture(), "Img/MapObj/m_slime");
  EXPECT_EQ(b.text_enemyLife.GetText(), "100");
  EXPECT_EQ(b.text_selfLife.GetText(), "500");
  EXPECT_EQ(BattleSys::Instance->m_beforeBattleHp, 500);
  // The hero's numbers were copied: later changes do not reach the fight.
  g.save().setAtNum(1000);
  // Six frames make up a tenth of a second, so after five nothing may have happened yet, and the
  // sixth brings the first exchange.
  g.game.Frames(5);
  EXPECT_EQ(b.monsterCurHp, 100);
  g.game.Frames(1);
  // The copied attack of 30 takes 30 - 5 = 25; with the new attack of 1000 the monster would
  // already be dead. Its answer costs 20 - 10 = 10.
  EXPECT_EQ(b.text_enemyLife.GetText(), "75");
  EXPECT_EQ(b.text_selfLife.GetText(), "490");
  EXPECT_EQ(g.save().i_hp, 500);  // written back only at the end
  // Two more exchanges: 75 to 50 to 25.
  g.game.Frames(12);
  EXPECT_EQ(b.monsterCurHp, 25);
  EXPECT_TRUE(b.IsShown());
  // The fourth blow leaves exactly 0: won, without a blow back.
  g.game.Frames(6);
  EXPECT_FALSE(b.IsShown());
  // Three answers of 10 each: 500 - 30 = 470.
  EXPECT_EQ(g.save().i_hp, 470);
  EXPECT_EQ(g.save().i_gold, 10);
  EXPECT_EQ(g.game.root().tishiWnd->text_TiShi.GetText(), "成功击杀【青泥怪】， 获得钱币 +10");
  EXPECT_EQ(g.mc().getMapObjId(1, 1, 1), 0);
  // The win is also recorded as a map change for the cell; an empty upObj stands for a cell that
  // was cleared.
  ASSERT_FALSE(MapSys::Instance->changeDate.empty());
  const auto& change = *MapSys::Instance->changeDate.back();
  EXPECT_EQ(std::tie(change.floor, change.posX, change.posY), std::make_tuple(1, 1, 1));
  EXPECT_FALSE(change.upObj);
}

TEST(Battle, Outcomes) {
  enum Outcome { Won, Lost, Fled, Stalemate };
  struct Case {
    const char* name;
    int x;                 // the monster's cell on floor 1 (y = 1)
    int hp, at, df;        // the hero
    std::vector<int> flags;
    Outcome outcome;
    int hpAfter, goldAfter, duAfter;
    bool objectStays;
    int storyShown;        // 0: none
  };
  const Case cases[] = {
      {"lost: the hero's life runs out", 7, 25, 10, 10, {}, Lost, -5, 0, 0, true, 0},
      {"stalemate: neither can hurt the other", 7, 500, 10, 20, {}, Stalemate, 500, 0, 0, true, 0},
      {"poison is added on a loss", 2, 30, 5, 10, {}, Lost, 0, 0, 2, true, 0},
      {"no poison in a stalemate", 2, 30, 5, 20, {}, Stalemate, 30, 0, 0, true, 0},
      {"poison is added on a win too", 2, 500, 30, 10, {}, Won, 470, 0, 2, false, 0},
      {"no gold, no prompt", 6, 500, 30, 10, {}, Won, 470, 0, 0, false, 0},
      {"the fox flees at a fifth", 3, 500, 15, 10, {}, Fled, 500, 0, 0, false, 315},
      {"the rake keeps the fox", 3, 500, 15, 10, {316}, Won, 410, 12, 0, false, 0},
      {"19 flees at half", 4, 500, 15, 10, {}, Fled, 500, 0, 0, true, 46},
      {"19 comes back at half life", 4, 500, 15, 10, {46}, Won, 460, 5, 0, false, 0},
      {"50 flees at half", 5, 500, 15, 10, {}, Fled, 500, 0, 0, true, 167},
      {"50 comes back at half life", 5, 500, 15, 10, {167}, Won, 460, 5, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleGame g;
    g.Hero(c.hp, c.at, c.df);
    for (int f : c.flags) g.save().setStoryDate(f, 1);
    g.Fight(c.x, 1);
    if (c.outcome == Stalemate) {
      EXPECT_FALSE(g.battle().IsShown());
      EXPECT_TRUE(BattleSys::Instance->failedWnd->IsShown());
    }
    g.game.Wait(3);
    EXPECT_FALSE(g.battle().IsShown());
    EXPECT_EQ(BattleSys::Instance->failedWnd->IsShown(), c.outcome == Lost || c.outcome == Stalemate);
    EXPECT_EQ(g.Logged("*************** battleFail ********************"),
              c.outcome == Lost || c.outcome == Stalemate);
    EXPECT_EQ(g.save().i_hp, c.hpAfter);
    EXPECT_EQ(g.save().i_gold, c.goldAfter);
    EXPECT_EQ(g.save().i_duNum, c.duAfter);
    EXPECT_EQ(g.mc().getMapObjId(1, c.x, 1) != 0, c.objectStays);
    // The prompt has hidden itself by now; its text tells whether it came.
    EXPECT_EQ(g.game.root().tishiWnd->text_TiShi.GetText().empty(), c.goldAfter == 0);
    for (int story : {315, 46, 167}) {
      EXPECT_EQ(g.StoryOpened(story), story == c.storyShown) << story;
    }
    EXPECT_EQ(BattleSys::Instance->m_beforeBattleHp, c.hp);
    // Only a monster beaten counts among the run's defeated ones.
    EXPECT_EQ(g.save().i_killNum, c.outcome == Won ? 1 : 0);
  }
}

TEST(Battle, AFledFoxsRecordOutlivesItsObject) {
  BattleGame g;
  g.Hero(500, 15, 10);
  // Holds the record from before the fight, so that dropping this reference later leaves the
  // battle window's own to be tested.
  auto fox = g.At(3, 1);
  g.Fight(3, 1);
  fox.reset();  // only the battle holds it now, after the floor drops it
  g.game.Wait(2);
  ASSERT_EQ(g.mc().getMapObjId(1, 3, 1), 0);
  // The record's position and table row are still readable after the flight, but its scene object
  // is gone. Code that touches maoObj after a battle has to ask IsValid() first.
  const MapObjDate& kept = *g.battle().m_monsetDate;
  EXPECT_EQ(std::tie(kept.floor, kept.tilePos.x, kept.tilePos.y), std::make_tuple(1, 3, 1));
  EXPECT_FALSE(kept.maoObj.IsValid());
  EXPECT_EQ(kept.cfgMapObj->Id, kFox);
}

TEST(Battle, VictoryOnFloorNineAtSixNineRunsChain167AfterTheMonstersOwn) {
  BattleGame g(9);
  g.Hero(500, 30, 10);
  // Emptied so that the comparison below covers just the changes made by this fight, in their
  // order.
  MapSys::Instance->changeDate.clear();
  g.Fight(6, 9);
  g.game.Wait(1);
  std::vector<std::tuple<int, int, int, int>> changes;
  for (const auto& c : MapSys::Instance->changeDate) {
    changes.emplace_back(c->floor, c->posX, c->posY, c->upObj ? c->upObj->Id : 0);
  }
  // First the monster's cell is cleared, then its own chain 300 puts object 22 on (0, 0), and
  // chain 167 follows with (1, 0). A 0 in the last place stands for an empty upObj.
  EXPECT_EQ(changes, (std::vector<std::tuple<int, int, int, int>>{{9, 6, 9, 0}, {9, 0, 0, 22}, {9, 1, 0, 22}}));
  // Elsewhere on the floor, no chain follows the fight.
  MapSys::Instance->changeDate.clear();
  g.Fight(3, 3);
  g.game.Wait(1);
  EXPECT_EQ(MapSys::Instance->changeDate.size(), 1u);
}

TEST(Battle, PortraitsFollowTheLeader) {
  struct Case {
    int leader;
    bool horse;
    const char* name;
    const char* picture;
  };
  BattleGame g;
  g.Hero(500, 10, 20);  // a stalemate: the window is filled and closed at once
  for (const Case& c : {Case{0, false, "唐僧", "Img/MapObj/tangsheng_01"}, Case{0, true, "唐僧", "Img/MapObj/bailong01"},
                        Case{1, false, "孙悟空", "Img/MapObj/wukong01"}, Case{2, true, "猪八戒", "Img/MapObj/zhubajie01"},
                        Case{3, false, "沙僧", "Img/MapObj/shaseng01"}, Case{7, false, "沙僧", "Img/MapObj/shaseng01"}}) {
    SCOPED_TRACE(c.leader);
    g.save().i_leaderIndex.Store(c.leader);
    g.save().setStoryDate(StoryFlag::WhiteHorse, c.horse ? 1 : 0);
    g.Fight(7, 1);
    EXPECT_EQ(g.battle().text_selfName.GetText(), c.name);
    EXPECT_EQ(g.battle().img_self.GetPicture(), c.picture);
  }
}

TEST(Battle, ALeadersDeathRenewsTheFollowersLabels) {
  BattleGame g(2);
  // Reads the object anew from its cell at each call, so that a replaced scene object is noticed.
  // The text lies three levels down; an object without children counts as having no label.
  auto label = [&](int x) {
    eng::SceneObject m = g.At(x, 1)->maoObj;
    return m.ChildCount() == 0 ? std::string() : m.GetChild(0).GetChild(0).GetChild(0).GetText();
  };
  EXPECT_EQ(label(2), "X2");
  EXPECT_EQ(label(3), "X2");
  // One blow of 1000 - 20 = 980 kills the leader with its 300 life, and a defence of 1000 lets
  // nothing through.
  g.Hero(5000, 1000, 1000);
  g.Fight(1, 1);
  g.game.Wait(0.5f);
  EXPECT_EQ(g.mc().getMapObjId(2, 1, 1), 0);
  // With no leader left the factor is back at 1, and the label disappears instead of reading "X1".
  EXPECT_EQ(label(2), "");
  EXPECT_EQ(label(3), "");
}

TEST(Battle, TheFailedWindowRestartsFromTheLobbyAndAsksForTheRevive) {
  BattleGame g;
  g.Hero(25, 10, 10);
  g.Fight(7, 1);
  g.game.Wait(1);
  FailedWnd& failed = *BattleSys::Instance->failedWnd;
  ASSERT_TRUE(failed.IsShown());
  // Asking for the revive only notes which advert is wanted: the window stays open and the monster
  // stays on its cell until something more happens.
  failed.onBtnReliveClicked();
  EXPECT_EQ(AdsSvc::Instance->m_addsType, AddsType_01);
  EXPECT_TRUE(failed.IsShown());
  EXPECT_EQ(g.mc().getMapObjId(1, 7, 1), kGuard);
  failed.onBtnRestarClicked();
  EXPECT_FALSE(failed.IsShown());
  EXPECT_FALSE(g.game.root().mapWnd->IsShown());
  // The scene's name changes at once, but the engine has loaded the scene only after the next
  // frame, hence the frame before the second check.
  EXPECT_EQ(ResSvc::Instance->curSceneName, "Lobby");
  g.game.Frames(1);
  EXPECT_EQ(g.game.engine().LoadedSceneName(), "Lobby");
  EXPECT_EQ(g.save().i_hp, -5);  // nothing is saved or reset
}

// --- The monster information window ----------------------------------------------------

TEST(MonsterInfo, ListsEachMonsterOnceWithHiddenOnesAndColours) {
  BattleGame g(12);
  g.Hero(500, 9, 10);
  MonsterSys::Instance->showMonsterInfo(true);
  MonsterInfoWnd& w = *MonsterSys::Instance->monsterInfoWnd;
  // Every call takes a new snapshot, so values read earlier, such as slime and guard below, do not
  // change when the list is rebuilt. The conversion from ordered_json makes the results comparable
  // with plain json values.
  auto rows = [&] { return nlohmann::json(g.State()["rows"]["MonsterSys.monsterInfoWnd.go_scrollLayer"]); };
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& r : rows()) out.push_back(r["name"]);
    return out;
  };
  // The floor's three slimes give a single row, and monster 77 appears although only its cover
  // stands on the map.
  EXPECT_EQ(names(), (std::vector<std::string>{"monster : 1", "monster : 6", "monster : 8", "monster : 77"}));
  EXPECT_EQ(w.text_leftNum.GetText(), "20");  // a new game's uses, though no setter announced them
  const auto slime = rows()[0];
  EXPECT_EQ(slime["texts"]["text_monsterName"], "青泥怪");
  EXPECT_EQ(slime["texts"]["text_hp"], "100");
  EXPECT_EQ(slime["texts"]["text_gold"], "10");
  EXPECT_EQ(slime["texts"]["text_skill"], "无");
  EXPECT_EQ(slime["texts"]["text_reduceHp"], "-240");  // 25 blows of 4, 24 of them answered with 10
  EXPECT_EQ(slime["images"]["img_icon"], "Img/MapObj/m_slime");
  EXPECT_EQ(slime["images"]["img_skill"], "Img/UI/icon_wu");
  EXPECT_EQ(slime["colors"]["text_df"], nlohmann::json::array({243, 239, 237, 255}));
  const auto guard = rows()[2];
  // An attack of 9 cannot pass the guard's defence of 10, so the loss reads "Max" and the defence
  // turns red.
  EXPECT_EQ(guard["texts"]["text_reduceHp"], "Max");
  EXPECT_EQ(guard["colors"]["text_df"], nlohmann::json::array({255, 0, 0, 255}));
  EXPECT_EQ(rows()[3]["images"]["img_skill"], "Img/UI/icon_bao");

  // Shown again after the hero grew stronger: the list is built afresh.
  g.save().setAtNum(40);
  MonsterSys::Instance->showMonsterInfo(true);
  // Now 40 - 10 = 30 per blow: four blows, three answers of 10. The defence loses its red.
  EXPECT_EQ(rows()[2]["texts"]["text_reduceHp"], "-30");
  EXPECT_EQ(rows()[2]["colors"]["text_df"], nlohmann::json::array({243, 239, 237, 255}));
  // The old rows must be gone in the same call, with no frame in between; otherwise there would be
  // eight children.
  EXPECT_EQ(w.go_scrollLayer.ChildCount(), 4u);

  // Once the cover is gone the hidden monster is not listed, and the log
  // names what stands on its cell.
  g.game.engine().TakeLog();
  g.mc().deleteMapObj(g.At(1, 3));
  MonsterSys::Instance->showMonsterInfo(true);
  EXPECT_EQ(names().back(), "monster : 8");
  EXPECT_TRUE(g.Logged("**************getMapObjId = 0**********************)"));

  // The mirror's uses follow the state, shown or not.
  g.save().setZYJNum(7);
  // The setter reaches the text even while the window is closed, which the second round below
  // checks.
  EXPECT_EQ(w.text_leftNum.GetText(), "7");
  w.onCloseBtnClicked();
  EXPECT_FALSE(w.IsShown());
  g.save().setZYJNum(6);
  EXPECT_EQ(w.text_leftNum.GetText(), "6");

  // A floor without monsters gives an empty list.
  g.GoTo(13);
  MonsterSys::Instance->showMonsterInfo(true);
  EXPECT_TRUE(rows().empty());
}

// --- Layouts ------------------------------------------------------------------------

// Every visible widget below o lies on the screen; what a list scrolls lies
// within the list's width (its height is the list's to clip).
void ExpectOnScreen(eng::SceneObject o, const eng::Rect& screen, bool inList = false) {
  for (eng::SceneObject c : o.GetChildren()) {
    // A hidden widget is skipped together with everything below it, so its place does not matter.
    if (!c.IsActiveInHierarchy()) continue;
    const eng::Rect r = c.ScreenRect();
    // Half a pixel of tolerance absorbs rounding in the layout.
    EXPECT_GE(r.x, screen.x - 0.5f) << c.GetName();
    EXPECT_LE(r.x + r.w, screen.x + screen.w + 0.5f) << c.GetName();
    if (!inList) {
      EXPECT_GE(r.y, screen.y - 0.5f) << c.GetName();
      EXPECT_LE(r.y + r.h, screen.y + screen.h + 0.5f) << c.GetName();
    }
    // Below a scroll container its own rectangle replaces the screen as the limit, and inList
    // stays set for all deeper levels, so vertical positions are no longer checked there.
    ExpectOnScreen(c, c.IsScrollContainer() ? r : screen, inList || c.IsScrollContainer());
  }
}

bool Overlap(eng::SceneObject a, eng::SceneObject b) {
  const eng::Rect p = a.ScreenRect(), q = b.ScreenRect();
  // The comparisons are strict, so two rectangles that merely touch do not overlap: one from 0 to
  // 100 and one from 100 to 200 pass.
  return p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h;
}

TEST(BattleLayouts, EveryShapeOfScreenAndATurnOfThePhone) {
  for (eng::Vec2 size : {eng::Vec2{1920, 1080}, eng::Vec2{1024, 768}, eng::Vec2{2340, 1080}, eng::Vec2{1080, 2340}}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    BattleGame g(12, size);
    const eng::Rect screen{0, 0, size.x, size.y};
    BattleWnd& b = g.battle();
    g.Fight(0, 0);
    // A single frame is fewer than the six of an exchange, so the battle window is certainly still
    // open when measured.
    g.game.Frames(1);
    ExpectOnScreen(b.go, screen);
    EXPECT_FALSE(Overlap(b.go_selfLayer, b.go_enemyLayer));
    // Lets the fight end before the other windows are opened; they are then shown directly,
    // without a lost battle or a filled list.
    g.game.Wait(2);

    FailedWnd& f = *BattleSys::Instance->failedWnd;
    f.SetWndState(true);
    g.game.Frames(1);
    ExpectOnScreen(f.go, screen);
    EXPECT_FALSE(Overlap(f.go.Find("bg/btnRestar"), f.go.Find("bg/btnRelive")));
    f.SetWndState(false);

    MonsterInfoWnd& w = *MonsterSys::Instance->monsterInfoWnd;
    w.SetWndState(true);
    g.game.Frames(1);
    ExpectOnScreen(w.go, screen);
    w.SetWndState(false);
  }
  // Turned upright while fighting, the sides stack, the monster on top.
  BattleGame g(1);
  // Blows of 16 - 5 = 11 need ten exchanges against 100 life, so the fight outlasts the two frames
  // of the turn.
  g.Hero(5000, 16, 10);
  g.Fight(1, 1);
  eng::InputFrame turn;
  turn.resized = eng::Vec2{1080, 2340};
  g.game.engine().Frame(turn);
  g.game.Frames(1);
  BattleWnd& b = g.battle();
  // Screen y grows downwards, so the monster's lower edge must lie above the hero's upper edge.
  EXPECT_LT(b.go_enemyLayer.ScreenRect().y + b.go_enemyLayer.ScreenRect().h, b.go_selfLayer.ScreenRect().y);
  ExpectOnScreen(b.go, {0, 0, 1080, 2340});
}

// --- Through the binary ------------------------------------------------------------

TEST(BattleBinary, AFightThroughTheAutomation) {
  const test::BinaryRun run = test::RunBinary("--headless --res " + Tower().root(),
                                              "press LobbyScene.onBtnNewClicked\n"
                                              "press StorySys.startWnd\n"
                                              "battle 1 1\n"
                                              "state\n"
                                              "wait 0.1\n"
                                              "state\n"
                                              "wait 1\n"
                                              "state\n"
                                              "battle 0 0\n");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("script:9: no monster on cell (0, 0)"), std::string::npos) << run.err;
  const std::vector<nlohmann::json>& states = run.states;
  ASSERT_EQ(states.size(), 3u);

  const auto& opened = states[0];
  EXPECT_EQ(opened["battle"]["m_monsterId"], 1);
  EXPECT_EQ(opened["battle"]["monsterCurHp"], 100);
  EXPECT_EQ(opened["battle"]["selfAt"], 15);
  EXPECT_EQ(opened["BattleSys"]["m_beforeBattleHp"], 500);
  EXPECT_EQ(opened["images"]["BattleSys.battleWnd.img_enemyHead"]["picture"], "Img/MapObj/m_slime");
  EXPECT_EQ(opened["images"]["BattleSys.battleWnd.img_self"]["grey"], false);
  EXPECT_EQ(opened["images"]["MapSys.mapWnd.headIcon[2]"]["picture"], "Img/UI/jue_zhu_hui");
  EXPECT_EQ(opened["sounds"].back()["path"], "Sound/effect_battle");
  EXPECT_NE(std::find(opened["windows"].begin(), opened["windows"].end(), "BattleSys.battleWnd"),
            opened["windows"].end());

  EXPECT_EQ(states[1]["texts"]["BattleSys.battleWnd.text_enemyLife"], "90");
  EXPECT_EQ(states[1]["texts"]["BattleSys.battleWnd.text_selfLife"], "490");

  const auto& won = states[2];
  EXPECT_FALSE(won.contains("battle"));
  EXPECT_EQ(won["SaveSys"]["i_hp"], 410);
  EXPECT_EQ(won["SaveSys"]["i_gold"], 10);
  EXPECT_EQ(won["texts"]["MapSys.tishiWnd.text_TiShi"], "成功击杀【青泥怪】， 获得钱币 +10");
  EXPECT_EQ(won["changeDate"].back(), nlohmann::json::array({1, 1, 1, 0}));
}


// After ten seconds of exchanges the rest of a fight is taken at once: the
// window shows both lives on the eve of the last exchange, which then comes
// with all that follows it, exactly as if every blow had been played.
TEST(Battle, ALongFightEndsAfterTenSecondsAsItsExchangesWould) {
  test::Tower tower;
  tower.AddRows("mapObj", MapObjRow(kSlime, OT_Monster, "m_slime") + MapObjRow(kGuard, OT_Monster, "m_stone") +
                              MapObjRow(kPoor, OT_Monster, "m_slime") + MapObjRow(kStory19, OT_Monster, "m_bull"));
  tower.AddRows("monster", MonsterRow(95, "长命", kSlime, INT_MAX, 0, 0, 0, 7) +
                               MonsterRow(96, "石卫", kGuard, 1500, 3, 0, 0, 9) +
                               MonsterRow(97, "铁山", kPoor, 1000000, 10, 0, 0, 5) +
                               MonsterRow(ids::monster::FleesOnceA, "黑熊", kStory19, 5000, 2, 0, 0, 5));
  tower.AddRows("story",
                "<s id=\"46\"><speakerId>57</speakerId><words>黑熊逃走了</words><numChangeId>0</numChangeId>"
                "<mapChangeId>0</mapChangeId><nextStoryId>0</nextStoryId><selectId>0</selectId></s>\n");
  AddObjFloor(tower, 1, 5, 5, {{1, 1, kSlime}, {2, 1, kGuard}, {3, 1, kPoor}, {4, 1, kStory19}});
  tower.Write();
  struct Case {
    const char* what;
    int x, hp, at, df;
    int eveMonster, eveSelf;  // the lives shown once the rest is taken
    bool won, lost;           // neither: it fled
    int hpAfter, gold;
  };
  const Case cases[] = {
      // Two billion exchanges of one life each: 166 days, blow by blow.
      {"endless", 1, 10, 1, 0, 1, 10, true, false, 10, 7},
      {"won at exchange 150", 2, 1000, 10, 0, 10, 1000 - 149 * 3, true, false, 1000 - 149 * 3, 9},
      {"lost at exchange 300", 3, 1500, 1, 5, 1000000 - 299, 5, false, true, 0, 0},
      // The hero keeps the life he had before the fight.
      {"fled at exchange 250", 4, 1000, 10, 0, 5000 - 249 * 10, 1000 - 249 * 2, false, false, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::Game game(tower.root());
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    game.SettleTaps();
    SaveSys& s = *SaveSys::Instance;
    s.setHpNum(c.hp);
    s.setAtNum(c.at);
    s.setDfNum(c.df);
    s.setGoldNum(0);
    BattleSys::Instance->showBattle(MapController::Instance->getObjDateFormPos(1, c.x, 1));
    BattleWnd& w = *BattleSys::Instance->battleWnd;
    game.Wait(10.12f);  // 101 exchanges
    ASSERT_TRUE(w.IsShown());
    EXPECT_EQ(w.text_enemyLife.GetText(), std::to_string(c.eveMonster));
    EXPECT_EQ(w.text_selfLife.GetText(), std::to_string(c.eveSelf));
    game.Wait(0.1f);
    EXPECT_FALSE(w.IsShown());
    EXPECT_EQ(BattleSys::Instance->failedWnd->IsShown(), c.lost);
    EXPECT_EQ(s.i_hp, c.hpAfter);
    EXPECT_EQ(s.i_gold, c.gold);
    EXPECT_EQ(MapController::Instance->getMapObjId(1, c.x, 1) == 0, c.won) << "the monster leaves only when it dies";
    if (!c.won && !c.lost) EXPECT_TRUE(StorySys::Instance->storyWnd->IsShown());
  }
}


// --check: a monster that even the strongest hero the tower's numbers can
// make (its start, every gain it holds, the best leader, every coin spent on
// attack) would need more than 10 000 exchanges to finish.
TEST(FightCheck, MonstersNoHeroOfTheTowerFinishesInTimeAreReported) {
  const auto tower = [](int hp, int df, int attackGain, bool placed) {
    auto res = std::make_unique<ResSvc>();
    auto obj = std::make_shared<CfgMapObj>();
    obj->Id = 40;
    obj->objType = OT_Monster;
    res->mapObjDic.Add(obj);
    res->mapObjDic.Seal();
    auto cell = std::make_shared<CfgMap>();
    cell->Id = 1;
    cell->floor = 1;
    if (placed) cell->upObj = obj;
    res->mapCfgDic.Add(cell);
    res->mapCfgDic.Seal();
    auto m = std::make_shared<CfgMonster>();
    m->Id = 1;
    m->name = "长命";
    m->mapObjId = 40;
    m->hp = hp;
    m->df = df;
    res->monsterCfgDic.Add(m);
    res->monsterCfgDic.Seal();
    auto gain = std::make_shared<CfgNumChange>();
    gain->Id = 1;
    gain->changeType = 2;  // attack
    gain->changeNum = attackGain;
    res->numChangeCfgDic.Add(gain);
    res->numChangeCfgDic.Seal();
    return res;
  };
  // The strongest hero here: attack 15 at the start and Sun Wukong's 25.
  struct Case {
    int hp, df, attackGain;
    bool placed;
    std::string note;  // "" for none
  };
  const Case cases[] = {
      {400000, 0, 0, true, ""},  // exactly 10 000 blows of 40
      {400001, 0, 0, true, "takes 10001 exchanges to finish, more than 10000, by the strongest hero this tower's "
                           "numbers can make (attack 40)"},
      {INT_MAX, 0, 0, true, "takes 53687092 exchanges"},
      {1000000, 0, 60, true, ""},  // a number change of +60 attack: 10 000 blows of 100
      {100, 40, 0, true, "cannot be hurt by the strongest hero this tower's numbers can make (attack 40)"},
      {INT_MAX, 0, 0, false, ""},  // it stands on no floor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hp << " " << c.df << " +" << c.attackGain << (c.placed ? "" : " unplaced"));
    const auto res = tower(c.hp, c.df, c.attackGain, c.placed);
    const std::vector<TableNote> notes = rules::LongFights(*res);
    if (c.note.empty()) {
      EXPECT_TRUE(notes.empty()) << notes.front().fault;
      continue;
    }
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].fault.rfind("row 1: monster '长命' (life " + std::to_string(c.hp) + ", defence " +
                                       std::to_string(c.df) + ") ",
                                   0),
              0u)
        << notes[0].fault;
    EXPECT_NE(notes[0].fault.find(c.note), std::string::npos) << notes[0].fault;
  }
}

}  // namespace
