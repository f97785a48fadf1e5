// The settings, "other", help and about windows, as described windows.
#include <string>

#include "map/MapSys.h"
#include "ui/WindowDesc.h"
#include "sound/InfoWnds.h"

namespace {

std::vector<WidgetDesc> Box(eng::Vec2 size, const std::string& title) {
  return {
      wd::Panel("bg", ui::At({0.5f, 0.5f}, {0, 0}, size), "Img/UI/panel"),
      wd::Text("bg/text_Title", ui::At({0.5f, 0.0f}, {0, 70}, {size.x - 200, 80}), title, 56, ui::kDark),
  };
}

// A volume slider: the groove with its filled part, and the knob, which
// follow the value (SetWnd places them). The slider is taller than its
// groove, so a finger on the knob's edge still drags it. Its parts carry
// the slider's name ("musicSlider_knob"), so each is named once.
void AddSlider(std::vector<WidgetDesc>& w, const std::string& path, float y) {
  // Centred 110 right of the box's middle and 560 wide, the slider runs from -170 to 390, clear of
  // its caption, which ends at -250. The track's margins cut the height of 80 down to a groove of
  // 36, and the fill inside it is 28.
  WidgetDesc slider;
  slider.kind = WidgetKind::Slider;
  slider.path = path;
  slider.rect = ui::At({0.5f, 0.0f}, {110, y}, {560, 80});
  w.push_back(slider);
  // The part after the last slash: "bg/musicSlider" gives "musicSlider". A path without a slash is
  // taken whole, as npos + 1 wraps to 0.
  const std::string name = path.substr(path.rfind('/') + 1);
  const std::string track = path + "/" + name + "_track";
  w.push_back(wd::Through(wd::Panel(track, ui::Fill(0, 22, 0, 22), "Img/UI/slider_track")));
  w.push_back(wd::Through(wd::Panel(track + "/" + name + "_fill", ui::Fill(4, 4, 4, 4), "Img/UI/slider_fill")));
  w.push_back(wd::Through(wd::Image(path + "/" + name + "_knob", SetWnd::KnobRect(0), "Img/UI/slider_knob")));
}

}  // namespace

// --- SetWnd -----------------------------------------------------------------

void SetWnd::Bind(WindowBinder& b) {
  // The fields are bound first because MakeSlider is called on them. The value the slider passes
  // is dropped; the handlers take no argument.
  b.Field("bg/musicSlider", musicSlider);
  b.Field("bg/soundSlider", soundSlider);
  musicSlider.MakeSlider([this](float) { onMusicSliderChange(); });
  soundSlider.MakeSlider([this](float) { onsoundSliderChange(); });
  b.Handler("onSureBtnClicked", [this] { onSureBtnClicked(); });
}

WindowDesc SetWndDesc() {
  WindowDesc d = WindowDesc::Of<SetWnd>("MapSys.setWnd", "SetWnd", &MapSys::setWnd);
  d.blocksMap = true;
  d.modal = true;
  d.fit = {1160, 1080};
  d.widgets = Box({1100, 620}, "设置");
  d.widgets.push_back(wd::Text("bg/text_Music", ui::At({0.5f, 0.0f}, {-330, 220}, {160, 60}), "音乐", 44, ui::kDark));
  AddSlider(d.widgets, "bg/musicSlider", 220);
  d.widgets.push_back(wd::Text("bg/text_Sound", ui::At({0.5f, 0.0f}, {-330, 340}, {160, 60}), "音效", 44, ui::kDark));
  AddSlider(d.widgets, "bg/soundSlider", 340);
  d.widgets.push_back(wd::Button("bg/btnSure", ui::At({0.5f, 1.0f}, {0, -95}, {300, 100}), "确定", "onSureBtnClicked"));
  return d;
}

// --- OtherWnd ---------------------------------------------------------------

void OtherWnd::Bind(WindowBinder& b) {
  b.Handler("onBtn01Clicked", [this] { onBtn01Clicked(); });
  b.Handler("onBtn02Clicked", [this] { onBtn02Clicked(); });
  b.Handler("onBtn03Clicked", [this] { onBtn03Clicked(); });
  b.Handler("onBtn04Clicked", [this] { onBtn04Clicked(); });
  b.Handler("onBtnCloseClicked", [this] { onBtnCloseClicked(); });
}

WindowDesc OtherWndDesc() {
  WindowDesc d = WindowDesc::Of<OtherWnd>("MapSys.otherWnd", "OtherWnd", &MapSys::otherWnd);
  d.blocksMap = true;
  d.modal = true;
  d.fit = {820, 1080};
  d.widgets = Box({760, 860}, "其他");
  // In order from the top. Each handler must be a name that OtherWnd::Bind registers.
  static const std::pair<const char*, const char*> buttons[] = {
      {"游戏帮助", "onBtn01Clicked"}, {"设置", "onBtn02Clicked"},        {"关于", "onBtn03Clicked"},
      {"返回首页", "onBtn04Clicked"}, {"继续游戏", "onBtnCloseClicked"},
  };
  // The centres fall at 200, 328, 456, 584 and 712, with 28 between buttons 100 high; the last
  // ends at 762 of the box's 860. Numbering from one makes the closing button "bg/btn05".
  float y = 200;
  int i = 1;
  for (const auto& [caption, handler] : buttons) {
    d.widgets.push_back(
        wd::Button("bg/btn0" + std::to_string(i++), ui::At({0.5f, 0.0f}, {0, y}, {460, 100}), caption, handler, 44));
    y += 128;
  }
  return d;
}

// --- HelpWnd ----------------------------------------------------------------

namespace {

// The help read on a phone held upright: one screen-high box over the HUD
// (its bands wholly under it), the rows in narrower columns, so it shrinks
// hardly at all instead of to half its size.
constexpr eng::Vec2 kHelpWideFit{1140, 1080};
// The box of 1040 in HelpWndDesc plus 8 above and below. HelpShape sets the landscape fit from
// these constants, so they have to change together with the box and d.fit there.
constexpr float kHelpWideBox = 1056;  // the box's height with its margins
constexpr eng::Vec2 kHelpUprightFit{500, 1080};
constexpr float kHelpUprightBelow = 700;  // canvas widths that get it: phones

// A widget's upright place and font size. A size of 0 leaves the font alone and is used for the
// box and the pictures.
struct UprightPlace {
  std::string path;
  eng::RectLayout rect;
  int fontSize;
};

// x and y give the widget's centre, counted from the box's top left corner: x 28 with a width of
// 36 covers 10 to 46.
eng::RectLayout TopLeft(float x, float y, eng::Vec2 size) { return ui::At({0, 0}, {x, y}, size); }

// The upright table for the widgets of HelpWndDesc, matched by path in HelpWnd::Bind. A widget
// added there without an entry here keeps its landscape place, and an entry here without a widget
// makes Bind throw.
std::vector<UprightPlace> HelpUprightPlaces() {
  std::vector<UprightPlace> p;
  p.push_back({"bg", ui::Fill(4, 4, 4, 4), 0});
  p.push_back({"bg/text_Title", ui::At({0.5f, 0}, {0, 56}, {300, 70}), 48});
  // Centres 140, 236 and 332. The texts get 90 in height against 76 in landscape, as their column
  // is 452 wide instead of 980.
  for (int i = 0; i < 3; ++i) {
    p.push_back({"bg/text_Help" + std::to_string(i), ui::At({0.5f, 0}, {0, 140 + 96.0f * i}, {452, 90}), 22});
  }
  p.push_back({"bg/text_Items", ui::At({0.25f, 0}, {0, 440}, {200, 40}), 28});
  p.push_back({"bg/text_Skills", ui::At({0.75f, 0}, {0, 440}, {200, 40}), 28});
  // Two columns of picture and text in steps of 46, from 486 to 670. The item text covers 48 to
  // 258 and the skill picture starts at 260, so a wider item text would run into it.
  for (int i = 0; i < 5; ++i) {
    const float y = 486 + 46.0f * i;
    const std::string n = std::to_string(i);
    p.push_back({"bg/img_Item" + n, TopLeft(28, y, {36, 36}), 0});
    p.push_back({"bg/text_Item" + n, TopLeft(153, y, {210, 44}), 18});
    p.push_back({"bg/img_Skill" + n, TopLeft(278, y, {36, 36}), 0});
    p.push_back({"bg/text_Skill" + n, TopLeft(393, y, {188, 44}), 18});
  }
  p.push_back({"bg/text_Hud", ui::At({0.5f, 0}, {0, 730}, {200, 40}), 28});
  // Pictures 38 apart; the fourth ends at 158 and the text beside them starts at 170. The two
  // equipment pictures end at 82, so their text can start at 100.
  for (int i = 0; i < 4; ++i) {
    p.push_back({"bg/img_Number" + std::to_string(i), TopLeft(28 + 38.0f * i, 776, {32, 32}), 0});
  }
  p.push_back({"bg/text_Numbers", TopLeft(310, 776, {280, 44}), 18});
  for (int i = 0; i < 2; ++i) {
    p.push_back({"bg/img_Equip" + std::to_string(i), TopLeft(28 + 38.0f * i, 822, {32, 32}), 0});
  }
  p.push_back({"bg/text_Equip", TopLeft(250, 822, {300, 44}), 18});
  // x0 is the left edge of a sign, not a centre. The picture covers x0 + 2 to x0 + 38 and the text
  // starts at x0 + 44 whatever its width: for Key it runs from 294 to 484.
  struct Sign {
    const char* name;
    float x0, y, width;
  };
  const Sign signs[] = {{"Trust", 10, 868, 400}, {"Speed", 10, 914, 190}, {"Key", 250, 914, 190},
                        {"Poison", 10, 960, 190}, {"Leader", 250, 960, 190}};
  for (const Sign& sign : signs) {
    p.push_back({std::string("bg/img_") + sign.name, TopLeft(sign.x0 + 20, sign.y, {36, 36}), 0});
    p.push_back({std::string("bg/text_") + sign.name, TopLeft(sign.x0 + 44 + sign.width / 2, sign.y, {sign.width, 44}),
                 18});
  }
  // Hangs from the bottom edge, since the upright box stretches with the screen.
  p.push_back({"bg/text_Hint", ui::At({0.5f, 1}, {0, -40}, {400, 36}), 22});
  return p;
}

// Lays the help out for the screen's shape now and whenever it changes.
class HelpShape : public eng::Component {
 public:
  // One widget with its two places and font sizes, the landscape ones taken from the description.
  struct Placed {
    eng::SceneObject widget;
    eng::RectLayout wide, upright;
    int wideFont, uprightFont;
  };
  std::vector<Placed> placed;
  void Update(float) override { Arrange(); }
  void Arrange() {
    const bool upright = eng::E().CanvasSize().x < kHelpUprightBelow;
    // Goes on only when the canvas crosses 700, not at each change of size. arranged_ forces the
    // first pass: upright_ starts as false, so without it a landscape screen would look already
    // done and return before its fit is set.
    if (arranged_ && upright == upright_) return;
    arranged_ = true;
    upright_ = upright;
    // Upright the box stands as tall as the screen: no room to keep to.
    SetWindowFit(Owner(), upright ? kHelpUprightFit : kHelpWideFit, upright ? 0.0f : kHelpWideBox);
    for (Placed& p : placed) {
      p.widget.SetLayout(upright ? p.upright : p.wide);
      const int font = upright ? p.uprightFont : p.wideFont;
      if (font > 0) p.widget.SetFontSize(font);
    }
  }

 private:
  bool arranged_ = false;
  bool upright_ = false;
};

}  // namespace

void HelpWnd::Bind(WindowBinder& b) {
  b.Handler("onTapped", [this] { onTapped(); });
  auto* shape = go.AddComponent<HelpShape>();
  // Joins the upright table to the description by path, so that each entry of placed carries both
  // shapes and Arrange needs neither table later.
  for (const UprightPlace& u : HelpUprightPlaces()) {
    const WidgetDesc* w = nullptr;
    for (const WidgetDesc& cand : b.Desc().widgets) {
      if (cand.path == u.path) w = &cand;
    }
    // A path renamed in only one of the two tables stops here with its name, instead of leaving
    // that widget in its landscape place.
    if (w == nullptr) throw WindowError("MapSys.helpWnd: no widget '" + u.path + "' to place upright");
    shape->placed.push_back({b.Widget(u.path), w->rect, u.rect, w->fontSize, u.fontSize});
  }
  // Must follow the loop: a pass over an empty list would still set arranged_, and the widgets
  // would then wait for the next change of shape.
  shape->Arrange();
}

WindowDesc HelpWndDesc() {
  WindowDesc d = WindowDesc::Of<HelpWnd>("MapSys.helpWnd", "HelpWnd", &MapSys::helpWnd);
  d.blocksMap = true;
  d.modal = true;
  d.tapHandler = "onTapped";
  // One column of text over two of icons, so an upright phone shrinks it
  // less than a wide layout.
  d.fit = {1140, 1080};
  d.widgets = Box({1100, 1040}, "游戏帮助");
  static const char* paragraphs[] = {
      "点击地图上的格子，英雄会沿最短的路走过去。钥匙打开同色的门，药水加生命，红蓝宝石加攻击与防御。",
      "走向妖怪便开始战斗：双方轮流出手，每次伤害为攻击减去对方防御。打不动的妖怪先绕开，变强再来。",
      "收服的同伴可以轮流带队，各有本领；沙僧带队时，楼层商店打八折。金币可在商店购买属性和道具。",
  };
  for (int i = 0; i < 3; ++i) {
    d.widgets.push_back(wd::Text("bg/text_Help" + std::to_string(i),
                                 ui::At({0.5f, 0.0f}, {0, 160 + 78.0f * i}, {980, 76}), paragraphs[i], 30, ui::kDark,
                                 eng::TextAlign::Left));
  }
  struct Icon {
    const char* picture;
    const char* text;
  };
  // Both lists need five entries, for the loops here and in HelpUprightPlaces run to 5 and name
  // the widgets by index.
  static const Icon items[] = {{"Img/UI/prop_fanzhuan", "翻转符：跳到对称的格子"},
                               {"Img/UI/prop_jiedu", "解毒药：解除中毒"},
                               {"Img/UI/prop_cloud", "筋斗云：飞往去过的楼层"},
                               {"Img/UI/prop_mirror", "照妖镜：查看本层妖怪"},
                               {"Img/UI/prop_fan", "芭蕉扇：扇灭本层烫脚石"}};
  static const Icon skills[] = {{"Img/UI/icon_du", "中毒：每走一步都掉血"},
                                {"Img/UI/icon_yuan", "远程：隔两格也能伤人"},
                                {"Img/UI/icon_men", "门神：两侧夹击伤人"},
                                {"Img/UI/icon_yin", "引领者：让同伴变强"},
                                {"Img/UI/icon_jiao", "狡猾：残血时会逃走"}};
  d.widgets.push_back(wd::Text("bg/text_Items", ui::At({0.0f, 0.0f}, {290, 395}, {400, 46}), "道具", 34, ui::kDark));
  d.widgets.push_back(
      wd::Text("bg/text_Skills", ui::At({0.0f, 0.0f}, {810, 395}, {400, 46}), "妖怪技能", 34, ui::kDark));
  for (int i = 0; i < 5; ++i) {
    // Rows 62 apart, from 448 to 696. In each the item text runs from 136 to 516 and the skill
    // picture starts at 581.
    const float row = 448 + 62.0f * i;
    const std::string n = std::to_string(i);
    d.widgets.push_back(wd::Image("bg/img_Item" + n, ui::At({0.0f, 0.0f}, {90, row}, {58, 58}), items[i].picture));
    d.widgets.push_back(wd::Text("bg/text_Item" + n, ui::At({0.0f, 0.0f}, {326, row}, {380, 60}), items[i].text, 28,
                                 ui::kDark, eng::TextAlign::Left));
    d.widgets.push_back(
        wd::Image("bg/img_Skill" + n, ui::At({0.0f, 0.0f}, {610, row}, {58, 58}), skills[i].picture));
    d.widgets.push_back(wd::Text("bg/text_Skill" + n, ui::At({0.0f, 0.0f}, {846, row}, {380, 60}), skills[i].text,
                                 28, ui::kDark, eng::TextAlign::Left));
  }
  // The HUD's own signs, each with its picture: the four numbers, trust
  // (the lotus), the walking speed, the keys, the poison mark, the equipment
  // and the leaders' portraits.
  d.widgets.push_back(wd::Text("bg/text_Hud", ui::At({0.5f, 0.0f}, {0, 762}, {400, 44}), "界面", 34, ui::kDark));
  // Adds a run of pictures numbered from 0 after the name, "bg/img_Number0" to "bg/img_Number3",
  // 38 apart from x 70. HelpUprightPlaces counts on four numbers and two pieces of equipment, so a
  // longer or shorter list has to be matched there.
  const auto icons = [&](const std::string& name, std::initializer_list<const char*> pictures, float y) {
    int i = 0;
    for (const char* picture : pictures) {
      d.widgets.push_back(wd::Image("bg/img_" + name + std::to_string(i), ui::At({0.0f, 0.0f}, {70.0f + 38.0f * i, y}, {34, 34}),
                                    picture));
      ++i;
    }
  };
  icons("Number", {"Img/UI/icon_hp", "Img/UI/icon_at", "Img/UI/icon_df", "Img/UI/icon_gold"}, 810);
  // Four pictures end at 201, so this text starts at 208; two end at 125, and the equipment text
  // starts at 132.
  d.widgets.push_back(wd::Text("bg/text_Numbers", ui::At({0.0f, 0.0f}, {373, 810}, {330, 52}), "生命、攻击、防御、金币",
                               26, ui::kDark, eng::TextAlign::Left));
  icons("Equip", {"Img/UI/equip_0", "Img/UI/equip_3"}, 914);
  d.widgets.push_back(wd::Text("bg/text_Equip", ui::At({0.0f, 0.0f}, {297, 914}, {330, 52}), "装备：拾到后点亮", 26,
                               ui::kDark, eng::TextAlign::Left));
  struct Sign {
    const char* name;
    const char* picture;
    const char* text;
    float x0, y;
  };
  // The names must agree with the signs in HelpUprightPlaces, which build the same paths from
  // them.
  static const Sign signs[] = {{"Trust", "Img/UI/icon_xinren", "信任：每点让牛魔王弱百分之一", 550, 810},
                               {"Speed", "Img/UI/icon_speed", "速度：骑白马后为2", 50, 862},
                               {"Key", "Img/UI/icon_key_yellow", "钥匙：打开同色的门", 400, 862},
                               {"Poison", "Img/UI/icon_ZhongDu", "中毒：生命旁的标记", 750, 862},
                               {"Leader", "Img/UI/jue_tang", "头像：左右滑动换领队", 550, 914}};
  for (const Sign& sign : signs) {
    // The middle row holds three signs, at 50, 400 and 750: a step of 350 less 56 for the picture
    // gives 294. A sign at 550 has the rest of its row to itself and gets 430, from 606 to 1036.
    const float width = sign.x0 == 550 ? 430.0f : 294.0f;
    d.widgets.push_back(wd::Image(std::string("bg/img_") + sign.name, ui::At({0.0f, 0.0f}, {sign.x0 + 24, sign.y}, {46, 46}),
                                  sign.picture));
    d.widgets.push_back(wd::Text(std::string("bg/text_") + sign.name,
                                 ui::At({0.0f, 0.0f}, {sign.x0 + 56 + width / 2, sign.y}, {width, 52}), sign.text, 26,
                                 ui::kDark, eng::TextAlign::Left));
  }
  d.widgets.push_back(
      wd::Text("bg/text_Hint", ui::At({0.5f, 1.0f}, {0, -46}, {800, 36}), "点击任意位置关闭", 26, ui::kDark));
  return d;
}

// --- AboutWnd ---------------------------------------------------------------

void AboutWnd::Bind(WindowBinder& b) {
  b.Handler("onTapped", [this] { onTapped(); });
}

WindowDesc AboutWndDesc() {
  WindowDesc d = WindowDesc::Of<AboutWnd>("MapSys.aboutWnd", "AboutWnd", &MapSys::aboutWnd);
  d.blocksMap = true;
  d.modal = true;
  d.tapHandler = "onTapped";
  // The long licence line wraps to a second line rather than widening the
  // box, which an upright phone would shrink until it could not be read.
  d.fit = {1060, 1080};
  d.widgets = Box({1000, 860}, "关于");
  d.widgets.push_back(wd::Text("bg/text_Name", ui::At({0.5f, 0.0f}, {0, 180}, {900, 90}), "西行宝塔", 72, ui::kDark));
  d.widgets.push_back(wd::Text("bg/text_Version", ui::At({0.5f, 0.0f}, {0, 260}, {900, 50}),
                               std::string("版本 ") + AboutWnd::kVersion, 34, ui::kDark));
  // The first entry holds a line break, and the loop below gives a taller place to index 0 alone,
  // so that entry has to stay first.
  static const char* lines[] = {
      "字体：文泉驿微米黑（fonts-wqy-microhei），\nApache 2.0 或 GPLv3 许可",
      "SDL2、SDL2_image、SDL2_ttf、SDL2_mixer：zlib 许可",
      "pugixml：MIT 许可",
      "nlohmann-json：MIT 许可",
      "CLI11：BSD 三条款许可",
  };
  d.widgets.push_back(wd::Text("bg/text_Licences", ui::At({0.5f, 0.0f}, {0, 335}, {900, 50}),
                               "本游戏使用的字体与开源库", 30, {120, 70, 40, 255}));
  // Centres 425, 515, 579, 643 and 707. The first text is 100 high with a step of 90 after it, the
  // others 56 with 64, which leaves 12 below the first and 8 between the rest. The last ends at
  // 735, above the hint, which starts at 775.
  float y = 425;
  for (int i = 0; i < 5; ++i) {
    const float h = i == 0 ? 100.0f : 56.0f;
    d.widgets.push_back(wd::Text("bg/text_Licence" + std::to_string(i), ui::At({0.5f, 0.0f}, {0, y}, {900, h}),
                                 lines[i], 32, ui::kDark));
    y += i == 0 ? 90.0f : 64.0f;
  }
  d.widgets.push_back(
      wd::Text("bg/text_Hint", ui::At({0.5f, 1.0f}, {0, -60}, {800, 50}), "点击任意位置关闭", 30, ui::kDark));
  return d;
}
