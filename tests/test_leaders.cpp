// What the HUD and the floor draw from the player state: leader portraits,
// the hero's picture, item and equipment icons, the followers' labels, and
// the stories and chains that removals and map changes set off.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "map/RoleController.h"
#include "app/GameRoot.h"
#include "ui/Ui.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StorySys.h"
#include "story/StoryWnd.h"
#include "TestSupport.h"

namespace {

// Runs a game on small towers built in the test and checks what the player state makes the HUD and
// the floor show. MapGame starts a new game, closes its opening window and waits out the tap
// cool-down. The tests then write story flags, the leader index or map changes straight into
// SaveSys and MapSys, or remove objects, and read back pictures, labels and opened pages. The
// singletons keep their state between the cases of a test, so the loops clear what an earlier case
// left before they set up the next.
struct MapGame {
  explicit MapGame(test::Tower& tower) : game(tower.root()) {
    game.NewGame();
    game.root().startWnd->SetWndState(false);
    game.SettleTaps();
    game.engine().TakeLog();
  }
  SaveSys& save() { return *SaveSys::Instance; }
  MapWnd& hud() { return *game.root().mapWnd; }
  // Dereferences Instance, so a floor must be loaded: in the lobby scene there is no map
  // controller.
  MapController& mc() { return *MapController::Instance; }
  void GoTo(int floor) {
    MapSys::Instance->changeFloor(floor);
    // The frame comes before lookups on the new floor, and the log it fills is dropped.
    game.Frames(1);
    game.engine().TakeLog();
  }
  // The stories opened since the last call, in order.
  // The page the left dialogue window was opened on, closed again.
  std::vector<std::string> Stories() {
    std::vector<std::string> out;
    StoryWnd* w = StorySys::Instance->storyWnd;
    // Looks just at the page showing now, so the result holds one id at most.
    if (w->IsShown() && w->m_cfgStory) {
      out.push_back(std::to_string(w->m_cfgStory->Id));
      // Without this, the next call would report the same page again although nothing new had
      // opened.
      w->Hide();
    }
    return out;
  }
  test::Game game;
};

TEST(Leaders, PortraitsAndSpeedFollowTheirStoryFlags) {
  struct Case {
    std::vector<int> flags;
    int leader;
    std::array<const char*, 4> portraits;
    const char* speed;
  };
  // Flag 110 alone picks jue_bai for the first portrait, with or without flag 1. The speed also
  // depends on the leader: {1, 110} with leader 0 shows "2", while {110, 14} with leader 1 shows
  // "1".
  const Case cases[] = {
      {{}, 0, {"jue_tang_hui", "jue_wu_hui", "jue_zhu_hui", "jue_sha_hui"}, "1"},
      {{1}, 0, {"jue_tang", "jue_wu_hui", "jue_zhu_hui", "jue_sha_hui"}, "1"},
      {{1, 110}, 0, {"jue_bai", "jue_wu_hui", "jue_zhu_hui", "jue_sha_hui"}, "2"},
      {{110, 14}, 1, {"jue_bai", "jue_wu", "jue_zhu_hui", "jue_sha_hui"}, "1"},
      {{14}, 1, {"jue_tang_hui", "jue_wu", "jue_zhu_hui", "jue_sha_hui"}, "1"},
      {{67}, 2, {"jue_tang_hui", "jue_wu_hui", "jue_zhu", "jue_sha_hui"}, "1"},
      {{133}, 3, {"jue_tang_hui", "jue_wu_hui", "jue_zhu_hui", "jue_sha"}, "1"},
  };
  MapGame g(test::OpenTower(5, 5));
  for (const Case& c : cases) {
    SaveSys& s = g.save();
    // Flags of the previous case would otherwise keep its portraits lit.
    s.m_storyDic.Clear();
    for (int flag : c.flags) s.setStoryDate(flag, 1);
    // Stored directly, not through setLeaderIndex, so that showing the HUD has to do the redraw
    // under test.
    s.i_leaderIndex.Store(c.leader);
    MapSys::Instance->showMapWnd(true);  // the HUD redraws everything when shown
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(g.hud().headIcon[i].GetPicture(), std::string("Img/UI/") + c.portraits[i])
          << "leader " << c.leader << " portrait " << i;
    }
    EXPECT_EQ(g.hud().speedNum.GetText(), c.speed) << "leader " << c.leader;
    // The layer moves 200 units left per leader, so leader 3 puts it at -600.
    EXPECT_EQ(g.hud().go_leaderHeroLayer.GetLocalPosition().x, -200.0f * c.leader);
  }
}

TEST(Leaders, TheHeroFacesItsStepsAndIsRedrawnForANewLeader) {
  MapGame g(test::OpenTower(5, 5));
  SaveSys& s = g.save();
  const auto picture = [] { return RoleController::Instance->Owner().GetPicture(); };
  // A cell next to the hero's current one, then the direction and picture expected after stepping
  // there. The picture's last digit follows the direction: 1 down, 2 up, 3 left, 4 right.
  struct Step {
    int x, y;
    HeroDir dir;
    const char* picture;
  };
  const auto walk = [&](const Step& step) {
    g.game.TapCell(step.x, step.y);
    // Long enough for one step, which takes 0.3 s at normal speed, and for the tap cool-down, so
    // the next tap is accepted.
    g.game.Wait(0.5f);
    EXPECT_EQ(s.getHeroPos(), (std::pair<int, int>{step.x, step.y}));
    EXPECT_EQ(s.m_heroDir, step.dir) << step.picture;
    EXPECT_EQ(picture(), std::string("Img/MapObj/") + step.picture);
  };
  walk({5, 6, Dir_Up, "tangsheng_02"});
  // No step is taken here: the hero still faces up, so the new leader's picture must also end in
  // 02.
  s.setLeaderIndex(1);
  EXPECT_EQ(picture(), "Img/MapObj/wukong02");
  walk({5, 5, Dir_Down, "wukong01"});
  walk({4, 5, Dir_Left, "wukong03"});
  walk({5, 5, Dir_Right, "wukong04"});
  // The last walk went right, which is why these pictures all end in 04. Leader 0 comes last,
  // leaving the state the horse check below starts from.
  const std::pair<int, const char*> leaders[] = {{2, "zhubajie04"}, {3, "shaseng04"}, {0, "tangsheng_04"}};
  for (const auto& [leader, expected] : leaders) {
    s.setLeaderIndex(leader);
    EXPECT_EQ(picture(), std::string("Img/MapObj/") + expected);
  }
  s.setStoryDate(StoryFlag::WhiteHorse, 1);
  // The leader is already 0, yet setting it again must leave the picture matching the new flag.
  s.setLeaderIndex(0);
  EXPECT_EQ(picture(), "Img/MapObj/bailong04");
  EXPECT_EQ(s.m_heroDir, Dir_Right);
}

TEST(Leaders, ItemAndEquipmentIconsLightByTheirOwnFlags) {
  MapGame g(test::OpenTower(5, 5));
  MapWnd& hud = g.hud();
  SaveSys& s = g.save();
  // Icons of the HUD's layout, or plain ones where it has none yet.
  const auto ensure = [&](std::vector<eng::SceneObject>& icons, size_t n, const char* name) {
    // Counts on from the icons already there: with one present and n = 3 it adds testPropIcon1 and
    // testPropIcon2.
    while (icons.size() < n) {
      icons.push_back(ui::Image(hud.go, name + std::to_string(icons.size()), ui::At({0, 0}, {0, 0}, {8, 8}),
                                "Img/UI/icon_hp"));
    }
  };
  ensure(hud.propIcon, 3, "testPropIcon");
  ensure(hud.equipIcon, 6, "testEquipIcon");

  // Position i is the flag of propIcon[i]. Moving from 325 to 326 also checks that icon 0 turns
  // grey again once its flag is gone.
  const int propFlags[] = {325, 326, 327};
  for (int lit = 0; lit < 3; ++lit) {
    s.m_storyDic.Clear();
    s.setStoryDate(propFlags[lit], 1);
    hud.reflushProp();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(hud.propIcon[i].IsGrey(), i != lit) << "flag " << propFlags[lit];
  }

  // Listed by icon, not by number: icon 0 answers to 318 and icon 1 to 316.
  const int equipFlags[] = {318, 316, 317, 319, 320, 321};
  for (int lit = 0; lit < 6; ++lit) {
    // Greyed by hand because reflushEquip does not put out a lit icon, so the previous round's
    // icon would fail the check.
    for (auto& icon : hud.equipIcon) icon.SetGrey(true);
    s.m_storyDic.Clear();
    s.setStoryDate(equipFlags[lit], 1);
    hud.reflushEquip();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(hud.equipIcon[i].IsGrey(), i != lit) << "flag " << equipFlags[lit];
  }
  // Equipment once lit stays lit, even when its flag is gone.
  s.m_storyDic.Clear();
  // Icon 5 was lit by flag 321 in the last round, and the flags are now empty.
  hud.reflushEquip();
  EXPECT_FALSE(hud.equipIcon[5].IsGrey());
}

// --- The floor ------------------------------------------------------------------

constexpr int kLeaderObj = 41;

// A monster row of the monster table.
std::string MonsterRow(int id, int mapObjId, int skillId) {
  // Only the id, the map object and the skill vary. The label test gives its leader skill 10 and
  // its follower skill 0.
  return "<r id=\"" + std::to_string(id) + "\"><name>m" + std::to_string(id) + "</name><mapObjId>" +
         std::to_string(mapObjId) + "</mapObjId><hp>10</hp><at>1</at><df>0</df><skillId>" + std::to_string(skillId) +
         "</skillId><dead_gold>1</dead_gold><dead_story>0</dead_story><dead_mapChange>0</dead_mapChange></r>";
}

// An extra object on a cell that the floor's art leaves empty.
std::string PlaceRow(int rowId, int floor, int x, int y, int objId) {
  return "<row id=\"" + std::to_string(rowId) + "\"><floor>" + std::to_string(floor) + "</floor><posX>" +
         std::to_string(x) + "</posX><posY>" + std::to_string(y) + "</posY><objId>" + std::to_string(objId) +
         "</objId><landId>0</landId></row>";
}

TEST(Floor, FollowersAreLabelledOnlyWhileALeaderStandsOnTheirFloor) {
  test::Tower tower;
  // 'M' is follower 2; leaders are placed as extra rows.
  for (int floor : {1, 2, 3}) {
    test::FloorArt art = test::OpenFloor(floor, 5, 5);
    // Rows run from y = 10 down to y = 0, so cell (x, y) is rows[10 - y][x]; this one is (2, 2).
    art.rows[10 - 2][2] = 'M';
    tower.AddFloor(art);
  }
  tower.AddRows("mapObj",
                "<item id=\"41\"><name>leader</name><type>3</type><prefab>monster</prefab><width>1</width>"
                "<height>1</height></item>");
  tower.AddRows("monster", MonsterRow(2, test::kMonster, 0) + MonsterRow(7, kLeaderObj, 10));
  tower.AddRows("map", PlaceRow(900001, 1, 8, 8, kLeaderObj) + PlaceRow(900002, 3, 8, 8, kLeaderObj) +
                           PlaceRow(900003, 3, 9, 9, kLeaderObj));
  tower.Write();
  MapGame g(tower);

  struct Case {
    int floor;
    const char* followerLabel;  // nullptr: no label
  };
  // The number is one more than the leaders on the floor: one on floor 1 gives X2, two on floor 3
  // give X3, and floor 2 has none.
  const Case cases[] = {{1, "X2"}, {2, nullptr}, {3, "X3"}};
  for (const Case& c : cases) {
    g.GoTo(c.floor);
    eng::SceneObject follower = g.mc().getMapObj(c.floor, 2, 2);
    ASSERT_TRUE(follower) << c.floor;
    eng::SceneObject label = follower.Find("leaderNum");
    if (c.followerLabel == nullptr) {
      EXPECT_FALSE(label) << "floor " << c.floor;
    } else {
      ASSERT_TRUE(label) << "floor " << c.floor;
      EXPECT_EQ(label.GetChild(0).GetChild(0).GetText(), c.followerLabel);
    }
    // A leader never labels itself.
    if (eng::SceneObject leader = g.mc().getMapObj(c.floor, 8, 8)) EXPECT_EQ(leader.ChildCount(), 0u);
  }
}

TEST(Floor, ClearingAFloorOpensItsStoryOnce) {
  test::Tower tower;
  for (int floor : {59, -7, 65, -1, -4, 0, 5}) {
    test::FloorArt art = test::OpenFloor(floor, 5, 5);
    // The three marks land on (1, 1), (3, 3) and (6, 1), the cells emptied below in that order.
    art.rows[10 - 1][1] = 'M';
    art.rows[10 - 3][3] = 'M';
    art.rows[10 - 1][6] = 'k';
    tower.AddFloor(art);
  }
  std::string pages;
  for (int story : {313, 314, 315, 322, 323, 328}) {
    pages += "<r id=\"" + std::to_string(story) + "\"><speakerId>" + std::to_string(test::kNpc) +
             "</speakerId><words>w</words></r>\n";
  }
  tower.AddRows("story", pages);
  tower.Write();
  MapGame g(tower);

  struct Case {
    int floor;
    int seenBefore;  // a story flag already set, or 0
    // Stories opened by removing the monster at (1, 1), the one at (3, 3),
    // then the key at (6, 1).
    std::array<const char*, 3> opened;
  };
  // Floors differ in what counts as cleared. Floor 59 opens 313 when its second monster goes, -7
  // opens 314 after the first, and -4 opens 315 only once the key is gone too. Floor 5 has no
  // story, and the last row repeats 59 with 313 already seen.
  const Case cases[] = {
      {59, 0, {"", "313", ""}}, {-7, 0, {"314", "", ""}}, {65, 0, {"", "322", ""}}, {-1, 0, {"", "323", ""}},
      {-4, 0, {"", "", "315"}}, {0, 0, {"", "328", ""}},  {5, 0, {"", "", ""}},     {59, 313, {"", "", ""}},
  };
  const GridPos removed[] = {{1, 1, 0}, {3, 3, 0}, {6, 1, 0}};
  for (const Case& c : cases) {
    g.save().m_storyDic.Clear();
    // Recorded removals are replayed when a floor is built, so without this the second visit to
    // floor 59 would find its monsters already gone.
    MapSys::Instance->changeDate.clear();
    if (c.seenBefore != 0) g.save().setStoryDate(c.seenBefore, 1);
    g.GoTo(c.floor);
    for (int i = 0; i < 3; ++i) {
      g.mc().deleteMapObj(g.mc().getObjDateFormPos(c.floor, removed[i].x, removed[i].y));
      const std::vector<std::string> expected =
          c.opened[i][0] == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.opened[i]};
      const std::vector<std::string> opened = g.Stories();
      EXPECT_EQ(opened, expected) << "floor " << c.floor << ", removal " << i;
      // Read to its end, as a player would before the next removal.
      for (const std::string& story : opened) g.save().setStoryDate(std::stoi(story), 1);
    }
  }
}

// Ends the test binary when a call does not return: a chain that runs
// forever must fail the test, not hang the suite.
class Watchdog {
 public:
  explicit Watchdog(const char* what) : thread_([this, what] {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers a done_ set before the wait begins as well as spurious wake-ups. The
    // wait returns false only if ten seconds pass with done_ still false.
    if (!done_cv_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) {
      std::fprintf(stderr, "%s never returned\n", what);
      // Leaves at once without running destructors, since the thread under test is stuck and
      // cannot unwind.
      std::_Exit(1);
    }
  }) {}
  ~Watchdog() {
    {
      // The lock must be released before join: the waiting thread needs the mutex to wake and
      // finish, so holding it would hang here.
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  // Declared last so that the mutex, the condition variable and done_ exist before the thread
  // starts using them.
  std::thread thread_;
};

TEST(Floor, AMapChangeChainThatLoopsOrBreaksEnds) {
  test::Tower tower;
  tower.AddFloor(test::OpenFloor(1, 5, 5));
  // Places object 22 on floor 1 at (x, 8), then names the row to apply next.
  const auto change = [](int id, int x, int next) {
    return "<r id=\"" + std::to_string(id) + "\"><floor>1</floor><posX>" + std::to_string(x) +
           "</posX><posY>8</posY><old_ObjId>0</old_ObjId><new_ObjId>22</new_ObjId><nextMapChangId>" +
           std::to_string(next) + "</nextMapChangId></r>";
  };
  // 1 -> 2 -> 1 -> ... and 3 -> a row that does not exist.
  tower.AddRows("mapchange", change(1, 1, 2) + change(2, 2, 1) + change(3, 3, 99));
  tower.Write();
  MapGame g(tower);
  // The first row to apply and the number of changes expected. Starting at 1 applies rows 1 and 2
  // and stops on coming back to 1; starting at 3 applies one row, as row 99 is missing.
  const std::pair<int, size_t> chains[] = {{1, 2u}, {3, 1u}};
  for (const auto& [first, applied] : chains) {
    MapSys::Instance->changeDate.clear();
    {
      // The inner block ends the watchdog right after the call, so its time limit covers nothing
      // else.
      Watchdog watchdog("a map-change chain");
      StorySys::Instance->checkMapChange(first);
    }
    // Each row of the chain took effect once.
    EXPECT_EQ(MapSys::Instance->changeDate.size(), applied) << "chain " << first;
    // Lets the floor reload that a map change asks for happen before the next chain starts.
    g.game.Frames(1);
  }
}

}  // namespace
