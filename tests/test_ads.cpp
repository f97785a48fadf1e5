// Rewarded adverts: the four rewards, the three networks, the settings file,
// and the failed loads that must not hand out rewards nobody asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "ads/AdNetwork.h"
#include "ads/AdsSvc.h"
#include "ads/DemoAdWnd.h"
#include "battle/BattleSys.h"
#include "battle/BattleWnd.h"
#include "battle/MonsterInfoWnd.h"
#include "battle/MonsterSys.h"
#include "config/ResSvc.h"
#include "shop/FlySys.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StorySys.h"

namespace {

using ads::AdEvent;

// Runs a game with a chosen advert network and lets a test play the network's part. Notifications
// are posted for the advert in a kind's slot, take effect in the next frame, and are then judged
// by the life, uses or gold in SaveSys and by the log. The tests share the singletons behind
// Instance, so each one builds its own AdGame and sets the life and the lists it depends on.
struct AdGame {
  // On the map (or in the lobby), with the given network.
  explicit AdGame(const std::string& network = "scripted", bool onMap = true, test::Tower& tower = test::OpenTower(5, 0))
      : game(tower.root()) {
    // InitSvc runs again after the swap so that the slots hold adverts made by the new network;
    // those loaded at start belong to the one it replaces.
    if (network != "scripted") {
      svc().UseNetwork(ads::MakeAdNetwork(network));
      svc().InitSvc();
    }
    // The frame also handles notifications already waiting, so an offline game has its first
    // failed loads behind it when the test body begins.
    if (onMap) {
      game.NewGame();
      StorySys::Instance->startWnd->SetWndState(false);
      game.Frames(1);
    }
    // Drains the start-up log. AllLog still holds the drained lines, which the settings test needs
    // to find an error written during start.
    game.engine().TakeLog();
  }
  AdsSvc& svc() { return *AdsSvc::Instance; }
  SaveSys& save() { return *SaveSys::Instance; }
  // Returns the slot itself, not a copy, so it follows every replacement of the advert. A test
  // that needs the earlier advert must copy the pointer before the slot changes.
  std::shared_ptr<ads::RewardedAd>& slot(AddsType k) { return *svc().AdSlot(k); }
  // A notification from the network, handled at the start of the next frame.
  void Deliver(AddsType k, AdEvent e, ads::AdEventArgs args = {}) {
    // The slot is read when posting, so after a reload the event goes to the new advert. Late news
    // for an old one has to be posted with a saved pointer.
    svc().Network().Post(slot(k), e, std::move(args));
    game.Frames(1);
  }
  // Asks for an advert of the kind that has loaded, and watches it through.
  void Watch(AddsType k) {
    // The order matters: showAds on an advert that has not loaded would replace it instead of
    // showing it, and the reward must come before Closed, because closing puts a fresh advert in
    // the slot.
    Deliver(k, AdEvent::Loaded);
    svc().showAds(k);
    Deliver(k, AdEvent::Opening);
    ads::AdEventArgs earned;
    earned.rewardType = "coins";
    earned.rewardAmount = 10;
    Deliver(k, AdEvent::EarnedReward, earned);
    Deliver(k, AdEvent::Closed);
  }
  // Compares whole lines over the full log, so a prefix does not match, and a line from any
  // earlier moment of this game counts.
  bool Logged(const std::string& line) {
    for (const auto& l : game.engine().AllLog()) {
      if (l == line) return true;
    }
    return false;
  }
  test::Game game;
};

TEST(Adverts, StartUpLoadsOneAdvertPerKindWithTheSettingsIds) {
  AdGame g("scripted", false);
  EXPECT_EQ(g.svc().m_addsType, AddsType_01);
  EXPECT_EQ(g.svc().appId, "pilgrim-demo-app");
  EXPECT_EQ(g.svc().Network().AppId(), "pilgrim-demo-app");
  // Listed in the order of the kinds, since the loop index is both the kind and the place in this
  // array.
  const char* units[] = {"pilgrim-revive", "pilgrim-mirror-uses", "pilgrim-cloud-uses", "pilgrim-free-gold"};
  for (int k = 0; k < 4; ++k) {
    const auto& ad = g.slot(static_cast<AddsType>(k));
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->UnitId(), units[k]);
    // The scripted network reports nothing by itself, so the adverts stay in Loading until a test
    // posts an event.
    EXPECT_EQ(ad->GetStage(), ads::RewardedAd::Stage::Loading);
  }
}

// Every row starts from the same lost battle, watches one advert through and checks its own
// reward, so a reward must also work while the defeat window is open.
TEST(Adverts, EachWatchedAdvertGrantsItsReward) {
  struct Case {
    AddsType kind;
    std::vector<int> reached;
    // A plain function pointer, so the checks cannot capture anything; they reach the game through
    // the SaveSys passed in and the singletons.
    void (*check)(SaveSys&);
  };
  const Case cases[] = {
      {AddsType_01, {}, [](SaveSys& s) {
         EXPECT_EQ(s.i_hp, 300);
         EXPECT_FALSE(BattleSys::Instance->failedWnd->IsShown());
       }},
      {AddsType_02, {}, [](SaveSys& s) {
         // A new game starts with 20 uses and the advert adds 20. The cloud uses below follow the
         // same numbers.
         EXPECT_EQ(s.i_ZYJNum, 40);
         EXPECT_TRUE(MonsterSys::Instance->monsterInfoWnd->IsShown());
       }},
      {AddsType_03,
       {},
       [](SaveSys& s) {
         EXPECT_EQ(s.i_JDYNum, 40);
         EXPECT_TRUE(FlySys::Instance->flyWnd->IsShown());
       }},
      {AddsType_04,
       {9, 1},
       [](SaveSys& s) {
         // The gold depends on the floors reached: 1 when the highest is 9, 4 when it is 35, and 8
         // when floor -3 has been reached as well.
         EXPECT_EQ(s.i_gold, 1);
         EXPECT_NEAR(s.f_guangGaoTime, 300.0f, 0.1f);  // counting down since
       }},
      {AddsType_04, {35}, [](SaveSys& s) { EXPECT_EQ(s.i_gold, 4); }},
      {AddsType_04, {35, -3}, [](SaveSys& s) { EXPECT_EQ(s.i_gold, 8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    AdGame g;
    // The revive restores the life held before the battle, so 300 is set here to tell it apart
    // from both the 0 of defeat and the 500 of a new game.
    BattleSys::Instance->m_beforeBattleHp = 300;
    g.save().setHpNum(0);
    BattleSys::Instance->showFailed(true);
    g.save().m_arriveFloorList = c.reached;
    // Holding the old advert keeps it alive, so the replacement cannot reuse its address and the
    // inequality below is meaningful.
    const auto before = g.slot(c.kind);
    g.Watch(c.kind);
    c.check(g.save());
    EXPECT_TRUE(g.Logged("HandleRewardedAdOpening event received"));
    EXPECT_TRUE(g.Logged("HandleRewardedAdRewarded event received for 10 coins"));
    // The close loaded a fresh advert of the kind.
    EXPECT_NE(g.slot(c.kind), before);
    EXPECT_EQ(g.slot(c.kind)->GetStage(), ads::RewardedAd::Stage::Loading);
  }
}

TEST(Adverts, NotificationsFromAnyThreadWaitForTheFrameOnTheMainThread) {
  AdGame g;
  const auto ad = g.slot(AddsType_02);
  std::thread::id handledOn;
  int handled = 0;
  // Subscribes beside the game's own handlers to record the thread on which the event is handled.
  ad->Subscribe(AdEvent::Loaded, [&](ads::RewardedAd&, const ads::AdEventArgs&) {
    handledOn = std::this_thread::get_id();
    ++handled;
  });
  std::thread network([&] { g.svc().Network().Post(ad, AdEvent::Loaded); });
  // Joining first means the event has certainly been posted when handled is read, and that no
  // other thread touches the counter. A count of 0 then shows that posting alone handles nothing.
  network.join();
  EXPECT_EQ(handled, 0);
  EXPECT_FALSE(ad->IsLoaded());
  g.game.Frames(1);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(handledOn, std::this_thread::get_id());
  EXPECT_TRUE(ad->IsLoaded());
}

TEST(Adverts, AnAdvertNotLoadedIsReloadedInsteadOfShown) {
  AdGame g;
  const auto first = g.slot(AddsType_02);
  g.svc().showAds(AddsType_02);
  EXPECT_EQ(g.svc().m_addsType, AddsType_02);
  // The request did not show the advert but put a new one in the slot. The scripted network leaves
  // that load open, so the uses stay at 20 over the next frames.
  EXPECT_NE(g.slot(AddsType_02), first);
  g.game.Frames(2);
  EXPECT_EQ(g.save().i_ZYJNum, 20);
  // Showing twice the same advert object is refused by the network.
  g.Deliver(AddsType_02, AdEvent::Loaded);
  // A finished load does not show the advert by itself; it takes a second showAds.
  EXPECT_TRUE(g.slot(AddsType_02)->IsLoaded());
  g.svc().showAds(AddsType_02);
  // Calls Show on the advert directly, past the loaded check in showAds, so that the refusal comes
  // from the network and is logged in the next frame.
  g.slot(AddsType_02)->Show();
  g.game.Frames(1);
  EXPECT_TRUE(g.Logged("HandleRewardedAdFailedToShow event received with message: the advert was already shown"));
}

TEST(Adverts, AFailedLoadGrantsTheRewardOnlyForTheRequestOnTheMap) {
  ads::AdEventArgs noFill;
  noFill.message = "no fill";
  {
    SCOPED_TRACE("the request's own load fails on the map: revive at once, once");
    AdGame g;
    BattleSys::Instance->m_beforeBattleHp = 300;
    g.save().setHpNum(0);
    // No advert is loaded yet, so this starts a load that belongs to the request. Its failure pays
    // the revive, 0 to 300, and uses the request up, which is why the second failure leaves the
    // life at 0.
    g.svc().showAds(AddsType_01);
    g.Deliver(AddsType_01, AdEvent::FailedToLoad, noFill);
    EXPECT_EQ(g.save().i_hp, 300);
    g.save().setHpNum(0);
    g.Deliver(AddsType_01, AdEvent::FailedToLoad, noFill);
    EXPECT_EQ(g.save().i_hp, 0);
  }
  {
    SCOPED_TRACE("a load begun at start fails in the middle of a walk");
    AdGame g;
    // With 0 stored here a wrongly granted revive would drop the life from 500 to 0. The kind
    // asked for last is the revive from the start, so the kind alone must not be enough to pay.
    BattleSys::Instance->m_beforeBattleHp = 0;
    g.Deliver(AddsType_01, AdEvent::FailedToLoad, noFill);
    EXPECT_EQ(g.save().i_hp, 500);
    EXPECT_TRUE(g.Logged("HandleRewardedAdFailedToLoad event received with message: no fill"));
  }
  {
    SCOPED_TRACE("the reload after a watched advert fails");
    AdGame g;
    g.Watch(AddsType_02);
    EXPECT_EQ(g.save().i_ZYJNum, 40);
    g.Deliver(AddsType_02, AdEvent::FailedToLoad, noFill);
    EXPECT_EQ(g.save().i_ZYJNum, 40);
  }
  {
    SCOPED_TRACE("the player asked for another kind since");
    AdGame g;
    g.svc().showAds(AddsType_03);
    // Copied after showAds, so this is the advert loading for the cloud request. The mirror
    // request that follows takes its place as the current one, and the failure must pay neither
    // kind.
    const auto cloudLoad = g.slot(AddsType_03);
    g.svc().showAds(AddsType_02);
    g.svc().Network().Post(cloudLoad, AdEvent::FailedToLoad, noFill);
    g.game.Frames(1);
    EXPECT_EQ(g.save().i_JDYNum, 20);
    EXPECT_EQ(g.save().i_ZYJNum, 20);
  }
  {
    SCOPED_TRACE("the request's advert was shown: a failed load reported for it grants nothing");
    AdGame g;
    g.Deliver(AddsType_02, AdEvent::Loaded);
    g.svc().showAds(AddsType_02);
    g.Deliver(AddsType_02, AdEvent::FailedToLoad, noFill);
    EXPECT_EQ(g.save().i_ZYJNum, 20);
  }
  {
    SCOPED_TRACE("in the lobby a failed load grants nothing");
    AdGame g("scripted", false);
    // Life 0 against a stored 300 makes a wrongly granted revive visible.
    g.save().i_hp.Store(0);
    BattleSys::Instance->m_beforeBattleHp = 300;
    g.svc().showAds(AddsType_01);
    g.Deliver(AddsType_01, AdEvent::FailedToLoad, noFill);
    EXPECT_EQ(g.save().i_hp, 0);
  }
}

// A request outlives nothing: the game it was asked in ends with the lobby, a
// new game or a load, and the advert's late news only logs.
TEST(Adverts, ARequestEndsWithItsGame) {
  ads::AdEventArgs noFill;
  noFill.message = "no fill";
  ads::AdEventArgs earned;
  earned.rewardType = "coins";
  earned.rewardAmount = 1;
  struct Case {
    const char* what;
    // Ends the game the request was made in. An ASSERT inside one of these functions leaves just
    // that function, so the caller checks the life again afterwards.
    void (*leave)(AdGame&);
  };
  const Case cases[] = {
      {"restart after the lost battle, then a new game",
       [](AdGame& g) {
         BattleSys::Instance->failedWnd->onBtnRestarClicked();
         g.game.Frames(1);
         g.game.NewGame();
       }},
      {"a save loaded on the map",
       [](AdGame& g) {
         ASSERT_TRUE(g.save().LoadByXml(1));
         g.game.Frames(1);
       }},
  };
  for (const Case& c : cases) {
    for (const AdEvent late : {AdEvent::FailedToLoad, AdEvent::EarnedReward}) {
      SCOPED_TRACE(std::string(c.what) + (late == AdEvent::FailedToLoad ? ", the load fails" : ", a reward"));
      AdGame g;
      // Slot 1 holds a life of 500, which the loading row returns to; a new game also starts at
      // 500, so both rows expect the same number.
      ASSERT_TRUE(g.save().SaveByXml(1));  // life 500
      // A battle lost from 300 life; the revive's advert is not ready.
      BattleSys::Instance->m_beforeBattleHp = 300;
      g.save().setHpNum(0);
      BattleSys::Instance->showFailed(true);
      g.svc().showAds(AddsType_01);
      // A reward counts only for an advert that was shown. The first showAds merely began a load,
      // so that load is completed here and the advert is shown by a second call.
      if (late == AdEvent::EarnedReward) {
        g.Deliver(AddsType_01, AdEvent::Loaded);
        g.svc().showAds(AddsType_01);
      }
      // Saved before leaving, since the slot may hold another advert afterwards. If the late event
      // were still paid, the life would go from 500 to 300.
      const auto request = g.slot(AddsType_01);
      c.leave(g);
      ASSERT_EQ(g.save().i_hp, 500);
      g.svc().Network().Post(request, late, late == AdEvent::FailedToLoad ? noFill : earned);
      g.game.Frames(1);
      EXPECT_EQ(g.save().i_hp, 500);
      EXPECT_TRUE(g.Logged("advert request of kind 1 dropped: the game it was asked in has ended"));
    }
  }
}

// An earned reward pays only for the advert shown for the request, once; any
// other would grant the kind asked for last, and the revive would set the
// life to that of a battle never fought.
TEST(Adverts, AnEarnedRewardPaysOnlyForTheShownRequestOnce) {
  ads::AdEventArgs earned;
  earned.rewardType = "coins";
  earned.rewardAmount = 1234567;  // logged in full, not as 1.23457e+06
  struct Case {
    const char* what;
    void (*before)(AdGame&);  // what happens before the earned notifications
    AddsType from;            // the kind whose advert reports them
    int times;
    int hp, ZYJ;
  };
  const Case cases[] = {
      {"nothing was asked for", [](AdGame&) {}, AddsType_02, 1, 500, 20},
      {"the request's advert is still loading", [](AdGame& g) { g.svc().showAds(AddsType_02); }, AddsType_02, 1,
       500, 20},
      {"an advert of another kind", [](AdGame& g) { g.svc().showAds(AddsType_02); }, AddsType_01, 1, 500, 20},
      {"the shown advert, twice",
       [](AdGame& g) {
         g.Deliver(AddsType_02, AdEvent::Loaded);
         g.svc().showAds(AddsType_02);
       },
       AddsType_02, 2, 500, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdGame g;
    // A revive paid by mistake would set the life to 0, so the expected 500 also proves that the
    // revive was not granted.
    BattleSys::Instance->m_beforeBattleHp = 0;
    c.before(g);
    // In the last row the second notification finds the request already paid, so the uses go from
    // 20 to 40 and not to 60.
    for (int i = 0; i < c.times; ++i) g.Deliver(c.from, AdEvent::EarnedReward, earned);
    EXPECT_EQ(g.save().i_hp, c.hp);
    EXPECT_EQ(g.save().i_ZYJNum, c.ZYJ);
    // The event is logged in every row, whether or not it pays.
    EXPECT_TRUE(g.Logged("HandleRewardedAdRewarded event received for 1234567 coins"));
  }
}

TEST(Adverts, OfflineEveryLoadFailsAFrameLaterAndReviveStillWorks) {
  AdGame g("offline");
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(g.slot(static_cast<AddsType>(k))->GetStage(), ads::RewardedAd::Stage::FailedToLoad);
  }
  BattleSys::Instance->m_beforeBattleHp = 300;
  g.save().setHpNum(-20);
  g.svc().showAds(AddsType_01);
  // The failure is still waiting for the next frame, so the life has not changed yet. That frame
  // sets it to 300, and the further frames show that the revive is stable.
  EXPECT_EQ(g.save().i_hp, -20);
  g.game.Frames(1);
  EXPECT_EQ(g.save().i_hp, 300);
  g.game.Frames(3);
  EXPECT_EQ(g.save().i_hp, 300);
}

TEST(Adverts, DemoLoadsPlaysFiveSecondsAndCanBeSkipped) {
  AdGame g("demo");
  // The playing state is asked of the demo network itself; the cast also proves that the name
  // given to MakeAdNetwork chose it.
  auto* demo = dynamic_cast<ads::DemoAdNetwork*>(&g.svc().Network());
  ASSERT_NE(demo, nullptr);
  WindowRoot* panel = g.svc().demoAdWnd;
  ASSERT_NE(panel, nullptr);
  g.game.Wait(1.1f);
  ASSERT_TRUE(g.slot(AddsType_03)->IsLoaded());

  g.svc().showAds(AddsType_03);
  g.game.Frames(1);
  EXPECT_TRUE(panel->IsShown());
  EXPECT_TRUE(demo->IsPlaying());
  // About 4.5 seconds in nothing is paid, and at about 5.1 the uses rise to 40. The reward comes
  // at the end of the play, while the panel stays open until the close button is pressed.
  g.game.Wait(4.5f);
  EXPECT_EQ(g.save().i_JDYNum, 20);
  g.game.Wait(0.6f);
  EXPECT_EQ(g.save().i_JDYNum, 40);
  EXPECT_TRUE(panel->IsShown());
  eng::SceneObject close = test::FindBound(g.game.engine(), "DemoAdWnd.onBtnCloseClicked");
  EXPECT_TRUE(close.IsActiveInHierarchy());
  EXPECT_FALSE(test::FindBound(g.game.engine(), "DemoAdWnd.onBtnSkipClicked").IsActiveInHierarchy());
  close.Click();
  g.game.Frames(1);
  EXPECT_FALSE(panel->IsShown());
  // Closing has put a new advert in the slot, which needs its loading time again before it can be
  // shown.
  EXPECT_FALSE(g.slot(AddsType_03)->IsLoaded());
  g.game.Wait(1.1f);
  EXPECT_TRUE(g.slot(AddsType_03)->IsLoaded());

  // Skipped before the end: closed without the reward.
  g.svc().showAds(AddsType_03);
  g.game.Wait(2);
  EXPECT_FALSE(test::FindBound(g.game.engine(), "DemoAdWnd.onBtnCloseClicked").IsActiveInHierarchy());
  test::FindBound(g.game.engine(), "DemoAdWnd.onBtnSkipClicked").Click();
  // 2 seconds before the skip and 4 after it pass the five-second mark, so a play that went on
  // after the skip would have paid by now.
  g.game.Wait(4);
  EXPECT_EQ(g.save().i_JDYNum, 40);
  EXPECT_FALSE(panel->IsShown());
}

TEST(Adverts, TheSettingsFileNamesTheIdsAndABadOneKeepsTheDefaults) {
  // Well-formed apart from its size: 70 KiB of spaces exceed the 64 KiB limit. The string must
  // outlive the table below, which keeps a pointer into it.
  const std::string huge = "<ads><appId>x</appId>" + std::string(70 * 1024, ' ') + "</ads>";
  struct Case {
    const char* contents;  // nullptr: no file
    const char* appId;
    const char* unit02;
    const char* logged;  // a part of the error line, or nullptr
  };
  const Case cases[] = {
      {nullptr, "pilgrim-demo-app", "pilgrim-mirror-uses", nullptr},
      {"<ads><appId>studio-app</appId><adUnitId_02>unit-2</adUnitId_02></ads>", "studio-app", "unit-2", nullptr},
      {"<ads><appId>studio app</appId></ads>", "pilgrim-demo-app", "pilgrim-mirror-uses",
       "Settings/ads.xml:1: <appId> holds a character other than printable ASCII"},
      {"<ads>\n<appId>x</appId", "pilgrim-demo-app", "pilgrim-mirror-uses", "Settings/ads.xml:2: "},
      {"<settings/>", "pilgrim-demo-app", "pilgrim-mirror-uses", "the root element is not <ads>"},
      {huge.c_str(), "pilgrim-demo-app", "pilgrim-mirror-uses", "is larger than 64 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents ? c.contents : "(no file)");
    test::Tower tower;
    tower.AddFloor(test::OpenFloor(1, 5, 0));
    tower.Write();
    if (c.contents != nullptr) {
      std::filesystem::create_directories(tower.root() + "/Settings");
      // The temporary stream is closed at the end of this statement, so the file is complete
      // before the game starts and reads it.
      std::ofstream(tower.root() + "/Settings/ads.xml") << c.contents;
    }
    AdGame g("scripted", false, tower);
    EXPECT_EQ(g.svc().appId, c.appId);
    // This id is static and outlives the game, so the rows after the one with unit-2 also check
    // that a start puts the default back.
    EXPECT_EQ(AdsSvc::adUnitId_02, c.unit02);
    bool found = false;
    for (const auto& line : g.game.engine().AllLog()) {
      if (line.rfind("error: ", 0) == 0) found = c.logged != nullptr && line.find(c.logged) != std::string::npos;
    }
    EXPECT_EQ(found, c.logged != nullptr);
  }
}

// The binary picks its network by --ads; scripts drive only the scripted one.
TEST(Adverts, TheBinaryChoosesItsNetwork) {
  struct Case {
    const char* args;
    const char* script;
    // 0 is a script that ran to its end, 2 a script line that was refused, and 64 a bad command
    // line.
    int exitCode;
    const char* provider;  // in the last state line, or nullptr
  };
  const Case cases[] = {
      {"", "state\n", 0, "scripted"},
      {"--ads offline", "press LobbyScene.onBtnNewClicked\nframes 2\nstate\n", 0, "offline"},
      {"--ads offline", "ad 1 loaded\n", 2, nullptr},
      {"", "ad 5 loaded\n", 2, nullptr},
      {"", "ad 1 earned coins\n", 2, nullptr},
      {"--ads nowhere", "state\n", 64, nullptr},  // a refused value is a usage error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args) + " / " + c.script);
    const test::BinaryRun run = test::RunBinary("--headless " + test::StarterArgs() + " " + c.args, c.script);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.provider != nullptr) {
      // Must stop the test here, because back() on an empty list is undefined.
      ASSERT_FALSE(run.states.empty()) << run.out;
      const auto& state = run.states.back();
      EXPECT_EQ(state["ads"]["provider"], c.provider);
      if (std::string(c.provider) == "offline") {
        // Every load of the start and the map failed quietly: nothing granted.
        EXPECT_EQ(state["SaveSys"]["i_hp"], 500);
        EXPECT_EQ(state["ads"]["loaded"]["1"], false);
      }
    }
  }
}

}  // namespace
