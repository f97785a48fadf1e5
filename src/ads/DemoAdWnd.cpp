/*
 * Shows an advert panel that keeps no time of its own. PresentAd shows the window, and a per-frame
 * component then calls Refresh, which turns the attached network's remaining seconds and reward
 * flag into the countdown text and the choice of button. Taps go back to the network as Skip or
 * Close; the handlers do not hide the window themselves, as hiding is DismissAd's part.
 */
#include "ads/DemoAdWnd.h"

#include <cmath>
#include <string>

#include "ads/AdsSvc.h"
#include "ui/WindowDesc.h"

void DemoAdWnd::Bind(WindowBinder& b) {
  b.Root().SetColor({8, 6, 14, 255});
  b.Root().AddComponent<EachFrame>([this] { Refresh(); });
  b.Field("text_Countdown", text_Countdown);
  b.Field("btnSkip", btnSkip);
  b.Field("btnClose", btnClose);
  b.Handler("onBtnSkipClicked", [this] { onBtnSkipClicked(); });
  b.Handler("onBtnCloseClicked", [this] { onBtnCloseClicked(); });
}

WindowDesc DemoAdWndDesc() {
  WindowDesc d = WindowDesc::Of<DemoAdWnd>("AdsSvc.demoAdWnd", "DemoAdWnd", &AdsSvc::demoAdWnd);
  // Over everything while it plays, and nothing under it can be touched.
  d.blocksMap = true;
  d.modal = true;
  d.picture = "Img/UI/white";
  d.fit = {1400, 1000};
  d.widgets = {
      wd::Panel("badge", ui::At({0.0f, 0.0f}, {130, 70}, {200, 80}), "Img/UI/panel_dark"),
      wd::Text("badge/text_Badge", ui::Fill(), "广告", 44, ui::kGold),
      wd::Image("img_Art", ui::At({0.5f, 0.5f}, {0, -60}, {1280, 720}), "Img/UI/start"),
      wd::Panel("img_Art/plate", ui::At({0.5f, 1.0f}, {0, -110}, {1000, 160}), "Img/UI/panel_dark"),
      wd::Text("img_Art/plate/text_Title", ui::At({0.5f, 0.0f}, {0, 55}, {900, 70}), "演示广告", 52, ui::kGold),
      // Large enough to read on a phone held upright, where the whole
      // advert shrinks to a third.
      wd::Text("img_Art/plate/text_Sub", ui::At({0.5f, 0.0f}, {0, 120}, {900, 56}),
               "这是一段演示用的广告，看完即可领取奖励", 40, ui::kCream),
      wd::Samples(wd::Text("text_Countdown", ui::At({0.5f, 1.0f}, {0, -165}, {700, 70}), "", 40, ui::kCream),
                  {"5 秒后获得奖励", "已获得奖励"}),
      wd::Button("btnSkip", ui::At({1.0f, 0.0f}, {-170, 70}, {260, 90}), "跳过广告", "onBtnSkipClicked"),
      wd::Hidden(wd::Button("btnClose", ui::At({0.5f, 1.0f}, {0, -70}, {280, 100}), "关闭", "onBtnCloseClicked")),
  };
  return d;
}

void DemoAdWnd::PresentAd() {
  SetWndState(true);
  // Fills in the text and buttons at the moment of showing instead of waiting for the next
  // EachFrame call.
  Refresh();
}

void DemoAdWnd::DismissAd() { SetWndState(false); }

void DemoAdWnd::onBtnSkipClicked() {
  if (network_ != nullptr) network_->Skip();
}

void DemoAdWnd::onBtnCloseClicked() {
  if (network_ != nullptr) network_->Close();
}

void DemoAdWnd::Refresh() {
  if (network_ == nullptr) return;
  const bool earned = network_->RewardEarned();
  if (earned) {
    text_Countdown.SetText("已获得奖励");
  } else {
    // Rounded up, so 4.2 seconds left reads as 5 and the count shows 0 only when no time remains.
    const int seconds = static_cast<int>(std::ceil(network_->SecondsLeft()));
    text_Countdown.SetText(std::to_string(seconds) + " 秒后获得奖励");
  }
  // Exactly one of the two buttons is active: skipping gives way to closing once the reward is
  // earned.
  btnSkip.SetActive(!earned);
  btnClose.SetActive(earned);
}
