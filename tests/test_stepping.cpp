// Stepping onto objects, the harm between steps and what the player sees of
// both, on fixture floors.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <sstream>

#include "battle/BattleSys.h"
#include "config/ResSvc.h"
#include "map/HurtEffects.h"
#include "map/MapController.h"
#include "map/MapCursor.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "map/RoleController.h"
#include "app/Automation.h"
#include "app/GameRoot.h"
#include "ui/Ui.h"
#include "ui/WindowRoot.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StorySys.h"
#include "TestSupport.h"

namespace {

using Route = std::vector<GridPos>;

// Map objects the fixture's own table does not have.
enum Obj : int {
  // The type is unscoped with an int base, so these names pass straight into int parameters and id
  // comparisons. Ids 22 and 25 are used by number in the tests and get no row from AddStepObjects.
  kBlueKey = 23, kRedKey = 24, kBlueDoor = 26, kRedDoor = 27,
  kStoneDoor = 83, kMirror = 84, kKeyBundle = 116, kStaff = 161, kTalisman = 163, kRod = 164, kRake = 165,
  kLowShield = 166, kMidShield = 167, kHighShield = 168, kCloud = 170, kGourd = 171, kAntidote = 172,
  kGold = 214, kFan = 215, kEnding = 216, kFreeGold = 217,
  kGuard = 50, kRanged = 51, kNoRecord = 53, kShop = 60, kJunk = 7,
};

// Name and prefab are built from the id, so id 23 gives o23 and p23. Width and height stay 1,
// which keeps each object on a single cell.
std::string ObjRow(int id, int type) {
  return "<item id=\"" + std::to_string(id) + "\"><name>o" + std::to_string(id) + "</name><type>" +
         std::to_string(type) + "</type><prefab>p" + std::to_string(id) + "</prefab><width>1</width>"
         "<height>1</height></item>";
}

// The words are what Shows later searches for, so each page needs words that set it apart. The
// change, next-page and select ids are written as 0.
std::string StoryRow(int id, const std::string& words) {
  return "<item id=\"" + std::to_string(id) + "\"><speakerId>35</speakerId><words>" + words +
         "</words><numChangeId>0</numChangeId><mapChangeId>0</mapChangeId><nextStoryId>0</nextStoryId>"
         "<selectId>0</selectId></item>";
}

// Every object of the stepping rules, the monsters that hurt from afar and
// the story pages the steps open.
void AddStepObjects(test::Tower& t) {
  std::string objs;
  // The braces must hold a single type for the loop to deduce its list, and Obj mixed with plain
  // ints would not compile. That is why kJunk is converted to int explicitly.
  for (int id : {23, 24, 26, 27, 31, 32, 33, 34, 83, 84, 116, 161, 163, 164, 165, 166, 167, 168, 170, 171, 172,
                 214, 215, 216, int{kJunk}}) {
    objs += ObjRow(id, 0);
  }
  // These objects need a type other than 0. kNoRecord shares type 3 with the two monsters beside
  // it, but no monster row below points to it, and a later test depends on that gap.
  objs += ObjRow(kFreeGold, 4) + ObjRow(kGuard, 3) + ObjRow(kRanged, 3) + ObjRow(kNoRecord, 3) + ObjRow(kShop, 6);
  t.AddRows("mapObj", objs);
  // The obj argument ties a monster record to the map object that stands on the floor. With 10
  // life, attack 1 and defence 0 the fights are short, and the gold argument is what a win pays.
  const auto monster = [](int id, int obj, int skill, int gold) {
    return "<item id=\"" + std::to_string(id) + "\"><name>m" + std::to_string(id) + "</name><mapObjId>" +
           std::to_string(obj) + "</mapObjId><hp>10</hp><at>1</at><df>0</df><skillId>" + std::to_string(skill) +
           "</skillId><dead_gold>" + std::to_string(gold) + "</dead_gold><dead_story>0</dead_story>"
           "<dead_mapChange>0</dead_mapChange></item>";
  };
  // Only the first monster pays gold, and its 7 is the amount the won fight in
  // ARouteEndingOnAMonsterStopsBeforeIt is checked against. The skill ids set the guard and the
  // ranged monster apart from it.
  t.AddRows("monster", monster(1, test::kMonster, 0, 7) + monster(3, kGuard, ids::skill::DoorGuard, 0) +
                           monster(5, kRanged, ids::skill::Ranged, 0));
  // The red door's story flag serves as the id of its story row too, so one number names both the
  // page and the mark that it has been seen.
  t.AddRows("story", StoryRow(ids::page::FreeGoldReady, "page329") + StoryRow(ids::page::FreeGoldWait, "page330") +
                         StoryRow(StoryFlag::RedDoorStory, "page324") + StoryRow(ids::page::CunningFled, "page315") +
                         StoryRow(1000, "page1000"));
}

// Puts an object on a cell, over the floor's own row for it.
void Put(test::Tower& t, int floor, int x, int y, int obj) {
  // The counter is shared by all towers built in one run of the program, so two calls never
  // produce the same row id, even across tests.
  static int next = 900000;
  const int id = next++;
  t.AddRows("map", "<row id=\"" + std::to_string(id) + "\"><floor>" + std::to_string(floor) + "</floor><posX>" +
                       std::to_string(x) + "</posX><posY>" + std::to_string(y) + "</posY><objId>" +
                       std::to_string(obj) + "</objId><landId>0</landId></row>");
}

// Runs a fresh game on a tower and gives the tests short ways to look at it. The tower must have
// been written with Write before a StepGame is made from it, as each test here does.
struct StepGame {
  explicit StepGame(test::Tower& tower) : game(tower.root()) {
    // The order matters: the new game comes first, then the start window is closed and the taps
    // settle. Draining last keeps the sounds of the start-up out of a test's first reading.
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    game.SettleTaps();
    Drain();
  }
  MapController& mc() { return *MapController::Instance; }
  SaveSys& save() { return *SaveSys::Instance; }
  RoleController& hero() { return *RoleController::Instance; }
  GridPos Hero() { return save().getHeroPosVec3(); }
  void Drain() {
    game.engine().TakeLog();
    game.engine().TakeSounds();
  }
  // Reading takes the sounds out of the engine, so a second call returns just what was played
  // since. A test that needs the list twice has to keep the returned vector.
  std::vector<std::string> Sounds() {
    std::vector<std::string> out;
    for (auto& s : game.engine().TakeSounds()) out.push_back(s.path);
    return out;
  }
  // The whole line has to match, not a part of it.
  bool Logged(const std::string& line) {
    const auto& log = game.engine().AllLog();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  // Whether a window's shown texts hold the words.
  bool Shows(WindowRoot* wnd, const std::string& words) {
    // A missing window counts as one that shows nothing, so callers may pass the result of
    // FindWindow without checking it.
    if (wnd == nullptr || !wnd->IsShown()) return false;
    // Visits the window's object tree with an explicit stack instead of recursion. The order of
    // the visit does not matter, because one match anywhere is enough.
    std::vector<eng::SceneObject> stack{wnd->go};
    while (!stack.empty()) {
      eng::SceneObject o = stack.back();
      stack.pop_back();
      // Text on an inactive object is skipped, but its children are still pushed and judged by
      // their own state. The words match as a substring, so a search for page100 would be
      // satisfied by page1000 too.
      if (o.IsActiveInHierarchy() && o.GetText().find(words) != std::string::npos) return true;
      for (auto c : o.GetChildren()) stack.push_back(c);
    }
    return false;
  }
  // A story page opened: its words in the dialogue window.
  bool StoryOpened(int id) { return Shows(game.root().FindWindow("StorySys.storyWnd"), "page" + std::to_string(id)); }
  // Prefers the battle window when one exists and falls back to the logged showBattle line when
  // there is none. The object id is compared only in that fallback; with a window, any open battle
  // counts.
  bool BattleStarted(int objId) {
    WindowRoot* wnd = game.root().FindWindow("BattleSys.battleWnd");
    return wnd != nullptr ? wnd->IsShown() : Logged("showBattle " + std::to_string(objId));
  }
  // Moves the hero to a cell by rebuilding the floor around it.
  void PlaceHero(int x, int y) {
    // The position is stored before EnterMap, since the floor is rebuilt from the saved state. The
    // frame and the settling let the rebuilt floor take taps, and the drain drops what the rebuild
    // played.
    save().setHeroPos({x, y});
    MapSys::Instance->EnterMap();
    game.Frames(1);
    game.SettleTaps();
    Drain();
  }
  test::Game game;
};

// --- The objects under the hero at the end of a walk -------------------------

test::Tower& Items() {
  // Built on the first call and kept until the program ends, so the tests that use it share one
  // tower on disk. They must not change it; a test that needs another floor builds a tower of its
  // own.
  static test::Tower* t = [] {
    auto* tower = new test::Tower();
    tower->AddFloor(test::OpenFloor(1, 5, 0));
    AddStepObjects(*tower);
    tower->Write();
    return tower;
  }();
  return *t;
}

// The zero defaults let a case name just the numbers it changes, as in {.hp = 150}. The comparison
// covers each field, so an unexpected change to another counter fails the case as well.
struct Counts {
  int hp = 0, at = 0, df = 0, gold = 0, yellow = 0, blue = 0, red = 0, fanZhuan = 0, jieDu = 0, ZYJ = 0;
  bool operator==(const Counts&) const = default;
};

// The values are matched to the fields by position, so this list and the one in Minus must keep
// the order in which Counts declares them. A swapped pair of ints would still compile.
Counts Read(const SaveSys& s) {
  return {s.i_hp, s.i_at, s.i_df, s.i_gold, s.i_yellowKeyNum, s.i_blueKeyNum, s.i_redKeyNum, s.i_fanZhuanNum,
          s.i_jieDuNum, s.i_ZYJNum};
}

Counts Minus(Counts a, const Counts& b) {
  return {a.hp - b.hp, a.at - b.at, a.df - b.df, a.gold - b.gold, a.yellow - b.yellow, a.blue - b.blue,
          a.red - b.red, a.fanZhuan - b.fanZhuan, a.jieDu - b.jieDu, a.ZYJ - b.ZYJ};
}

// Runs the table in one game, calling enterMapObject directly instead of walking. The counters
// grow from case to case, so each gain is measured as the difference between a reading before and
// one after.
TEST(Arrival, EachObjectChangesItsNumbersAndIsTaken) {
  // A null sound or prompt means that none may appear, and this is checked too. A flag of 0 only
  // means that no story flag is looked up for the case.
  struct Case {
    int id;
    Counts gain;
    bool removed;
    const char* sound;
    const char* shortPrompt;
    const char* importantPrompt;
    int flag;
  };
  const char* key = "Sound/effect_eat_key";
  const char* med = "Sound/effect_eat_medcine";
  const char* stone = "Sound/effect_eat_stone";
  const Case cases[] = {
      {22, {.yellow = 1}, true, key, nullptr, nullptr, 0},
      {kBlueKey, {.blue = 1}, true, key, nullptr, nullptr, 0},
      {kRedKey, {.red = 1}, true, key, nullptr, nullptr, 0},
      {kKeyBundle, {.yellow = 1, .blue = 1, .red = 1}, true, key, nullptr, nullptr, 0},
      {31, {.hp = 150}, true, med, nullptr, nullptr, 0},
      {32, {.hp = 400}, true, med, nullptr, nullptr, 0},
      {kGourd, {.hp = 600}, true, med, nullptr, nullptr, 0},
      {kAntidote, {.jieDu = 1}, true, med, nullptr, nullptr, 0},
      {33, {.at = 2}, true, stone, nullptr, nullptr, 0},
      {34, {.df = 2}, true, stone, nullptr, nullptr, 0},
      {kTalisman, {.fanZhuan = 1}, true, stone, nullptr, nullptr, 0},
      {kGold, {.gold = 200}, true, stone, nullptr, nullptr, 0},
      {kStaff, {.at = 40}, true, nullptr, "获得降妖宝杖，攻击+40", nullptr, 317},
      {kRod, {.at = 20}, true, nullptr, "获得金箍棒，攻击+20", nullptr, 318},
      {kRake, {.at = 30}, true, nullptr, nullptr, "获得九齿钉耙，攻击+30，防止狐狸逃跑", 316},
      {kLowShield, {.df = 20}, true, nullptr, "获得下品盾牌，防御+20", nullptr, 319},
      {kMidShield, {.df = 30}, true, nullptr, nullptr, "获得中品盾牌，防御+30，门神伤害减半", 320},
      {kHighShield, {.df = 40}, true, nullptr, nullptr, "获得上品盾牌，防御+40，免疫远程伤害", 321},
      // The mirror gives the item, not uses of it.
      {kMirror, {}, true, nullptr, nullptr, "获得照妖镜，可点击右边道具栏使用，查看当前楼层怪物信息", 326},
      {kCloud, {}, true, nullptr, nullptr, "获得筋斗云，可点击右边道具栏使用，在已到达的楼层间任意穿梭", 325},
      {kFan, {}, true, nullptr, nullptr, "获得芭蕉扇，可点击右边道具栏使用，消除当前所在楼层的烫脚地块", 327},
      {test::kTangJiao, {}, false, nullptr, nullptr, nullptr, 0},
      {kJunk, {}, true, nullptr, nullptr, nullptr, 0},
  };
  StepGame g(Items());
  int x = 0, y = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The cell is made by hand and added to the running floor, so the shared tower needs no row
    // for it.
    auto cell = std::make_shared<CfgMap>();
    cell->floor = 1;
    cell->posX = x;
    cell->posY = y;
    cell->upObj = ResSvc::Instance->GetMapObjCfg(c.id);
    // An id without an object record would make the rest of the case meaningless, so the test ends
    // here.
    ASSERT_TRUE(cell->upObj);
    g.mc().addMapObj(cell);
    // Both prompts are closed before each case. A prompt left open by the previous object would
    // otherwise count as shown for an object that has none.
    g.game.root().tishiWnd->SetWndState(false);
    g.game.root().importantTiShiWnd->SetWndState(false);
    g.Drain();
    const Counts before = Read(g.save());

    g.hero().enterMapObject({x, y, 0});

    EXPECT_EQ(Minus(Read(g.save()), before), c.gain);
    // getMapObjId answers 0 for a cell whose object has been taken, so an object that stays is
    // recognised by its own id.
    EXPECT_EQ(g.mc().getMapObjId(1, x, y), c.removed ? 0 : c.id);
    EXPECT_EQ(g.Sounds(), c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{});
    EXPECT_EQ(g.game.root().tishiWnd->IsShown(), c.shortPrompt != nullptr);
    if (c.shortPrompt) EXPECT_EQ(g.game.root().tishiWnd->text_TiShi.GetText(), c.shortPrompt);
    EXPECT_EQ(g.game.root().importantTiShiWnd->IsShown(), c.importantPrompt != nullptr);
    if (c.importantPrompt) EXPECT_EQ(g.game.root().importantTiShiWnd->text_TiShi.GetText(), c.importantPrompt);
    if (c.flag) EXPECT_EQ(g.save().getStoryDate(c.flag), 1);
    // Each case gets a cell of its own, eleven to a row from the top down. The eleventh case lands
    // on (10, 10), the twelfth on (0, 9) and the last of the 23 on (0, 8).
    if (++x == 11) x = 0, --y;
  }
}

TEST(Arrival, TheNumbersChangeBeforeTheObjectGoesAndTheFlagIsSetAfter) {
  test::Tower tower;
  tower.AddFloor(test::OpenFloor(1, 5, 0));
  AddStepObjects(tower);
  Put(tower, 1, 3, 3, kMidShield);
  tower.Write();
  StepGame g(tower);
  bool presentAtChange = false;
  // Starting at -1 tells a handler that never ran apart from one that ran and found the flag still
  // 0.
  int flagAtChange = -1;
  // The handler runs in the middle of enterMapObject, at the moment the defence changes, so it
  // sees the state between the steps. Checks made after the call could not tell their order.
  eng::Connection c = g.save().i_df.changed.Connect([&](int) {
    presentAtChange = MapController::Instance->getMapObjId(1, 3, 3) == kMidShield;
    flagAtChange = SaveSys::Instance->getStoryDate(StoryFlag::MiddleShield);
  });
  g.hero().enterMapObject({3, 3, 0});
  EXPECT_TRUE(presentAtChange);
  EXPECT_EQ(flagAtChange, 0);
  EXPECT_EQ(g.save().getStoryDate(StoryFlag::MiddleShield), 1);
}

TEST(Arrival, DoorsOpenWithAKeyOfTheirColourOnly) {
  struct Case {
    int door;
    // A pointer to member lets one loop body read and set whichever key counter belongs to the
    // door.
    Counter SaveSys::*keys;
  };
  for (const Case& c : {Case{25, &SaveSys::i_yellowKeyNum}, Case{kBlueDoor, &SaveSys::i_blueKeyNum},
                        Case{kRedDoor, &SaveSys::i_redKeyNum}}) {
    SCOPED_TRACE(c.door);
    test::Tower tower;
    tower.AddFloor(test::OpenFloor(1, 5, 0));
    AddStepObjects(tower);
    Put(tower, 1, 2, 2, c.door);
    tower.Write();
    StepGame g(tower);
    g.hero().enterMapObject({2, 2, 0});  // no key: nothing at all
    EXPECT_EQ(g.mc().getMapObjId(1, 2, 2), c.door);
    EXPECT_TRUE(g.Sounds().empty());
    (g.save().*c.keys).Store(2);
    // With two keys in hand exactly one must be spent, leaving 1. Starting from a single key would
    // not tell spending one from spending the lot.
    g.hero().enterMapObject({2, 2, 0});
    EXPECT_EQ(g.save().*c.keys, 1);
    EXPECT_EQ(g.mc().getMapObjId(1, 2, 2), 0);
    EXPECT_EQ(g.Sounds(), std::vector<std::string>{"Sound/effect_open_door"});
  }
}

TEST(Arrival, TheRedDoorOfFloorMinusFourTellsItsStoryOnce) {
  // The second round sets the story flag by hand before the walk. The door must open and cost its
  // key in both rounds, and only the page depends on the flag.
  for (bool seen : {false, true}) {
    SCOPED_TRACE(seen);
    test::Tower tower;
    tower.AddFloor(test::OpenFloor(1, 5, 0));
    tower.AddFloor(test::OpenFloor(-4, 6, 3));
    AddStepObjects(tower);
    Put(tower, -4, 6, 1, kRedDoor);
    tower.Write();
    StepGame g(tower);
    // The floor change needs a frame and settled taps before the tap on the door can be taken as a
    // walk.
    MapSys::Instance->changeFloor(-4);
    g.game.Frames(1);
    g.game.SettleTaps();
    if (seen) g.save().setStoryDate(StoryFlag::RedDoorStory, 1);
    g.save().setRedKeyNum(1);
    g.game.TapCell(6, 1);
    g.game.Wait(1.0f);
    EXPECT_EQ(g.Hero(), (GridPos{6, 1}));
    EXPECT_EQ(g.save().i_redKeyNum, 0);
    EXPECT_EQ(MapController::Instance->getMapObjId(-4, 6, 1), 0);
    EXPECT_EQ(g.StoryOpened(324), !seen);
  }
}

// Unlike the pickups above, this object must still be on its cell after the hero has walked to it
// and the end window has opened.
TEST(Arrival, TheEndingGateStaysAndOpensTheLastEnding) {
  test::Tower tower;
  tower.AddFloor(test::OpenFloor(1, 5, 0));
  AddStepObjects(tower);
  Put(tower, 1, 5, 2, kEnding);
  tower.Write();
  StepGame g(tower);
  g.game.TapCell(5, 2);
  g.game.Wait(1.0f);
  EXPECT_TRUE(g.game.root().endWnd->IsShown());
  EXPECT_EQ(MapController::Instance->getMapObjId(1, 5, 2), kEnding);
}

// --- The test of the next cell ---------------------------------------------

// The hero at (5, 3); y = 10 at the top.
test::Tower& Walk() {
  static test::Tower* t = [] {
    auto* tower = new test::Tower();
    test::FloorArt art;
    art.floor = 1;
    art.rows = {
        "...........",  // 10
        "...........",  // 9
        "...........",  // 8
        "........S..",  // 7: stairs to floor 2
        "...........",  // 6
        "...........",  // 5
        ".....M.....",  // 4: a monster right above the hero
        "....kH.M...",  // 3: a key beside it, a monster two cells east
        "...........",  // 2
        ".N.........",  // 1: a character with a story trigger
        "...........",  // 0
    };
    tower->AddFloor(art);
    tower->AddFloor(test::OpenFloor(2, 0, 0));
    AddStepObjects(*tower);
    // These add what the drawing does not show: the free-gold character two cells below the hero,
    // the stone door at (2, 5), the shop at (9, 1) and the monster without a record at (5, 5).
    Put(*tower, 1, 5, 1, kFreeGold);
    Put(*tower, 1, 2, 5, kStoneDoor);
    Put(*tower, 1, 9, 1, kShop);
    Put(*tower, 1, 5, 5, kNoRecord);
    // Joins the stairs at (8, 7) to cell (3, 4) of floor 2, which is where the stairs test expects
    // the hero to arrive.
    tower->AddRows("teleporter",
                   "<item id=\"1\"><fromFloor>1</fromFloor><fromPosX>8</fromPosX><fromPosY>7</fromPosY>"
                   "<targetFloor>2</targetFloor><targetPosX>3</targetPosX><targetPosY>4</targetPosY></item>");
    tower->AddRows("storyTrigger",
                   "<item id=\"1\"><floor>1</floor><posX>1</posX><posY>1</posY><storyId>1000</storyId>"
                   "<switchOn>0</switchOn><switchOff>0</switchOff></item>");
    tower->Write();
    return tower;
  }();
  return *t;
}

// The first step starts inside the tap's search, while the tapped cell is
// lifted from the obstacles: what stands there must still be met.
TEST(NextCell, ATapNextToTheHeroMeetsWhatStandsThere) {
  {
    StepGame g(Walk());
    g.game.TapCell(5, 4);  // the monster
    EXPECT_TRUE(g.BattleStarted(test::kMonster));
    // The route is handed over before its click sounds.
    EXPECT_EQ(g.Sounds(), (std::vector<std::string>{"Sound/effect_battle", "Sound/effect_btn_clicked"}));
    EXPECT_FALSE(g.hero().isHeroMoving);
    // Lifted for the search, the monster's cell is blocked again behind it.
    const auto& obstacle = g.mc().obstacle;
    EXPECT_NE(std::find(obstacle.begin(), obstacle.end(), GridPos{5, 4}), obstacle.end());
    // Half a second is longer than one step of 18 frames, so a step wrongly begun towards the
    // monster would show in the position by now.
    g.game.Wait(0.5f);
    EXPECT_EQ(g.Hero(), (GridPos{5, 3}));
  }
  {
    // A second game starts from the same tower, so the fight above leaves no trace here.
    StepGame g(Walk());
    g.game.TapCell(4, 3);  // the key
    g.game.Wait(0.5f);
    EXPECT_EQ(g.Hero(), (GridPos{4, 3}));
    EXPECT_EQ(g.save().i_yellowKeyNum, 1);
    EXPECT_EQ(g.mc().getMapObjId(1, 4, 3), 0);
    const auto& obstacle = g.mc().obstacle;
    // A taken key must leave its cell free. If the cell were blocked again after the search, as
    // the monster's is, later routes could not cross it.
    EXPECT_EQ(std::find(obstacle.begin(), obstacle.end(), GridPos{4, 3}), obstacle.end());
  }
}

TEST(NextCell, ARouteEndingOnAMonsterStopsBeforeIt) {
  StepGame g(Walk());
  g.game.TapCell(7, 3);
  // The route holds the monster's cell as its last entry although the hero will not enter it. The
  // refusal comes when that step is tested, not when the road is searched.
  EXPECT_EQ(g.mc().roleWalkPath, (Route{{6, 3}, {7, 3}}));
  g.game.Frames(18);  // the first step ends; the second is refused
  EXPECT_EQ(g.Hero(), (GridPos{6, 3}));
  EXPECT_TRUE(g.BattleStarted(test::kMonster));
  const auto sounds = g.Sounds();
  // Exactly one battle sound means that the refused step started the fight once and was not tried
  // again in a later frame.
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Sound/effect_battle"), 1);
  EXPECT_FALSE(g.hero().isHeroMoving);
  // The fight is won where the hero stands; the monster's cell was never entered.
  const int gold = g.save().i_gold;
  g.game.Wait(1.0f);
  EXPECT_EQ(g.Hero(), (GridPos{6, 3}));
  EXPECT_EQ(MapController::Instance->getMapObjId(1, 7, 3), 0);
  // The 7 is the dead_gold of the first monster in AddStepObjects.
  EXPECT_EQ(g.save().i_gold, gold + 7);
}

// The cool-down runs every frame, so the step is tested in the frame it is set.
TEST(NextCell, TheFreeGoldCharacterAsksWhetherTheAdvertIsReady) {
  // The two values sit on either side of the limit: 0.01 already counts as ready and opens page
  // 329, while 0.02 still waits and opens page 330.
  for (float cooldown : {0.01f, 0.02f}) {
    SCOPED_TRACE(cooldown);
    StepGame g(Walk());
    g.PlaceHero(5, 2);
    g.save().setGuangGaoTime(cooldown);
    // Calling the check directly leaves no frame between setting the time and testing it. The
    // answer false is what keeps the hero from stepping onto the character.
    EXPECT_FALSE(g.hero().checkNextStepCollisionMapObj({5, 1, 0}));
    EXPECT_EQ(g.StoryOpened(329), cooldown <= 0.01f);
    EXPECT_EQ(g.StoryOpened(330), cooldown > 0.01f);
  }
  // Walked into, the character stops the hero before it.
  StepGame g(Walk());
  // Here the cool-down is whatever a new game starts with, and the ready page is expected. The
  // hero begins at (5, 3), takes one step and is held at (5, 2).
  g.game.TapCell(5, 1);
  g.game.Wait(1.0f);
  EXPECT_EQ(g.Hero(), (GridPos{5, 2}));
  EXPECT_TRUE(g.StoryOpened(329));
}

// One game serves four encounters, so the hero is put beside each cell in turn and the window
// opened by one encounter is closed before the next walk.
TEST(NextCell, CharactersStoneDoorsShopsAndUnknownMonsters) {
  StepGame g(Walk());
  // Any other character asks the story triggers of its cell.
  g.PlaceHero(2, 1);
  g.game.TapCell(1, 1);
  g.game.Wait(0.5f);
  EXPECT_EQ(g.Hero(), (GridPos{2, 1}));
  EXPECT_TRUE(g.StoryOpened(1000));
  // Closed by hand, so that the dialogue does not stand in the way of the next tap.
  g.game.root().FindWindow("StorySys.storyWnd")->SetWndState(false);

  // The stone door only says why it stays shut.
  g.PlaceHero(2, 4);
  g.game.TapCell(2, 5);
  g.game.Wait(0.5f);
  EXPECT_EQ(g.Hero(), (GridPos{2, 4}));
  EXPECT_TRUE(g.game.root().tishiWnd->IsShown());
  EXPECT_EQ(g.game.root().tishiWnd->text_TiShi.GetText(), "需击败门前的石头守卫才能开启石门");
  EXPECT_EQ(MapController::Instance->getMapObjId(1, 2, 5), kStoneDoor);

  // A shop takes over the walk with its store.
  g.PlaceHero(8, 1);
  g.game.TapCell(9, 1);
  g.game.Wait(0.5f);
  EXPECT_EQ(g.Hero(), (GridPos{8, 1}));
  ASSERT_NE(MapSys::Instance->mapStoreWnd, nullptr);
  EXPECT_TRUE(MapSys::Instance->mapStoreWnd->IsShown());
  // The store has to go before the next part, which expects a tap to start a walk again.
  MapSys::Instance->showMapStore(false);

  // A monster without a monster record is swept away and walked over.
  g.PlaceHero(5, 6);
  g.game.TapCell(5, 5);
  g.game.Wait(0.5f);
  // The hero ends on the monster's own cell, whereas with a monster that has a record he stays in
  // front of it.
  EXPECT_EQ(g.Hero(), (GridPos{5, 5}));
  EXPECT_EQ(MapController::Instance->getMapObjId(1, 5, 5), 0);
  EXPECT_FALSE(g.BattleStarted(kNoRecord));
}

TEST(Arrival, StairsChangeTheFloorAndStay) {
  StepGame g(Walk());
  g.PlaceHero(8, 6);
  g.game.TapCell(8, 7);
  g.game.Wait(0.5f);
  const auto sounds = g.Sounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Sound/effect_eat_stair"), sounds.end());
  // One more frame is given before the floor number and the arrival cell are read.
  g.game.Frames(1);
  EXPECT_EQ(g.save().i_curFloor, 2);
  EXPECT_EQ(g.Hero(), (GridPos{3, 4}));
  // The hero is on floor 2 now, so the stairs are looked for among the recorded map changes
  // instead of on the floor in play. An entry for their cell would mean that using them had
  // altered it.
  for (const auto& c : MapSys::Instance->changeDate) EXPECT_FALSE(c->floor == 1 && c->posX == 8 && c->posY == 7);
}

// y = 10 at the top. A wall with a trigger at (8, 0) opens when walked into.
TEST(NextCell, AWallWithATriggerOpensAndTheHeroStays) {
  test::Tower tower;
  test::FloorArt art;
  art.floor = 1;
  art.rows = {
      "...........", "...........", "...........", "...........", "...........", "...........",
      "...........", "...........", "...........", "...........", ".....H.##..",
  };
  tower.AddFloor(art);
  // The trigger has id 7 but points to map change 1, which replaces object 2 by 0 on the same
  // cell.
  tower.AddRows("wallTrigger",
                "<r id=\"7\"><floor>1</floor><posX>8</posX><posY>0</posY><mapChangeId>1</mapChangeId></r>");
  tower.AddRows("mapchange",
                "<r id=\"1\"><floor>1</floor><posX>8</posX><posY>0</posY><old_ObjId>2</old_ObjId>"
                "<new_ObjId>0</new_ObjId><nextMapChangId>0</nextMapChangId></r>");
  tower.Write();
  StepGame g(tower);
  g.PlaceHero(9, 0);
  g.game.TapCell(8, 0);
  g.game.Frames(2);
  // The hero keeps his cell at (9, 0) while the wall before him goes. The next wall at (7, 0) has
  // no trigger and must remain, so the change reaches no further than the cell it names.
  EXPECT_EQ(g.Hero(), (GridPos{9, 0}));
  EXPECT_EQ(MapController::Instance->getMapObjId(1, 8, 0), 0);
  EXPECT_EQ(MapController::Instance->getMapObjId(1, 7, 0), test::kWall);
}

// --- Special attacks ---------------------------------------------------------

test::Tower& Field() {
  static test::Tower* t = [] {
    auto* tower = new test::Tower();
    tower->AddFloor(test::OpenFloor(1, 5, 5));
    AddStepObjects(*tower);
    tower->Write();
    return tower;
  }();
  return *t;
}

struct Placed {
  int obj, x, y;
};

// One entry of harm as the player sees it, either a number or an effect. Num and Fx leave the
// fields of the other kind at fixed defaults, so whole entries can be compared.
struct Hit {
  std::string kind;  // "num" or "effect"
  int hurtType;      // num
  std::string text;  // num: the number; effect: its type
  GridPos cell;      // effect
  bool operator==(const Hit&) const = default;
};

Hit Num(int type, const char* text) { return {"num", type, text, {}}; }
Hit Fx(const char* type, int x, int y) { return {"effect", 0, type, {x, y}}; }

// Reads the live numbers and effects from the state that ScriptRunner reports, in the order listed
// there. The expected hits of a case are therefore checked for order as well as content.
std::vector<Hit> HurtsInDump(GameRoot& root) {
  std::ostringstream out, err;
  ScriptRunner runner(root, out, err);
  std::vector<Hit> hits;
  const nlohmann::ordered_json state = runner.State();
  for (const auto& h : state["hurt"]) {
    if (h["kind"] == "num") {
      hits.push_back(Num(h["hurtType"].get<int>(), h["text"].get<std::string>().c_str()));
    } else {
      hits.push_back(Fx(h["type"].get<std::string>().c_str(), h["cell"][0].get<int>(), h["cell"][1].get<int>()));
    }
  }
  return hits;
}

// Guards count only as a pair on opposite sides, and ranged monsters only at a distance of exactly
// two cells. The cases change one thing at a time where they can, then combine the harms to fix
// their order.
TEST(SpecialAttack, EachHarmInItsOrder) {
  struct Case {
    const char* name;
    std::vector<Placed> placed;
    GridPos hero;
    int hp;
    // Story flags to set before the check. 320 and 321 are the ones that picking up the middle and
    // upper shields sets in the Arrival table.
    std::vector<int> flags;
    int du;
    int hpAfter;
    std::vector<Hit> hits;
    int sounds;
  };
  const GridPos c{5, 5};
  // A pair of guards takes half the life, rounded down: 501 / 2 is 250, leaving 251. The middle
  // shield halves that to 125, leaving 376. Each ranged monster takes 10 and the tile 10, and
  // poison takes its own number, so 500 with one ranged monster, poison 2 and the tile ends at
  // 478. Near INT_MIN the life stops at the limit, though the number still reads -100.
  const Case cases[] = {
      {"guards left and right", {{kGuard, 4, 5}, {kGuard, 6, 5}}, c, 501, {}, 0, 251,
       {Num(0, "-250"), Fx("FHET_Left01", 4, 5), Fx("FHET_Right01", 6, 5)}, 2},
      {"middle shield", {{kGuard, 4, 5}, {kGuard, 6, 5}}, c, 501, {320}, 0, 376,
       {Num(0, "-125"), Fx("FHET_Left01", 4, 5), Fx("FHET_Right01", 6, 5)}, 2},
      {"both pairs: left-right only, once", {{kGuard, 4, 5}, {kGuard, 6, 5}, {kGuard, 5, 4}, {kGuard, 5, 6}}, c,
       501, {}, 0, 251, {Num(0, "-250"), Fx("FHET_Left01", 4, 5), Fx("FHET_Right01", 6, 5)}, 2},
      {"guards below and above", {{kGuard, 5, 4}, {kGuard, 5, 6}}, c, 501, {}, 0, 251,
       {Num(0, "-250"), Fx("FHET_Up01", 5, 6), Fx("FHET_Down01", 5, 4)}, 2},
      {"one guard", {{kGuard, 4, 5}}, c, 501, {}, 0, 501, {}, 0},
      {"two ranged", {{kRanged, 3, 5}, {kRanged, 5, 7}}, c, 500, {}, 0, 480,
       {Num(0, "-10"), Fx("FHET_Left02", 3, 5), Num(0, "-10"), Fx("FHET_Up02", 5, 7)}, 2},
      {"ranged in their order",
       {{kRanged, 5, 7}, {kRanged, 5, 3}, {kRanged, 7, 5}, {kRanged, 3, 5}}, c, 500, {}, 0, 460,
       {Num(0, "-10"), Fx("FHET_Left02", 3, 5), Num(0, "-10"), Fx("FHET_Right02", 7, 5), Num(0, "-10"),
        Fx("FHET_Down02", 5, 3), Num(0, "-10"), Fx("FHET_Up02", 5, 7)},
       4},
      {"ranged one and three cells away", {{kRanged, 4, 5}, {kRanged, 2, 5}}, c, 500, {}, 0, 500, {}, 0},
      {"poison", {}, c, 500, {}, 3, 497, {Num(1, "-3")}, 0},
      {"scalding tile", {{test::kTangJiao, 5, 5}}, c, 500, {}, 0, 490, {Num(2, "-10")}, 0},
      {"ranged, then poison, then the tile", {{kRanged, 3, 5}, {test::kTangJiao, 5, 5}}, c, 500, {}, 2, 478,
       {Num(0, "-10"), Fx("FHET_Left02", 3, 5), Num(1, "-2"), Num(2, "-10")}, 1},
      {"upper shield: only the guards",
       {{kGuard, 4, 5}, {kGuard, 6, 5}, {kRanged, 5, 7}, {test::kTangJiao, 5, 5}}, c, 501, {321}, 3, 251,
       {Num(0, "-250"), Fx("FHET_Left01", 4, 5), Fx("FHET_Right01", 6, 5)}, 2},
      {"the grid's edge", {{kGuard, 1, 5}, {kRanged, 2, 5}}, {0, 5}, 500, {}, 0, 490,
       {Num(0, "-10"), Fx("FHET_Right02", 2, 5)}, 1},
      // Life already gone: the guards have no share to take, and never heal.
      {"guards against no life", {{kGuard, 4, 5}, {kGuard, 6, 5}}, c, -40, {}, 0, -40,
       {Num(0, "-0"), Fx("FHET_Left01", 4, 5), Fx("FHET_Right01", 6, 5)}, 2},
      {"poison at the end of the range", {}, c, INT_MIN + 5, {}, 100, INT_MIN, {Num(1, "-100")}, 0},
  };
  StepGame g(Field());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MapController& mc = g.mc();
    // The loop runs over a copy, because deleteMapObj takes entries out of the very list being
    // walked.
    for (const auto& d : std::vector(mc.mapObjList)) mc.deleteMapObj(d);
    // Numbers and effects outlive the case that made them, since no frames pass here to end them.
    // Left alone, they would turn up among the next case's hits.
    for (LiveHurt h : LiveHurts()) h.obj.Destroy();
    for (const Placed& p : k.placed) {
      auto cell = std::make_shared<CfgMap>();
      cell->floor = 1;
      cell->posX = p.x;
      cell->posY = p.y;
      cell->upObj = ResSvc::Instance->GetMapObjCfg(p.obj);
      mc.addMapObj(cell);
    }
    SaveSys& s = g.save();
    // Flags from the case before are dropped, or a shield set there would go on softening the
    // harm.
    s.m_storyDic = {};
    for (int f : k.flags) s.setStoryDate(f, 1);
    s.setDuNum(k.du);
    s.setHpNum(k.hp);
    s.setHeroPos({k.hero.x, k.hero.y});
    g.Drain();

    g.hero().checkSpecialAttack();

    EXPECT_EQ(s.i_hp, k.hpAfter);
    // The life shown in the map window must follow the stored value, including below zero.
    EXPECT_EQ(g.game.root().mapWnd->hpNum.GetText(), std::to_string(k.hpAfter));
    const auto sounds = g.Sounds();
    // The round brackets make a vector of that many equal entries. Each guard or ranged effect
    // brings one sound, while poison and the tile are silent.
    EXPECT_EQ(sounds, std::vector<std::string>(k.sounds, "Sound/effect_special_attack"));
    EXPECT_EQ(HurtsInDump(g.game.root()), k.hits);
  }
}

// Numbers live 0.5 s (far), 0.3 s (poison, scalding); effects 0.5 s. At 60
// frames a second, one made in a frame is gone 30 (or 18) frames later.
TEST(SpecialAttack, NumbersAndEffectsLiveTheirLifetimes) {
  struct Case {
    int kind;
    int framesAlive;
  };
  StepGame g(Field());
  // Made inside a frame, as the end of a step makes them.
  const auto inFrame = [&](std::function<void()> fn) {
    eng::E().After(g.hero().Owner(), 0, std::move(fn));
    g.game.Frames(1);
  };
  for (const Case& c : {Case{0, 30}, Case{1, 18}, Case{2, 18}}) {
    SCOPED_TRACE(c.kind);
    inFrame([&] { g.hero().addHurtNum(7, c.kind); });
    // Stops one frame short of the lifetime, so the number must still be there. The single frame
    // after that must remove it, which pins the end to the exact frame.
    g.game.Frames(c.framesAlive - 1);
    ASSERT_EQ(LiveHurts().size(), 1u);
    EXPECT_EQ(LiveHurts()[0].num->text_hurtNum.GetText(), "-7");
    g.game.Frames(1);
    EXPECT_TRUE(LiveHurts().empty());
  }
  auto guard = std::make_shared<CfgMap>();
  guard->floor = 1;
  guard->posX = 4;
  guard->posY = 5;
  guard->upObj = ResSvc::Instance->GetMapObjCfg(kGuard);
  g.mc().addMapObj(guard);
  inFrame([&] { g.hero().addFarHurtEffect(g.mc().getMapObj(1, 4, 5), FHET_Left01); });
  g.game.Frames(29);
  ASSERT_EQ(LiveHurts().size(), 1u);
  EXPECT_EQ(LiveHurts()[0].effect->effectType, FHET_Left01);
  g.game.Frames(1);
  EXPECT_TRUE(LiveHurts().empty());
  // A number for an unknown kind shows nothing.
  g.hero().addHurtNum(7, 3);
  EXPECT_TRUE(LiveHurts().empty());
}

TEST(SpecialAttack, AStepBetweenGuardsCostsHalfTheLifeOnTheWay) {
  test::Tower tower;
  tower.AddFloor(test::OpenFloor(1, 5, 3));
  AddStepObjects(tower);
  Put(tower, 1, 4, 4, kGuard);
  Put(tower, 1, 6, 4, kGuard);
  tower.Write();
  StepGame g(tower);
  g.save().setHpNum(1000);
  g.game.TapCell(5, 5);
  // A step takes 18 frames, so the check falls on the moment the hero reaches (5, 4), before the
  // second step is done.
  g.game.Frames(18);  // the first step ends between the guards
  EXPECT_EQ(g.Hero(), (GridPos{5, 4}));
  EXPECT_EQ(g.save().i_hp, 500);
  ASSERT_FALSE(LiveHurts().empty());
  EXPECT_EQ(LiveHurts()[0].num->text_hurtNum.GetText(), "-500");
  g.game.Wait(0.5f);
  EXPECT_EQ(g.Hero(), (GridPos{5, 5}));
  // The life stays at 500 on arrival: the harm belongs to the cell between the guards and is not
  // taken again at (5, 5).
  EXPECT_EQ(g.save().i_hp, 500);
}

// --- Taps that belong to a window, and routes behind a window ----------------

TEST(TapFilter, ATapOnAWindowOrAControlOverTheFloorIsNotAMapTap) {
  test::Tower tower;
  tower.AddFloor(test::OpenFloor(1, 5, 1));
  tower.Write();
  StepGame g(tower);
  // The short prompt lies over the middle of the floor and takes no tap: a
  // player walking on after a pickup walks through it.
  MapSys::Instance->showTiShi("提示");
  const eng::Rect box = g.game.root().tishiWnd->go.GetChild(0).ScreenRect();
  const WorldPos under = g.mc().getWorldPosFormTilePos({4, 5});
  // Makes sure that the tapped point really lies under the prompt. Without this, a moved prompt
  // would let the test pass without testing anything.
  ASSERT_TRUE(box.Contains(g.game.engine().WorldToScreen({under.x, under.y, 0})));
  g.game.TapCell(4, 5);
  EXPECT_TRUE(g.hero().isHeroMoving);
  EXPECT_TRUE(g.game.root().tishiWnd->IsShown());
  g.game.Wait(2.0f);
  EXPECT_EQ(g.Hero(), (GridPos{4, 5, 0}));

  // So does the monster list of the mirror, which leaves the floor in play.
  WindowRoot* monsters = g.game.root().FindWindow("MonsterSys.monsterInfoWnd");
  ASSERT_NE(monsters, nullptr);
  monsters->SetWndState(true);
  g.game.Frames(1);
  // With the monster list open, the tap on the floor starts no walk and leaves no route behind.
  g.game.TapCell(6, 6);
  EXPECT_FALSE(g.hero().isHeroMoving);
  EXPECT_TRUE(g.mc().roleWalkPath.empty());
  monsters->SetWndState(false);
  g.game.SettleTaps();

  // A control that lies over the floor takes the tap alone.
  int clicks = 0;
  eng::SceneObject canvas = g.game.engine().CreateObject("testCanvas", {}, eng::Space::UI);
  canvas.SetLayout(ui::Fill());
  const WorldPos p = g.mc().getWorldPosFormTilePos({7, 7});
  const eng::Vec2 px = g.game.engine().WorldToScreen({p.x, p.y, 0});
  const float k = g.game.engine().CanvasScale();
  // The layout works in canvas units, so the pixel position is divided by the canvas scale. This
  // puts the button right over cell (7, 7), where the tap will land.
  ui::Button(canvas, "btn", ui::At({0, 0}, {px.x / k, px.y / k}, {60, 60}), "", [&] { ++clicks; }, "Test.onBtn");
  g.game.Frames(1);
  g.game.TapCell(7, 7);
  // The click has to arrive exactly once. Together with the empty route it shows that the tap went
  // to the button and not to the floor as well.
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(g.hero().isHeroMoving);
  EXPECT_TRUE(g.mc().roleWalkPath.empty());
}

TEST(TapFilter, AWaitingRouteIsDroppedWhenTheStepOpensAWindow) {
  test::Tower tower;
  tower.AddFloor(test::OpenFloor(1, 5, 1));
  AddStepObjects(tower);
  Put(tower, 1, 5, 2, kHighShield);
  tower.Write();
  StepGame g(tower);
  g.game.TapCell(5, 2);
  // Eight frames are less than the 18 of a step, so the second tap comes while the hero is still
  // on his way to the shield.
  g.game.Frames(8);
  g.game.TapCell(8, 1);  // found, waiting for the step's end
  g.game.Wait(1.5f);
  EXPECT_TRUE(g.game.root().importantTiShiWnd->IsShown());
  EXPECT_EQ(g.Hero(), (GridPos{5, 2}));
  EXPECT_FALSE(g.hero().isHeroMoving);
  // Confirming the prompt must not bring the second route back. The hero stays at (5, 2) for
  // another second, so the route is dropped and not merely held up.
  g.game.root().importantTiShiWnd->onBtnSureClicked();
  g.game.Wait(1.0f);
  EXPECT_EQ(g.Hero(), (GridPos{5, 2}));
}

// --- Feedback under the pointer ------------------------------------------------

TEST(Feedback, ATapWithoutARoadMarksItsCellBriefly) {
  test::Tower tower;
  test::FloorArt art = test::OpenFloor(1, 5, 1);
  // The rows run from the top down, so y = 5 is row 10 - 5, and the index after it is x. The wall
  // therefore stands at (3, 5), the cell tapped below.
  art.rows[10 - 5][3] = '#';
  tower.AddFloor(art);
  tower.Write();
  StepGame g(tower);
  // A copy, not a reference, to compare with after the tap. It shows that a search without a
  // result puts back whatever it lifted from the obstacles.
  const auto walls = g.mc().obstacle;
  g.game.TapCell(3, 5);
  MapCursor& cursor = *MapCursor::Instance;
  EXPECT_TRUE(cursor.IsCrossShown());
  EXPECT_EQ(cursor.CrossCell(), (GridPos{3, 5}));
  EXPECT_FALSE(g.game.root().tishiWnd->IsShown());
  EXPECT_FALSE(g.hero().isHeroMoving);
  EXPECT_EQ(g.mc().obstacle, walls);
  // Gone 0.6 s after the tap, counting the tap's own frame.
  g.game.Frames(34);
  EXPECT_TRUE(cursor.IsCrossShown());
  g.game.Frames(1);
  EXPECT_FALSE(cursor.IsCrossShown());
  // A walk that finds its road leaves no mark.
  g.game.TapCell(6, 5);
  EXPECT_FALSE(cursor.IsCrossShown());
}

TEST(Feedback, TheCellUnderTheMouseIsLit) {
  StepGame g(Field());
  MapCursor& cursor = *MapCursor::Instance;
  const WorldPos p = g.mc().getWorldPosFormTilePos({2, 8});
  eng::InputFrame in;
  in.hover = true;
  in.pos = g.game.engine().WorldToScreen({p.x, p.y, 0});
  // Frame is called with hand-made input, because the test needs a pointer that rests on a cell
  // without pressing.
  g.game.engine().Frame(in);
  EXPECT_TRUE(cursor.IsHoverShown());
  EXPECT_EQ(cursor.HoverCell(), (GridPos{2, 8}));
  in.pos = {5, 5};  // beside the floor
  g.game.engine().Frame(in);
  EXPECT_FALSE(cursor.IsHoverShown());
  in.hover = false;  // a touch screen has no pointer between taps
  // The position goes back over the same cell that was lit before, so the missing hover alone
  // accounts for the light staying off.
  in.pos = g.game.engine().WorldToScreen({p.x, p.y, 0});
  g.game.engine().Frame(in);
  EXPECT_FALSE(cursor.IsHoverShown());
}

TEST(Feedback, TheHerosOwnCellIsNotLit) {
  StepGame g(Field());
  MapCursor& cursor = *MapCursor::Instance;
  const GridPos start = g.Hero();
  const WorldPos p = g.mc().getWorldPosFormTilePos(start);
  eng::InputFrame in;
  in.hover = true;
  in.pos = g.game.engine().WorldToScreen({p.x, p.y, 0});
  g.game.engine().Frame(in);
  EXPECT_FALSE(cursor.IsHoverShown());
  // Once he has walked off it, the cell is a cell like any other.
  g.game.TapCell(start.x + 1, start.y);
  g.game.Wait(1.0f);
  // If the hero had not left his cell, the check below would fail for the wrong reason, so the
  // test stops here in that case.
  ASSERT_NE(g.Hero(), start);
  // The same input is used again with the pointer unmoved. What changed is the hero's position,
  // and the cell lights up now.
  g.game.engine().Frame(in);
  EXPECT_TRUE(cursor.IsHoverShown());
  EXPECT_EQ(cursor.HoverCell(), start);
}

}  // namespace
