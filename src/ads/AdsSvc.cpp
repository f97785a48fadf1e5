/*
 * Keeps an advert for each of four kinds, shows one on request and turns its notifications into
 * rewards. UseNetwork empties the slots, so it belongs before InitSvc, which reads the settings
 * and fills them. showAds records the request in m_addsType, requestAd_ and requestRewarded_;
 * Update pumps the network, which runs the handlers that loadAds subscribed. Two of those can lead
 * to getReward, and both first compare the sender with requestAd_, so adverts loaded or shown for
 * other reasons pay nothing.
 */
#include "ads/AdsSvc.h"
#include "engine/NumText.h"

#include <charconv>
#include <filesystem>
#include <utility>

#include <pugixml.hpp>

#include "ads/DemoAdWnd.h"
#include "config/ResSvc.h"
#include "engine/Engine.h"
#include "config/Constants.h"
#include "rules/Climb.h"
#include "rules/SafeInt.h"
#include "ui/WindowRoot.h"
#include "state/SaveSys.h"

namespace fs = std::filesystem;

AdsSvc* AdsSvc::Instance = nullptr;
std::string AdsSvc::adUnitId_01;
std::string AdsSvc::adUnitId_02;
std::string AdsSvc::adUnitId_03;
std::string AdsSvc::adUnitId_04;

// --- settings ------------------------------------------------------------------

namespace {

constexpr uintmax_t kMaxSettingsBytes = 64 * 1024;
constexpr size_t kMaxIdLength = 200;

int LineOf(const std::string& text, ptrdiff_t offset) {
  int line = 1;
  for (ptrdiff_t i = 0; i < offset && i < static_cast<ptrdiff_t>(text.size()); ++i) {
    if (text[static_cast<size_t>(i)] == '\n') ++line;
  }
  return line;
}

// Identifiers go to the advert network as they are: printable ASCII only.
const char* IdFault(const std::string& v) {
  if (v.empty()) return "is empty";
  if (v.size() > kMaxIdLength) return "is longer than 200 characters";
  for (unsigned char c : v) {
    // The space itself is refused, and pugixml does not trim text by default, so blanks or line
    // breaks around a value inside its element make it invalid.
    if (c <= 0x20 || c >= 0x7f) return "holds a character other than printable ASCII";
  }
  return nullptr;
}

}  // namespace

// Returns usable settings on every path. Fields are overwritten one at a time, and only after the
// whole document has parsed, so a syntax error keeps all the defaults while one bad identifier
// keeps just its own.
AdsSettings AdsSettings::Load() {
  AdsSettings s;
  eng::Engine& e = eng::E();
  const std::string file = e.TextResourceFile(kPath);
  std::error_code ec;
  if (!fs::exists(file, ec)) return s;
  const auto fail = [&e, &file](const std::string& where, const std::string& fault) {
    e.Log("error: " + file + where + ": " + fault + "; the advert settings keep their defaults");
  };
  const uintmax_t size = fs::file_size(file, ec);
  // On an error file_size returns the largest uintmax_t, which would also exceed the limit, so ec
  // decides which message is logged.
  if (ec || size > kMaxSettingsBytes) {
    fail("", ec ? "cannot be read" : "is larger than 64 KiB");
    return s;
  }
  const std::optional<std::string> text = e.LoadTextResource(kPath);
  if (!text) {
    fail("", "cannot be read");
    return s;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(text->data(), text->size());
  if (!parsed) {
    fail(":" + std::to_string(LineOf(*text, parsed.offset)), parsed.description());
    return s;
  }
  const pugi::xml_node root = doc.child("ads");
  if (!root) {
    fail("", "the root element is not <ads>");
    return s;
  }
  const std::pair<const char*, std::string*> fields[] = {
      {"appId", &s.appId},
      {"adUnitId_01", &s.adUnitId_01},
      {"adUnitId_02", &s.adUnitId_02},
      {"adUnitId_03", &s.adUnitId_03},
      {"adUnitId_04", &s.adUnitId_04},
  };
  for (const auto& [name, value] : fields) {
    const pugi::xml_node node = root.child(name);
    // An element left out keeps its default quietly; one that is present but empty goes on to
    // IdFault and is logged.
    if (!node) continue;
    const std::string v = node.text().get();
    if (const char* fault = IdFault(v)) {
      e.Log("error: " + file + ":" + std::to_string(LineOf(*text, node.offset_debug())) + ": <" + name + "> " + fault +
            "; the default is used");
      continue;
    }
    *value = v;
  }
  return s;
}

// --- service -------------------------------------------------------------------

AdsSvc::AdsSvc() : network_(std::make_unique<ads::ScriptedAdNetwork>()) {}

AdsSvc::~AdsSvc() {
  // Another service may have become the Instance since, and its pointer must survive this
  // destructor.
  if (Instance == this) Instance = nullptr;
}

void AdsSvc::UseNetwork(std::unique_ptr<ads::AdNetwork> network) {
  // MakeAdNetwork gives null for an unknown name. Ignoring it keeps the current network, so
  // network_ can be dereferenced elsewhere without a test.
  if (!network) return;
  // Each advert holds a plain reference to its network, so the service lets go of its adverts
  // before the old network is destroyed.
  rewardedAd_01.reset();
  rewardedAd_02.reset();
  rewardedAd_03.reset();
  rewardedAd_04.reset();
  requestAd_.reset();
  requestRewarded_ = false;
  network_ = std::move(network);
}

void AdsSvc::InitSvc() {
  Instance = this;
  const AdsSettings settings = AdsSettings::Load();
  appId = settings.appId;
  adUnitId_01 = settings.adUnitId_01;
  adUnitId_02 = settings.adUnitId_02;
  adUnitId_03 = settings.adUnitId_03;
  adUnitId_04 = settings.adUnitId_04;
  // Only the demo network has a panel. demoAdWnd must be set before InitSvc, or the demo counts
  // down and pays with nothing presented.
  if (auto* demo = dynamic_cast<ads::DemoAdNetwork*>(network_.get()); demo != nullptr && demoAdWnd != nullptr) {
    demo->SetPresenter(demoAdWnd);
    demoAdWnd->Attach(demo);
  }
  network_->Initialize(appId);
  rewardedAd_01 = loadAds(adUnitId_01);
  rewardedAd_02 = loadAds(adUnitId_02);
  rewardedAd_03 = loadAds(adUnitId_03);
  rewardedAd_04 = loadAds(adUnitId_04);
}

std::shared_ptr<ads::RewardedAd> AdsSvc::loadAds(const std::string& adUnitId) {
  using ads::AdEvent;
  std::shared_ptr<ads::RewardedAd> ad = network_->CreateRewardedAd(adUnitId);
  // The service outlives its network and so every advert and handler.
  ad->Subscribe(AdEvent::Loaded,
                [this](ads::RewardedAd& s, const ads::AdEventArgs& a) { HandleRewardedAdLoaded(s, a); });
  ad->Subscribe(AdEvent::FailedToLoad,
                [this](ads::RewardedAd& s, const ads::AdEventArgs& a) { HandleRewardedAdFailedToLoad(s, a); });
  ad->Subscribe(AdEvent::Opening,
                [this](ads::RewardedAd& s, const ads::AdEventArgs& a) { HandleRewardedAdOpening(s, a); });
  ad->Subscribe(AdEvent::FailedToShow,
                [this](ads::RewardedAd& s, const ads::AdEventArgs& a) { HandleRewardedAdFailedToShow(s, a); });
  ad->Subscribe(AdEvent::EarnedReward,
                [this](ads::RewardedAd& s, const ads::AdEventArgs& a) { HandleUserEarnedReward(s, a); });
  ad->Subscribe(AdEvent::Closed,
                [this](ads::RewardedAd& s, const ads::AdEventArgs& a) { HandleRewardedAdClosed(s, a); });
  // Comes after the subscriptions so that no outcome can be missed. The result is delivered by a
  // later pump, not during this call.
  ad->LoadAd(ads::AdRequest{});
  return ad;
}

// Gives the address of the slot rather than the advert, so that callers can put a new advert in
// its place.
std::shared_ptr<ads::RewardedAd>* AdsSvc::AdSlot(int addsType) {
  switch (addsType) {
    case AddsType_01: return &rewardedAd_01;
    case AddsType_02: return &rewardedAd_02;
    case AddsType_03: return &rewardedAd_03;
    case AddsType_04: return &rewardedAd_04;
    default: return nullptr;
  }
}

const std::string* AdsSvc::UnitId(int addsType) const {
  switch (addsType) {
    case AddsType_01: return &adUnitId_01;
    case AddsType_02: return &adUnitId_02;
    case AddsType_03: return &adUnitId_03;
    case AddsType_04: return &adUnitId_04;
    default: return nullptr;
  }
}

void AdsSvc::showAds(AddsType addsType) {
  m_addsType = addsType;
  std::shared_ptr<ads::RewardedAd>* slot = AdSlot(addsType);
  if (slot == nullptr) return;
  requestRewarded_ = false;
  if (*slot && (*slot)->IsLoaded()) {
    // A second owner is needed because the close handler replaces the advert in the slot, while
    // rewards are still matched against the one that was shown.
    requestAd_ = *slot;
    (*slot)->Show();
    return;
  }
  // Not ready: load afresh; nothing is shown now and the player may ask again.
  *slot = loadAds(*UnitId(addsType));
  // A load already under way in the slot is given up: its result still arrives but no longer
  // matches requestAd_. With the offline network on the map, this new load fails at the next
  // Update and the request is then rewarded.
  requestAd_ = *slot;
}

// The advert itself is not stopped and may play on. With requestAd_ empty the sender test in both
// reward paths fails, so nothing is granted. The log counts kinds from 1, so AddsType_01 appears
// as 1.
void AdsSvc::ForgetRequest() {
  if (requestAd_ && !requestRewarded_) {
    eng::E().Log("advert request of kind " + std::to_string(static_cast<int>(m_addsType) + 1) +
                 " dropped: the game it was asked in has ended");
  }
  requestAd_.reset();
  requestRewarded_ = false;
}

void AdsSvc::Update(float dt) {
  // Pumping first lets the test below see loads and notifications begun by the handlers that just
  // ran; those wait for another frame, which has to be asked for.
  network_->Pump(dt);
  // The window sleeps while nothing is due; an advert on its way is.
  if (network_->Ticking() || network_->QueuedCount() > 0) eng::E().RequestFrame();
}

void AdsSvc::HandleRewardedAdLoaded(ads::RewardedAd&, const ads::AdEventArgs&) {
  eng::E().Log("HandleRewardedAdLoaded event received");
}

void AdsSvc::HandleRewardedAdFailedToLoad(ads::RewardedAd& sender, const ads::AdEventArgs& args) {
  eng::E().Log("HandleRewardedAdFailedToLoad event received with message: " + args.message);
  // With no advert to be had on the map, the player who asked gets the reward
  // anyway; any other load that fails (at start, after a close, for a kind no
  // longer asked for) is only logged.
  const bool onMap = ResSvc::Instance != nullptr && ResSvc::Instance->curSceneName == Constants::SceneMap;
  // An advert already shown has no load left to fail: the reward comes from
  // watching it, or not at all.
  if (!onMap || requestRewarded_ || !requestAd_ || requestAd_.get() != &sender ||
      sender.GetStage() != ads::RewardedAd::Stage::FailedToLoad) {
    return;
  }
  // Set before getReward announces the reward: if a listener asks for another advert, showAds
  // clears the flag for that request, and setting it afterwards would mark the new one as paid.
  requestRewarded_ = true;
  getReward();
}

void AdsSvc::HandleRewardedAdOpening(ads::RewardedAd&, const ads::AdEventArgs&) {
  eng::E().Log("HandleRewardedAdOpening event received");
}

void AdsSvc::HandleRewardedAdFailedToShow(ads::RewardedAd&, const ads::AdEventArgs& args) {
  eng::E().Log("HandleRewardedAdFailedToShow event received with message: " + args.message);
}

void AdsSvc::HandleUserEarnedReward(ads::RewardedAd& sender, const ads::AdEventArgs& args) {
  // Plain decimal, every digit: a stream would write 1234567 as 1.23457e+06.
  char amount[512];
  // The largest double has 309 digits before the point, so the buffer has ample room. The amount
  // is only logged; what is granted depends on the kind in getReward.
  const auto [end, ec] = num::to_chars(amount, amount + sizeof amount, args.rewardAmount, std::chars_format::fixed);
  const std::string shown = ec == std::errc() ? std::string(amount, end) : std::string("?");
  eng::E().Log("HandleRewardedAdRewarded event received for " + shown + " " + args.rewardType);
  // Only the advert shown for the request pays, and once: an earned reward
  // from any other advert would grant the kind asked for last (the revive
  // sets the life to that of a battle that may never have been fought).
  if (requestRewarded_ || requestAd_.get() != &sender || sender.GetStage() != ads::RewardedAd::Stage::Shown) return;
  requestRewarded_ = true;
  getReward();
}

void AdsSvc::HandleRewardedAdClosed(ads::RewardedAd&, const ads::AdEventArgs&) {
  // A shown advert can be neither loaded nor shown again, so the slot gets a new object that
  // starts loading at once. requestAd_ is left alone, so the load begun here earns nothing if it
  // fails.
  if (std::shared_ptr<ads::RewardedAd>* slot = AdSlot(m_addsType)) *slot = loadAds(*UnitId(m_addsType));
}

void AdsSvc::getReward() {
  SaveSys* s = SaveSys::Instance;
  // Without a save state nothing is granted and nothing is announced.
  if (s == nullptr) return;
  switch (m_addsType) {
    case AddsType_01:
      break;  // the life before the fight is the battle's to give back
    case AddsType_02:
      s->setZYJNum(safe_int::Add(s->i_ZYJNum, 20));
      break;
    case AddsType_03:
      s->setJDYNum(safe_int::Add(s->i_JDYNum, 20));
      break;
    case AddsType_04: {
      s->f_guangGaoTime = Constants::AdsGoldCdTime;
      const int maxFloor = rules::MaxFloor(s->m_arriveFloorList);
      // Integer division: a maxFloor of 37 gives 3 + 1 = 4 gold, and anything from 0 to 9 gives 1.
      s->setGoldNum(safe_int::Add(s->i_gold, maxFloor / 10 + 1));
      break;
    }
    default: return;
  }
  // Emitted after the state has changed, so listeners read the new counts. AddsType_01 changes
  // nothing above and relies wholly on this signal.
  rewardGranted.Emit(m_addsType);
}
