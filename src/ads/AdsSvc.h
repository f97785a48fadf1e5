// Rewarded adverts: one advert kept loaded per kind of reward, shown on
// request, its reward granted when earned, and a fresh one loaded after each
// close.
#pragma once

#include <memory>
#include <string>

#include "ads/AdNetwork.h"
#include "engine/Signal.h"

class DemoAdWnd;

enum AddsType : int { AddsType_01 = 0, AddsType_02 = 1, AddsType_03 = 2, AddsType_04 = 3 };

// The advert identifiers, read from one small settings file under res/.
struct AdsSettings {
  static constexpr const char* kPath = "Settings/ads";  // res/Settings/ads.xml

  std::string appId = "pilgrim-demo-app";
  std::string adUnitId_01 = "pilgrim-revive";
  std::string adUnitId_02 = "pilgrim-mirror-uses";
  std::string adUnitId_03 = "pilgrim-cloud-uses";
  std::string adUnitId_04 = "pilgrim-free-gold";

  // The file's values over the defaults. A missing file keeps the defaults
  // quietly; a damaged one, or a bad value, is logged with the file's name
  // and the fault, and the default stays for what could not be read.
  static AdsSettings Load();
};

class AdsSvc {
 public:
  static AdsSvc* Instance;
  AdsSvc();
  ~AdsSvc();

  // The advert network to use (the scripted one otherwise). The adverts of
  // the previous network go with it; InitSvc loads afresh.
  void UseNetwork(std::unique_ptr<ads::AdNetwork> network);
  ads::AdNetwork& Network() { return *network_; }

  void InitSvc();
  std::shared_ptr<ads::RewardedAd> loadAds(const std::string& adUnitId);
  void showAds(AddsType addsType);
  // The game the latest request was made in has ended (the lobby, a new
  // game, a load): whatever its advert still reports grants nothing.
  void ForgetRequest();
  // Grants the state's share of the reward of the latest request (the uses,
  // the gold), then announces it; the services it concerns do the rest (the
  // battle revives the hero, the mirror's and the cloud's windows open).
  void getReward();
  eng::Signal<AddsType> rewardGranted;
  // Start of every frame: the network moves on and its notifications are
  // handled here, on the main thread.
  void Update(float dt);

  void HandleRewardedAdLoaded(ads::RewardedAd& sender, const ads::AdEventArgs& args);
  void HandleRewardedAdFailedToLoad(ads::RewardedAd& sender, const ads::AdEventArgs& args);
  void HandleRewardedAdOpening(ads::RewardedAd& sender, const ads::AdEventArgs& args);
  void HandleRewardedAdFailedToShow(ads::RewardedAd& sender, const ads::AdEventArgs& args);
  void HandleUserEarnedReward(ads::RewardedAd& sender, const ads::AdEventArgs& args);
  void HandleRewardedAdClosed(ads::RewardedAd& sender, const ads::AdEventArgs& args);

  // The current advert object of a kind; nullptr outside the enumeration.
  std::shared_ptr<ads::RewardedAd>* AdSlot(int addsType);
  const std::string* UnitId(int addsType) const;

  AddsType m_addsType = AddsType_01;
  std::string appId;
  static std::string adUnitId_01;
  static std::string adUnitId_02;
  static std::string adUnitId_03;
  static std::string adUnitId_04;
  std::shared_ptr<ads::RewardedAd> rewardedAd_01;
  std::shared_ptr<ads::RewardedAd> rewardedAd_02;
  std::shared_ptr<ads::RewardedAd> rewardedAd_03;
  std::shared_ptr<ads::RewardedAd> rewardedAd_04;
  // The panel the demo network plays its adverts on.
  DemoAdWnd* demoAdWnd = nullptr;

 private:
  std::unique_ptr<ads::AdNetwork> network_;
  // The advert of the latest request (shown, or loading because it was not
  // ready) and whether that request has had its reward. A failed load grants
  // the reward without an advert only for this one, once: the loads begun at
  // start or after a close must not hand out a revive in the middle of a walk.
  std::shared_ptr<ads::RewardedAd> requestAd_;
  bool requestRewarded_ = false;
};
