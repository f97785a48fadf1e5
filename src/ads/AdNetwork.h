// Our own advert network: rewarded video adverts behind one small interface,
// with a provider per situation (the demo panel, no network at all, or a
// script that says what happens). Notifications may be raised anywhere, even
// on another thread; they wait in a queue and are handed to their handlers on
// the main thread when the game pumps the network at the start of a frame.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ads {

enum class AdEvent { Loaded, FailedToLoad, Opening, FailedToShow, EarnedReward, Closed };

// What a notification carries; only the fields of its event are filled.
struct AdEventArgs {
  std::string message;     // FailedToLoad, FailedToShow
  std::string rewardType;  // EarnedReward
  double rewardAmount = 0;
};

class RewardedAd;
using AdHandler = std::function<void(RewardedAd& sender, const AdEventArgs& args)>;

// The request a load is made with; the networks we have need nothing in it.
struct AdRequest {};

class AdNetwork;

// One advert object: created for a unit id, loaded once, shown once.
class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
 public:
  enum class Stage { Fresh, Loading, Loaded, FailedToLoad, Shown };

  RewardedAd(AdNetwork& network, std::string unitId);
  RewardedAd(const RewardedAd&) = delete;
  RewardedAd& operator=(const RewardedAd&) = delete;

  const std::string& UnitId() const { return unitId_; }
  // Handlers run on the main thread, once per notification, in the order
  // subscribed.
  void Subscribe(AdEvent event, AdHandler handler);
  // Starts loading; the outcome comes as Loaded or FailedToLoad.
  void LoadAd(const AdRequest& request);
  // True once a Loaded notification has been handed out and until shown.
  bool IsLoaded() const { return stage_ == Stage::Loaded; }
  // Plays the advert. An advert that is not loaded, or already shown, answers
  // with FailedToShow.
  void Show();
  Stage GetStage() const { return stage_; }

 private:
  friend class AdNetwork;
  void Deliver(AdEvent event, const AdEventArgs& args);

  AdNetwork& network_;
  std::string unitId_;
  Stage stage_ = Stage::Fresh;
  std::vector<std::pair<AdEvent, AdHandler>> handlers_;
};

// The provider's side. The base owns the notification queue; providers
// decide when loads end and what a shown advert does.
class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  virtual const char* Name() const = 0;

  // Nothing is awaited.
  virtual void Initialize(const std::string& appId) { appId_ = appId; }
  const std::string& AppId() const { return appId_; }
  std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& unitId);

  // Queues a notification for an advert; safe from any thread.
  void Post(const std::shared_ptr<RewardedAd>& ad, AdEvent event, AdEventArgs args = {});
  // Main thread, start of a frame: lets the provider move on by dt seconds,
  // then hands out every notification queued so far. Notifications queued by
  // the handlers themselves wait for the next pump.
  void Pump(float dt);
  size_t QueuedCount() const;
  // Whether time alone moves the provider on (a load under way, a
  // countdown), so the frames must keep coming with nothing else to do.
  virtual bool Ticking() const { return false; }

 protected:
  friend class RewardedAd;
  virtual void Tick(float dt) { (void)dt; }
  // The advert asked to load or to play; the base has checked its stage.
  virtual void OnLoad(const std::shared_ptr<RewardedAd>& ad) = 0;
  virtual void OnShow(const std::shared_ptr<RewardedAd>& ad) = 0;

 private:
  struct Queued {
    std::shared_ptr<RewardedAd> ad;  // kept alive until its notification is out
    AdEvent event;
    AdEventArgs args;
  };
  std::string appId_;
  mutable std::mutex mutex_;
  std::deque<Queued> queue_;
};

// Nothing happens until the script delivers a notification.
class ScriptedAdNetwork : public AdNetwork {
 public:
  const char* Name() const override { return "scripted"; }

 protected:
  void OnLoad(const std::shared_ptr<RewardedAd>&) override {}
  void OnShow(const std::shared_ptr<RewardedAd>&) override {}
};

// No network: every load fails one frame after it was asked for.
class OfflineAdNetwork : public AdNetwork {
 public:
  const char* Name() const override { return "offline"; }
  bool Ticking() const override { return !loading_.empty(); }

 protected:
  void Tick(float dt) override;
  void OnLoad(const std::shared_ptr<RewardedAd>& ad) override;
  void OnShow(const std::shared_ptr<RewardedAd>&) override {}

 private:
  std::vector<std::shared_ptr<RewardedAd>> loading_;
};

// What the demo network shows while an advert plays: a full-screen panel.
class DemoAdPresenter {
 public:
  virtual ~DemoAdPresenter() = default;
  virtual void PresentAd() = 0;
  virtual void DismissAd() = 0;
};

// A stand-in advert: loads after about a second and plays for five, then
// earns its reward; the viewer may skip it (no reward) or close it after.
class DemoAdNetwork : public AdNetwork {
 public:
  static constexpr float kLoadSeconds = 1.0f;
  static constexpr float kPlaySeconds = 5.0f;
  static constexpr const char* kRewardType = "coins";
  static constexpr double kRewardAmount = 1;

  const char* Name() const override { return "demo"; }
  bool Ticking() const override { return !loading_.empty() || (playing_ && !earned_); }
  void SetPresenter(DemoAdPresenter* presenter) { presenter_ = presenter; }

  bool IsPlaying() const { return playing_ != nullptr; }
  // Seconds left of the countdown; 0 once the reward is earned.
  float SecondsLeft() const { return secondsLeft_; }
  bool RewardEarned() const { return earned_; }
  // The viewer's two buttons: skipping before the end closes without the
  // reward, closing after the end closes with it already given.
  void Skip();
  void Close();

 protected:
  void Tick(float dt) override;
  void OnLoad(const std::shared_ptr<RewardedAd>& ad) override;
  void OnShow(const std::shared_ptr<RewardedAd>& ad) override;

 private:
  void Finish();
  std::vector<std::pair<std::shared_ptr<RewardedAd>, float>> loading_;
  std::shared_ptr<RewardedAd> playing_;
  float secondsLeft_ = 0;
  bool earned_ = false;
  DemoAdPresenter* presenter_ = nullptr;  // the panel lives as long as the game root
};

// "offline", "demo" or "scripted"; nullptr for any other name.
std::unique_ptr<AdNetwork> MakeAdNetwork(const std::string& name);

}  // namespace ads
