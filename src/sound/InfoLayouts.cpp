// Layouts of the settings, "other", help and about windows.
#include <string>

#include "shell/Ui.h"
#include "sound/InfoWnds.h"

namespace {

// Gives back two objects: go, the full-screen backdrop that is switched on and off as the whole
// window, and the returned box, which the callers fill. The window starts inactive, and what is
// added to the box later stays hidden with it.
eng::SceneObject Dialog(eng::SceneObject canvas, const std::string& name, eng::Vec2 size, const std::string& title,
                        eng::SceneObject& go) {
  go = ui::Panel(canvas, name, ui::Fill(), "Img/UI/white");
  // Tints the backdrop black with an alpha of 150 out of 255, about 59 per cent, so the scene
  // behind stays faintly visible.
  go.SetColor({0, 0, 0, 150});
  // Lets the backdrop take the taps that would otherwise reach what lies behind the dialog.
  go.SetRaycastTarget(true);
  go.SetActive(false);
  eng::SceneObject box = ui::Panel(go, "bg", ui::At({0.5f, 0.5f}, {0, 0}, size), "Img/UI/panel");
  ui::Label(box, "text_Title", ui::At({0.5f, 0.0f}, {0, 70}, {size.x - 200, 80}), title, 56, ui::kDark);
  return box;
}

// Returns the track, which carries the slider behaviour; the fill and the knob are its children
// under fixed names. The new value is dropped before onChange is called, so a handler has to read
// it from the slider.
eng::SceneObject Slider(eng::SceneObject parent, const std::string& name, float y, std::function<void()> onChange) {
  eng::SceneObject track = ui::Image(parent, name, ui::At({0.5f, 0.0f}, {110, y}, {560, 36}), "Img/UI/slider_track");
  eng::SceneObject fill = ui::Image(track, "fill", ui::Fill(4, 4, 4, 4), "Img/UI/slider_fill");
  // Neither the fill nor the knob takes taps, so a drag that starts on them lands on the track.
  fill.SetRaycastTarget(false);
  eng::SceneObject knob = ui::Image(track, "knob", ui::At({0.0f, 0.5f}, {0, 0}, {64, 64}), "Img/UI/slider_knob");
  knob.SetRaycastTarget(false);
  track.MakeSlider([onChange = std::move(onChange)](float) { onChange(); });
  return track;
}

}  // namespace

// The buttons and sliders capture this, so the window object must live as long as the widgets
// built here. A label and its slider share one height, 220 for music and 340 for sound.
void SetWnd::Build(eng::SceneObject canvas) {
  eng::SceneObject box = Dialog(canvas, "SetWnd", {1100, 620}, "设置", go);
  ui::Label(box, "text_Music", ui::At({0.5f, 0.0f}, {-330, 220}, {160, 60}), "音乐", 44, ui::kDark);
  musicSlider = Slider(box, "musicSlider", 220, [this] { onMusicSliderChange(); });
  ui::Label(box, "text_Sound", ui::At({0.5f, 0.0f}, {-330, 340}, {160, 60}), "音效", 44, ui::kDark);
  soundSlider = Slider(box, "soundSlider", 340, [this] { onsoundSliderChange(); });
  ui::Button(box, "btnSure", ui::At({0.5f, 1.0f}, {0, -95}, {300, 100}), "确定", [this] { onSureBtnClicked(); },
             "SetWnd.onSureBtnClicked");
}

void OtherWnd::Build(eng::SceneObject canvas) {
  eng::SceneObject box = Dialog(canvas, "OtherWnd", {760, 860}, "更多", go);
  // Pairs each button with a member function and with the name it is bound under. The name is
  // plain text that the compiler does not compare with the pointer, so the two must be kept in
  // step by hand.
  struct Entry {
    const char* name;
    const char* caption;
    const char* bind;
    void (OtherWnd::*fn)();
  };
  static const Entry entries[] = {
      {"btn01", "游戏帮助", "OtherWnd.onBtn01Clicked", &OtherWnd::onBtn01Clicked},
      {"btn02", "设置", "OtherWnd.onBtn02Clicked", &OtherWnd::onBtn02Clicked},
      {"btn03", "关于", "OtherWnd.onBtn03Clicked", &OtherWnd::onBtn03Clicked},
      {"btn04", "返回首页", "OtherWnd.onBtn04Clicked", &OtherWnd::onBtn04Clicked},
      {"btnClose", "继续游戏", "OtherWnd.onBtnCloseClicked", &OtherWnd::onBtnCloseClicked},
  };
  float y = 200;
  for (const Entry& e : entries) {
    // Copies the member pointer, so the closure does not depend on the loop's reference.
    auto fn = e.fn;
    ui::Button(box, e.name, ui::At({0.5f, 0.0f}, {0, y}, {460, 100}), e.caption, [this, fn] { (this->*fn)(); }, e.bind,
               44);
    // Buttons of 100 at steps of 128 stand 28 apart. The five centres run from 200 to 712, so the
    // last ends at 762 in a box 860 high.
    y += 128;
  }
}

// Lays the help out side by side: the text takes x from 60 to 940, the items and the skills follow
// to its right in two columns.
void HelpWnd::Build(eng::SceneObject canvas) {
  eng::SceneObject box = Dialog(canvas, "HelpWnd", {1640, 960}, "游戏帮助", go);
  static const char* paragraphs[] = {
      "点击地图上的格子，英雄会沿最短的路走过去。钥匙打开同色的门，药水加生命，红蓝宝石加攻击与防御。",
      "走向妖怪便开始战斗：双方轮流出手，每次伤害为攻击减去对方防御。打不动的妖怪先绕开，变强再来。",
      "收服的同伴可以轮流带队，各有本领；沙僧带队时，楼层商店打八折。金币可在商店购买属性和道具。",
  };
  float y = 170;
  // Each label is centred 70 below y, at 240, 420 and 600; with a height of 150 that leaves 30
  // between paragraphs. The count is written out, so a new paragraph needs a new limit.
  for (int i = 0; i < 3; ++i) {
    ui::Label(box, "text_Help" + std::to_string(i), ui::At({0.0f, 0.0f}, {500, y + 70}, {880, 150}), paragraphs[i], 34,
              ui::kDark, eng::TextAlign::Left);
    y += 180;
  }
  struct Icon {
    const char* picture;
    const char* text;
  };
  static const Icon items[] = {{"Img/UI/prop_fanzhuan", "翻转符：跳到对称的格子"},
                               {"Img/UI/prop_jiedu", "解毒药：解除中毒"},
                               {"Img/UI/prop_cloud", "筋斗云：飞往去过的楼层"},
                               {"Img/UI/prop_mirror", "照妖镜：查看本层妖怪"},
                               {"Img/UI/prop_fan", "芭蕉扇：扇灭本层烫脚石"}};
  static const Icon skills[] = {{"Img/UI/icon_du", "中毒：每走一步掉血"},
                                {"Img/UI/icon_yuan", "远程：隔两格也能伤人"},
                                {"Img/UI/icon_men", "门神：两侧夹击伤人"},
                                {"Img/UI/icon_yin", "引领者：让同伴变强"},
                                {"Img/UI/icon_jiao", "狡猾：残血时会逃走"}};
  ui::Label(box, "text_Items", ui::At({0.0f, 0.0f}, {1080, 170}, {300, 50}), "道具", 38, ui::kDark);
  ui::Label(box, "text_Skills", ui::At({0.0f, 0.0f}, {1380, 170}, {300, 50}), "妖怪技能", 38, ui::kDark);
  // One pass fills a row in both columns, so the two tables must have five entries each. The rows
  // lie at 250, 362, 474, 586 and 698.
  for (int i = 0; i < 5; ++i) {
    const float row = 250 + 112.0f * i;
    ui::Image(box, "img_Item" + std::to_string(i), ui::At({0.0f, 0.0f}, {970, row}, {80, 80}), items[i].picture);
    ui::Label(box, "text_Item" + std::to_string(i), ui::At({0.0f, 0.0f}, {1125, row}, {210, 100}), items[i].text, 26,
              ui::kDark, eng::TextAlign::Left);
    ui::Image(box, "img_Skill" + std::to_string(i), ui::At({0.0f, 0.0f}, {1280, row}, {80, 80}), skills[i].picture);
    ui::Label(box, "text_Skill" + std::to_string(i), ui::At({0.0f, 0.0f}, {1440, row}, {220, 100}), skills[i].text, 26,
              ui::kDark, eng::TextAlign::Left);
  }
  ui::Label(box, "text_Hint", ui::At({0.5f, 1.0f}, {0, -50}, {800, 50}), "点击任意位置关闭", 30, ui::kDark);
  // The click sits on the full-screen backdrop, since this window has no close button.
  go.SetOnClick([this] { onTapped(); }, "HelpWnd.onTapped");
}

void AboutWnd::Build(eng::SceneObject canvas) {
  eng::SceneObject box = Dialog(canvas, "AboutWnd", {1300, 900}, "关于", go);
  ui::Label(box, "text_Name", ui::At({0.5f, 0.0f}, {0, 180}, {1000, 90}), "西行宝塔", 72, ui::kDark);
  // Starting from a std::string makes the + a concatenation.
  ui::Label(box, "text_Version", ui::At({0.5f, 0.0f}, {0, 260}, {1000, 50}), std::string("版本 ") + kVersion, 34,
            ui::kDark);
  static const char* lines[] = {
      "字体：文泉驿微米黑（fonts-wqy-microhei），Apache 2.0 或 GPLv3 许可",
      "SDL2、SDL2_image、SDL2_ttf、SDL2_mixer：zlib 许可",
      "pugixml：MIT 许可",
      "nlohmann-json：MIT 许可",
      "CLI11：BSD 三条款许可",
  };
  // The five lines are 56 high at steps of 72, from 360 to 648, so the last ends at 676, well
  // above the hint.
  float y = 360;
  for (int i = 0; i < 5; ++i) {
    ui::Label(box, "text_Licence" + std::to_string(i), ui::At({0.5f, 0.0f}, {0, y}, {1160, 56}), lines[i], 32, ui::kDark);
    y += 72;
  }
  ui::Label(box, "text_Hint", ui::At({0.5f, 1.0f}, {0, -60}, {800, 50}), "点击任意位置关闭", 30, ui::kDark);
  go.SetOnClick([this] { onTapped(); }, "AboutWnd.onTapped");
}
