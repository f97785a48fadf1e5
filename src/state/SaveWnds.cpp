#include "state/SaveWnds.h"

#include <algorithm>
#include <string>

#include "config/Constants.h"
#include "ui/MapFrame.h"
#include "ui/Ui.h"
#include "ui/WindowDesc.h"
#include "sound/SoundSys.h"
#include "state/SaveFile.h"
#include "state/SaveSys.h"

namespace {

// Wide enough to cover the lost fight's window, from which the load list
// opens, buttons and all.
constexpr float kPanelWidth = 940;
// Room left beside the panel on a screen narrower than it (a phone held
// upright shows only about 500 canvas units across).
constexpr float kScreenMargin = 12;
constexpr float kRowTop = 96;
constexpr float kRowHeight = 130;
constexpr float kRowGap = 22;
constexpr float kBottom = 170;  // below the last row: the close button
constexpr float kTitleRise = 49;  // the title plate above the panel's edge
constexpr float kDrop = 20;       // the panel below the screen's middle

constexpr const char* kSlotNames[] = {"存档一", "存档二", "存档三", "存档四"};

float PanelHeight(int slots) { return kRowTop + slots * kRowHeight + (slots - 1) * kRowGap + kBottom; }

// A band across the parent, inset from its sides, `top` units below its top.
eng::RectLayout Band(float top, float height, float inset) {
  eng::RectLayout l;
  l.anchorMin = {0, 0};
  l.anchorMax = {1, 0};
  l.offsetMin = {inset, top};
  l.offsetMax = {-inset, top + height};
  return l;
}

// The panel keeps its design width where the room beside the HUD allows
// and narrows with it where it does not; the rows stretch with the panel.
// Between an upright phone's bands it is also shorter than designed, all of
// it by one factor.
class FitToScreenWidth : public eng::Component {
 public:
  explicit FitToScreenWidth(float height) : height_(height) {}
  void Update(float) override { Fit(); }
  void Fit() {
    const eng::Rect room = ui::RoomBesideHud();
    if (room == fittedFor_) return;
    fittedFor_ = room;
    // The title plate rises above the panel, which stands a little low.
    const float extent = height_ + 2 * (kTitleRise + kDrop);
    const float k = std::clamp((room.h - 2 * kScreenMargin) / extent, 0.1f, 1.0f);
    const float w = std::max(1.0f, std::min(kPanelWidth, room.w - 2 * kScreenMargin));
    Owner().SetSize({w, height_ * k});
    Owner().SetContentFit({w / k, height_});
  }

 private:
  float height_;
  eng::Rect fittedFor_{-1, -1, -1, -1};
};

WindowDesc SlotWindow(WindowDesc d, const char* title, const char* labelPrefix, int slots) {
  d.blocksMap = true;
  d.modal = true;
  const float h = PanelHeight(slots);
  std::vector<WidgetDesc>& w = d.widgets;
  w.push_back(wd::Panel("bg", ui::At({0.5f, 0.5f}, {0, kDrop}, {kPanelWidth, h}), "Img/UI/panel"));
  // The title plate sits astride the panel's upper edge.
  w.push_back(wd::Overhang(wd::Image("bg/titlePlate", ui::At({0.5f, 0.0f}, {0, 0}, {440, 98}), "Img/UI/title")));
  w.push_back(wd::Text("bg/titlePlate/text_Title", ui::Fill(60, 10, 60, 10), title, 46, ui::kGold));
  for (int i = 0; i < slots; ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string btn = "bg/btn0" + n;
    // The label has the row's whole width: "-12层（10，10）" fits on an
    // upright phone.
    w.push_back(wd::Button(btn, Band(kRowTop + i * (kRowHeight + kRowGap), kRowHeight, 30), "",
                           "onBtn0" + n + "Clciked"));
    w.push_back(wd::Text(btn + "/text_name" + n, ui::Fill(30, 10, 24, 80), kSlotNames[i], 30, {120, 60, 30, 255},
                         eng::TextAlign::Left));
    std::vector<std::string> samples = {"存档已损坏", "-80层（10，10）", "120层（10，10）"};
    int size = 40;
    // The automatic slot's label says so, a little smaller to keep one line.
    if (i + 1 == SaveSys::kAutoSlot) {
      for (std::string& s : samples) s = "自动 " + s;
      samples.push_back("自动 无数据");
      size = 34;
    }
    w.push_back(wd::Samples(wd::Text(btn + "/" + labelPrefix + n, ui::Fill(20, 52, 20, 10), "无数据", size, ui::kDark),
                            samples));
  }
  w.push_back(wd::Button("bg/btnClose", ui::At({0.5f, 1.0f}, {0, -90}, {300, 100}), "返回", "onBtnCloseClciked"));
  return d;
}

void BindSlots(WindowBinder& b, const char* labelPrefix, int slots, std::vector<eng::SceneObject>& labels,
               eng::SceneObject& bg) {
  b.Field("bg", bg);
  bg.AddComponent<FitToScreenWidth>(PanelHeight(slots));
  labels.clear();
  for (int i = 0; i < slots; ++i) {
    const std::string n = std::to_string(i + 1);
    labels.push_back(b.Widget("bg/btn0" + n + "/" + labelPrefix + n));
  }
}

}  // namespace

void ShowSlotLabel(eng::SceneObject label, const SaveBaseInfo& info, const std::string& prefix) {
  label.SetText(prefix + SaveSlotLabel(info));
  switch (info.kind) {
    case SaveBaseInfo::Kind::Empty:
      label.SetTextColor({128, 104, 84, 255});
      break;
    case SaveBaseInfo::Kind::Damaged:
      label.SetTextColor({176, 32, 24, 255});
      break;
    case SaveBaseInfo::Kind::Saved:
      label.SetTextColor(ui::kDark);
      break;
  }
}

// --- SaveSys: the two windows -------------------------------------------------

// Showing a window refreshes its labels (InitWnd), however it is shown.
void SaveSys::showSaveWnd(bool isShow) {
  if (saveWnd != nullptr) saveWnd->SetWndState(isShow);
}

void SaveSys::ReflushSaveWnd() {
  if (saveWnd == nullptr) return;
  for (size_t i = 0; i < saveWnd->text_save.size(); ++i) {
    ShowSlotLabel(saveWnd->text_save[i], loadBaseInfo(static_cast<int>(i) + 1));
  }
}

void SaveSys::showReadWnd(bool isShow) {
  if (readWnd != nullptr) readWnd->SetWndState(isShow);
}

void SaveSys::ReflushReadWnd() {
  if (readWnd == nullptr) return;
  for (size_t i = 0; i < readWnd->text_read.size(); ++i) {
    const int slot = static_cast<int>(i) + 1;
    ShowSlotLabel(readWnd->text_read[i], loadBaseInfo(slot), slot == kAutoSlot ? "自动 " : "");
  }
}

// --- SaveWnd ------------------------------------------------------------------

WindowDesc SaveWndDesc() {
  return SlotWindow(WindowDesc::Of<SaveWnd>("SaveSys.saveWnd", "SaveWnd", &SaveSys::saveWnd),
                    "保存进度", "text_save", 3);
}

void SaveWnd::Bind(WindowBinder& b) {
  BindSlots(b, "text_save", 3, text_save, bg_);
  b.Handler("onBtn01Clciked", [this] { onBtn01Clciked(); });
  b.Handler("onBtn02Clciked", [this] { onBtn02Clciked(); });
  b.Handler("onBtn03Clciked", [this] { onBtn03Clciked(); });
  b.Handler("onBtnCloseClciked", [this] { onBtnCloseClciked(); });
}

void SaveWnd::InitWnd() {
  bg_.GetComponent<FitToScreenWidth>()->Fit();
  SaveSys::Instance->ReflushSaveWnd();
}

void SaveWnd::onBtn01Clciked() { SaveInto(1); }
void SaveWnd::onBtn02Clciked() { SaveInto(2); }
void SaveWnd::onBtn03Clciked() { SaveInto(3); }
void SaveWnd::onBtnCloseClciked() { Hide(); }

void SaveWnd::SaveInto(int slot) {
  // The save shows whether it worked; the labels are read again either way.
  SaveSys::Instance->SaveByXml(slot);
  SaveSys::Instance->ReflushSaveWnd();
  Hide();
}

// --- ReadWnd ------------------------------------------------------------------

WindowDesc ReadWndDesc() {
  return SlotWindow(WindowDesc::Of<ReadWnd>("SaveSys.readWnd", "ReadWnd", &SaveSys::readWnd),
                    "读取进度", "text_read", 4);
}

void ReadWnd::Bind(WindowBinder& b) {
  BindSlots(b, "text_read", 4, text_read, bg_);
  b.Handler("onBtn01Clciked", [this] { onBtn01Clciked(); });
  b.Handler("onBtn02Clciked", [this] { onBtn02Clciked(); });
  b.Handler("onBtn03Clciked", [this] { onBtn03Clciked(); });
  b.Handler("onBtn04Clciked", [this] { onBtn04Clciked(); });
  b.Handler("onBtnCloseClciked", [this] { onBtnCloseClciked(); });
}

void ReadWnd::InitWnd() {
  bg_.GetComponent<FitToScreenWidth>()->Fit();
  SaveSys::Instance->ReflushReadWnd();
}

void ReadWnd::onBtn01Clciked() { LoadFrom(1); }
void ReadWnd::onBtn02Clciked() { LoadFrom(2); }
void ReadWnd::onBtn03Clciked() { LoadFrom(3); }
void ReadWnd::onBtn04Clciked() { LoadFrom(4); }
void ReadWnd::onBtnCloseClciked() { Hide(); }

void ReadWnd::LoadFrom(int slot) {
  SaveSys* s = SaveSys::Instance;
  if (!s->loadBaseInfo(slot)) return;  // an empty slot ignores the tap
  // A damaged slot has shown its prompt and changed nothing: the window
  // stays, so another slot can be picked.
  if (!s->LoadByXml(slot)) return;
  SoundSys::Instance->PlayMusic(Constants::Music_Map);
  Hide();
}
