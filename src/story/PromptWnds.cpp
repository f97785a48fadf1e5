#include "story/PromptWnds.h"

#include <algorithm>
#include <array>

#include "ads/AdsSvc.h"
#include "config/ResSvc.h"
#include "map/MapSys.h"
#include "config/Constants.h"
#include "ui/Ui.h"
#include "ui/WindowDesc.h"
#include "state/SaveSys.h"
#include "story/StorySys.h"

namespace {

// The opening pictures and the point of each that a crop keeps: the line of
// four pilgrims on the road.
constexpr const char* kOpeningWide = "Img/UI/start";
constexpr eng::Vec2 kOpeningWideFocus{0.34f, 0.5f};
constexpr const char* kOpeningTall = "Img/UI/start_tall";
constexpr eng::Vec2 kOpeningTallFocus{0.55f, 0.6f};

// The important prompt and the confirmation are one box: a message over a
// row of buttons, differing only in the message's field and the buttons.
struct BoxButton {
  const char* name;
  const char* caption;
  const char* handler;
};

std::vector<WidgetDesc> MessageBox(const std::string& textField, std::initializer_list<BoxButton> buttons) {
  std::vector<WidgetDesc> w;
  w.push_back(wd::Panel("bg", ui::At({0.5f, 0.5f}, {0, 0}, {1000, 520}), "Img/UI/panel"));
  w.push_back(wd::Text("bg/" + textField, ui::Fill(70, 60, 70, 170), "", 42, ui::kDark));
  const float spacing = 400;
  float x = -spacing * static_cast<float>(buttons.size() - 1) / 2;
  for (const BoxButton& b : buttons) {
    w.push_back(wd::Button(std::string("bg/") + b.name, ui::At({0.5f, 1.0f}, {x, -90}, {300, 100}), b.caption,
                           b.handler));
    x += spacing;
  }
  return w;
}

}  // namespace

WindowDesc TiShiWndDesc() {
  WindowDesc d = WindowDesc::Of<TiShiWnd>("MapSys.tishiWnd", "TiShiWnd", &MapSys::tishiWnd);
  d.fit = {980, 1080};
  // For its one second it lies over the middle of the floor after every
  // pickup and refusal; the taps of a player who walks on go through it.
  d.passesTaps = true;
  d.widgets = {
      wd::Panel("bg", ui::At({0.5f, 0.5f}, {0, -40}, {900, 120}), "Img/UI/panel_dark"),
      wd::Samples(wd::Text("bg/text_TiShi", ui::Fill(30, 10, 30, 10), "", 40, ui::kCream), {"钥匙数量不足，无法开门！"}),
  };
  return d;
}

WindowDesc ImportantTiShiWndDesc() {
  WindowDesc d = WindowDesc::Of<ImportantTiShiWnd>("MapSys.importantTiShiWnd", "ImportantTiShiWnd", &MapSys::importantTiShiWnd);
  d.blocksMap = true;
  d.modal = true;
  // Its one button only closes it, so either key does.
  d.confirmHandler = "onBtnSureClicked";
  d.cancelHandler = "onBtnSureClicked";
  d.fit = {1080, 1080};
  d.widgets = MessageBox("text_TiShi", {{"btnSure", "确定", "onBtnSureClicked"}});
  return d;
}

WindowDesc ConfirmWndDesc() {
  WindowDesc d = WindowDesc::Of<ConfirmWnd>("MapSys.confirmWnd", "ConfirmWnd", &MapSys::confirmWnd);
  d.blocksMap = true;
  d.modal = true;
  d.fit = {1080, 1080};
  d.widgets = MessageBox("confirmText", {{"btnSure", "确定", "onBtnSureClicked"},
                                         {"btnCancle", "取消", "onBtnCancleClicked"}});
  for (WidgetDesc& w : d.widgets) {
    if (w.path != "bg/confirmText") continue;
    for (int id = Confirm_01; ConfirmQuestion(id) != nullptr; ++id) w.samples.emplace_back(ConfirmQuestion(id));
  }
  return d;
}

WindowDesc StartWndDesc() {
  WindowDesc d = WindowDesc::Of<StartWnd>("StorySys.startWnd", "StartWnd", &StorySys::startWnd);
  d.blocksMap = true;
  d.modal = true;
  // The wide picture; StartWnd swaps in the upright one on a tall screen.
  d.picture = kOpeningWide;
  d.pictureFocus = kOpeningWideFocus;
  d.tapHandler = "onTapped";
  // The story band is as wide as the screen allows; an upright phone gets
  // it at half size, so the text stays large enough to read. It stays below
  // the pilgrims' feet.
  d.fit = {1000, 1080};
  d.widgets = {
      wd::Tinted(wd::Panel("story", ui::Band(1.0f, -190, 330, 40, 1400), "Img/UI/panel_dark"), {255, 255, 255, 220}),
      wd::Text("story/text_Title", ui::Band(0.0f, 60, 80, 50), "西行宝塔", 56, ui::kGold),
      wd::Text("story/text_Story", ui::Fill(60, 110, 60, 70),
               "师徒四人西行取经，途经一座妖气冲天的宝塔。群妖盘踞各层，"
               "唯有拾取钥匙、打开重门、击败妖魔，方能登顶降妖。",
               38, ui::kCream),
      wd::Text("story/text_Hint", ui::Band(1.0f, -35, 50, 50), "点击任意位置开始", 30, ui::kGold),
  };
  return d;
}

WindowDesc EndWndDesc() {
  WindowDesc d = WindowDesc::Of<EndWnd>("StorySys.endWnd", "EndWnd", &StorySys::endWnd);
  d.blocksMap = true;
  d.modal = true;
  d.tapHandler = "onTapped";
  d.fit = {900, 1080};
  // Each caption names the choice that leads to its ending: the road home
  // (page 250), staying to guard the tower (280), the gate of light.
  static const char* kTexts[] = {"取得真经，东归长安", "留塔镇妖，宝塔重光", "光明之门，直上灵山"};
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    const std::string img = "img_End[" + n + "]";
    // One ending at a time (setEndIndex), so the three share the screen.
    d.widgets.push_back(wd::OneOf(wd::Cover(wd::Image(img, ui::Fill(), "Img/UI/end_" + std::to_string(i))), "end"));
    // The caption goes in the sky: every ending's picture holds its subject
    // (the sun, the gate) in the middle and its light below.
    d.widgets.push_back(wd::OneOf(
        wd::Tinted(wd::Panel(img + "/band[" + n + "]", ui::Band(0.0f, 95, 130, 40, 1100), "Img/UI/panel_dark"),
                   {255, 255, 255, 215}),
        "end"));
    d.widgets.push_back(
        wd::OneOf(wd::Text(img + "/band[" + n + "]/text_End" + n, ui::Fill(30, 10, 30, 10), kTexts[i], 64, ui::kGold),
                  "end"));
    // The run told at its foot, over the picture's darkest part, then the
    // credits and the mark that a tap goes on.
    const std::string sum = img + "/summary[" + n + "]";
    const eng::Color dim{205, 190, 170, 255};
    std::vector<WidgetDesc> summary = {
        wd::Tinted(wd::Panel(sum, ui::Band(1.0f, -205, 370, 30, 1100), "Img/UI/panel_dark"), {255, 255, 255, 235})};
    // Two rows of short figures, the run over the hero's numbers: each keeps
    // to its cell on an upright phone as on a wide screen.
    const EndWnd::Summary typical = EndWnd::SummaryOf(71, 550, 8039, 116305, 428, 565, 382);
    const EndWnd::Summary large = EndWnd::SummaryOf(-10, 9999, 359999, 9999999, 99999, 99999, 99999);
    for (size_t k = 0; k < EndWnd::kSummaryCells; ++k) {
      const bool run = k < 3;
      const float columns = run ? 3.0f : 4.0f;
      const float column = run ? static_cast<float>(k) : static_cast<float>(k - 3);
      const eng::RectLayout cell =
          ui::At({(column + 0.5f) / columns, 0.0f}, {0, run ? 52.0f : 112.0f}, {run ? 270.0f : 200.0f, 54});
      summary.push_back(wd::Samples(wd::Text(sum + "/" + EndWnd::kSummaryNames[k] + "[" + n + "]", cell, "", 30,
                                             run ? ui::kCream : ui::kGold),
                                    {typical[k], large[k]}));
    }
    summary.push_back(wd::Text(sum + "/text_Credits[" + n + "]", ui::Band(0.0f, 182, 50, 30), "制作：西行宝塔制作组",
                               28, dim));
    summary.push_back(wd::Text(sum + "/text_Thanks[" + n + "]", ui::Band(0.0f, 228, 50, 30),
                               "字体：文泉驿微米黑　·　感谢游玩", 28, dim));
    summary.push_back(wd::Text(sum + "/text_Hint[" + n + "]", ui::Band(1.0f, -42, 50, 30), "点击继续", 30, ui::kGold));
    for (const WidgetDesc& w : summary) d.widgets.push_back(wd::OneOf(w, "end"));
  }
  return d;
}

const char* ConfirmQuestion(int confirmId) {
  switch (confirmId) {
    case Confirm_01:
      return "是否确定返回首页？";
    case Confirm_02:
      return "是否增加照妖镜使用次数20次？";
    case Confirm_03:
      return "是否增加筋斗云使用次数20次？";
    case Confirm_04:
      return "是否免费获取金币？（抵达的最高楼层每增加十层，获得的金币数+1）";
    default:
      return nullptr;
  }
}

// --- TiShiWnd ---------------------------------------------------------------

void TiShiWnd::Bind(WindowBinder& b) { b.Field("bg/text_TiShi", text_TiShi); }

void TiShiWnd::SetWndState(bool isActive) {
  WindowRoot::SetWndState(isActive);
  if (go.IsActiveSelf()) delayDisappear();
}

void TiShiWnd::setTiShiWords(const std::string& tiShiWords) { text_TiShi.SetText(tiShiWords); }

void TiShiWnd::delayDisappear() {
  // Owned by the window: hiding it, by any means, ends every wait still
  // pending, so the window goes a second after the first of a run of prompts.
  eng::SceneObject self = go;
  eng::E().After(go, 1.0f, [self]() mutable { self.SetActive(false); });
}

// --- ImportantTiShiWnd ------------------------------------------------------

void ImportantTiShiWnd::Bind(WindowBinder& b) {
  b.Field("bg/text_TiShi", text_TiShi);
  b.Handler("onBtnSureClicked", [this] { onBtnSureClicked(); });
}

void ImportantTiShiWnd::onBtnSureClicked() { Hide(); }

// --- ConfirmWnd -------------------------------------------------------------

void ConfirmWnd::Bind(WindowBinder& b) {
  b.Field("bg/confirmText", confirmText);
  b.Handler("onBtnSureClicked", [this] { onBtnSureClicked(); });
  b.Handler("onBtnCancleClicked", [this] { onBtnCancleClicked(); });
}

void ConfirmWnd::setConfirmId(ConfirmId confirmId) {
  m_confirmId = confirmId;
  if (const char* q = ConfirmQuestion(confirmId)) confirmText.SetText(q);
}

void ConfirmWnd::onBtnSureClicked() {
  switch (m_confirmId) {
    case Confirm_01:
      MapSys::Instance->showMapWnd(false);
      ResSvc::Instance->LoadScene(Constants::SceneLobby);
      Hide();
      break;
    case Confirm_02:
      AdsSvc::Instance->showAds(AddsType_02);
      Hide();
      break;
    case Confirm_03:
      AdsSvc::Instance->showAds(AddsType_03);
      Hide();
      break;
    case Confirm_04:
      AdsSvc::Instance->showAds(AddsType_04);
      Hide();
      break;
    default:
      break;
  }
}

void ConfirmWnd::onBtnCancleClicked() { Hide(); }

// --- StartWnd ---------------------------------------------------------------

namespace {

// The wide picture's crop on an upright phone would cut the line of four
// pilgrims, so a screen narrower than this gets the picture drawn upright.
constexpr float kOpeningTallBelow = 0.7f;  // width / height

// Follows the screen's shape while the window is shown (a phone turned).
class OpeningPicture : public eng::Component {
 public:
  void Update(float) override { Fit(); }
  void Fit() {
    const eng::Vec2 screen = eng::E().ScreenSize();
    const bool tall = screen.x < screen.y * kOpeningTallBelow;
    if (fitted_ && tall == tall_) return;
    fitted_ = true;
    tall_ = tall;
    Owner().SetPicture(tall ? kOpeningTall : kOpeningWide);
    Owner().SetImageFit(eng::ImageFit::Cover, tall ? kOpeningTallFocus : kOpeningWideFocus);
  }

 private:
  bool fitted_ = false;
  bool tall_ = false;
};

}  // namespace

void StartWnd::Bind(WindowBinder& b) {
  b.Handler("onTapped", [this] { onTapped(); });
  go.AddComponent<OpeningPicture>()->Fit();
}

void StartWnd::onTapped() { StorySys::Instance->startWnd->SetWndState(false); }

// --- EndWnd -----------------------------------------------------------------

void EndWnd::Bind(WindowBinder& b) {
  for (int i = 0; i < 3; ++i) img_End.push_back(b.Widget("img_End[" + std::to_string(i) + "]"));
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    const std::string sum = "img_End[" + n + "]/summary[" + n + "]/";
    std::array<eng::SceneObject, kSummaryCells> cells;
    for (size_t k = 0; k < kSummaryCells; ++k) cells[k] = b.Widget(sum + kSummaryNames[k] + "[" + n + "]");
    summary_.push_back(cells);
  }
  b.Handler("onTapped", [this] { onTapped(); });
}

std::string EndWnd::PlayTime(int seconds) {
  const int s = std::max(seconds, 0);
  const int h = s / 3600, m = s / 60 % 60;
  if (h > 0) return std::to_string(h) + "小时" + std::to_string(m) + "分";
  return std::to_string(m) + "分" + std::to_string(s % 60) + "秒";
}

EndWnd::Summary EndWnd::SummaryOf(int topFloor, int killed, int seconds, int hp, int at, int df, int gold) {
  const auto n = [](int v) { return std::to_string(v); };
  return {"最高" + n(topFloor) + "层", "击败妖怪" + n(std::max(killed, 0)) + "只", "用时" + PlayTime(seconds),
          "生命" + n(hp), "攻击" + n(at), "防御" + n(df), "金币" + n(gold)};
}

void EndWnd::setEndIndex(int endIndex) {
  for (auto& img : img_End) img.SetActive(false);
  if (endIndex >= 0 && endIndex < static_cast<int>(img_End.size())) img_End[endIndex].SetActive(true);
  // The run as it stands when its end is reached.
  const SaveSys& s = *SaveSys::Instance;
  int top = s.i_curFloor;
  for (int f : s.m_arriveFloorList) top = std::max(top, f);
  const Summary lines = SummaryOf(top, s.i_killNum, s.i_playTime, s.i_hp, s.i_at, s.i_df, s.i_gold);
  for (auto& cells : summary_) {
    for (size_t k = 0; k < kSummaryCells; ++k) cells[k].SetText(lines[k]);
  }
}

void EndWnd::onTapped() {
  Hide();
  MapSys::Instance->showMapWnd(false);
  ResSvc::Instance->LoadScene(Constants::SceneLobby);
}
