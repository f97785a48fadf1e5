// Start-up of the configuration service: all eleven tables, a missing one, a
// malformed one, walking order, the scene name and the game's own tables.
#include <filesystem>
#include <string>
#include <vector>

#include "ConfigFixture.h"
#include "config/Tables.h"

namespace cfgtest {
namespace {

// Each table with one row whose id is its position in the loading order.
const std::vector<std::pair<std::string, std::string>>& Tower() {
  // Built on the first call and returned by reference afterwards. The order is part of the data:
  // row 2, a map cell, names map object 1 as its land, which is found only because the map objects
  // load before the map.
  static const std::vector<std::pair<std::string, std::string>> tower = {
      {PathDefine::CfgMapObjUrl, "<r id=\"1\"><type>1</type></r>"},
      {PathDefine::CfgMapUrl, "<r id=\"2\"><landId>1</landId></r>"},
      {PathDefine::CfgTeleporterUrl, "<r id=\"3\"/>"},
      {PathDefine::CfgStoryUrl, "<r id=\"4\"/>"},
      {PathDefine::CfgMapChangeUrl, "<r id=\"5\"/>"},
      {PathDefine::CfgNumChangeUrl, "<r id=\"6\"/>"},
      {PathDefine::CfgSelectUrl, "<r id=\"7\"/>"},
      {PathDefine::CfgMonsterUrl, "<r id=\"8\"/>"},
      {PathDefine::CfgStoryTriggerUrl, "<r id=\"9\"/>"},
      {PathDefine::CfgWallTriggerUrl, "<r id=\"10\"/>"},
      {PathDefine::CfgFenceTriggerUrl, "<r id=\"11\"/>"},
  };
  return tower;
}

// Rows of each table, in loading order.
std::vector<size_t> Sizes(const ResSvc& s) {
  // Follows the order of kTables, so the expected lists below have a place per table: the seventh
  // number belongs to the select table, whose row here has id 7.
  std::vector<size_t> sizes;
  for (const TableInfo& t : kTables) sizes.push_back(t.table(s).size());
  return sizes;
}

using ResSvcTest = ConfigTest;

TEST_F(ResSvcTest, MissingTableIsLoggedAndStartUpGoesOn) {
  for (const auto& [path, row] : Tower()) {
    // The table left out sits in the middle of the loading order, so the test sees both that the
    // ones before it stay and that the ones after it still load.
    if (path != PathDefine::CfgSelectUrl) Write(path, Doc(row + "\n"));
  }
  ASSERT_NO_THROW(svc.InitSvc());
  EXPECT_EQ(ResSvc::Instance, &svc);
  // A missing table is named by its resource path, while faults inside a table carry the full file
  // name. Comparing the whole log also shows that no other table complained.
  EXPECT_EQ(E().AllLog(), std::vector<std::string>({"xml file :ResCfgs/selectnot exist"}));
  EXPECT_EQ(Sizes(svc), std::vector<size_t>({1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1}));
  EXPECT_FALSE(svc.GetSelectCfg(7));
  EXPECT_TRUE(svc.GetFenceTriggerCfg(11));
  // Compares pointers: the cell refers to the very row held by the map object table, not to an
  // equal copy.
  EXPECT_EQ(svc.GetMapCfg(2)->landObj, svc.GetMapObjCfg(1));
}

TEST_F(ResSvcTest, MalformedTableStopsStartUpKeepingEarlierRows) {
  for (const auto& [path, row] : Tower()) Write(path, Doc(row + "\n"));
  Write(PathDefine::CfgTeleporterUrl, Doc("<r id=\"3\"/>\n<r id=\"4\"><fromFloor>one</fromFloor></r>\n"));
  try {
    svc.InitSvc();
    FAIL() << "start-up went past a malformed table";
  } catch (const TableError& err) {
    EXPECT_EQ(std::string(err.what()),
              FileOf(PathDefine::CfgTeleporterUrl) + ":3: row 4: element <fromFloor>: 'one' is not an integer");
  }
  // The broken table keeps the row read before the fault, and the eight tables after it are never
  // filled.
  EXPECT_EQ(Sizes(svc), std::vector<size_t>({1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(svc.GetTeleporterCfg(3));
}

TEST_F(ResSvcTest, WalksInFileOrder) {
  // Neither rising nor falling, with a negative id among them, so a walk sorted by id would give
  // -4 first and fail.
  Write(PathDefine::CfgMonsterUrl, Doc("<r id=\"30\"/>\n<r id=\"-4\"/>\n<r id=\"10\"/>\n<r id=\"20\"/>\n"));
  svc.InitMonsterCfg(PathDefine::CfgMonsterUrl);
  std::vector<int> walked;
  for (const auto& row : svc.monsterCfgDic) walked.push_back(row->Id);
  EXPECT_EQ(walked, std::vector<int>({30, -4, 10, 20}));
  ASSERT_EQ(svc.monsterCfgDic.Rows().size(), 4u);
  EXPECT_EQ(svc.monsterCfgDic.Rows()[2], svc.GetMonsterCfg(10));
  EXPECT_TRUE(svc.monsterCfgDic.Contains(-4));
  EXPECT_FALSE(svc.monsterCfgDic.Contains(0));
}

TEST_F(ResSvcTest, SceneNameIsSetBeforeTheLoad) {
  EXPECT_EQ(svc.getCurSceneName(), "");
  // The load is still pending when the name is read, so the name cannot come from its completion.
  svc.LoadScene(Constants::SceneMap);
  EXPECT_EQ(svc.getCurSceneName(), "Map");
  EXPECT_TRUE(E().HasPendingLoad());
  {
    // The inner scope destroys this service before the last check. InitSvc makes it the reachable
    // instance even with no table files on disk.
    ResSvc other;
    other.InitSvc();
    EXPECT_EQ(ResSvc::Instance, &other);
  }
  EXPECT_EQ(ResSvc::Instance, nullptr) << "a destroyed service must not stay reachable";
}

TEST_F(ResSvcTest, GameTablesLoad) {
  const std::filesystem::path res = std::filesystem::path(PILGRIM_SOURCE_DIR) / "res";
  if (!std::filesystem::is_directory(res / "ResCfgs")) GTEST_SKIP() << "no " << (res / "ResCfgs");
  // Destroys the fixture's engine first; assigning over it would build the second engine while the
  // first still lived.
  engine_.reset();
  eng::EngineOptions o;
  o.resRoot = res.string();
  o.dataDir = (root_ / "data").string();
  engine_ = std::make_unique<eng::Engine>(eng::MakeHeadlessPlatform({1920, 1080}), o);
  try {
    svc.InitSvc();
  } catch (const TableError& err) {
    FAIL() << err.what();
  }
  // An empty log rules out both missing files and cells naming unknown objects, neither of which
  // throws.
  EXPECT_EQ(E().AllLog(), std::vector<std::string>());
  for (size_t n : Sizes(svc)) EXPECT_GT(n, 0u);
}

}  // namespace
}  // namespace cfgtest
