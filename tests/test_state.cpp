// The player state on its own, its table of fields, and the displays that
// follow its setters.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "app/Automation.h"
#include "app/GameRoot.h"
#include "state/SaveFields.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "TestSupport.h"

namespace {

// The numbers of a fresh game, as the game's design gives them.
const std::map<std::string, double> kNewGame = {
    {"i_yellowKeyNum", 0}, {"i_blueKeyNum", 0}, {"i_redKeyNum", 0}, {"i_fanZhuanNum", 0}, {"i_jieDuNum", 0},
    {"i_hp", 500},         {"i_at", 15},        {"i_df", 10},       {"i_gold", 0},        {"i_curFloor", 1},
    {"i_heroPosX", -1},    {"i_heroPosY", -1},  {"m_heroDir", 0},   {"i_duNum", 0},       {"i_leaderIndex", 0},
    {"i_xinRenNum", 0},    {"i_ZYJNum", 20},    {"i_JDYNum", 20},   {"f_guangGaoTime", 0}, {"i_killNum", 0},
    {"i_playTime", 0},
};

// Every number of the state by name, read through the table.
std::map<std::string, double> Numbers(const SaveSys& s) {
  std::map<std::string, double> out;
  for (const SaveField& f : SaveFields()) {
    VisitField(s, f, [&](const auto& v) {
      using T = std::decay_t<decltype(v)>;
      if constexpr (std::is_same_v<T, Counter>) {
        out[std::string(f.name)] = v.Get();
      } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        out[std::string(f.name)] = static_cast<double>(v);
      }
    });
  }
  return out;
}

TEST(PlayerState, WorksAloneEachNumberByItsNameAndANewGameRestoresThemAll) {
  // No engine, no map, no windows: nothing listens, and nothing breaks.
  SaveSys s;
  s.InitSys();
  EXPECT_EQ(Numbers(s), kNewGame);

  int next = 7001;
  for (const auto& [name, fresh] : kNewGame) {
    const std::string value = name == "m_heroDir" ? "3" : name == "f_guangGaoTime" ? "287.25" : std::to_string(next++);
    std::map<std::string, double> expected = Numbers(s);
    expected[name] = std::stod(value);
    EXPECT_EQ(AssignField(s, name, value), "") << name;
    // Only the named field changed.
    EXPECT_EQ(Numbers(s), expected) << name;
  }
  // The floor by name went through its setter, which records it as reached.
  EXPECT_TRUE(s.isArriveFloor(s.i_curFloor));
  s.setLeaderIndex(2);
  s.setCurFloor(4);
  s.setHeroPos({3, 8});
  s.setStoryDate(StoryFlag::WuKongJoined, 1);
  s.setSelectDate(2, 1);
  s.setFanceTriggerDate(3, 1);
  s.setBuyNum(4, 2);
  EXPECT_EQ(s.getHeroPos(), (std::pair<int, int>{3, 8}));

  s.InitSys();
  EXPECT_EQ(Numbers(s), kNewGame);
  EXPECT_TRUE(s.m_arriveFloorList.empty());
  for (const OrderedIntDict* d : {&s.m_storyDic, &s.m_selectDic, &s.m_fanceTriggerDic, &s.m_buyNumDic}) {
    EXPECT_EQ(d->Size(), 0u);
  }
}

// A refused assignment must return a fault that names the field and leave every number as it was;
// an empty string means success.
TEST(PlayerState, AssigningByNameRefusesWhatIsNotANumberOfTheField) {
  struct Case {
    const char* name;
    const char* value;
  };
  // The rows run through an unknown name, fields that are no single number, text that is not
  // wholly a number, and values out of range. 4294967297 is 2^32 + 1 and would turn into 1 if cut
  // to 32 bits; 1e99 is beyond a float; the facing accepts 0 to 3 only.
  const Case refused[] = {
      {"i_nothing", "1"},         {"m_storyDic", "1"},      {"m_arriveFloorList", "1"},
      {"i_hp", ""},               {"i_hp", "12x"},          {"i_hp", " 12"},
      {"i_hp", "1.5"},            {"i_hp", "4294967297"},   {"i_hp", "-2147483649"},
      {"f_guangGaoTime", "inf"},  {"f_guangGaoTime", "nan"}, {"f_guangGaoTime", "1e99"},
      {"m_heroDir", "4"},         {"m_heroDir", "-1"},
  };
  SaveSys s;
  s.InitSys();
  for (const Case& c : refused) {
    const std::string fault = AssignField(s, c.name, c.value);
    EXPECT_NE(fault, "") << c.name << " " << c.value;
    EXPECT_NE(fault.find(c.name), std::string::npos) << fault;
    EXPECT_EQ(Numbers(s), kNewGame) << c.name << " " << c.value;
  }
  // The lowest int is still accepted, one above the refused -2147483649. It is written below as a
  // subtraction because 2147483648 does not fit an int.
  EXPECT_EQ(AssignField(s, "i_hp", "-2147483648"), "");
  EXPECT_EQ(s.i_hp, -2147483647 - 1);
}

TEST(PlayerState, TheSavedFieldsInTheOrderOfTheSaveFile) {
  std::vector<std::string> elements;
  for (const SaveField* f : SaveFieldsInFileOrder()) {
    std::string e(f->element);
    if (!f->keyElement.empty()) e += "/" + std::string(f->keyElement);
    if (!f->valueElement.empty()) e += "/" + std::string(f->valueElement);
    elements.push_back(e);
  }
  const std::vector<std::string> expected = {
      "curFloor",    "heroPosX",     "heroPosY",
      "yellowKeyNum", "blueKeyNum",  "redKeyNum",
      "fanZhuanNum", "jieDuNum",     "hp",
      "at",          "df",           "gold",
      "duNum",       "leaderIndex",  "xinRenNum",
      "ZYJNum",      "JDYNum",       "guangGaoTime",
      "arriveFloors/arriveFloorId",  "storyDate/storyId/storyValue",
      "selectDate/selectId/selectValue", "fanceTriggerDate/fanceTriggerId/fanceTriggerValue",
      "buyNumDate/buy_floor/buy_num", "killNum", "playTime",
  };
  EXPECT_EQ(elements, expected);
  // The facing alone stays out of the file.
  for (const SaveField& f : SaveFields()) EXPECT_EQ(f.element.empty(), f.name == "m_heroDir") << f.name;
}

// --- With the game running ---------------------------------------------------

struct Running {
  Running() : game(test::OpenTower(5, 5).root()), runner(game.root(), out, err) {
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    game.SettleTaps();
  }
  nlohmann::ordered_json State() { return runner.State(); }
  test::Game game;
  std::ostringstream out, err;
  ScriptRunner runner;
};

TEST(Relays, EachSetterWritesItsOwnFieldAndItsOwnHudTextAndNothingElse) {
  struct Row {
    const char* field;
    void (SaveSys::*set)(int);
    const char* text;  // the HUD text that shows it; nullptr: shown elsewhere
  };
  // Each row ties a field name to its setter and to the HUD text that must follow it. A row
  // without a text expects all HUD texts to stay unchanged.
  const Row rows[] = {
      {"i_hp", &SaveSys::setHpNum, "hpNum"},
      {"i_at", &SaveSys::setAtNum, "atNum"},
      {"i_df", &SaveSys::setDfNum, "dfNum"},
      {"i_gold", &SaveSys::setGoldNum, "goldNum"},
      {"i_yellowKeyNum", &SaveSys::setYellowKeyNum, "yellowKeyNum"},
      {"i_blueKeyNum", &SaveSys::setBlueKeyNum, "blueKeyNum"},
      {"i_redKeyNum", &SaveSys::setRedKeyNum, "redKeyNum"},
      {"i_fanZhuanNum", &SaveSys::setFanZhuanNum, "text_prop02Num"},
      {"i_jieDuNum", &SaveSys::setJieDuNum, "text_prop06Num"},
      {"i_xinRenNum", &SaveSys::setXinRenNum, "xinRenNum"},
      {"i_ZYJNum", &SaveSys::setZYJNum, nullptr},
      {"i_JDYNum", &SaveSys::setJDYNum, nullptr},
      {"i_duNum", &SaveSys::setDuNum, nullptr},
  };
  Running r;
  SaveSys& s = *SaveSys::Instance;
  int value = -30;  // negative numbers are stored and shown as they are
  for (const Row& row : rows) {
    for (bool byName : {false, true}) {
      // The whole dump is taken before and after. The expectation is the earlier dump with one
      // entry replaced, so a setter that also touches another field or text fails here.
      const auto before = r.State();
      if (byName) {
        ASSERT_EQ(AssignField(s, row.field, std::to_string(value)), "");
      } else {
        (s.*row.set)(value);
      }
      const auto after = r.State();
      auto expectedState = before["SaveSys"];
      expectedState[row.field] = value;
      EXPECT_EQ(after["SaveSys"], expectedState) << row.field << (byName ? " by name" : "");
      auto expectedTexts = before["texts"];
      if (row.text != nullptr) expectedTexts[std::string("MapSys.mapWnd.") + row.text] = std::to_string(value);
      EXPECT_EQ(after["texts"], expectedTexts) << row.field << (byName ? " by name" : "");
      // The values run -30, 7001, 7014, 7027 and so on. No write repeats the one before it, so a
      // write that did nothing cannot pass.
      value = value < 0 ? 7001 : value + 13;
    }
  }
  // Poison shows as marks, not as a number.
  s.setDuNum(2);
  EXPECT_TRUE(r.game.root().mapWnd->icon_ZhongDu[0].IsActiveSelf());
  s.setDuNum(0);
  EXPECT_FALSE(r.game.root().mapWnd->icon_ZhongDu[0].IsActiveSelf());
}

TEST(Relays, TheFloorAndTheHeroCellReachTheHudAndTheSearch) {
  Running r;
  SaveSys& s = *SaveSys::Instance;
  // The fixture's hero starts at (5, 5). Changing X alone must keep Y at 5, and the later change
  // of Y must keep the new X.
  ASSERT_EQ(AssignField(s, "i_heroPosX", "2"), "");
  EXPECT_EQ(MapController::Instance->startPos, (GridPos{2, 5, 0}));
  ASSERT_EQ(AssignField(s, "i_heroPosY", "9"), "");
  EXPECT_EQ(MapController::Instance->startPos, (GridPos{2, 9, 0}));
  s.setHeroPos({4, 1});
  EXPECT_EQ(MapController::Instance->startPos, (GridPos{4, 1, 0}));

  s.setCurFloor(-4);
  EXPECT_EQ(r.State()["texts"]["MapSys.mapWnd.floorNum"], "-4层");
  EXPECT_TRUE(MapSys::Instance->curFloorCfgDic.empty());  // the tower has no floor -4
  s.setCurFloor(1);
  EXPECT_EQ(r.State()["texts"]["MapSys.mapWnd.floorNum"], "1层");
  // A loaded floor has 11 by 11 cells, which makes 121.
  EXPECT_EQ(MapSys::Instance->curFloorCfgDic.size(), 121u);
  // Floors are listed in the order in which they were set. The new game's own floor 1 was not
  // recorded until setCurFloor(1), so it follows -4.
  EXPECT_EQ(s.m_arriveFloorList, (std::vector<int>{-4, 1}));
}

TEST(Relays, TheDumpNamesEveryFieldInDeclarationOrder) {
  Running r;
  SaveSys& s = *SaveSys::Instance;
  s.setStoryDate(18, 1);
  s.setStoryDate(3, 1);
  s.m_heroDir = Dir_Left;
  const auto st = r.State()["SaveSys"];
  std::vector<std::string> keys;
  for (const auto& item : st.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "m_arriveFloorList", "m_storyDic", "m_selectDic", "m_fanceTriggerDic", "m_buyNumDic",
                      "i_yellowKeyNum", "i_blueKeyNum", "i_redKeyNum", "i_fanZhuanNum", "i_jieDuNum", "i_hp", "i_at",
                      "i_df", "i_gold", "i_curFloor", "i_heroPosX", "i_heroPosY", "m_heroDir", "i_duNum",
                      "i_leaderIndex", "i_xinRenNum", "i_ZYJNum", "i_JDYNum", "f_guangGaoTime",
                      "i_killNum", "i_playTime"}));
  EXPECT_EQ(st["m_storyDic"].dump(), R"({"18":1,"3":1})");
  EXPECT_EQ(st["m_heroDir"], 2);
  EXPECT_TRUE(st["m_arriveFloorList"].is_array());
  EXPECT_TRUE(st["f_guangGaoTime"].is_number_float());
}

}  // namespace
