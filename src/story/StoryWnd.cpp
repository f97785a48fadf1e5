#include "story/StoryWnd.h"

#include <algorithm>
#include <string>

#include "config/ResSvc.h"
#include "engine/Engine.h"
#include "map/MapSys.h"
#include "rules/Story.h"
#include "ui/MapFrame.h"
#include "ui/Ui.h"
#include "ui/WindowDesc.h"
#include "state/SaveNumbers.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StorySys.h"

namespace {

void Log(const std::string& line) { eng::E().Log(line); }

// Below this canvas width (in canvas units) the portrait goes above the box.
constexpr float kUprightWidth = 1100;
constexpr float kWidestBox = 1800;
constexpr float kWideBoxHeight = 400;

WindowDesc DialogueDesc(bool left) {
  WindowDesc d = left ? WindowDesc::Of<StoryWnd>("StorySys.storyWnd", "StoryWnd", &StorySys::storyWnd)
                      : WindowDesc::Of<StoryWnd>("StorySys.storyWndRight", "StoryWnd", &StorySys::storyWndRight);
  d.blocksMap = true;
  // The whole screen takes the tap that moves the conversation on.
  d.modal = true;
  d.tapHandler = "onTapped";
  const eng::TextAlign nameAlign = left ? eng::TextAlign::Left : eng::TextAlign::Right;
  // Laid out for a wide screen here; FitToScreen rearranges them for others.
  d.widgets = {
      wd::Through(wd::Panel("bg", ui::Fill(), "Img/UI/dialog")),
      wd::Overhang(wd::Through(wd::Panel("bg/headFrame", ui::Fill(), "Img/UI/dialog_portrait"))),
      wd::Through(wd::Image("bg/headFrame/img_headIcon", ui::Fill(), "Img/MapObj/tangsheng_01")),
      wd::Panel("bg/words", ui::Fill()),
      wd::Text("bg/words/text_Name", ui::Fill(), "", 40, ui::kGold, nameAlign),
      wd::Text("bg/words/text_Story", ui::Fill(), "", 42, ui::kCream, eng::TextAlign::Left),
      wd::Text("bg/text_Continue", ui::Fill(), "点击继续 ▼", 28, ui::kGold,
               left ? eng::TextAlign::Right : eng::TextAlign::Left),
      wd::Hidden(wd::Panel("selectLayer", ui::Fill())),
      wd::Button("selectLayer/btn01", ui::Fill(), "", "onBtn01Clicked"),
      wd::Text("selectLayer/btn01/btnText01", ui::Fill(24, 0, 24, 0), "", 40, ui::kDark),
      wd::Button("selectLayer/btn02", ui::Fill(), "", "onBtn02Clicked"),
      wd::Text("selectLayer/btn02/btnText02", ui::Fill(24, 0, 24, 0), "", 40, ui::kDark),
  };
  return d;
}

}  // namespace

WindowDesc StoryWndDesc() { return DialogueDesc(true); }
WindowDesc StoryWndRightDesc() { return DialogueDesc(false); }

// The right window must have its new name before FitToScreen runs below: IsLeft reads the name,
// and a fit made for the wrong side would stay until the canvas changed size.
void StoryWnd::Bind(WindowBinder& b) {
  // Both windows are of one class; the left one's object is "StoryWnd",
  // which is how a page knows to which side the conversation moves.
  if (b.Desc().owner != "StorySys.storyWnd") b.Root().SetName("StoryWndRight");
  // A lighter dim than other modal windows: the floor stays in sight while
  // its people talk.
  b.Root().SetColor({0, 0, 0, 90});
  b.Field("bg", box_);
  b.Field("bg/headFrame", headFrame_);
  b.Field("bg/headFrame/img_headIcon", img_headIcon);
  b.Field("bg/words", words_);
  b.Field("bg/words/text_Name", text_Name);
  b.Field("bg/words/text_Story", text_Story);
  b.Field("bg/text_Continue", text_Continue);
  b.Field("selectLayer", selectLayer);
  b.Field("selectLayer/btn01", btn01_);
  b.Field("selectLayer/btn02", btn02_);
  b.Field("selectLayer/btn01/btnText01", btnText01);
  b.Field("selectLayer/btn02/btnText02", btnText02);
  b.Handler("onTapped", [this] { onTapped(); });
  b.Handler("onBtn01Clicked", [this] { onBtn01Clicked(); });
  b.Handler("onBtn02Clicked", [this] { onBtn02Clicked(); });
  // Refits the window when the screen changes shape while it is shown.
  b.Root().AddComponent<EachFrame>([this] { FitToScreen(); });
  FitToScreen();
}

void StoryWnd::FitToScreen() {
  const eng::Vec2 canvas = eng::E().CanvasSize();
  const eng::Rect room = ui::RoomBesideHud();
  if (canvas == fittedCanvas_ && room == fittedRoom_) return;
  fittedCanvas_ = canvas;
  fittedRoom_ = room;
  const ui::MapFrame frame = ui::MapFrameFor(canvas);
  const bool hud = ui::IsHudShown();
  const bool left = IsLeft();
  const float side = left ? 1.0f : -1.0f;
  const float edge = left ? 0.0f : 1.0f;
  eng::RectLayout box;
  box.anchorMin = {0, 1};
  box.anchorMax = {1, 1};
  if (canvas.x >= kUprightWidth) {
    // Over the floor, clear of the HUD's panels; the whole width (up to a
    // readable line) where there is no HUD.
    const float x0 = hud ? frame.floor.x + 10 : std::max(60.0f, (canvas.x - kWidestBox) / 2);
    const float x1 = hud ? frame.floor.x + frame.floor.w - 10 : canvas.x - x0;
    box.anchorMin = box.anchorMax = {0, 1};
    box.offsetMin = {x0, -kWideBoxHeight - 30};
    box.offsetMax = {x1, -30};
    const bool roomy = x1 - x0 >= 1000;
    // The portrait stands at the speaker's side and rises above the box.
    headFrame_.SetLayout(ui::At({edge, 0.5f}, {side * 155, -80}, {260, 260}));
    img_headIcon.SetLayout(ui::Fill(24, 24, 24, 24));
    words_.SetLayout(ui::Fill(left ? 310 : 50, 36, left ? 50 : 310, 70));
    text_Story.SetTextStyle(roomy ? 42 : 36, ui::kCream, eng::TextAlign::Left);
    // Above the box, over the floor.
    selectLayer.SetLayout(ui::At({0.5f, 1.0f}, {0, -kWideBoxHeight - 200}, {720, 290}));
    btn01_.SetLayout(ui::At({0.5f, 0.0f}, {0, 65}, {700, 120}));
    btn02_.SetLayout(ui::At({0.5f, 1.0f}, {0, -65}, {700, 120}));
  } else {
    // Upright: the box takes the width, down to the screen's foot (the HUD's
    // band lies wholly under it), and the portrait sits on its top edge.
    box.offsetMin = {14, -420};
    box.offsetMax = {-14, -2};
    headFrame_.SetLayout(ui::At({edge, 0.0f}, {side * 100, -62}, {170, 170}));
    img_headIcon.SetLayout(ui::Fill(16, 16, 16, 16));
    words_.SetLayout(ui::Fill(30, 40, 30, 70));
    text_Story.SetTextStyle(36, ui::kCream, eng::TextAlign::Left);
    const float w = canvas.x - 40;
    // Over the floor, between the HUD's band above it and the portrait.
    const float portraitTop = canvas.y - 420 - 62 - 85;
    const float top = (hud ? frame.floor.y : 0) + 8;
    const float bottom = std::min(portraitTop, hud ? frame.floor.y + frame.floor.h : canvas.y) - 8;
    const float h = std::min(260.0f, bottom - top);
    const float button = (h - 12) / 2;
    eng::RectLayout choices;
    choices.anchorMin = choices.anchorMax = {0.5f, 0};
    choices.offsetMin = {-w / 2, (top + bottom - h) / 2};
    choices.offsetMax = {w / 2, (top + bottom + h) / 2};
    selectLayer.SetLayout(choices);
    btn01_.SetLayout(ui::At({0.5f, 0.0f}, {0, button / 2}, {w, button}));
    btn02_.SetLayout(ui::At({0.5f, 1.0f}, {0, -button / 2}, {w, button}));
  }
  box_.SetLayout(box);
  text_Name.SetLayout(ui::At({edge, 0.0f}, {side * 200, 30}, {400, 60}));
  text_Story.SetLayout(ui::Fill(0, 72, 0, 0));
  text_Continue.SetLayout(ui::At({1.0f - edge, 1.0f}, {-side * 170, -50}, {240, 36}));
}

void StoryWnd::setStoryId(int storyId) {
  // Assigned before the check, so a missing row leaves it null and taps and buttons arriving later
  // return at once.
  m_cfgStory = ResSvc::Instance->GetStoryCfg(storyId);
  if (!m_cfgStory) {
    Log("ResCfgs/story: no row " + std::to_string(storyId) + ", nothing shown");
    Hide();
    return;
  }
  text_Story.SetText(m_cfgStory->words);
  const auto speaker = ResSvc::Instance->GetMapObjCfg(m_cfgStory->speakerId);
  if (speaker) {
    img_headIcon.SetPicture("Img/MapObj/" + speaker->prefab);
    headFrame_.SetActive(true);
    text_Name.SetText(speaker->name);
  } else {
    Log("ResCfgs/story: page " + std::to_string(storyId) + " names speaker " +
        std::to_string(m_cfgStory->speakerId) + ", which is no map object; no portrait");
    headFrame_.SetActive(false);
    text_Name.SetText("");
  }
  const bool asks = m_cfgStory->selectId != 0 && CurrentSelect() != nullptr;
  // IsSelectShown reads this state, so it decides which input the page accepts: taps while the
  // layer is off, the buttons while it is on.
  selectLayer.SetActive(asks);
  text_Continue.SetActive(!asks);
  if (asks) setSelectId(m_cfgStory->selectId);
}

std::shared_ptr<const CfgSelect> StoryWnd::CurrentSelect() const {
  if (!m_cfgStory || m_cfgStory->selectId == 0) return nullptr;
  auto row = ResSvc::Instance->GetSelectCfg(m_cfgStory->selectId);
  if (!row) {
    // Buttons without a choice behind them would leave the page stuck, so
    // the page is passed like one that asks nothing.
    Log("ResCfgs/select: no row " + std::to_string(m_cfgStory->selectId) + " for page " +
        std::to_string(m_cfgStory->Id) + ", it asks nothing");
  }
  return row;
}

void StoryWnd::setSelectId(int selectId) {
  const auto row = ResSvc::Instance->GetSelectCfg(selectId);
  btnText01.SetText(row ? row->select01_Text : std::string());
  btnText02.SetText(row ? row->select02_Text : std::string());
}

void StoryWnd::onTapped() {
  if (!m_cfgStory || IsSelectShown()) return;
  const std::shared_ptr<const CfgStory> page = m_cfgStory;
  SaveSys* s = SaveSys::Instance;
  StorySys* story = StorySys::Instance;
  s->setStoryDate(page->Id, 1);
  if (page->numChangeId != 0) story->checkNumChange(page->numChangeId);
  if (page->mapChangeId != 0) story->checkMapChange(page->mapChangeId);

  const int next = rules::NextPage(*page, SaveFlags(*s));
  if (next != 0) {
    const auto nextPage = ResSvc::Instance->GetStoryCfg(next);
    if (!nextPage) {
      Log("ResCfgs/story: no row " + std::to_string(next) + " after page " + std::to_string(page->Id) +
          ", the conversation ends");
      Hide();
      return;
    }
    if (nextPage->speakerId == page->speakerId) {
      setStoryId(next);
    } else {
      Hide();
      if (IsLeft()) {
        story->showStoryRight(next);
      } else {
        story->showStory(next);
      }
    }
    return;
  }
  EndConversation(page->Id);
  Hide();
}

void StoryWnd::EndConversation(int lastPageId) {
  const rules::EndEvent* e = rules::EndEventOf(lastPageId);
  if (e == nullptr) return;
  SaveSys* s = SaveSys::Instance;
  MapSys* map = MapSys::Instance;
  rules::Numbers n = NumbersOf(*s);
  rules::ApplyEndEvent(n, *e);
  StoreNumbers(*s, n);
  if (e->setFlag != 0) s->setStoryDate(e->setFlag, 1);
  if (e->prompt != nullptr) {
    if (e->important) {
      map->showImportantTishi(e->prompt, true);
    } else {
      map->showTiShi(e->prompt);
    }
  }
  if (e->battle.x >= 0) map->battleAt(e->battle.floor, e->battle.x, e->battle.y);
  if (e->ending >= 0) StorySys::Instance->showEndWnd(true, e->ending);
  if (e->teleporter != 0) map->teleportMap(ResSvc::Instance->GetTeleporterCfg(e->teleporter));
  if (e->confirm >= 0) map->showConfirmWnd(static_cast<ConfirmId>(e->confirm), true);
}

void StoryWnd::onBtn01Clicked() { OnChoice(1); }
void StoryWnd::onBtn02Clicked() { OnChoice(2); }

void StoryWnd::OnChoice(int answer) {
  if (!m_cfgStory || !IsSelectShown()) return;
  const auto choice = CurrentSelect();
  if (!choice) return;
  SaveSys* s = SaveSys::Instance;
  StorySys* story = StorySys::Instance;
  const int selectId = m_cfgStory->selectId;
  if (rules::ChoiceNeedsAntidote(selectId, answer)) {
    if (s->i_jieDuNum <= 0) {
      MapSys::Instance->showTiShi("解毒剂数量不足");
      return;
    }
    s->setJieDuNum(s->i_jieDuNum - 1);
  }
  s->setSelectDate(selectId, answer);
  const int numChangeId = answer == 1 ? choice->select01_numChangeId : choice->select02_numChangeId;
  if (numChangeId != 0) {
    const int enough = story->checkNumChangeEnough(numChangeId);
    if (enough != 0) {
      story->checkNumChangeEnoughTiShi(enough);
      return;
    }
    story->checkNumChange(numChangeId);
  }
  const int next = answer == 1 ? choice->select01_nextStoryId : choice->select02_nextStoryId;
  if (next != 0 && ResSvc::Instance->GetStoryCfg(next)) {
    setStoryId(next);
    return;
  }
  if (next != 0) {
    Log("ResCfgs/story: no row " + std::to_string(next) + " after choice " + std::to_string(selectId) +
        ", the conversation ends");
  }
  // The window that asked is the one to close: hiding the left one while the
  // right one asked would leave its buttons up with nothing behind them.
  SetWndState(false);
}
