// The data check: a small clean tower, then one fault put into one table per
// case, which must be reported with its file and line and nothing else.
// Also the hostile tables the loader must survive without a hang.
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ConfigFixture.h"
#include "config/TableCheck.h"
#include "rules/TableFacts.h"
#include "config/Tables.h"

namespace cfgtest {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Fields come out in the order given, and the row ends with one line break, so row n of a table
// passed to Doc stands on line n + 1, which is what the expected line numbers count on. Row(1,
// {{"hp", "10"}}) gives <r id="1"><hp>10</hp></r>. Values go in unescaped, so a value holding & or
// < would become markup.
std::string Row(int id, const Fields& fields) {
  std::string s = "<r id=\"" + std::to_string(id) + "\">";
  for (const auto& [name, value] : fields) s += "<" + name + ">" + value + "</" + name + ">";
  return s + "</r>\n";
}

// The land is fixed at object 1, so an object table used with these cells has to hold a row 1.
// Otherwise each cell would add an unknown <landId> note to the fault under test.
std::string Cell(int id, int floor, int x, int y, int obj) {
  return Row(id, {{"floor", std::to_string(floor)},
                  {"posX", std::to_string(x)},
                  {"posY", std::to_string(y)},
                  {"objId", std::to_string(obj)},
                  {"landId", "1"}});
}

// The size defaults to a single cell. Only the two-cell shop and the size cases pass their own
// width and height.
std::string Obj(int id, int type, const std::string& prefab, int w = 1, int h = 1) {
  return Row(id, {{"type", std::to_string(type)},
                  {"prefab", prefab},
                  {"width", std::to_string(w)},
                  {"height", std::to_string(h)}});
}

// Every table of a tower that uses each kind of reference once. Rows start on
// line 2 of their file.
std::map<std::string, std::string> CleanTower() {
  using namespace PathDefine;
  // The tables lean on one another. Floor 1 has the hero at (0, 0), stairs at (1, 0), the slime at
  // (2, 0), the monk at (3, 0), the shop over (4, 0) and (5, 0), and a wall at (0, 1). Teleporter
  // row 1 starts on the stairs and is the only way to floor 2, whose single cell is its hero
  // marker. Story, monster and trigger rows name ids held by the other tables, so dropping a row
  // here can bring up faults in several files.
  return {
      {CfgMapObjUrl, Doc(Obj(1, 1, "tile") + Obj(3, 2, "wall") + Obj(10, 5, "up") + Obj(35, 0, "hero") +
                         Obj(40, 3, "slime") + Obj(90, 4, "monk") + Obj(100, 6, "shop", 2, 1))},
      {CfgMapUrl, Doc(Cell(1, 1, 0, 0, 35) + Cell(2, 1, 1, 0, 10) + Cell(3, 1, 2, 0, 40) + Cell(4, 1, 3, 0, 90) +
                      Cell(5, 1, 4, 0, 100) + Cell(6, 1, 0, 1, 3) + Cell(7, 2, 5, 5, 35))},
      {CfgTeleporterUrl, Doc(Row(1, {{"fromFloor", "1"}, {"fromPosX", "1"}, {"fromPosY", "0"},
                                     {"targetFloor", "2"}, {"targetPosX", "5"}, {"targetPosY", "4"}}))},
      {CfgStoryUrl, Doc(Row(1000, {{"speakerId", "90"}, {"numChangeId", "1"}, {"mapChangeId", "1"},
                                   {"nextStoryId", "1001"}, {"selectId", "1"}}) +
                        Row(1001, {{"speakerId", "90"}, {"nextStoryId", "0"}}))},
      {CfgSelectUrl, Doc(Row(1, {{"speakerId", "90"}, {"select01_numChangeId", "1"},
                                 {"select01_nextStoryId", "1001"}}))},
      {CfgNumChangeUrl, Doc(Row(1, {{"changeType", "4"}, {"changeNum", "-20"}, {"nextChangeId", "0"}}))},
      {CfgMapChangeUrl, Doc(Row(1, {{"floor", "1"}, {"posX", "0"}, {"posY", "1"}, {"old_ObjId", "3"},
                                    {"new_ObjId", "0"}, {"nextMapChangId", "0"}}))},
      {CfgMonsterUrl, Doc(Row(1, {{"mapObjId", "40"}, {"hp", "10"}, {"dead_story", "1001"},
                                  {"dead_mapChange", "1"}}))},
      {CfgStoryTriggerUrl, Doc(Row(1, {{"floor", "1"}, {"posX", "3"}, {"posY", "0"}, {"storyId", "1000"}}))},
      {CfgWallTriggerUrl, Doc(Row(1, {{"floor", "1"}, {"posX", "0"}, {"posY", "1"}, {"mapChangeId", "1"}}))},
      {CfgFenceTriggerUrl, Doc(Row(1, {{"tirgger01_Floor", "1"}, {"tirgger01_PosX", "2"}, {"tirgger01_PosY", "0"},
                                       {"tirgger02_Floor", "1"}, {"tirgger02_PosX", "3"}, {"tirgger02_PosY", "0"},
                                       {"mapChangeId", "1"}}))},
  };
}

// A case swaps the whole text of one table and leaves the other ten as CleanTower gives them. The
// replacement must therefore keep every id the others still refer to, or list the knock-on faults
// in also, in the order the check reports them.
struct Case {
  std::string name;
  std::string path;  // the table replaced ...
  std::string text;  // ... by this
  int line;          // the fault reported, after "<file>:"
  std::string fault;
  std::string faultPath = {};  // the table the fault is in, when another
  // Faults reported after it: table, line, fault.
  std::vector<std::tuple<std::string, int, std::string>> also = {};
};

// GoogleTest finds this by argument lookup and uses it to show the parameter. Without it, a
// failing case would be printed as raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> Cases() {
  using namespace PathDefine;
  const std::string objs = Obj(1, 1, "tile") + Obj(3, 2, "wall") + Obj(10, 5, "up") + Obj(35, 0, "hero") +
                           Obj(40, 3, "slime") + Obj(90, 4, "monk");
  const std::string floor1 = Cell(1, 1, 0, 0, 35) + Cell(2, 1, 1, 0, 10) + Cell(3, 1, 2, 0, 40) +
                             Cell(4, 1, 3, 0, 90) + Cell(5, 1, 4, 0, 100) + Cell(6, 1, 0, 1, 3);
  const std::string floor2 = Cell(7, 2, 5, 5, 35);
  const auto story = [](const std::string& next1001) {
    return Doc(Row(1000, {{"speakerId", "90"}, {"nextStoryId", "1001"}}) +
               Row(1001, {{"speakerId", "90"}, {"nextStoryId", next1001}}));
  };
  const auto chain = [](const std::string& next) {
    return Doc(Row(1, {{"floor", "1"}, {"posX", "0"}, {"posY", "1"}, {"nextMapChangId", "2"}}) +
               Row(2, {{"floor", "1"}, {"posX", "0"}, {"posY", "1"}, {"nextMapChangId", next}}));
  };
  return {
      // Cells.
      {"UnknownObjectInCell", CfgMapUrl, Doc(floor1 + floor2 + Cell(8, 2, 1, 1, 77)), 9,
       "row 8: <objId> 77 names no map object"},
      {"UnknownLandInCell", CfgMapUrl,
       Doc(floor1 + floor2 +
           Row(8, {{"floor", "2"}, {"posX", "1"}, {"posY", "1"}, {"objId", "0"}, {"landId", "78"}})),
       9, "row 8: <landId> 78 names no map object"},
      {"CellOffTheGrid", CfgMapUrl, Doc(floor1 + floor2 + Cell(8, 2, INT_MIN, 0, 3)), 9,
       "row 8: cell (-2147483648, 0) is off the 11 x 11 grid"},
      {"CellPastTheTop", CfgMapUrl, Doc(floor1 + floor2 + Cell(8, 2, 4, 11, 3)), 9,
       "row 8: cell (4, 11) is off the 11 x 11 grid"},
      {"ObjectReachesPastTheGrid", CfgMapUrl, Doc(floor1 + floor2 + Cell(8, 2, 10, 3, 100)), 9,
       "row 8: object 100 (2 x 1) at (10, 3) reaches past the grid"},
      // The reach of an object is summed without overflow.
      {"HugeObjectOnTheGrid", CfgMapObjUrl, Doc(objs + Obj(100, 6, "shop", INT_MAX, 1)), 8,
       "row 100: size 2147483647 x 1 is larger than a floor", "",
       {{CfgMapUrl, 6, "row 5: object 100 (2147483647 x 1) at (4, 0) reaches past the grid"}}},
      {"SameCellTwice", CfgMapUrl, Doc(floor1 + floor2 + Cell(8, 2, 5, 5, 3)), 9,
       "row 8: floor 2 cell (5, 5) already has row 7"},
      {"FloorWithoutHero", CfgMapUrl, Doc(floor1 + Cell(7, 2, 5, 5, 0)), 8,
       "row 7: floor 2 has 0 hero objects (id 35), it needs exactly one"},
      {"FloorWithTwoHeroes", CfgMapUrl, Doc(floor1 + floor2 + Cell(8, 2, 1, 1, 35)), 8,
       "row 7: floor 2 has 2 hero objects (id 35), it needs exactly one"},
      // Pictures.
      {"MissingPicture", CfgMapObjUrl, Doc(objs + Obj(100, 6, "ghost", 2, 1)), 8,
       "row 100: picture Img/MapObj/ghost does not exist"},
      {"PrefabLeavesTheResources", CfgMapObjUrl, Doc(objs + Obj(100, 6, "../../../../etc/passwd", 2, 1)), 8,
       "row 100: prefab '../../../../etc/passwd' points outside Img/MapObj/"},
      {"NoPrefab", CfgMapObjUrl, Doc(objs + Obj(100, 6, "", 2, 1)), 8, "row 100: no prefab (picture name)"},
      {"ZeroSize", CfgMapObjUrl, Doc(objs + Obj(100, 6, "shop", 0, 1)), 8,
       "row 100: size 0 x 1: both must be at least 1"},
      // Stairs.
      {"StairWithoutTeleporter", CfgTeleporterUrl,
       Doc(Row(1, {{"fromFloor", "1"}, {"fromPosX", "2"}, {"fromPosY", "0"}, {"targetFloor", "2"}})), 3,
       "row 2: stairs (object 10) on floor 1 at (1, 0) have no teleporter row", CfgMapUrl,
       {{CfgMapUrl, 8, "row 7: floor 2 cannot be reached from floor 1 by stairs or by the story"}}},
      {"TeleporterToNowhere", CfgTeleporterUrl,
       Doc(Row(1, {{"fromFloor", "1"}, {"fromPosX", "1"}, {"fromPosY", "0"}, {"targetFloor", "9"}})), 2,
       "row 1: target floor 9 has no cells", "",
       {{CfgMapUrl, 8, "row 7: floor 2 cannot be reached from floor 1 by stairs or by the story"}}},
      {"TeleporterTargetOffTheGrid", CfgTeleporterUrl,
       Doc(Row(1, {{"fromFloor", "1"}, {"fromPosX", "1"}, {"fromPosY", "0"}, {"targetFloor", "2"},
                   {"targetPosX", "-1"}})),
       2, "row 1: target cell (-1, 0) is off the 11 x 11 grid"},
      // Stories and chains.
      {"StoryNextMissing", CfgStoryUrl, story("1005"), 3, "row 1001: nextStoryId 1005 names no row of story"},
      {"StoryLoop", CfgStoryUrl, story("1000"), 3, "row 1001: nextStoryId 1000 leads back into its own chain"},
      {"SpeakerMissing", CfgStoryUrl, Doc(Row(1000, {{"speakerId", "91"}}) + Row(1001, {{"speakerId", "90"}})), 2,
       "row 1000: speakerId 91 names no map object"},
      {"StorySelectMissing", CfgStoryUrl,
       Doc(Row(1000, {{"speakerId", "90"}, {"selectId", "4"}}) + Row(1001, {{"speakerId", "90"}})), 2,
       "row 1000: selectId 4 names no row of select"},
      {"ChoiceStoryMissing", CfgSelectUrl, Doc(Row(1, {{"speakerId", "90"}, {"select02_nextStoryId", "7"}})), 2,
       "row 1: select02_nextStoryId 7 names no row of story"},
      {"NumberChainMissing", CfgNumChangeUrl, Doc(Row(1, {{"nextChangeId", "3"}})), 2,
       "row 1: nextChangeId 3 names no row of numChange"},
      {"NumberChainLoopsOnItself", CfgNumChangeUrl, Doc(Row(1, {{"nextChangeId", "1"}})), 2,
       "row 1: nextChangeId 1 leads back into its own chain"},
      {"MapChainMissing", CfgMapChangeUrl, chain("6"), 3, "row 2: nextMapChangId 6 names no row of mapchange"},
      {"MapChainLoop", CfgMapChangeUrl, chain("1"), 3, "row 2: nextMapChangId 1 leads back into its own chain"},
      // Roles of the ids the game's rules name.
      {"FixedItemAsWall", CfgMapObjUrl, Doc(objs + Obj(100, 6, "shop", 2, 1) + Obj(22, 2, "wall")), 9,
       "row 22: object 22 takes its effect when stepped on; as a wall (type 2) it never does"},
      {"FreeGoldNotACharacter", CfgMapObjUrl, Doc(objs + Obj(100, 6, "shop", 2, 1) + Obj(217, 0, "monk")), 9,
       "row 217: object 217 (free gold) must be a character (type 4), not type 0"},
      {"MonsterRowOnACharacter", CfgMonsterUrl, Doc(Row(1, {{"mapObjId", "90"}})), 2,
       "row 1: mapObjId 90 is a character (type 4): it can never be fought"},
      {"ScriptedBattleWithoutMonster", CfgStoryUrl,
       Doc(Row(1000, {{"speakerId", "90"}}) + Row(1001, {{"speakerId", "90"}}) + Row(49, {{"speakerId", "90"}})), 4,
       "row 49: page 49 starts a battle with the object of floor 23 (1, 2), which is no monster with a monster row"},
      {"PageThatIsAnItemFlag", CfgStoryUrl,
       Doc(Row(1000, {{"speakerId", "90"}}) + Row(1001, {{"speakerId", "90"}}) + Row(321, {{"speakerId", "90"}})), 4,
       "row 321: page 321 sets the flag of an item when read"},
      {"StoryJumpWithoutItsRow", CfgStoryUrl,
       Doc(Row(1000, {{"speakerId", "90"}}) + Row(1001, {{"speakerId", "90"}}) + Row(283, {{"speakerId", "90"}})), 4,
       "row 283: page 283 moves the pilgrim through teleporter row 193, which is missing"},
      {"FloorOutOfReach", CfgMapUrl, Doc(floor1 + floor2 + Cell(8, 3, 0, 0, 35)), 9,
       "row 8: floor 3 cannot be reached from floor 1 by stairs or by the story"},
      {"MapChangeOffTheGrid", CfgMapChangeUrl, Doc(Row(1, {{"floor", "1"}, {"posX", "2147483647"}})), 2,
       "row 1: cell (2147483647, 0) is off the 11 x 11 grid"},
      {"MapChangeOnTheHeroMarker", CfgMapChangeUrl,
       Doc(Row(1, {{"floor", "1"}, {"posX", "0"}, {"posY", "0"}, {"old_ObjId", "35"}, {"new_ObjId", "3"}})), 2,
       "row 1: changes floor 1 (0, 0), the cell of the hero's marker, which no change may replace"},
      {"MonsterWithoutObject", CfgMonsterUrl, Doc(Row(1, {{"mapObjId", "41"}})), 2,
       "row 1: mapObjId 41 names no map object"},
      // A negative number would take from the hero what a fight gives: gold
      // below zero, a blow that heals.
      {"MonsterWithNegativeGold", CfgMonsterUrl, Doc(Row(1, {{"mapObjId", "40"}, {"hp", "10"}, {"dead_gold", "-5"}})), 2,
       "row 1: dead_gold -5 is negative"},
      {"MonsterWithNegativeAttack", CfgMonsterUrl, Doc(Row(1, {{"mapObjId", "40"}, {"hp", "10"}, {"at", "-2147483648"}})), 2,
       "row 1: at -2147483648 is negative"},
      {"MonsterWithNegativeDefence", CfgMonsterUrl, Doc(Row(1, {{"mapObjId", "40"}, {"hp", "10"}, {"df", "-1"}})), 2,
       "row 1: df -1 is negative"},
      {"MonsterDeathStoryMissing", CfgMonsterUrl, Doc(Row(1, {{"mapObjId", "40"}, {"dead_story", "12"}})), 2,
       "row 1: dead_story 12 names no row of story"},
      // Triggers.
      {"StoryTriggerWithoutStory", CfgStoryTriggerUrl, Doc(Row(1, {{"floor", "1"}, {"posX", "3"}})), 2,
       "row 1: storyId 0 names no row of story"},
      {"WallTriggerWithoutChain", CfgWallTriggerUrl, Doc(Row(1, {{"floor", "1"}, {"mapChangeId", "2"}})), 2,
       "row 1: mapChangeId 2 names no row of mapchange"},
      {"FenceCellOffTheGrid", CfgFenceTriggerUrl,
       Doc(Row(1, {{"tirgger02_PosY", "-5"}, {"mapChangeId", "1"}})), 2,
       "row 1: second watched cell (0, -5) is off the 11 x 11 grid"},
  };
}

// Serves both the plain tests and the parameterised one. GetParam may be called only from the
// TEST_P, since a TEST_F has no parameter set.
class TableCheck : public ConfigTest, public ::testing::WithParamInterface<Case> {
 protected:
  // Has to run before the service loads. The picture folder must be created here, because the
  // fixture makes only ResCfgs and an ofstream does not create folders: the write would fail
  // without a word and every picture would then be reported missing.
  void WriteTower(const std::map<std::string, std::string>& tower) {
    for (const auto& [path, text] : tower) Write(path, text);
    std::filesystem::create_directories(root_ / "res" / "Img" / "MapObj");
    // One file for each prefab of the clean tower. "ghost" is left out, which MissingPicture
    // relies on. The content is no real image, so a check without a probe can ask no more than
    // that the file exists.
    for (const char* picture : {"tile", "wall", "up", "hero", "slime", "monk", "shop"}) {
      std::ofstream(root_ / "res" / "Img" / "MapObj" / (std::string(picture) + ".png")) << "png";
    }
  }
  // Returns the faults as text in the order the check gives them. Callers compare the whole list,
  // so a change in that order fails tests just as a missing fault does.
  std::vector<std::string> Check() {
    // CheckTables works on the tables held by the service, so they are loaded first, from whatever
    // files are on disk at this moment.
    svc.InitSvc();
    std::vector<std::string> faults;
    for (const TableNote& n : CheckTables(svc, rules::CheckFacts())) faults.push_back(n.Text());
    return faults;
  }
};

// The baseline for the fault cases: a fault in the clean tower itself would show up in nearly all
// of them as an extra entry.
TEST_F(TableCheck, CleanTowerHasNoFault) {
  WriteTower(CleanTower());
  // Compared with an empty list instead of testing for emptiness, so that a failure prints the
  // faults found.
  EXPECT_EQ(Check(), std::vector<std::string>());
  // Loading must be silent too. A misspelt element or an unknown object id in the tower would be
  // logged here.
  EXPECT_EQ(E().AllLog(), std::vector<std::string>());
}

// Every picture found is handed to the probe once, and what it says is a
// fault of the object's row.
TEST_F(TableCheck, PicturesTheProbeRefusesAreReportedOnTheirObjects) {
  WriteTower(CleanTower());
  // Loads directly instead of through Check, which passes no probe.
  svc.InitSvc();
  std::map<std::string, int> looks;
  // An empty answer means the picture is accepted; other text becomes the end of the fault
  // message. Counting by file name is enough, as the pictures share one folder.
  const auto probe = [&](const std::string& file) {
    ++looks[std::filesystem::path(file).filename().string()];
    return file.ends_with("/slime.png") ? std::string("is 24000 x 24000 pixels, more than 4096 x 4096") : "";
  };
  std::vector<std::string> faults;
  for (const TableNote& n : CheckTables(svc, rules::CheckFacts(), probe)) faults.push_back(n.Text());
  const std::string slime = (root_ / "res" / "Img" / "MapObj" / "slime.png").string();
  EXPECT_EQ(faults, std::vector<std::string>{FileOf(PathDefine::CfgMapObjUrl) + ":6: row 40: picture " + slime +
                                             " is 24000 x 24000 pixels, more than 4096 x 4096"});
  // Seven objects with seven different pictures. A picture that is passed over lowers this size,
  // and one looked at twice raises its count below.
  EXPECT_EQ(looks.size(), 7u);
  for (const auto& [file, n] : looks) EXPECT_EQ(n, 1) << file;
}

TEST_P(TableCheck, ReportsTheFaultWithItsLine) {
  const Case& tc = GetParam();
  auto tower = CleanTower();
  // The path is already a key of the tower, so this replaces the table's text and the number of
  // tables stays the same.
  tower[tc.path] = tc.text;
  WriteTower(tower);
  // An empty faultPath means the fault lies in the replaced table itself. StairWithoutTeleporter
  // sets it, because there the teleporter table is changed but the stairs are reported in the map
  // file.
  std::vector<std::string> faults = {FileOf(tc.faultPath.empty() ? tc.path : tc.faultPath) + ":" +
                                     std::to_string(tc.line) + ": " + tc.fault};
  for (const auto& [path, line, fault] : tc.also) faults.push_back(FileOf(path) + ":" + std::to_string(line) + ": " + fault);
  // Equality of the whole list also proves that nothing beyond the expected faults was reported.
  EXPECT_EQ(Check(), faults);
}

// Uses the case name as the suffix, so a single case can be picked with a filter, as in
// Faults/TableCheck.ReportsTheFaultWithItsLine/StoryLoop.
INSTANTIATE_TEST_SUITE_P(Faults, TableCheck, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// --- hostile tables -----------------------------------------------------------

using HostileTable = ConfigTest;

TEST_F(HostileTable, OversizedFileIsRefusedBeforeItIsRead) {
  const std::string file = FileOf(PathDefine::CfgMapUrl);
  // resize_file needs an existing file, so a short one is written first. One byte over the limit
  // is the smallest size that must be refused.
  Write(PathDefine::CfgMapUrl, "<root>\n");
  // Sparse: the size is there without the bytes being written.
  std::filesystem::resize_file(file, kMaxTableBytes + 1);
  try {
    svc.InitMapCfg(PathDefine::CfgMapUrl);
    FAIL() << "an oversized table loaded";
  } catch (const TableError& err) {
    // The byte count follows the constant, but "64 MiB" is fixed text, so a change of the limit
    // has to be made here as well. A load that went on to parse the file would meet the NUL bytes
    // of the hole and stop with a different message.
    EXPECT_EQ(std::string(err.what()), file + ":1: the file is " + std::to_string(kMaxTableBytes + 1) +
                                           " bytes; a table may hold at most 64 MiB");
  }
  EXPECT_TRUE(svc.mapCfgDic.empty());
}

// Cells naming map objects that do not exist: every one is kept for the
// check, but the log of a run gets a few and a count.
TEST_F(HostileTable, UnknownObjectsAreLoggedAFewPerTable) {
  std::string rows;
  // The 25 cells share one position, which the loader accepts: cells used twice are a matter for
  // CheckTables. Their land, object 1, exists, so each row yields exactly one note, for objects
  // 1001 to 1025.
  for (int id = 1; id <= 25; ++id) rows += Cell(id, 1, 0, 0, 1000 + id);
  Write(PathDefine::CfgMapObjUrl, Doc(Obj(1, 1, "tile")));
  // Cells look up their objects while the map loads, so the object table has to be in place by
  // then.
  svc.InitMapObjCfg(PathDefine::CfgMapObjUrl);
  Write(PathDefine::CfgMapUrl, Doc(rows));
  svc.InitMapCfg(PathDefine::CfgMapUrl);
  EXPECT_EQ(svc.mapCfgDic.size(), 25u);
  EXPECT_EQ(svc.tableNotes.size(), 25u);
  const std::vector<std::string> log = E().AllLog();
  // Twenty notes in full plus one closing line for the remaining 25 - 20 = 5. That last line names
  // the file but no row, so it has no line number.
  ASSERT_EQ(log.size(), 21u);
  EXPECT_EQ(log.front(), FileOf(PathDefine::CfgMapUrl) + ":2: row 1: <objId> 1001 names no map object");
  EXPECT_EQ(log.back(), FileOf(PathDefine::CfgMapUrl) + ": 5 more notes like these");
}

// Ids a hash index would pile onto few slots (multiples of a large power of
// two, both signs, the extremes), many of them and out of order: each is
// found, the walk keeps file order, and a repeat is still caught.
TEST_F(HostileTable, ChosenIdsAreAllFoundAndRepeatsCaught) {
  constexpr int kRows = 200000;
  std::vector<int> ids;
  // Even places give 0, 8192, 16384 and so on, odd places -8192, -16384 and so on. The largest
  // magnitude is 99999 * 8192 = 819191808, which fits an int, and no value occurs twice.
  for (int i = 0; i < kRows - 2; ++i) ids.push_back(i % 2 ? -(i / 2 + 1) * 8192 : i / 2 * 8192);
  // Replaces -8192, putting the lowest possible id near the start of the file. With the two added
  // below the list holds kRows distinct ids.
  ids[1] = INT_MIN;
  ids.push_back(INT_MAX);
  ids.push_back(INT_MIN + 1);
  // Left without the closing tag so that the second half of the test can add one more row to the
  // same text.
  std::string text = "<root>\n";
  for (int id : ids) text += "<r id=\"" + std::to_string(id) + "\"/>\n";
  Write(PathDefine::CfgMonsterUrl, text + "</root>\n");
  ASSERT_NO_THROW(svc.InitMonsterCfg(PathDefine::CfgMonsterUrl));
  // Must hold before the loop, which indexes Rows() by the place in ids. The checks in the loop
  // are ASSERTs too, so that a broken index stops at the first id and does not print thousands of
  // failures.
  ASSERT_EQ(svc.monsterCfgDic.size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    ASSERT_EQ(svc.monsterCfgDic.Rows()[i]->Id, ids[i]);
    ASSERT_EQ(svc.GetMonsterCfg(ids[i]), svc.monsterCfgDic.Rows()[i]) << ids[i];
    ASSERT_EQ(svc.monsterCfgDic.LineOf(ids[i]), static_cast<int>(i) + 2);
  }
  // 24577 lies between two ids of the table, 24576 and 32768, and belongs to no row.
  EXPECT_FALSE(svc.GetMonsterCfg(8192 * 3 + 1));

  Write(PathDefine::CfgMonsterUrl, text + "<r id=\"-16384\"/>\n</root>\n");
  try {
    svc.InitMonsterCfg(PathDefine::CfgMonsterUrl);
    FAIL() << "a repeated id loaded";
  } catch (const TableError& err) {
    EXPECT_EQ(err.line, kRows + 2);
    EXPECT_EQ(err.fault, "duplicate id -16384 (first on line 5)");
  }
  // The rows read before the repeat stay, and a second load of the same table does not add to the
  // rows of the first.
  EXPECT_EQ(svc.monsterCfgDic.size(), ids.size());
}

}  // namespace
}  // namespace cfgtest
