#include "story/PromptWnds.h"

#include "ads/AdsSvc.h"
#include "config/ResSvc.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "shell/Constants.h"
#include "shell/Ui.h"
#include "story/StorySys.h"

namespace {

// A window root stretched over the canvas; the modal ones catch every tap so
// the lobby's or HUD's buttons under them cannot be pressed.
eng::SceneObject WindowObject(eng::SceneObject canvas, const std::string& name, bool modal) {
  eng::SceneObject go = ui::Panel(canvas, name, ui::Fill());
  if (modal) {
    go.SetPicture("Img/UI/white");
    go.SetColor({0, 0, 0, 150});
    go.SetRaycastTarget(true);
  }
  go.SetActive(false);
  return go;
}

}  // namespace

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

void TiShiWnd::Build(eng::SceneObject canvas) {
  go = WindowObject(canvas, "TiShiWnd", false);
  eng::SceneObject box = ui::Panel(go, "bg", ui::At({0.5f, 0.5f}, {0, -40}, {900, 120}), "Img/UI/panel_dark");
  box.SetRaycastTarget(false);
  text_TiShi = ui::Label(box, "text_TiShi", ui::Fill(30, 10, 30, 10), "", 40, ui::kCream);
}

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

void ImportantTiShiWnd::Build(eng::SceneObject canvas) {
  go = WindowObject(canvas, "ImportantTiShiWnd", true);
  eng::SceneObject box = ui::Panel(go, "bg", ui::At({0.5f, 0.5f}, {0, 0}, {1000, 520}), "Img/UI/panel");
  text_TiShi = ui::Label(box, "text_TiShi", ui::Fill(70, 60, 70, 170), "", 42, ui::kDark);
  ui::Button(box, "btnSure", ui::At({0.5f, 1.0f}, {0, -90}, {300, 100}), "确定", [this] { onBtnSureClicked(); },
             "ImportantTiShiWnd.onBtnSureClicked");
}

void ImportantTiShiWnd::onBtnSureClicked() { Hide(); }

// --- ConfirmWnd -------------------------------------------------------------

void ConfirmWnd::Build(eng::SceneObject canvas) {
  go = WindowObject(canvas, "ConfirmWnd", true);
  eng::SceneObject box = ui::Panel(go, "bg", ui::At({0.5f, 0.5f}, {0, 0}, {1000, 520}), "Img/UI/panel");
  confirmText = ui::Label(box, "confirmText", ui::Fill(70, 60, 70, 170), "", 42, ui::kDark);
  ui::Button(box, "btnSure", ui::At({0.5f, 1.0f}, {-200, -90}, {300, 100}), "确定", [this] { onBtnSureClicked(); },
             "ConfirmWnd.onBtnSureClicked");
  ui::Button(box, "btnCancle", ui::At({0.5f, 1.0f}, {200, -90}, {300, 100}), "取消",
             [this] { onBtnCancleClicked(); }, "ConfirmWnd.onBtnCancleClicked");
}

void ConfirmWnd::setConfirmId(ConfirmId confirmId) {
  m_confirmId = confirmId;
  if (const char* q = ConfirmQuestion(confirmId)) confirmText.SetText(q);
}

void ConfirmWnd::onBtnSureClicked() {
  switch (m_confirmId) {
    case Confirm_01:
      MapSys::Instance->mapWnd->SetWndState(false);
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

void StartWnd::Build(eng::SceneObject canvas) {
  go = WindowObject(canvas, "StartWnd", true);
  go.SetColor({255, 255, 255, 255});
  go.SetPicture("Img/UI/start");
  eng::SceneObject box = ui::Panel(go, "story", ui::At({0.5f, 1.0f}, {0, -250}, {1400, 330}), "Img/UI/panel_dark");
  box.SetColor({255, 255, 255, 220});
  ui::Label(box, "text_Title", ui::At({0.5f, 0.0f}, {0, 60}, {1300, 80}), "西行宝塔", 56, ui::kGold);
  ui::Label(box, "text_Story", ui::Fill(60, 110, 60, 70),
            "师徒四人西行取经，途经一座妖气冲天的宝塔。群妖盘踞各层，"
            "唯有拾取钥匙、打开重门、击败妖魔，方能登顶降妖。",
            38, ui::kCream);
  ui::Label(box, "text_Hint", ui::At({0.5f, 1.0f}, {0, -35}, {1300, 50}), "点击任意位置开始", 30, ui::kGold);
  go.SetOnClick([this] { onTapped(); }, "StartWnd.onTapped");
}

void StartWnd::onTapped() { StorySys::Instance->startWnd->SetWndState(false); }

// --- EndWnd -----------------------------------------------------------------

void EndWnd::Build(eng::SceneObject canvas) {
  go = WindowObject(canvas, "EndWnd", true);
  static const char* kTexts[] = {"功德圆满", "取得真经", "降妖伏魔，宝塔重光"};
  for (int i = 0; i < 3; ++i) {
    eng::SceneObject img = ui::Image(go, "img_End" + std::to_string(i), ui::Fill(), "Img/UI/end_" + std::to_string(i));
    ui::Label(img, "text_End" + std::to_string(i), ui::At({0.5f, 1.0f}, {0, -160}, {1600, 120}), kTexts[i], 72, ui::kGold);
    img_End.push_back(img);
  }
  go.SetOnClick([this] { onTapped(); }, "EndWnd.onTapped");
}

void EndWnd::setEndIndex(int endIndex) {
  for (auto& img : img_End) img.SetActive(false);
  if (endIndex >= 0 && endIndex < static_cast<int>(img_End.size())) img_End[endIndex].SetActive(true);
}

void EndWnd::onTapped() {
  Hide();
  MapSys::Instance->mapWnd->SetWndState(false);
  ResSvc::Instance->LoadScene(Constants::SceneLobby);
}
