/*
 * Takes an advert from its load to its close and carries the providers' notifications to the
 * subscribed handlers. LoadAd and Show change the stage at once and then call the provider's
 * OnLoad or OnShow. The outcome comes back through Post, into a queue guarded by a mutex, and Pump
 * runs Tick before it hands the queue to Deliver. The offline and demo providers keep their own
 * list of pending loads and turn passing frames into posts.
 */
#include "ads/AdNetwork.h"

#include <algorithm>
#include <utility>

namespace ads {

RewardedAd::RewardedAd(AdNetwork& network, std::string unitId) : network_(network), unitId_(std::move(unitId)) {}

void RewardedAd::Subscribe(AdEvent event, AdHandler handler) { handlers_.emplace_back(event, std::move(handler)); }

void RewardedAd::LoadAd(const AdRequest& /*request*/) {
  // A load that failed may be tried again; one under way or done is not redone.
  if (stage_ != Stage::Fresh && stage_ != Stage::FailedToLoad) return;
  stage_ = Stage::Loading;
  // shared_from_this needs an advert already owned by a shared_ptr, as CreateRewardedAd makes it;
  // otherwise it throws bad_weak_ptr.
  network_.OnLoad(shared_from_this());
}

void RewardedAd::Show() {
  if (stage_ != Stage::Loaded) {
    AdEventArgs args;
    args.message = stage_ == Stage::Shown ? "the advert was already shown" : "the advert is not loaded";
    network_.Post(shared_from_this(), AdEvent::FailedToShow, std::move(args));
    return;
  }
  stage_ = Stage::Shown;
  network_.OnShow(shared_from_this());
}

void RewardedAd::Deliver(AdEvent event, const AdEventArgs& args) {
  // The stage follows the notification as it is handed out, so IsLoaded and
  // the Loaded handler agree.
  if (stage_ != Stage::Shown) {
    // Shown is final: a late load result still reaches the handlers but cannot make the advert
    // showable again.
    if (event == AdEvent::Loaded) stage_ = Stage::Loaded;
    if (event == AdEvent::FailedToLoad) stage_ = Stage::FailedToLoad;
  }
  // A copy: a handler may subscribe more.
  const auto handlers = handlers_;
  for (const auto& [e, handler] : handlers) {
    if (e == event && handler) handler(*this, args);
  }
}

std::shared_ptr<RewardedAd> AdNetwork::CreateRewardedAd(const std::string& unitId) {
  return std::make_shared<RewardedAd>(*this, unitId);
}

void AdNetwork::Post(const std::shared_ptr<RewardedAd>& ad, AdEvent event, AdEventArgs args) {
  if (!ad) return;
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(Queued{ad, event, std::move(args)});
}

size_t AdNetwork::QueuedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

void AdNetwork::Pump(float dt) {
  // Runs before the lock is taken, because providers call Post from Tick; what they post goes out
  // in this same pump.
  Tick(dt);
  std::unique_lock<std::mutex> lock(mutex_);
  // Most frames bring nothing; an empty list is not even made then.
  if (queue_.empty()) return;
  std::deque<Queued> due;
  // Handlers may call Post through LoadAd or Show, and the mutex is not recursive, so the queue is
  // taken out whole and delivered unlocked.
  due.swap(queue_);
  lock.unlock();
  for (Queued& q : due) q.ad->Deliver(q.event, q.args);
}

// --- offline -------------------------------------------------------------------

void OfflineAdNetwork::OnLoad(const std::shared_ptr<RewardedAd>& ad) { loading_.push_back(ad); }

void OfflineAdNetwork::Tick(float /*dt*/) {
  std::vector<std::shared_ptr<RewardedAd>> failing;
  failing.swap(loading_);
  for (const auto& ad : failing) {
    AdEventArgs args;
    args.message = "no network";
    Post(ad, AdEvent::FailedToLoad, std::move(args));
  }
}

// --- demo ----------------------------------------------------------------------

void DemoAdNetwork::OnLoad(const std::shared_ptr<RewardedAd>& ad) { loading_.emplace_back(ad, kLoadSeconds); }

void DemoAdNetwork::OnShow(const std::shared_ptr<RewardedAd>& ad) {
  if (playing_) {
    AdEventArgs args;
    args.message = "another advert is playing";
    Post(ad, AdEvent::FailedToShow, std::move(args));
    return;
  }
  playing_ = ad;
  secondsLeft_ = kPlaySeconds;
  earned_ = false;
  if (presenter_ != nullptr) presenter_->PresentAd();
  Post(ad, AdEvent::Opening);
}

void DemoAdNetwork::Tick(float dt) {
  for (auto& [ad, left] : loading_) {
    left -= dt;
    // With dt 0.4 a load goes 1.0, 0.6, 0.2, -0.2 and is posted on the third tick. The erase below
    // uses the same test, so it is posted once.
    if (left <= 0) Post(ad, AdEvent::Loaded);
  }
  std::erase_if(loading_, [](const auto& entry) { return entry.second <= 0; });
  if (playing_ && !earned_) {
    secondsLeft_ -= dt;
    if (secondsLeft_ <= 0) {
      secondsLeft_ = 0;
      // Stops the countdown, while playing_ stays set until the viewer closes the panel.
      earned_ = true;
      AdEventArgs args;
      args.rewardType = kRewardType;
      args.rewardAmount = kRewardAmount;
      Post(playing_, AdEvent::EarnedReward, std::move(args));
    }
  }
}

void DemoAdNetwork::Skip() {
  if (playing_ && !earned_) Finish();
}

void DemoAdNetwork::Close() {
  if (playing_) Finish();
}

void DemoAdNetwork::Finish() {
  // Must come before the reset, since Post drops a null advert. An earned reward is already queued
  // by then and arrives ahead of Closed.
  Post(playing_, AdEvent::Closed);
  playing_.reset();
  secondsLeft_ = 0;
  if (presenter_ != nullptr) presenter_->DismissAd();
}

std::unique_ptr<AdNetwork> MakeAdNetwork(const std::string& name) {
  if (name == "offline") return std::make_unique<OfflineAdNetwork>();
  if (name == "demo") return std::make_unique<DemoAdNetwork>();
  if (name == "scripted") return std::make_unique<ScriptedAdNetwork>();
  return nullptr;
}

}  // namespace ads
