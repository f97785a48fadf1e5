// Conversations: story triggers, the number and map chains a page runs, the
// two dialogue windows, choices and the events at the end of a conversation.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "battle/BattleSys.h"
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

// Checks the story system against a small tower written for the purpose. String helpers build
// table rows, StoryTower puts them together once, and StoryGame starts a new game on that tower,
// opens pages and taps through them. The tests then read the outcome from the save, the HUD texts,
// the prompts, the map and the engine's log. Story dates, gold and map changes live in the game
// behind its singletons, so a case whose result depends on earlier ones needs a StoryGame of its
// own. The closing tests drive the same tower by script commands, in process and then through the
// binary.
constexpr int kSpeakerA = test::kNpc;   // on the left when a conversation starts
constexpr int kSpeakerB = test::kHero;  // answers from the right

// An argument left at 0 means the page has no such link. The words are made from the id, so a test
// can tell which row was loaded from the text alone: page 1003 reads "第1003页". Mind the order of
// the links: follow-up, numbers, map, choice.
std::string Story(int id, int speaker, int next = 0, int numChange = 0, int mapChange = 0, int select = 0) {
  std::ostringstream o;
  o << "<r id=\"" << id << "\"><speakerId>" << speaker << "</speakerId><words>第" << id << "页</words><numChangeId>"
    << numChange << "</numChangeId><mapChangeId>" << mapChange << "</mapChangeId><nextStoryId>" << next
    << "</nextStoryId><selectId>" << select << "</selectId></r>\n";
  return o.str();
}

// One link of a number chain; next 0 ends it. In these tests types 1 to 3 are life, attack and
// defence, 4 is gold, 5 to 7 are the yellow, blue and red keys and 9 is i_xinRenNum.
std::string Num(int id, int type, int amount, int next = 0) {
  std::ostringstream o;
  o << "<r id=\"" << id << "\"><changeType>" << type << "</changeType><changeNum>" << amount
    << "</changeNum><nextChangeId>" << next << "</nextChangeId></r>\n";
  return o.str();
}

// One link of a map chain. Each link names its own floor, so one chain can change cells on several
// floors. The tags are spelled as the table reader expects them, nextMapChangId included; with
// another spelling the link from row 10 to row 11 would be lost.
std::string MapChange(int id, int floor, int x, int y, int oldObj, int newObj, int next = 0) {
  std::ostringstream o;
  o << "<r id=\"" << id << "\"><floor>" << floor << "</floor><posX>" << x << "</posX><posY>" << y
    << "</posY><old_ObjId>" << oldObj << "</old_ObjId><new_ObjId>" << newObj << "</new_ObjId><nextMapChangId>" << next
    << "</nextMapChangId></r>\n";
  return o.str();
}

// Each of the two answers has its own number chain and its own follow-up page, and 0 stands for
// none. The id ends both button texts, which lets a test see that the right row was loaded.
std::string Select(int id, int num1, int next1, int num2, int next2) {
  std::ostringstream o;
  o << "<r id=\"" << id << "\"><select01_Text>第一项" << id << "</select01_Text><select01_numChangeId>" << num1
    << "</select01_numChangeId><select01_nextStoryId>" << next1 << "</select01_nextStoryId><select02_Text>第二项"
    << id << "</select02_Text><select02_numChangeId>" << num2 << "</select02_numChangeId><select02_nextStoryId>"
    << next2 << "</select02_nextStoryId></r>\n";
  return o.str();
}

// The row passes when story "on" has been read and story "off" has not; 0 leaves that condition
// out. Giving a row its own story as "off" makes it fire once.
std::string Trigger(int id, int floor, int x, int y, int story, int on, int off) {
  std::ostringstream o;
  o << "<r id=\"" << id << "\"><floor>" << floor << "</floor><posX>" << x << "</posX><posY>" << y
    << "</posY><storyId>" << story << "</storyId><switchOn>" << on << "</switchOn><switchOff>" << off
    << "</switchOff></r>\n";
  return o.str();
}

// Floor 1 and 2 are open; floor 23 has a monster on (1, 2), where page 49's
// battle looks. Stories 1000 and up are plain conversations; the low ids are
// the pages with events of their own.
test::Tower& StoryTower() {
  // Built on the first call and shared by all tests in the process. The tower is never deleted, so
  // the returned reference stays valid to the end; tests must leave its files as they are, since
  // later games load them too.
  static test::Tower* t = [] {
    auto* tower = new test::Tower();
    tower->AddFloor(test::OpenFloor(1, 5, 5));
    tower->AddFloor(test::OpenFloor(2, 5, 5));
    test::FloorArt f23 = test::OpenFloor(23, 5, 5);
    // The rows are stored from the top down, with y 10 at index 0, so y 2 is index 10 - 2 = 8 and
    // column 1 is x 1.
    f23.rows[10 - 2][1] = 'M';
    tower->AddFloor(f23);
    // The row page 283 travels by: its arrival, floor 2 at (7, 8), is what the EndEvents case for
    // that page expects.
    tower->AddRows("teleporter",
                   "<r id=\"193\"><fromFloor>9</fromFloor><targetFloor>2</targetFloor><targetPosX>7</targetPosX>"
                   "<targetPosY>8</targetPosY></r>\n");
    std::string stories;
    // Three pages, the speaker changing before the third, then back.
    stories += Story(1001, kSpeakerA, 1002) + Story(1002, kSpeakerA, 1003) + Story(1003, kSpeakerB, 1004) +
               Story(1004, kSpeakerA);
    // Triggers' pages.
    stories += Story(1010, kSpeakerA) + Story(1011, kSpeakerA) + Story(1012, kSpeakerA) + Story(1013, kSpeakerA);
    // Chains: numbers, and cells on this floor and the next.
    stories += Story(1020, kSpeakerA, 0, 30) + Story(1021, kSpeakerA, 0, 0, 10);
    // Choices: the antidote (7) and one that charges gold (8), left and right.
    stories += Story(1030, kSpeakerA, 0, 0, 0, 7) + Story(1031, kSpeakerA) + Story(1040, kSpeakerA, 0, 0, 0, 8) +
               Story(1041, kSpeakerA) + Story(1050, kSpeakerB, 0, 0, 0, 8);
    // Broken data.
    stories += Story(1060, kSpeakerA, 0, 40) + Story(1061, kSpeakerA, 0, 50) + Story(1062, kSpeakerA, 0, 0, 60) +
               Story(1063, 777) + Story(1064, kSpeakerA, 998) + Story(1065, kSpeakerA, 0, 0, 0, 99) +
               Story(1066, kSpeakerA, 0, 44);
    // Page 62's follow-up is computed; the table's 1001 is never used.
    stories += Story(62, kSpeakerA, 1001) + Story(63, kSpeakerA);
    // The pages the EndEvents cases show, with no follow-up in the table, so a single tap ends the
    // conversation and runs the page's own event. A new case there needs its id here.
    for (int id : {3, 18, 49, 78, 80, 110, 113, 136, 176, 250, 280, 283, 329}) stories += Story(id, kSpeakerA);
    tower->AddRows("story", stories);
    // Chain 20 takes 60 gold twice, 22 gives 50 and 23 takes 200. Chain 30 runs through to 39 with
    // the amount equal to the type up to type 9, so a field changed by the wrong type ends on a
    // wrong number. Row 40 points at a row that does not exist, and 50 and 51 point at each other.
    tower->AddRows("numChange", Num(20, 4, -60, 21) + Num(21, 4, -60) + Num(22, 4, 50) + Num(23, 4, -200) +
                                    Num(30, 1, 1, 31) + Num(31, 2, 2, 32) + Num(32, 3, 3, 33) + Num(33, 4, 4, 34) +
                                    Num(34, 5, 5, 35) + Num(35, 6, 6, 36) + Num(36, 7, 7, 37) + Num(37, 8, 8, 38) +
                                    Num(38, 9, 9, 39) + Num(39, 42, 10) + Num(40, 4, 10, 41) + Num(50, 4, 1, 51) +
                                    Num(51, 4, 1, 50) + Num(44, 1, INT_MAX));
    // Chain 10 puts a wall on floor 1 and, through row 11, another on floor 2. Rows 60 and 61
    // point at each other, the loop that page 1062 runs into.
    tower->AddRows("mapchange", MapChange(10, 1, 2, 2, 0, test::kWall, 11) + MapChange(11, 2, 3, 3, 0, test::kWall) +
                                    MapChange(60, 1, 1, 1, 0, test::kWall, 61) +
                                    MapChange(61, 1, 1, 2, 0, test::kWall, 60));
    // Choice 7 leads to page 1031 on its first answer and to nothing on its second. Choice 8 takes
    // 200 gold and leads to page 1041 on the first, and gives 50 gold without a follow-up on the
    // second.
    tower->AddRows("select", Select(7, 0, 1031, 0, 0) + Select(8, 23, 1041, 22, 0));
    // (0, 0) fires always; (0, 1) once; (0, 2) is a sequence of two.
    tower->AddRows("storyTrigger", Trigger(1, 1, 0, 0, 1010, 0, 0) + Trigger(2, 1, 0, 1, 1011, 0, 1011) +
                                       Trigger(3, 1, 0, 2, 1012, 0, 1012) + Trigger(4, 1, 0, 2, 1013, 1012, 1013));
    tower->Write();
    return tower;
  }();
  return *t;
}

// A new game past the start window, with the log emptied so that a test can compare the lines it
// causes exactly. The accessors go through the singletons at each call instead of keeping
// references.
struct StoryGame {
  StoryGame() : game(StoryTower().root()) {
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    game.SettleTaps();
    game.engine().TakeLog();
  }
  SaveSys& save() { return *SaveSys::Instance; }
  StorySys& story() { return *StorySys::Instance; }
  StoryWnd& left() { return *story().storyWnd; }
  StoryWnd& right() { return *story().storyWndRight; }
  // The page on show: (window, page), window 'L', 'R' or '-' for none.
  std::pair<char, int> Shown() {
    // The left window is asked first, so if both were showing only 'L' would be reported; a test
    // that cares about both has to ask each window itself.
    if (left().IsShown()) return {'L', left().m_cfgStory ? left().m_cfgStory->Id : 0};
    if (right().IsShown()) return {'R', right().m_cfgStory ? right().m_cfgStory->Id : 0};
    return {'-', 0};
  }
  // Taps whichever window is showing and runs a frame. The assertion returns from this helper
  // alone: with no page open the failure is recorded and the calling test goes on.
  void TapPage() {
    StoryWnd& w = left().IsShown() ? left() : right();
    ASSERT_TRUE(w.IsShown());
    w.go.Click();
    game.Frames(1);
  }
  // Empty while the window is hidden, so text left over from an earlier prompt cannot satisfy a
  // check.
  std::string ShortPrompt() {
    TiShiWnd& t = *game.root().tishiWnd;
    return t.IsShown() ? t.text_TiShi.GetText() : std::string();
  }
  std::string ImportantPrompt() {
    ImportantTiShiWnd& t = *game.root().importantTiShiWnd;
    return t.IsShown() ? t.text_TiShi.GetText() : std::string();
  }
  // Taking the log also empties it: a second call returns just the lines written since the first.
  std::vector<std::string> Log() { return game.engine().TakeLog(); }
  // Looks at the floor the hero is on now, so the answer for the same cell changes after a Warp.
  bool Stands(int obj, int x, int y) { return MapController::Instance->getMapObjId(save().i_curFloor, x, y) == obj; }
  // Makes the arrival by hand instead of looking up a teleporter row, so a test can go to any
  // floor of the tower without adding to the table.
  void Warp(int floor, int x, int y) {
    auto arrival = std::make_shared<CfgTeleporter>();
    arrival->targetFloor = floor;
    arrival->targetPosX = x;
    arrival->targetPosY = y;
    MapSys::Instance->teleportMap(arrival);
    game.Frames(1);
  }
  test::Game game;
};

using Page = std::pair<char, int>;

TEST(StoryTrigger, FirstPassingRowOnTheCellOpensItsPage) {
  struct Case {
    const char* name;
    int x, y;
    std::vector<Page> visits;  // what each visit opens, the page read each time
  };
  const Case cases[] = {
      {"no switches: every visit", 0, 0, {{'L', 1010}, {'L', 1010}, {'L', 1010}}},
      {"switched off by its own page: once", 0, 1, {{'L', 1011}, {'-', 0}}},
      {"a sequence on one cell", 0, 2, {{'L', 1012}, {'L', 1013}, {'-', 0}}},
      {"a cell without rows", 4, 4, {{'-', 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each case, because the dates of the pages read are what switches the
    // triggers.
    StoryGame g;
    for (const Page& expected : c.visits) {
      g.story().checkStoryTrigger(1, c.x, c.y);
      EXPECT_EQ(g.Shown(), expected);
      // Reading the page is what moves a sequence on. On cell (0, 2) row 3 opens 1012; the tap
      // records 1012, which switches row 3 off and row 4 on; the next visit opens 1013, whose own
      // date then switches row 4 off, and the third visit finds nothing.
      if (expected.first != '-') g.TapPage();
      EXPECT_EQ(g.Shown(), (Page{'-', 0}));
    }
  }
}

TEST(StoryTrigger, OnlyItsOwnFloorCounts) {
  StoryGame g;
  // Floor 1 has a trigger without switches on this very cell, so a lookup that ignored the floor
  // would open page 1010.
  g.story().checkStoryTrigger(2, 0, 0);
  EXPECT_EQ(g.Shown(), (Page{'-', 0}));
}

TEST(StoryWindow, ASpeakerChangeMovesThePageToTheOtherSide) {
  StoryGame g;
  g.story().showStory(1001);
  std::vector<Page> seen{g.Shown()};
  // Four pages take four taps, the last of which closes the window. 1001 and 1002 share a speaker
  // and stay on the left, 1003 has the other speaker and goes right, 1004 brings the first one
  // back to the left.
  for (int i = 0; i < 4; ++i) {
    g.TapPage();
    seen.push_back(g.Shown());
    EXPECT_FALSE(g.left().IsShown() && g.right().IsShown());
  }
  EXPECT_EQ(seen, (std::vector<Page>{{'L', 1001}, {'L', 1002}, {'R', 1003}, {'L', 1004}, {'-', 0}}));
  for (int id : {1001, 1002, 1003, 1004}) EXPECT_EQ(g.save().getStoryDate(id), 1) << id;
  // The page shows its words, its speaker's map picture and name.
  g.story().showStory(1003);
  EXPECT_EQ(g.left().text_Story.GetText(), "第1003页");
  EXPECT_EQ(g.left().img_headIcon.GetPicture(), "Img/MapObj/tangsheng_01");
  EXPECT_TRUE(g.left().text_Continue.IsActiveSelf());
  EXPECT_FALSE(g.left().selectLayer.IsActiveSelf());
}

TEST(StoryWindow, MapTapsAreIgnoredWhileEitherWindowShows) {
  StoryGame g;
  for (bool rightSide : {false, true}) {
    SCOPED_TRACE(rightSide ? "right" : "left");
    rightSide ? g.story().showStoryRight(1010) : g.story().showStory(1010);
    EXPECT_TRUE(MapController::IsBlockingWindowShown());
    g.TapPage();
    EXPECT_FALSE(MapController::IsBlockingWindowShown());
  }
}

TEST(StoryWindow, PageSixtyTwoFollowsUpOnlyAfterStoryFiftyFive) {
  for (int flag : {1, 0}) {
    SCOPED_TRACE(flag);
    StoryGame g;
    g.save().setStoryDate(55, flag);
    g.story().showStory(62);
    g.TapPage();
    // The tap opens 63 when story 55 is recorded and ends the conversation when it is not. In
    // neither case does the follow-up in the table, 1001, come up.
    EXPECT_EQ(g.Shown(), (flag == 1 ? Page{'L', 63} : Page{'-', 0}));
    EXPECT_EQ(g.save().getStoryDate(1001), 0);
  }
}

TEST(NumberChain, EachTypeChangesItsFieldThroughItsSetter) {
  StoryGame g;
  // Page 1020 starts chain 30, and one tap runs all its links. A new game has 500 life, 15 attack,
  // 10 defence and no gold, which gives 501, 17, 13 and 4.
  g.story().showStory(1020);
  g.TapPage();
  const SaveSys& s = g.save();
  EXPECT_EQ(s.i_hp, 501);
  EXPECT_EQ(s.i_at, 17);
  EXPECT_EQ(s.i_df, 13);
  EXPECT_EQ(s.i_gold, 4);
  EXPECT_EQ(s.i_yellowKeyNum, 5);
  EXPECT_EQ(s.i_blueKeyNum, 6);
  EXPECT_EQ(s.i_redKeyNum, 7);
  EXPECT_EQ(s.i_xinRenNum, 9);  // type 8 and the unknown type 42 change nothing; the chain goes on past them
  // The HUD texts are compared as well as the fields, since a value written without its setter
  // would leave the old number on screen.
  const MapWnd& hud = *g.game.root().mapWnd;
  EXPECT_EQ(hud.hpNum.GetText(), "501");
  EXPECT_EQ(hud.goldNum.GetText(), "4");
  EXPECT_EQ(hud.redKeyNum.GetText(), "7");
  EXPECT_EQ(hud.xinRenNum.GetText(), "9");
}

TEST(NumberChain, GoldIsTestedLinkByLinkAgainstTheGoldHeldNow) {
  struct Case {
    int gold, chain, expected;
  };
  const Case cases[] = {
      {100, 20, 0},   // -60, -60: each link alone is affordable
      {59, 20, -1},   // the first link already is not
      {0, 22, 0},     // +50 always passes
      {100, 23, -1},  // -200
      {0, 30, 0},     // +4 gold among other types
      {0, 999, 0},    // no row: nothing to pay
  };
  StoryGame g;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chain);
    // The game is shared by all the cases, so the gold is set afresh for each; the check itself
    // takes nothing.
    g.save().setGoldNum(c.gold);
    EXPECT_EQ(g.story().checkNumChangeEnough(c.chain), c.expected);
  }
  // The check compares each link with the full 100, so chain 20 passes above, while running it
  // takes both amounts: 100 - 60 - 60 = -20.
  g.save().setGoldNum(100);
  g.story().checkNumChange(20);
  EXPECT_EQ(g.save().i_gold, -20);
  // -1 comes last on purpose: it puts the prompt up, and a prompt still on screen would fail the
  // checks for the values that expect none.
  for (int checkNum : {0, 5, -1}) {
    g.story().checkNumChangeEnoughTiShi(checkNum);
    EXPECT_EQ(g.ShortPrompt(), checkNum == -1 ? "金币不足" : "") << checkNum;
  }
}

TEST(MapChain, RewritesThisFloorAtOnceAndTheNextWhenItIsBuilt) {
  StoryGame g;
  g.story().showStory(1021);
  g.TapPage();
  EXPECT_EQ(g.Shown(), (Page{'-', 0}));
  EXPECT_EQ(g.game.engine().LoadedSceneName(), "Map");
  EXPECT_TRUE(g.Stands(test::kWall, 2, 2));  // the rebuilt floor
  EXPECT_FALSE(g.Stands(test::kWall, 3, 3));
  // Both links are recorded, also the one for the floor already rebuilt. The entry for floor 2
  // waits there and is applied when the warp below builds that floor.
  ASSERT_EQ(MapSys::Instance->changeDate.size(), 2u);
  EXPECT_EQ(MapSys::Instance->changeDate[1]->floor, 2);
  g.Warp(2, 5, 5);
  EXPECT_TRUE(g.Stands(test::kWall, 3, 3));
  // The same cell that became a wall on floor 1 stays free here, so changes are applied by floor
  // and not just by position.
  EXPECT_FALSE(g.Stands(test::kWall, 2, 2));
}

TEST(Choice, ButtonsAnswerChargeAndBranch) {
  StoryGame g;
  SaveSys& s = g.save();
  s.setGoldNum(100);

  // A tap on a choice page does nothing at all.
  g.story().showStory(1040);
  EXPECT_TRUE(g.left().IsSelectShown());
  EXPECT_FALSE(g.left().text_Continue.IsActiveSelf());
  EXPECT_EQ(g.left().btnText01.GetText(), "第一项8");
  EXPECT_EQ(g.left().btnText02.GetText(), "第二项8");
  // The choice has to be answered with a button: the tap neither closes the page nor records it as
  // read.
  g.TapPage();
  EXPECT_EQ(g.Shown(), (Page{'L', 1040}));
  EXPECT_EQ(s.getStoryDate(1040), 0);

  // Too dear: the answer is recorded, the gold kept, the page stays.
  g.left().onBtn01Clicked();
  EXPECT_EQ(g.ShortPrompt(), "金币不足");
  EXPECT_EQ(s.getSelectDate(8), 1);
  EXPECT_EQ(s.i_gold, 100);
  EXPECT_EQ(g.Shown(), (Page{'L', 1040}));
  EXPECT_TRUE(g.left().IsSelectShown());

  // Affordable: charged, and the follow-up page in the same window.
  s.setGoldNum(250);
  g.left().onBtn01Clicked();
  EXPECT_EQ(s.i_gold, 50);
  EXPECT_EQ(g.Shown(), (Page{'L', 1041}));
  EXPECT_FALSE(g.left().IsSelectShown());

  // The second button: its own chain, no follow-up, the window closes.
  g.story().showStory(1040);
  g.left().onBtn02Clicked();
  EXPECT_EQ(s.i_gold, 100);
  EXPECT_EQ(s.getSelectDate(8), 2);
  EXPECT_EQ(g.Shown(), (Page{'-', 0}));
  // Leaving a choice page by a button does not record the page as read, unlike a tap on a plain
  // page. Triggers switched by the page's date would not notice the answer.
  EXPECT_EQ(s.getStoryDate(1040), 0);
}

TEST(Choice, SevenFirstNeedsAnAntidote) {
  StoryGame g;
  SaveSys& s = g.save();
  g.story().showStory(1030);
  // A new game holds no antidote. Here the refusal comes before the answer is stored, so the
  // choice stays 0, the reverse of the order seen with gold in choice 8.
  g.left().onBtn01Clicked();
  EXPECT_EQ(g.ShortPrompt(), "解毒剂数量不足");
  EXPECT_EQ(s.getSelectDate(7), 0);
  EXPECT_EQ(g.Shown(), (Page{'L', 1030}));

  s.setJieDuNum(2);
  g.left().onBtn01Clicked();
  EXPECT_EQ(s.i_jieDuNum, 1);
  EXPECT_EQ(g.game.root().mapWnd->text_prop06Num.GetText(), "1");
  EXPECT_EQ(s.getSelectDate(7), 1);
  EXPECT_EQ(g.Shown(), (Page{'L', 1031}));

  // The second button asks for nothing.
  g.story().showStory(1030);
  g.left().onBtn02Clicked();
  EXPECT_EQ(s.i_jieDuNum, 1);
  // The later answer replaces the earlier one: the record goes from 1 to 2.
  EXPECT_EQ(s.getSelectDate(7), 2);
  EXPECT_EQ(g.Shown(), (Page{'-', 0}));
}

TEST(Choice, AChoiceOnTheRightClosesTheRightWindow) {
  StoryGame g;
  // Opens a page with a choice on the right from the start. Its second answer has no follow-up, so
  // the window that must close is the right one, and map taps must be possible again.
  g.story().showStoryRight(1050);
  g.right().onBtn02Clicked();
  EXPECT_FALSE(g.right().IsShown());
  EXPECT_FALSE(g.left().IsShown());
  EXPECT_FALSE(MapController::IsBlockingWindowShown());
}

TEST(EndEvents, TheLastPageOfAConversation) {
  // setup brings about what the event needs, such as a companion's flag or the hero's floor,
  // before the page is shown; check runs after the tap that ends the conversation.
  struct Case {
    int page;
    std::function<void(StoryGame&)> setup;
    std::function<void(StoryGame&)> check;
  };
  const auto none = [](StoryGame&) {};
  const Case cases[] = {
      {3, none,
       [](StoryGame& g) {
         EXPECT_EQ(g.save().i_hp, 1500);
         EXPECT_EQ(g.game.root().mapWnd->hpNum.GetText(), "1500");
         EXPECT_EQ(g.ImportantPrompt(), "观音菩萨赐你一千生命：唐僧领队时生命+1000，换别人领队时减去");
       }},
      {18, [](StoryGame& g) { g.save().setStoryDate(StoryFlag::WuKongJoined, 1); },
       [](StoryGame& g) {
         EXPECT_EQ(g.game.root().mapWnd->headIcon[1].GetPicture(), "Img/UI/jue_wu");
         EXPECT_EQ(g.ImportantPrompt().rfind("孙悟空加入队伍", 0), 0u);
       }},
      {49, [](StoryGame& g) { g.Warp(23, 5, 5); },
       [](StoryGame& g) {
         // The fight is on the object of floor 23, cell (1, 2).
         const auto& fought = BattleSys::Instance->battleWnd->m_monsetDate;
         // Without this stop a missing fight would be dereferenced below. The assertion leaves
         // just this lambda, and the loop carries on with the next case.
         ASSERT_TRUE(fought);
         EXPECT_EQ(fought->cfgMapObj->Id, test::kMonster);
         EXPECT_EQ(std::make_tuple(fought->floor, fought->tilePos.x, fought->tilePos.y), std::make_tuple(23, 1, 2));
       }},
      {78, none,
       [](StoryGame& g) {
         EXPECT_EQ(g.save().getStoryDate(StoryFlag::DemonMirror), 1);
         EXPECT_EQ(g.ImportantPrompt(), "获得照妖镜，可点击右边道具栏使用，查看当前楼层怪物信息");
       }},
      {80, [](StoryGame& g) { g.save().setStoryDate(StoryFlag::ZhuBaJieJoined, 1); },
       [](StoryGame& g) {
         EXPECT_EQ(g.game.root().mapWnd->headIcon[2].GetPicture(), "Img/UI/jue_zhu");
         EXPECT_EQ(g.ImportantPrompt(),
                   "猪八戒加入队伍，可滑动左上角角色头像切换领队，切换猪八戒领队可获得防御+20效果，快去试试吧！");
       }},
      {110, [](StoryGame& g) { g.save().setStoryDate(StoryFlag::WhiteHorse, 1); },
       [](StoryGame& g) {
         EXPECT_EQ(g.game.root().mapWnd->headIcon[0].GetPicture(), "Img/UI/jue_bai");
         EXPECT_EQ(g.game.root().mapWnd->speedNum.GetText(), "2");
         EXPECT_EQ(g.ShortPrompt(), "获得白龙马，唐僧领队时额外获得移动速度提升效果！");
       }},
      {113, none,
       [](StoryGame& g) {
         // 15 attack plus 20. Nothing guards against repeating the event, so the second reading
         // makes it 55.
         EXPECT_EQ(g.save().i_at, 35);
         EXPECT_EQ(g.ShortPrompt(), "获得小白龙的祝福，攻击+20！");
         g.story().showStory(113);  // a second visit blesses again
         g.TapPage();
         EXPECT_EQ(g.save().i_at, 55);
       }},
      {136, [](StoryGame& g) { g.save().setStoryDate(StoryFlag::ShaSengJoined, 1); },
       [](StoryGame& g) {
         EXPECT_EQ(g.game.root().mapWnd->headIcon[3].GetPicture(), "Img/UI/jue_sha");
         EXPECT_EQ(g.ImportantPrompt().rfind("沙僧加入队伍", 0), 0u);
       }},
      {176, none,
       [](StoryGame& g) {
         // The tower has no floor 62, so the page finds no one to fight, and the one log line
         // takes the place of the battle.
         EXPECT_EQ(g.Log(), (std::vector<std::string>{"story battle: no object at floor 62 cell (4, 5), no battle"}));
       }},
      {250, none,
       [](StoryGame& g) {
         EndWnd& end = *g.game.root().endWnd;
         EXPECT_TRUE(end.IsShown());
         EXPECT_TRUE(end.img_End[0].IsActiveSelf());
         EXPECT_FALSE(end.img_End[1].IsActiveSelf());
       }},
      {280, none, [](StoryGame& g) { EXPECT_TRUE(g.game.root().endWnd->img_End[1].IsActiveSelf()); }},
      {283, none,
       [](StoryGame& g) {
         EXPECT_EQ(g.save().i_curFloor, 2);
         EXPECT_EQ(g.save().getHeroPos(), std::make_pair(7, 8));
         EXPECT_EQ(g.game.engine().LoadedSceneName(), "Map");
       }},
      {329, none,
       [](StoryGame& g) {
         ConfirmWnd& c = *g.game.root().confirmWnd;
         EXPECT_TRUE(c.IsShown());
         EXPECT_EQ(c.m_confirmId, Confirm_04);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    StoryGame g;
    c.setup(g);
    // Drops whatever setup logged, such as lines from a warp, so that a check on the log sees the
    // page's own lines alone.
    g.Log();
    g.story().showStory(c.page);
    g.TapPage();
    EXPECT_FALSE(g.left().IsShown());
    EXPECT_EQ(g.save().getStoryDate(c.page), 1);
    c.check(g);
  }
}

TEST(BrokenData, IsLoggedOnceAndLosesNothing) {
  // The log is compared whole, so a message written twice fails as surely as a missing one. The
  // links before the broken one must still have taken effect: the looping gold chain adds 1 for
  // row 50 and 1 for row 51, then stops at 2.
  struct Case {
    const char* name;
    int page;  // shown and tapped past; 0 when the page itself is missing
    std::vector<std::string> log;
    std::function<void(StoryGame&)> check;
  };
  const Case cases[] = {
      {"a number link without a row", 1060, {"ResCfgs/numChange: no row 41, the chain stops there"},
       [](StoryGame& g) { EXPECT_EQ(g.save().i_gold, 10); }},
      {"a number chain that loops", 1061, {"ResCfgs/numChange: the chain comes back to row 50, it stops there"},
       [](StoryGame& g) { EXPECT_EQ(g.save().i_gold, 2); }},
      {"a map chain that loops", 1062, {"ResCfgs/mapchange: the chain comes back to row 60, it stops there"},
       [](StoryGame& g) {
         EXPECT_TRUE(g.Stands(test::kWall, 1, 1));
         EXPECT_TRUE(g.Stands(test::kWall, 1, 2));
       }},
      {"a life beyond the int range", 1066, {},
       [](StoryGame& g) { EXPECT_EQ(g.save().i_hp, INT_MAX); }},
      {"a follow-up page without a row", 1064, {"ResCfgs/story: no row 998 after page 1064, the conversation ends"},
       [](StoryGame&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoryGame g;
    g.story().showStory(c.page);
    g.TapPage();
    // One frame more than the tap runs, so a message repeated from frame to frame would show up in
    // the log comparison.
    g.game.Frames(1);
    EXPECT_EQ(g.Shown(), (Page{'-', 0}));
    EXPECT_EQ(g.Log(), c.log);
    c.check(g);
  }
}

TEST(BrokenData, PagesThatCannotBeShownAsTheTableSays) {
  StoryGame g;
  g.story().showStory(999);
  EXPECT_EQ(g.Shown(), (Page{'-', 0}));
  EXPECT_FALSE(MapController::IsBlockingWindowShown());
  // Reading the log here also empties it, which is why the next check can expect exactly one line
  // for page 1063.
  EXPECT_EQ(g.Log(), (std::vector<std::string>{"ResCfgs/story: no row 999, nothing shown"}));

  // A speaker that is no map object: the page, without a portrait.
  g.story().showStory(1063);
  EXPECT_EQ(g.Shown(), (Page{'L', 1063}));
  EXPECT_FALSE(g.left().img_headIcon.IsActiveInHierarchy());
  EXPECT_EQ(g.Log().size(), 1u);
  g.TapPage();
  // The portrait hidden for the page before must come back once a page has a speaker with a
  // picture.
  g.story().showStory(1001);
  EXPECT_TRUE(g.left().img_headIcon.IsActiveInHierarchy());
  // Walks 1001 to its end, four pages over both windows, so that no window is open when the next
  // page is shown.
  g.TapPage();
  g.TapPage();
  g.TapPage();
  g.TapPage();

  // A choice without a row asks nothing: its page is passed with a tap.
  g.story().showStory(1065);
  EXPECT_FALSE(g.left().IsSelectShown());
  g.TapPage();
  EXPECT_EQ(g.Shown(), (Page{'-', 0}));
  // Since there is no choice to answer, the page counts as a plain one and the tap records it as
  // read.
  EXPECT_EQ(g.save().getStoryDate(1065), 1);
}

// --- The automation interface ----------------------------------------------

struct Scripted {
  Scripted() {
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    game.SettleTaps();
  }
  void Run(const std::string& line) { runner.Execute(line); }
  nlohmann::ordered_json State() { return runner.State(); }
  // The order of these members matters: the runner is built from the game's root and the two
  // streams, so they have to be declared before it.
  test::Game game{StoryTower().root()};
  std::ostringstream out, err;
  ScriptRunner runner{game.root(), out, err};
};

TEST(Automation, SetWarpStoryShowAndHide) {
  Scripted s;
  s.Run("set i_gold 100");
  s.Run("set f_guangGaoTime 0.5");
  s.Run("set m_storyDic 55 1");
  s.Run("set m_buyNumDic 3 2");
  auto st = s.State();
  EXPECT_EQ(st["SaveSys"]["i_gold"], 100);
  // The HUD shows the new amount, so set does more than write the field.
  EXPECT_EQ(st["texts"]["MapSys.mapWnd.goldNum"], "100");
  EXPECT_EQ(st["SaveSys"]["m_storyDic"]["55"], 1);
  EXPECT_EQ(st["SaveSys"]["m_buyNumDic"]["3"], 2);
  EXPECT_GT(st["SaveSys"]["f_guangGaoTime"].get<double>(), 0.4);

  s.Run("warp 2 3 4");
  st = s.State();
  EXPECT_EQ(st["map"]["floor"], 2);
  EXPECT_EQ(st["map"]["hero"], nlohmann::ordered_json::array({3, 4}));

  s.Run("story 1040");
  st = s.State();
  // The whole object is compared, which also shows that the right window is not listed.
  EXPECT_EQ(st["story"], nlohmann::ordered_json::parse(R"({"StorySys.storyWnd": {"page": 1040, "select": true}})"));
  EXPECT_EQ(st["texts"]["StorySys.storyWnd.btnText01"], "第一项8");
  s.Run("press StorySys.storyWnd.onBtn02Clicked");
  EXPECT_EQ(s.State()["story"], nlohmann::ordered_json::object());

  s.Run("show MapSys.confirmWnd");
  st = s.State();
  EXPECT_NE(std::find(st["windows"].begin(), st["windows"].end(), "MapSys.confirmWnd"), st["windows"].end());
  s.Run("hide MapSys.confirmWnd");
  st = s.State();
  EXPECT_EQ(std::find(st["windows"].begin(), st["windows"].end(), "MapSys.confirmWnd"), st["windows"].end());
  s.Run("show StorySys.storyWnd");  // back on the page it showed last
  EXPECT_EQ(s.State()["story"]["StorySys.storyWnd"]["page"], 1040);
}

TEST(Automation, BadDesignerCommandsAreScriptErrors) {
  // Unknown names, values that are no number or do not fit an int, a direction and cells out of
  // range, and a missing argument. The right window cannot be shown because no page has been
  // opened in it, unlike the left one in the test above.
  const char* bad[] = {
      "set i_nothing 3",        "set m_nothingDic 1 2",    "set i_gold lots",     "set i_gold 99999999999",
      "set m_heroDir 4",        "warp 1 11 0",             "warp 1 -1 0",         "story",
      "show MapSys.nothingWnd", "hide Nobody.here",        "show StorySys.storyWndRight",
      "press StorySys.storyWnd.onBtn01Clicked",  // not shown
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    // A new game for each line, so that no command can pass or fail because of one before it.
    Scripted s;
    EXPECT_THROW(s.Run(line), std::runtime_error);
  }
}

// One conversation with a choice, through the binary on a custom tower.
TEST(Binary, AConversationWithAChoice) {
  // The pictures come from the source tree, the tables from the shared tower. The script asks for
  // the state four times: on page 1001, two taps later on 1003 at the right, after the refused
  // answer, and after the paid one.
  const test::BinaryRun run = test::RunBinary(
      "--headless --res " PILGRIM_SOURCE_DIR "/res --cfg " + StoryTower().root() + "/ResCfgs",
      "press LobbyScene.onBtnNewClicked\n"
      "press StorySys.startWnd\n"
      "story 1001\nstate\n"
      "press StorySys.storyWnd\npress StorySys.storyWnd\nstate\n"
      "press StorySys.storyWndRight\npress StorySys.storyWnd\n"
      "set i_gold 100\nstory 1040\n"
      "press StorySys.storyWnd.onBtn01Clicked\nstate\n"
      "set i_gold 300\npress StorySys.storyWnd.onBtn01Clicked\nstate\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<nlohmann::json>& states = run.states;
  ASSERT_EQ(states.size(), 4u);
  EXPECT_EQ(states[0]["story"]["StorySys.storyWnd"]["page"], 1001);
  EXPECT_EQ(states[0]["texts"]["StorySys.storyWnd.text_Story"], "第1001页");
  EXPECT_EQ(states[1]["story"], nlohmann::json::parse(R"({"StorySys.storyWndRight": {"page": 1003, "select": false}})"));
  EXPECT_EQ(states[2]["story"]["StorySys.storyWnd"], nlohmann::json::parse(R"({"page": 1040, "select": true})"));
  EXPECT_EQ(states[2]["texts"]["MapSys.tishiWnd.text_TiShi"], "金币不足");
  EXPECT_EQ(states[2]["SaveSys"]["i_gold"], 100);
  EXPECT_EQ(states[3]["story"]["StorySys.storyWnd"]["page"], 1041);
  // 300 - 200, not the 100 of the refused attempt: the page has moved on to 1041 as well.
  EXPECT_EQ(states[3]["SaveSys"]["i_gold"], 100);
  EXPECT_EQ(states[3]["SaveSys"]["m_selectDic"]["8"], 1);
}

}  // namespace
