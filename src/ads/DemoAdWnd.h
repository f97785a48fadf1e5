// The full-screen panel of the demo advert network: clearly an advert, with
// its countdown, a skip button while it runs and a close button after.
#pragma once

#include "ads/AdNetwork.h"
#include "ui/WindowRoot.h"

struct WindowDesc;

class DemoAdWnd : public WindowRoot, public ads::DemoAdPresenter {
 public:
  // The network whose advert this panel plays; it outlives the panel's use.
  void Attach(ads::DemoAdNetwork* network) { network_ = network; }

  void PresentAd() override;
  void DismissAd() override;
  void onBtnSkipClicked();
  void onBtnCloseClicked();
  // Follows the countdown; called every frame while shown.
  void Refresh();

  eng::SceneObject text_Countdown;
  eng::SceneObject btnSkip;
  eng::SceneObject btnClose;

 protected:
  void Bind(WindowBinder& b) override;

 private:
  ads::DemoAdNetwork* network_ = nullptr;
};

WindowDesc DemoAdWndDesc();
