// Save files: the exact text, reading it back, files that must not be
// trusted, and saving and loading through the slots of a running game.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "config/ResSvc.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "app/GameRoot.h"
#include "ui/WindowDesc.h"
#include "sound/SoundSys.h"
#include "state/SaveFields.h"
#include "state/SaveFile.h"
#include "state/SaveSys.h"
#include "state/SaveWnds.h"
#include "story/PromptWnds.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A small save, every value distinct.
SaveDate SmallSave() {
  SaveDate d;
  d.curFloor = 2;
  d.heroPosX = 5;
  d.heroPosY = 3;
  d.yellowKeyNum = 1;
  d.blueKeyNum = 0;
  d.redKeyNum = 2;
  d.fanZhuanNum = 0;
  d.jieDuNum = 1;
  d.hp = 812;
  d.at = 23;
  d.df = 17;
  d.gold = 40;
  d.duNum = 0;
  d.xinRenNum = 3;
  d.leaderIndex = 1;
  d.ZYJNum = 5;
  d.JDYNum = 12;
  d.guangGaoTime = 287.25f;
  d.killNum = 9;
  d.playTime = 754;
  d.ChangeList.push_back({0, 2, 4, 6, 0, 0});
  d.arriveFloorList = {1, 2};
  d.storyDic.Set(3, 1);
  d.storyDic.Set(18, 1);
  d.selectDic.Set(7, 2);
  d.fanceTriggerDic.Set(4, 1);
  d.buyNumDic.Set(2, 3);
  return d;
}

// Written out by hand from the format, not by the writer.
const char* const kSmallSaveText =
    "<save name=\"saveFile1\">\n"
    "  <curFloor>2</curFloor>\n"
    "  <heroPosX>5</heroPosX>\n"
    "  <heroPosY>3</heroPosY>\n"
    "  <yellowKeyNum>1</yellowKeyNum>\n"
    "  <blueKeyNum>0</blueKeyNum>\n"
    "  <redKeyNum>2</redKeyNum>\n"
    "  <fanZhuanNum>0</fanZhuanNum>\n"
    "  <jieDuNum>1</jieDuNum>\n"
    "  <hp>812</hp>\n"
    "  <at>23</at>\n"
    "  <df>17</df>\n"
    "  <gold>40</gold>\n"
    "  <duNum>0</duNum>\n"
    "  <leaderIndex>1</leaderIndex>\n"
    "  <xinRenNum>3</xinRenNum>\n"
    "  <ZYJNum>5</ZYJNum>\n"
    "  <JDYNum>12</JDYNum>\n"
    "  <guangGaoTime>287.25</guangGaoTime>\n"
    "  <target>\n"
    "    <id>0</id>\n"
    "    <floor>2</floor>\n"
    "    <posX>4</posX>\n"
    "    <posY>6</posY>\n"
    "    <upObjId>0</upObjId>\n"
    "    <landObjId>0</landObjId>\n"
    "  </target>\n"
    "  <arriveFloors>\n"
    "    <arriveFloorId>1</arriveFloorId>\n"
    "  </arriveFloors>\n"
    "  <arriveFloors>\n"
    "    <arriveFloorId>2</arriveFloorId>\n"
    "  </arriveFloors>\n"
    "  <storyDate>\n"
    "    <storyId>3</storyId>\n"
    "    <storyValue>1</storyValue>\n"
    "  </storyDate>\n"
    "  <storyDate>\n"
    "    <storyId>18</storyId>\n"
    "    <storyValue>1</storyValue>\n"
    "  </storyDate>\n"
    "  <selectDate>\n"
    "    <selectId>7</selectId>\n"
    "    <selectValue>2</selectValue>\n"
    "  </selectDate>\n"
    "  <fanceTriggerDate>\n"
    "    <fanceTriggerId>4</fanceTriggerId>\n"
    "    <fanceTriggerValue>1</fanceTriggerValue>\n"
    "  </fanceTriggerDate>\n"
    "  <buyNumDate>\n"
    "    <buy_floor>2</buy_floor>\n"
    "    <buy_num>3</buy_num>\n"
    "  </buyNumDate>\n"
    "  <killNum>9</killNum>\n"
    "  <playTime>754</playTime>\n"
    "</save>\n";

using Entries = std::vector<std::pair<int, int>>;
// Copies the entries out in iteration order, so comparing two of these lists checks the order of
// the keys as well as their values.
Entries Of(const OrderedIntDict& d) { return {d.begin(), d.end()}; }

// Comparing the texts alone is not enough: a member the writer left out would be missing from both
// texts and pass as equal. The containers and the float are therefore compared directly too, and
// the lists must agree in order.
void ExpectSame(const SaveDate& a, const SaveDate& b) {
  EXPECT_EQ(WriteSaveText(a), WriteSaveText(b));  // every number, in one view
  // Exact equality on purpose: the decimal text has to carry enough digits to give back the very
  // same float.
  EXPECT_EQ(a.guangGaoTime, b.guangGaoTime);
  EXPECT_EQ(a.ChangeList, b.ChangeList);
  EXPECT_EQ(a.arriveFloorList, b.arriveFloorList);
  EXPECT_EQ(Of(a.storyDic), Of(b.storyDic));
  EXPECT_EQ(Of(a.selectDic), Of(b.selectDic));
  EXPECT_EQ(Of(a.fanceTriggerDic), Of(b.fanceTriggerDic));
  EXPECT_EQ(Of(a.buyNumDic), Of(b.buyNumDic));
}

// Checks writer and reader separately against the hand-written text. A round trip alone would also
// pass if both shared the same mistake, such as a misspelt element name.
TEST(SaveFormat, WritesTheKnownBytesAndReadsThemBack) {
  EXPECT_EQ(WriteSaveText(SmallSave()), kSmallSaveText);
  SaveDate read;
  // ParseSaveText returns the fault as text, and an empty string means success. ASSERT stops here,
  // because after a fault the contents of the result mean nothing to the checks below.
  ASSERT_EQ(ParseSaveText(kSmallSaveText, read), "");
  ExpectSame(read, SmallSave());
  EXPECT_EQ(read.curFloor, 2);
  EXPECT_EQ(read.heroPosX, 5);
  EXPECT_EQ(read.ZYJNum, 5);
  EXPECT_EQ(read.JDYNum, 12);
  EXPECT_EQ(read.guangGaoTime, 287.25f);
  EXPECT_EQ(Of(read.storyDic), (Entries{{3, 1}, {18, 1}}));
  // A field given a place in the file but no snapshot member would be
  // silently left out of every save.
  for (const SaveField& f : SaveFields()) {
    // The two conditions must agree in both directions: a field without an element name holds
    // std::monostate, and a field with a name holds a real snapshot member.
    EXPECT_EQ(f.element.empty(), std::holds_alternative<std::monostate>(f.date)) << f.name;
  }
}

TEST(SaveFormat, ASaveFromBeforeTheRunWasCountedLoadsWithNothingCounted) {
  std::string older = kSmallSaveText;
  for (const char* line : {"  <killNum>9</killNum>\n", "  <playTime>754</playTime>\n"}) {
    const size_t at = older.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    older.erase(at, std::string(line).size());
  }
  SaveDate read;
  ASSERT_EQ(ParseSaveText(older, read), "");
  EXPECT_EQ(read.killNum, 0);
  EXPECT_EQ(read.playTime, 0);
  EXPECT_EQ(read.hp, 812);
  // Only the fields added later may be missing.
  const size_t hp = older.find("  <hp>812</hp>\n");
  ASSERT_NE(hp, std::string::npos);
  EXPECT_EQ(ParseSaveText(older.erase(hp, 15), read), "no <hp> element");
}

// Uses numbers no tower would accept, such as a leader of -98, and they still parse. ParseSaveText
// judges the form of the file; whether the values fit the tower is decided when a slot is loaded.
TEST(SaveFormat, EveryFieldSurvivesARoundTrip) {
  SaveDate d;
  // The sixteen integers get -7, -14 and so on down to -112, so two fields swapped by the writer
  // or the reader would show up as different numbers.
  int next = 1;
  for (int* v : {&d.heroPosX, &d.heroPosY, &d.yellowKeyNum, &d.blueKeyNum, &d.redKeyNum, &d.fanZhuanNum,
                 &d.jieDuNum, &d.hp, &d.at, &d.df, &d.gold, &d.duNum, &d.xinRenNum, &d.leaderIndex, &d.ZYJNum,
                 &d.JDYNum}) {
    *v = next++ * -7;  // negative, and no two alike
  }
  d.curFloor = -3;
  // Replaces the -56 from the loop. Together with gold below, this puts both ends of the 32-bit
  // range through the text.
  d.hp = INT32_MAX;
  d.gold = INT32_MIN;
  d.guangGaoTime = -0.016666668f;  // what the per-frame count-down leaves behind
  // Varied entries in a long list: i = 0 gives {0, -4, 0, 10, 0, 0} and i = 199 gives {1, -3, 1,
  // 9, 1393, 1}. The floors run from -4 to 4, so negative ones are covered.
  for (int i = 0; i < 200; ++i) d.ChangeList.push_back({i % 3, i % 9 - 4, i % 11, 10 - i % 11, i * 7, i % 2});
  d.arriveFloorList = {1, 2, -3, 5};
  // The keys are set out of numeric order and include a negative one. The copy read back must list
  // them in the same order as d does.
  for (int k : {900, 3, 18, -2}) d.storyDic.Set(k, k * 2);
  d.selectDic.Set(7, 2);
  d.fanceTriggerDic.Set(12, 1);
  d.fanceTriggerDic.Set(4, 1);
  d.buyNumDic.Set(-3, 9);
  d.buyNumDic.Set(2, 1);

  const std::string text = WriteSaveText(d);
  SaveDate read;
  ASSERT_EQ(ParseSaveText(text, read), "");
  ExpectSame(read, d);
  EXPECT_EQ(read.curFloor, -3);
  EXPECT_EQ(read.guangGaoTime, -0.016666668f);
  EXPECT_EQ(WriteSaveText(read), text);

  // The float as plain decimal text, whatever its size.
  for (const auto& [value, shown] : std::vector<std::pair<float, std::string>>{
           {0.0f, "0"}, {287.25f, "287.25"}, {300.0f, "300"}, {-0.5f, "-0.5"}, {1e20f, "100000002004087734272"}}) {
    // 1e20f is stored as the nearest float, which is exactly 100000002004087734272, so the
    // expected text has 21 digits and no exponent.
    SaveDate f;
    f.guangGaoTime = value;
    // Both tags are part of the search, so the number has to fill the element: "300.0" would not
    // pass for "300".
    EXPECT_NE(WriteSaveText(f).find("<guangGaoTime>" + shown + "</guangGaoTime>"), std::string::npos) << shown;
  }
}

// A write cut short anywhere (a crash, a full disk, a copy broken off) must
// never pass for a save: only the final newline may go missing.
TEST(SaveFormat, EveryTruncationIsRefused) {
  const std::string whole = kSmallSaveText;
  // n is the number of bytes kept, from 0 (an empty text) to size - 2. Keeping size - 1 bytes
  // drops just the final newline, which is the one cut that must be accepted; it is checked after
  // the loop.
  for (size_t n = 0; n + 1 < whole.size(); ++n) {
    SaveDate d;
    EXPECT_NE(ParseSaveText(whole.substr(0, n), d), "") << "cut after " << n << " bytes";
  }
  SaveDate d;
  EXPECT_EQ(ParseSaveText(whole.substr(0, whole.size() - 1), d), "");
}

// What a reader must take although the game never writes it so.
TEST(SaveFormat, ReadsWhatTheFormatAllows) {
  const std::string small = kSmallSaveText;
  // Changes the first match only. If the text to replace is absent, find gives npos and
  // std::string::replace throws std::out_of_range, so a case cannot quietly run on unchanged text.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = small;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // Each case states the hp and the number of changes it should give, because a successful parse
  // alone would not show which element a value was taken from.
  struct Case {
    const char* what;
    std::string text;
    int hp;
    size_t changes;
  };
  // Two rules show in the numbers. An <hp> of 9 nested inside <x> comes earlier in the text than
  // the real 812, so 9 is read. Renaming <id> to <a> still yields one change, since the children
  // of a group count by position and not by name.
  const Case cases[] = {
      {"the game's own text", small, 812, 1},
      {"a declaration and CRLF line ends",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + replaced("\n  <hp>", "\r\n  <hp>"), 812, 1},
      {"no whitespace between elements", replaced("  <hp>812</hp>\n", "<hp>812</hp>"), 812, 1},
      {"spaces around a number", replaced("<hp>812</hp>", "<hp> 812 </hp>"), 812, 1},
      {"a value is the first element of its name anywhere",
       replaced("  <curFloor>", "  <x><hp>9</hp></x>\n  <curFloor>"), 9, 1},
      {"children of a group are read by position",
       replaced("<id>0</id>", "<a>0</a>") + "", 812, 1},
      {"extra children of a group are left alone",
       replaced("<landObjId>0</landObjId>", "<landObjId>0</landObjId><more>x</more>"), 812, 1},
      {"no changes at all", replaced(small.substr(small.find("  <target>"), small.find("  <arriveFloors>") -
                                                                                small.find("  <target>")),
                                     ""),
       812, 0},
  };
  // A new SaveDate for each case, so that an hp or a change from the previous text cannot satisfy
  // the next check.
  for (const Case& c : cases) {
    SaveDate d;
    EXPECT_EQ(ParseSaveText(c.text, d), "") << c.what;
    EXPECT_EQ(d.hp, c.hp) << c.what;
    EXPECT_EQ(d.ChangeList.size(), c.changes) << c.what;
  }
}

// --- Slots of a running game ---------------------------------------------------

test::Tower& SaveTower() {
  static test::Tower* t = [] {
    auto* tower = new test::Tower();
    test::FloorArt f1 = test::OpenFloor(1, 5, 5);
    f1.rows[10 - 5][6] = 'k';  // a key east of the hero
    f1.rows[10 - 5][7] = 'k';
    tower->AddFloor(f1);
    tower->AddFloor(test::OpenFloor(2, 1, 1));
    // Floor -3's row 8: a wall, a monster, a character and two stairs, the
    // second the arrival of a teleporter (from floor 1's corner).
    test::FloorArt f3 = test::OpenFloor(-3, 2, 9);
    f3.rows[10 - 8] = "#.MNS.S....";
    tower->AddFloor(f3);
    tower->AddRows("teleporter", "<item id=\"1\"><fromFloor>1</fromFloor><fromPosX>10</fromPosX><fromPosY>10</fromPosY>"
                                 "<targetFloor>-3</targetFloor><targetPosX>6</targetPosX><targetPosY>8</targetPosY></item>\n");
    // The pages the saves here have read.
    std::string pages;
    for (int id : {3, 5, 18}) {
      pages += "<item id=\"" + std::to_string(id) + "\"><speakerId>35</speakerId><words>p</words>"
               "<numChangeId>0</numChangeId><mapChangeId>0</mapChangeId><nextStoryId>0</nextStoryId>"
               "<selectId>0</selectId></item>\n";
    }
    tower->AddRows("story", pages);
    // A story's change far off the grid: the game keeps it, and saves it.
    tower->AddRows("mapchange", "<item id=\"1\"><floor>2</floor><posX>-2147483648</posX><posY>6</posY>"
                                "<old_ObjId>0</old_ObjId><new_ObjId>0</new_ObjId><nextMapChangId>0</nextMapChangId>"
                                "</item>\n");
    tower->Write();
    return tower;
  }();
  return *t;
}

// A game in the map with its own data directory.
struct SlotGame {
  // Leaves a new game on floor 1 with the hero on (5, 5) and the opening window closed. The data
  // directory is new for each instance, so all slots start out empty.
  SlotGame() : data(test::MakeTempDir("saves")), game(SaveTower().root(), {1920, 1080}, nullptr, data) {
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    game.SettleTaps();
  }
  // This body runs before the members are destroyed, so the directory goes while the game object
  // still exists. The error_code overload reports a failed removal without throwing, which would
  // end the process if it happened in a destructor.
  ~SlotGame() {
    std::error_code ec;
    fs::remove_all(data, ec);
  }
  SaveSys& s() { return *SaveSys::Instance; }
  // Takes the file name from SaveSlotFile, so tests can read or plant a slot's file directly; slot
  // 2 is byXML2.txt in the data directory.
  std::string Slot(int n) const { return data + "/" + SaveSlotFile(n); }
  // Gives an empty string while the prompt is hidden. Tests call HidePrompt before a step whose
  // message they check, otherwise a message left from an earlier step could be mistaken for the
  // new one.
  std::string Prompt() { return game.root().tishiWnd->IsShown() ? game.root().tishiWnd->text_TiShi.GetText() : ""; }
  void HidePrompt() { game.root().tishiWnd->Hide(); }
  // Everything a load may replace, and the facing it must not, in one text.
  std::string Snapshot() {
    // Includes whether a scene load is pending: a refused load that had already queued a change of
    // scene would leave the numbers alone and still show up here.
    return WriteSaveText(s().CreateSaveDate()) + "dir " + std::to_string(s().m_heroDir) + " scene " +
           ResSvc::Instance->curSceneName + (game.engine().HasPendingLoad() ? " pending" : "");
  }
  // Looks for a substring in the whole log, not just the latest line, so callers pass a part that
  // is telling for the step they check.
  bool Logged(const std::string& part) {
    for (const auto& line : game.engine().AllLog()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

  // Must stay declared before game: members are initialised in declaration order, and game is
  // constructed with this path.
  std::string data;
  test::Game game;
};

TEST(SaveSlots, SaveThenLoadGivesBackTheGameAndTheSameBytes) {
  SlotGame g;
  SaveSys& s = g.s();
  // A new game's save holds the hero's start cell, placed when the floor was
  // built, and no change at all.
  ASSERT_TRUE(s.SaveByXml(3));
  EXPECT_EQ(g.Prompt(), "保存成功");
  SaveDate fresh;
  ASSERT_EQ(ParseSaveText(test::ReadFileText(g.Slot(3)), fresh), "");
  EXPECT_EQ(std::make_pair(fresh.heroPosX, fresh.heroPosY), std::make_pair(5, 5));
  EXPECT_EQ(test::ReadFileText(g.Slot(3)).find("<target>"), std::string::npos);

  // Both keys taken, the hero a step west.
  MapController& mc = *MapController::Instance;
  mc.deleteMapObj(mc.getObjDateFormPos(1, 6, 5));
  mc.deleteMapObj(mc.getObjDateFormPos(1, 7, 5));
  s.setYellowKeyNum(2);
  // The prompt over the floor would take the tap meant for the cell.
  g.HidePrompt();
  g.game.TapCell(4, 5);
  g.game.Wait(0.5f);
  ASSERT_EQ(s.getHeroPos(), std::make_pair(4, 5));
  ASSERT_EQ(MapSys::Instance->changeDate.size(), 2u);
  s.i_ZYJNum.Store(5);
  s.i_JDYNum.Store(12);
  s.f_guangGaoTime = 287.25f;
  s.setStoryDate(3, 1);
  s.setStoryDate(18, 1);
  s.setFanceTriggerDate(4, 1);
  s.setBuyNum(1, 2);
  g.HidePrompt();
  ASSERT_TRUE(s.SaveByXml(2));
  EXPECT_EQ(g.Prompt(), "保存成功");
  const std::string saved = test::ReadFileText(g.Slot(2));
  const std::string before = WriteSaveText(s.CreateSaveDate());
  EXPECT_EQ(saved, before);  // a save changes nothing in the game

  // Another game meanwhile: another floor, other numbers, no changes.
  MapSys::Instance->changeFloor(2);
  s.setHeroPos({1, 1});
  s.setHpNum(7);
  s.setStoryDate(99, 1);
  MapSys::Instance->changeDate.clear();
  s.m_heroDir = Dir_Left;
  g.game.Frames(2);
  ASSERT_EQ(MapController::Instance->mapObjList.size(), 0u);

  g.HidePrompt();
  ASSERT_TRUE(s.LoadByXml(2));
  EXPECT_EQ(g.Prompt(), "读档成功");
  EXPECT_EQ(WriteSaveText(s.CreateSaveDate()), before);
  EXPECT_EQ(s.m_heroDir, Dir_Left);  // the facing is not saved
  EXPECT_EQ(s.getStoryDate(99), 0);
  // Save, load, save: the same bytes (before a frame counts the cool-down on).
  ASSERT_TRUE(s.SaveByXml(1));
  EXPECT_EQ(test::ReadFileText(g.Slot(1)), saved);
  g.game.Frames(2);
  EXPECT_EQ(g.game.engine().LoadedSceneName(), "Map");
  EXPECT_EQ(s.getHeroPos(), std::make_pair(4, 5));
  EXPECT_TRUE(MapController::Instance->mapObjList.empty());  // both keys stay taken
  EXPECT_EQ(g.game.root().mapWnd->hpNum.GetText(), std::to_string(s.i_hp));
  EXPECT_EQ(g.game.root().mapWnd->floorNum.GetText(), "1层");


  // A second save into a slot replaces the first, also from the lobby.
  s.setHpNum(1234);
  ASSERT_TRUE(s.SaveByXml(1));
  ResSvc::Instance->LoadScene("Lobby");
  g.game.Frames(1);
  s.setHpNum(1);
  ASSERT_TRUE(s.LoadByXml(1));
  g.game.Frames(1);
  EXPECT_EQ(s.i_hp, 1234);
  EXPECT_EQ(g.game.engine().LoadedSceneName(), "Map");
  EXPECT_EQ(g.game.root().mapWnd->hpNum.GetText(), "1234");

  // The new game's save had no changes: loading it empties the list.
  ASSERT_FALSE(MapSys::Instance->changeDate.empty());
  ASSERT_TRUE(s.LoadByXml(3));
  EXPECT_TRUE(MapSys::Instance->changeDate.empty());
}

// Slot 4 has no file in the new directory. That has its own message, distinct from the one for a
// damaged file, and nothing in the game may change.
TEST(SaveSlots, AMissingSlotLoadsNothing) {
  SlotGame g;
  const std::string before = g.Snapshot();
  EXPECT_FALSE(g.s().LoadByXml(4));
  EXPECT_EQ(g.Prompt(), "存档文件不存在");
  EXPECT_EQ(g.Snapshot(), before);
  EXPECT_FALSE(g.s().loadBaseInfo(4));
}

// Replaces the first match of from in the small save. It throws when there is no match, since a
// case that left the save intact would otherwise test the wrong thing.
std::string Edited(const std::string& from, const std::string& to) {
  std::string s = kSmallSaveText;
  const size_t at = s.find(from);
  if (at == std::string::npos) throw std::logic_error("no '" + from + "' in the small save");
  s.replace(at, from.size(), to);
  return s;
}

// The small save with the hero on cell (x, y) of floor -3.
std::string HeroAt(int x, int y) {
  return Edited("<curFloor>2</curFloor>\n  <heroPosX>5</heroPosX>\n  <heroPosY>3</heroPosY>",
                "<curFloor>-3</curFloor>\n  <heroPosX>" + std::to_string(x) + "</heroPosX>\n  <heroPosY>" +
                    std::to_string(y) + "</heroPosY>");
}

// Floor 2 of the small save exists in the tower; so do floors 1 and -3.
TEST(SaveSlots, ADamagedFileChangesNothing) {
  const std::string small = kSmallSaveText;
  // Deep enough to overflow the stack of a reader that recursed.
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += "<x>";
  nested += small;
  for (int i = 0; i < 100000; ++i) nested += "</x>";
  SlotGame g;
  const std::string enormous = small + "<!--" + std::string(SaveByteLimit(*ResSvc::Instance), ' ') + "-->";
  struct Case {
    const char* what;
    std::string text;
    std::string fault;  // part of the logged fault
  };
  const Case cases[] = {
      {"not XML", "this is no save", "not XML"},
      {"empty", "", "empty"},
      {"only whitespace", "\n  \n", "empty"},
      {"truncated", small.substr(0, small.size() / 2), "not XML"},
      {"a value missing", Edited("  <hp>812</hp>\n", ""), "no <hp> element"},
      {"a text that is no number", Edited("<hp>812</hp>", "<hp>81x</hp>"), "line 10: <hp>: '81x' is not a 32-bit"},
      {"an empty value", Edited("<hp>812</hp>", "<hp/>"), "<hp>: '' is not"},
      {"above 32 bits", Edited("<gold>40</gold>", "<gold>2147483648</gold>"), "'2147483648' is not a 32-bit"},
      {"below 32 bits", Edited("<gold>40</gold>", "<gold>-2147483649</gold>"), "is not a 32-bit"},
      {"a float where an int goes", Edited("<hp>812</hp>", "<hp>8.5</hp>"), "is not a 32-bit"},
      {"invalid UTF-8", Edited("<hp>812</hp>", "<hp>\xff\xfe</hp>"), "is not a 32-bit"},
      {"a cool-down that is no number", Edited("287.25", "nan"), "'nan' is not a finite"},
      {"an endless cool-down", Edited("287.25", "inf"), "is not a finite"},
      {"a cool-down beyond a float", Edited("287.25", "1e39"), "is not a finite"},
      {"a change with five children", Edited("    <landObjId>0</landObjId>\n", ""), "<target> has 5 of its 6"},
      {"a flag without its value", Edited("    <storyValue>1</storyValue>\n", ""), "<storyDate> has 1 of its 2"},
      {"a reached floor without its number", Edited("    <arriveFloorId>1</arriveFloorId>\n", ""),
       "<arriveFloors> has 0 of its 1"},
      {"a repeated flag", Edited("<storyId>18</storyId>", "<storyId>3</storyId>"), "storyId 3 appears twice"},
      {"a repeated purchase floor",
       Edited("  </buyNumDate>\n",
              "  </buyNumDate>\n  <buyNumDate><buy_floor>2</buy_floor><buy_num>1</buy_num></buyNumDate>\n"),
       "buy_floor 2 appears twice"},
      {"larger than a save of this tower", enormous, "more than any save of this tower"},
      {"a value split by a comment", Edited("<hp>812</hp>", "<hp>8<!-- -->12</hp>"),
       "line 10: <hp>: its value is split by a comment"},
      {"a value split by an instruction", Edited("<storyId>18</storyId>", "<storyId>1<?x y?>8</storyId>"),
       "<storyId>: its value is split by a processing instruction"},
      {"a value holding an element", Edited("<hp>812</hp>", "<hp>8<b/>12</hp>"), "<hp>: a value holds no <b>"},
      {"deeply nested", nested, "nested deeper than 16"},
      {"the hero east of the grid", Edited("<heroPosX>5</heroPosX>", "<heroPosX>11</heroPosX>"),
       "hero cell (11, 3) is off the 11 x 11 grid"},
      {"the hero half placed", Edited("<heroPosX>5</heroPosX>", "<heroPosX>-1</heroPosX>"), "hero cell (-1, 3)"},
      {"the hero far away", Edited("<heroPosY>3</heroPosY>", "<heroPosY>-2147483648</heroPosY>"), "off the"},
      {"a floor the tower lacks", Edited("<curFloor>2</curFloor>", "<curFloor>99</curFloor>"),
       "floor 99 has no rows in the map table"},
      {"a fifth leader", Edited("<leaderIndex>1</leaderIndex>", "<leaderIndex>4</leaderIndex>"), "leader 4"},
      {"a negative leader", Edited("<leaderIndex>1</leaderIndex>", "<leaderIndex>-1</leaderIndex>"), "leader -1"},
      // A price is the floor's base plus the purchases made there: fewer than
      // none made it negative, and every purchase paid the hero.
      {"a negative purchase count", Edited("<buy_num>3</buy_num>", "<buy_num>-1000</buy_num>"),
       "floor 2 has -1000 purchases, fewer than none"},
      // Thousands of these fit under the byte limit of a read, and then no
      // save of the game loaded would fit under it again.
      // No tap, fight or table leads to these.
      {"a change off the grid", Edited("<posX>4</posX>", "<posX>11</posX>"),
       "a map change on cell (11, 6) of floor 2 is off the grid"},
      {"a change on a floor the tower lacks", Edited("<floor>2</floor>", "<floor>7</floor>"),
       "a map change on floor 7, which has no rows in the map table"},
      {"the hero in a wall", HeroAt(0, 8), "the hero's cell (0, 8) holds o2 (map object 2), where he cannot stand"},
      {"the hero on a monster", HeroAt(2, 8), "the hero's cell (2, 8) holds o40"},
      {"the hero on a character", HeroAt(3, 8), "the hero's cell (3, 8) holds o90"},
      {"the hero on stairs", HeroAt(4, 8), "the hero's cell (4, 8) holds o10"},
      {"a story id of no page nor flag", Edited("<storyId>18</storyId>", "<storyId>95000</storyId>"),
       "story id 95000 is no page of the tower nor a flag of the game"},
  };
  g.s().setHpNum(321);
  g.s().setStoryDate(5, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream(g.Slot(1), std::ios::binary) << c.text;
    }
    g.HidePrompt();
    const std::string before = g.Snapshot();
    EXPECT_FALSE(g.s().LoadByXml(1));
    EXPECT_EQ(g.Prompt(), "存档已损坏");
    EXPECT_EQ(g.Snapshot(), before);
    EXPECT_EQ(test::ReadFileText(g.Slot(1)), c.text);
    EXPECT_TRUE(g.Logged("damaged save " + g.Slot(1) + ": ")) << "no line naming the file";
    EXPECT_TRUE(g.Logged(c.fault)) << "no fault '" << c.fault << "' in the log";
    const SaveBaseInfo info = g.s().loadBaseInfo(1);
    EXPECT_EQ(info.kind, SaveBaseInfo::Kind::Damaged);
    EXPECT_EQ(SaveSlotLabel(info), "存档已损坏");
  }
}

// Values a player's own game can write are taken as they are.
TEST(SaveSlots, WhatTheGameCanWriteIsTaken) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"a negative floor", Edited("<curFloor>2</curFloor>", "<curFloor>-3</curFloor>")},
      {"negative numbers", Edited("<hp>812</hp>", "<hp>-30</hp>")},
      {"a cool-down run out", Edited("287.25", "-0.016666668")},
      {"an object id no table knows", Edited("<upObjId>0</upObjId>", "<upObjId>777</upObjId>")},
      {"a change on a far-off cell a map change names", Edited("<posX>4</posX>", "<posX>-2147483648</posX>")},
      {"the hero not placed yet", Edited("<heroPosX>5</heroPosX>\n  <heroPosY>3</heroPosY>",
                                          "<heroPosX>-1</heroPosX>\n  <heroPosY>-1</heroPosY>")},
      {"the hero on the stairs a teleporter sets him down on", HeroAt(6, 8)},
      {"the corner cells", Edited("<heroPosX>5</heroPosX>\n  <heroPosY>3</heroPosY>",
                                  "<heroPosX>10</heroPosX>\n  <heroPosY>0</heroPosY>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SlotGame g;
    std::ofstream(g.Slot(1), std::ios::binary) << c.text;
    ASSERT_TRUE(g.s().LoadByXml(1));
    // Loaded as read, and saved back the same, before a frame counts the
    // cool-down on; an object no table knows stands nowhere.
    ASSERT_TRUE(g.s().SaveByXml(2));
    SaveDate a, b;
    ASSERT_EQ(ParseSaveText(c.text, a), "");
    ASSERT_EQ(ParseSaveText(test::ReadFileText(g.Slot(2)), b), "");
    for (MapObjChangeDate& ch : a.ChangeList) {
      if (!ResSvc::Instance->GetMapObjCfg(ch.upObjId)) ch.upObjId = 0;
    }
    g.game.Frames(1);
    EXPECT_EQ(g.game.engine().LoadedSceneName(), "Map");
    if (a.heroPosX == -1) {
      EXPECT_EQ(g.s().getHeroPos(), std::make_pair(1, 1)) << "the floor's hero marker places an unplaced hero";
      a.heroPosX = a.heroPosY = 1;
      b.heroPosX = b.heroPosY = 1;
    }
    ExpectSame(a, b);
  }
}

// Covers two ways a save can fail: the write itself breaks off, or the slot's path cannot take a
// file. Both must return false, tell the player and log the path.
TEST(SaveSlots, AFailedWriteSaysSoAndKeepsTheOldSave) {
  SlotGame g;
  SaveSys& s = g.s();
  ASSERT_TRUE(s.SaveByXml(2));
  const std::string old = test::ReadFileText(g.Slot(2));
  s.setHpNum(999);

  // The disk fills up while the new save is written.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored the write returns an error instead, much as it does on a full disk.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved;
  // Far fewer bytes than a save needs, so the write breaks off partway. Only the soft limit is
  // lowered; the hard limit stays, so the old value can be set again without privileges.
  tiny.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  g.HidePrompt();
  // The result is kept, and the limit and the handler are restored before anything is checked. The
  // limit holds for the whole process, so it could also cut off test output that goes to a file.
  const bool ok = s.SaveByXml(2);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(g.Prompt(), "保存失败");
  EXPECT_TRUE(g.Logged("cannot save " + g.Slot(2) + ": cannot write"));
  EXPECT_EQ(test::ReadFileText(g.Slot(2)), old);
  // Slot 2's old save should be the only entry, so a temporary file left by the failed write would
  // make the count 2.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(g.data)) ++files;
  EXPECT_EQ(files, 1u) << "a half-written file was left behind";

  // The slot's path is taken by a directory.
  fs::create_directories(g.Slot(1) + "/inside");
  g.HidePrompt();
  EXPECT_FALSE(s.SaveByXml(1));
  EXPECT_EQ(g.Prompt(), "保存失败");
  EXPECT_TRUE(g.Logged("cannot save " + g.Slot(1) + ": "));
  EXPECT_TRUE(fs::is_directory(g.Slot(1) + "/inside"));
  EXPECT_FALSE(s.loadBaseInfo(1)) << "a directory is no save";
}

// The writer reads what it wrote as a load would: a save the game would
// call damaged is never put in the place of a good one.
TEST(SaveSlots, ASaveThatWouldNotLoadBackNeverReplacesTheSlot) {
  SlotGame g;
  SaveSys& s = g.s();
  ASSERT_TRUE(s.SaveByXml(1));
  const std::string good = test::ReadFileText(g.Slot(1));
  s.setHeroPos({50, 3});  // a designer's command can put him there; no load takes it
  g.HidePrompt();
  EXPECT_FALSE(s.SaveByXml(1));
  EXPECT_EQ(g.Prompt(), "保存失败");
  EXPECT_TRUE(g.Logged("cannot save " + g.Slot(1) + ": it would not load back: hero cell (50, 3) is off the"));
  EXPECT_EQ(test::ReadFileText(g.Slot(1)), good);
  EXPECT_EQ(s.loadBaseInfo(1).kind, SaveBaseInfo::Kind::Saved);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(g.data)) ++files;
  EXPECT_EQ(files, 1u);
}

// However large the tower, the largest save its game can write loads: here
// 5000 floors, every one reached, bought on and changed, with every number
// at its widest.
TEST(SaveFormat, TheLargestSaveOfALargeTowerFitsTheReader) {
  ResSvc res;
  constexpr int kFloors = 5000;
  for (int f = 0; f < kFloors; ++f) {
    auto cell = std::make_shared<CfgMap>();
    cell->Id = f;
    cell->floor = f - kFloors / 2;
    res.mapCfgDic.Add(cell);
    auto story = std::make_shared<CfgStory>();
    story->Id = f;
    res.storyCfgDic.Add(story);
  }
  res.mapCfgDic.Seal();
  res.storyCfgDic.Seal();
  constexpr int w = std::numeric_limits<int>::min();
  SaveDate d = SmallSave();
  d.ChangeList.clear();
  d.arriveFloorList.clear();
  for (int f = 0; f < kFloors; ++f) {
    d.ChangeList.push_back({w, w + f, w, w, w, w});
    d.arriveFloorList.push_back(w + f);
    d.buyNumDic.Set(w + f, w);
    d.storyDic.Set(w + f, w);
  }
  const std::string text = WriteSaveText(d);
  ASSERT_GT(text.size(), 2 * kMaxSaveBytes);
  EXPECT_LE(text.size(), SaveByteLimit(res));
  SaveDate back;
  EXPECT_EQ(ParseSaveText(text, back, SaveByteLimit(res)), "");
}

// Only the last change of a cell builds it: the others are not saved.
TEST(SaveFormat, OnlyTheLastChangeOfACellIsKept) {
  std::vector<MapObjChangeDate> changes = {
      {0, 1, 2, 3, 40, 0}, {0, 1, 4, 4, 41, 0}, {0, 2, 2, 3, 42, 0}, {0, 1, 2, 3, 0, 0}, {0, 1, 2, 3, 43, 0}};
  CompactChanges(changes);
  EXPECT_EQ(changes, (std::vector<MapObjChangeDate>{{0, 1, 4, 4, 41, 0}, {0, 2, 2, 3, 42, 0}, {0, 1, 2, 3, 43, 0}}));
}

TEST(SaveSlots, Labels) {
  using K = SaveBaseInfo::Kind;
  struct Case {
    SaveBaseInfo info;
    const char* label;
  };
  // The kind decides first: a damaged slot shows the damaged text even though its floor and cell
  // are filled in. For a saved one the numbers appear as they are, so floor -3 with cell (2, 9)
  // reads -3层（2，9）.
  const Case cases[] = {
      {{K::Empty, 0, 0, 0, ""}, "无数据"},
      {{K::Saved, 12, 5, 3, ""}, "12层（5，3）"},
      {{K::Saved, -3, 2, 9, ""}, "-3层（2，9）"},
      {{K::Saved, 0, 0, 10, ""}, "0层（0，10）"},
      {{K::Damaged, 12, 5, 3, "broken"}, "存档已损坏"},
  };
  for (const Case& c : cases) EXPECT_EQ(SaveSlotLabel(c.info), c.label);

  SlotGame g;
  // Slot 1 is left without a file, so the three labels come from a missing, a good and a broken
  // file in turn.
  std::ofstream(g.Slot(2), std::ios::binary) << kSmallSaveText;
  std::ofstream(g.Slot(3), std::ios::binary) << "<save";
  EXPECT_EQ(SaveSlotLabel(g.s().loadBaseInfo(1)), "无数据");
  EXPECT_EQ(SaveSlotLabel(g.s().loadBaseInfo(2)), "2层（5，3）");
  EXPECT_EQ(SaveSlotLabel(g.s().loadBaseInfo(3)), "存档已损坏");
}

}  // namespace

// --- The two windows ------------------------------------------------------------

namespace {

// Finds a button by its bound name, which must match exactly, spelling included. A failed ASSERT
// returns from this helper only; the calling test goes on. The frame at the end lets the game act
// on the click before the caller looks.
void Press(test::Game& game, const std::string& bindName) {
  eng::SceneObject b = test::FindBound(game.engine(), bindName);
  ASSERT_TRUE(b) << bindName;
  ASSERT_TRUE(b.IsActiveInHierarchy()) << bindName << " is not shown";
  b.Click();
  game.Frames(1);
}

// Keeps the order of the window's list, so index 0 is slot 1. The load window lists four slots and
// the save window three.
std::vector<std::string> Labels(const std::vector<eng::SceneObject>& labels) {
  std::vector<std::string> out;
  for (const auto& l : labels) out.push_back(l.GetText());
  return out;
}

}  // namespace

TEST(SaveWindows, SavingIntoASlotLabelsItInBothWindows) {
  SlotGame g;
  SaveSys& s = g.s();
  s.showReadWnd(true);
  EXPECT_EQ(Labels(s.readWnd->text_read), (std::vector<std::string>{"无数据", "无数据", "无数据", "自动 无数据"}));
  s.showReadWnd(false);
  s.showSaveWnd(true);
  EXPECT_EQ(Labels(s.saveWnd->text_save), (std::vector<std::string>{"无数据", "无数据", "无数据"}));

  Press(g.game, "SaveWnd.onBtn02Clciked");
  EXPECT_FALSE(s.saveWnd->IsShown());
  EXPECT_EQ(g.Prompt(), "保存成功");
  s.showReadWnd(true);
  EXPECT_EQ(Labels(s.readWnd->text_read), (std::vector<std::string>{"无数据", "1层（5，5）", "无数据", "自动 无数据"}));

  // A slot damaged since: both windows say so.
  s.showReadWnd(false);
  std::ofstream(g.Slot(3), std::ios::binary) << "<save><curFloor>1</curFloor>";
  s.showSaveWnd(true);
  EXPECT_EQ(Labels(s.saveWnd->text_save), (std::vector<std::string>{"无数据", "1层（5，5）", "存档已损坏"}));
  Press(g.game, "SaveWnd.onBtnCloseClciked");
  EXPECT_FALSE(s.saveWnd->IsShown());
  s.showReadWnd(true);
  EXPECT_EQ(Labels(s.readWnd->text_read), (std::vector<std::string>{"无数据", "1层（5，5）", "存档已损坏", "自动 无数据"}));

  // Saving over the damaged slot mends it; a save that fails says so and
  // leaves the window's labels true to the files.
  s.showReadWnd(false);
  s.showSaveWnd(true);
  Press(g.game, "SaveWnd.onBtn03Clciked");
  EXPECT_EQ(SaveSlotLabel(s.loadBaseInfo(3)), "1层（5，5）");
  fs::create_directories(g.Slot(1) + "/inside");
  s.showSaveWnd(true);
  Press(g.game, "SaveWnd.onBtn01Clciked");
  EXPECT_EQ(g.Prompt(), "保存失败");
  EXPECT_FALSE(s.saveWnd->IsShown());
  EXPECT_EQ(s.saveWnd->text_save[0].GetText(), "无数据");
}

TEST(SaveWindows, LoadingFromTheLobby) {
  SlotGame g;
  SaveSys& s = g.s();
  s.setHpNum(777);
  ASSERT_TRUE(s.SaveByXml(2));
  std::ofstream(g.Slot(3), std::ios::binary) << "<save";
  ResSvc::Instance->LoadScene("Lobby");
  g.game.Frames(1);
  s.setHpNum(1);
  g.HidePrompt();
  // Taking the sounds also empties the list. The check further down then covers just what follows:
  // opening the window and the two presses that load nothing.
  g.game.engine().TakeSounds();

  Press(g.game, "LobbyScene.onBtnOldClicked");
  ASSERT_TRUE(s.readWnd->IsShown());
  const std::string before = g.Snapshot();

  // An empty slot ignores the tap; a damaged one says so; neither changes
  // anything or closes the window.
  Press(g.game, "ReadWnd.onBtn01Clciked");
  // The prompt was hidden before the window opened, so an empty text means that this press raised
  // no message.
  EXPECT_EQ(g.Prompt(), "");
  Press(g.game, "ReadWnd.onBtn03Clciked");
  EXPECT_EQ(g.Prompt(), "存档已损坏");
  EXPECT_EQ(g.Snapshot(), before);
  EXPECT_TRUE(s.readWnd->IsShown());
  EXPECT_TRUE(g.game.engine().TakeSounds().empty());

  Press(g.game, "ReadWnd.onBtn02Clciked");
  EXPECT_FALSE(s.readWnd->IsShown());
  EXPECT_EQ(g.Prompt(), "读档成功");
  EXPECT_EQ(g.game.engine().LoadedSceneName(), "Map");
  EXPECT_EQ(s.i_hp, 777);
  EXPECT_EQ(g.game.root().mapWnd->hpNum.GetText(), "777");
  EXPECT_EQ(g.game.engine().CurrentMusic(), "Sound/MapBg");
  // After a load no window may be left in the way of the map, or the player could not walk on.
  EXPECT_FALSE(IsMapBlockedByWindow());
}

// Whatever the screen's shape, both windows are whole on it and no slot
// covers another.
TEST(SaveWindows, FitEveryScreen) {
  for (eng::Vec2 size : {eng::Vec2{1920, 1080}, eng::Vec2{1024, 768}, eng::Vec2{2340, 1080}, eng::Vec2{1080, 2340}}) {
    SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
    const std::string data = test::MakeTempDir("fit");
    test::Game game(SaveTower().root(), size, nullptr, data);
    // The two windows have different types, and a braced list in a range-for needs a single one,
    // hence the casts to the common base.
    for (WindowRoot* wnd : {static_cast<WindowRoot*>(SaveSys::Instance->saveWnd),
                            static_cast<WindowRoot*>(SaveSys::Instance->readWnd)}) {
      wnd->SetWndState(true);
      game.Frames(1);
      const eng::Rect screen{0, 0, size.x, size.y};
      const eng::Rect bg = wnd->go.Find("bg").ScreenRect();
      // Allows half a pixel on each side, so that rounding in the layout does not count as
      // sticking out.
      const auto inside = [](const eng::Rect& in, const eng::Rect& out) {
        return in.x >= out.x - 0.5f && in.y >= out.y - 0.5f && in.x + in.w <= out.x + out.w + 0.5f &&
               in.y + in.h <= out.y + out.h + 0.5f;
      };
      EXPECT_TRUE(inside(bg, screen)) << wnd->ownerName;
      std::vector<eng::Rect> buttons;
      for (eng::SceneObject b : wnd->go.Find("bg").GetChildren()) {
        // Children without a click handler are decoration or text, not buttons, and are left out
        // of the overlap check and the count.
        if (!b.HasOnClick()) continue;
        const eng::Rect r = b.ScreenRect();
        EXPECT_TRUE(inside(r, bg)) << b.GetName();
        for (eng::SceneObject t : b.GetChildren()) EXPECT_TRUE(inside(t.ScreenRect(), r)) << t.GetName();
        for (const eng::Rect& o : buttons) {
          // Two rectangles overlap when each begins before the other ends, on both axes. The
          // comparison is strict, so buttons that merely touch pass: one from 0 to 100 and the
          // next starting at 100 do not overlap.
          EXPECT_FALSE(r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h) << b.GetName();
        }
        buttons.push_back(r);
      }
      // The save window has three slots and a close button; the load window has one button more
      // for its fourth slot. The count also shows that the loop above really found buttons to
      // check.
      EXPECT_EQ(buttons.size(), wnd == SaveSys::Instance->saveWnd ? 4u : 5u);
      wnd->Hide();
    }
    fs::remove_all(data);
  }
}

// --- The binary, across runs ------------------------------------------------------

namespace {

// Runs the game binary on the starter tower with the given data directory;
// returns the `state` lines.
std::vector<nlohmann::json> RunWithData(const std::string& dataDir, const std::string& script) {
  const test::BinaryRun run = test::RunBinary("--headless " + test::StarterArgs() + " --data " + dataDir, script);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return run.states;
}

bool Played(const nlohmann::json& state, const std::string& path) {
  for (const auto& s : state["sounds"]) {
    if (s["path"] == path) return true;
  }
  return false;
}

}  // namespace

TEST(SaveBinary, ASaveOutlivesTheGameAndADamagedOneChangesNothing) {
  const std::string data = test::MakeTempDir("saves-data");
  // The first process walks to (8, 4) and saves into slot 2. Its two state lines are taken before
  // and after the save, so saved[0] still shows the slot as empty.
  const auto saved = RunWithData(data,
                                 "press LobbyScene.onBtnNewClicked\n"
                                 "press StorySys.startWnd\n"
                                 "wait 0.2\n"
                                 "tap-cell 8 4\n"
                                 "wait 3\n"
                                 "show SaveSys.saveWnd\n"
                                 "state\n"
                                 "press SaveWnd.onBtn02Clciked\n"
                                 "state\n");
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0]["texts"]["SaveSys.saveWnd.text_save2"], "无数据");
  EXPECT_EQ(saved[1]["texts"]["MapSys.tishiWnd.text_TiShi"], "保存成功");
  const nlohmann::json game = saved[1]["SaveSys"];
  // Makes sure the walk has ended on the tapped cell, since the label and the hero position
  // expected after the load are built on it.
  ASSERT_EQ(game["i_heroPosX"], 8);
  ASSERT_EQ(game["i_heroPosY"], 4);

  // A new process with the same data directory, so whatever it shows of the old game must have
  // come from the file.
  const auto loaded = RunWithData(data,
                                  "press LobbyScene.onBtnOldClicked\n"
                                  "state\n"
                                  "press ReadWnd.onBtn02Clciked\n"
                                  "wait 0.1\n"
                                  "state\n");
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0]["texts"]["SaveSys.readWnd.text_read1"], "无数据");
  EXPECT_EQ(loaded[0]["texts"]["SaveSys.readWnd.text_read2"], "1层（8，4）");
  const nlohmann::json& after = loaded[1];
  EXPECT_EQ(after["loaded"], "Map");
  EXPECT_EQ(after["texts"]["MapSys.tishiWnd.text_TiShi"], "读档成功");
  EXPECT_TRUE(Played(after, "Sound/MapBg"));
  EXPECT_EQ(after["map"]["hero"], nlohmann::json::array({8, 4}));
  nlohmann::json want = game, got = after["SaveSys"];
  // The cool-down runs on, and the facing is not saved.
  for (const char* f : {"f_guangGaoTime", "m_heroDir"}) want.erase(f), got.erase(f);
  EXPECT_EQ(got, want);

  // Cut short by hand: labelled damaged, and loading it leaves the lobby as
  // it was.
  const std::string slot = data + "/byXML2.txt";
  const std::string whole = test::ReadFileText(slot);
  // Opening the stream empties the file, so its contents had to be read first. A third of the text
  // lacks the closing tag and so cannot parse.
  std::ofstream(slot, std::ios::binary) << whole.substr(0, whole.size() / 3);
  const auto damaged = RunWithData(data,
                                   "press LobbyScene.onBtnOldClicked\n"
                                   "state\n"
                                   "press ReadWnd.onBtn02Clciked\n"
                                   "state\n");
  ASSERT_EQ(damaged.size(), 2u);
  EXPECT_EQ(damaged[0]["texts"]["SaveSys.readWnd.text_read2"], "存档已损坏");
  EXPECT_EQ(damaged[1]["loaded"], "Lobby");
  EXPECT_EQ(damaged[1]["SaveSys"], damaged[0]["SaveSys"]);
  EXPECT_EQ(damaged[1]["texts"]["MapSys.tishiWnd.text_TiShi"], "存档已损坏");
  EXPECT_EQ(damaged[1]["log"].size(), 1u);
  // rfind with position 0 matches only at the start of the string, so the log line must begin with
  // the slot's path and go on to the number of a line in it.
  EXPECT_EQ(damaged[1]["log"][0].get<std::string>().rfind("damaged save " + slot + ": line ", 0), 0u)
      << damaged[1]["log"];
  fs::remove_all(data);
}

// The floor being left must not act once a load has replaced the game, even
// in the frame the load happens: a step of the hero falling due then would
// put the loaded hero on a cell of the old walk.
TEST(SaveWindows, AWalkUnderwayDoesNotReachIntoTheLoadedGame) {
  // Tries the load after 0 to 19 frames of walking, so that it falls at different moments of a
  // step, not just between two steps.
  for (int wait = 0; wait < 20; ++wait) {
    SCOPED_TRACE("frames walked before the load: " + std::to_string(wait));
    SlotGame g;
    SaveSys& s = g.s();
    ASSERT_TRUE(s.SaveByXml(1));  // the hero on (5, 5)
    g.game.TapCell(5, 10);        // five steps north
    g.game.Frames(wait);
    s.showReadWnd(true);
    g.game.Frames(1);
    // Taps the middle of the button on the screen instead of calling Click, so the load happens
    // inside a frame's input handling while the walk may be due to move on.
    const eng::Rect r = test::FindBound(g.game.engine(), "ReadWnd.onBtn01Clciked").ScreenRect();
    g.game.Tap(r.x + r.w / 2, r.y + r.h / 2);
    // Gives a leftover step time to show itself. If one got through, the hero would stand on
    // another cell of the old path, such as (5, 6), instead of (5, 5).
    g.game.Frames(2);
    ASSERT_FALSE(s.readWnd->IsShown());
    EXPECT_EQ(s.getHeroPos(), std::make_pair(5, 5));
  }
}
