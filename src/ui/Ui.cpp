/*
 * Builds UI scene objects in one call each: a layout comes from the geometry helpers, then an
 * object is created under its parent and given that layout and its picture or text. A button is an
 * image with a click handler and, if it has a caption, a child label named "Text". The component
 * at the end watches a label every frame and shrinks its font so that the text stays on one line.
 */
#include "ui/Ui.h"

#include <algorithm>
#include <cstddef>

namespace ui {

// Both anchors sit on one point, so the size doesn't follow the parent's: centre {0, 100} and size
// {200, 50} give offsets from (-100, 75) to (100, 125).
eng::RectLayout At(eng::Vec2 anchor, eng::Vec2 centre, eng::Vec2 size) {
  eng::RectLayout l;
  l.anchorMin = anchor;
  l.anchorMax = anchor;
  l.offsetMin = {centre.x - size.x / 2, centre.y - size.y / 2};
  l.offsetMax = {centre.x + size.x / 2, centre.y + size.y / 2};
  return l;
}

eng::RectLayout Fill(float left, float top, float right, float bottom) {
  eng::RectLayout l;
  l.anchorMin = {0, 0};
  l.anchorMax = {1, 1};
  l.offsetMin = {left, top};
  // Negated because offsetMax is measured from the parent's far corner, while callers pass insets
  // as positive numbers.
  l.offsetMax = {-right, -bottom};
  return l;
}

eng::RectLayout Band(float anchorY, float centreY, float height, float inset, float maxWidth) {
  eng::RectLayout l;
  l.anchorMin = {0, anchorY};
  l.anchorMax = {1, anchorY};
  l.offsetMin = {inset, centreY - height / 2};
  l.offsetMax = {-inset, centreY + height / 2};
  l.maxSize = {maxWidth, 0};
  return l;
}

eng::SceneObject Panel(eng::SceneObject parent, const std::string& name, const eng::RectLayout& layout,
                       const std::string& picture) {
  eng::SceneObject o = eng::E().CreateObject(name, parent, eng::Space::UI);
  o.SetLayout(layout);
  if (!picture.empty()) o.SetPicture(picture);
  return o;
}

eng::SceneObject Label(eng::SceneObject parent, const std::string& name, const eng::RectLayout& layout,
                       const std::string& text, int fontSize, eng::Color color, eng::TextAlign align) {
  eng::SceneObject o = eng::E().CreateObject(name, parent, eng::Space::UI);
  o.SetLayout(layout);
  o.SetTextStyle(fontSize, color, align);
  o.SetText(text);
  return o;
}

eng::SceneObject Image(eng::SceneObject parent, const std::string& name, const eng::RectLayout& layout,
                       const std::string& picture) {
  eng::SceneObject o = eng::E().CreateObject(name, parent, eng::Space::UI);
  o.SetLayout(layout);
  o.SetPicture(picture);
  return o;
}

eng::SceneObject Button(eng::SceneObject parent, const std::string& name, const eng::RectLayout& layout,
                        const std::string& caption, std::function<void()> onClick, const std::string& bindName,
                        int fontSize) {
  eng::SceneObject o = Image(parent, name, layout, "Img/UI/btn");
  o.SetOnClick(std::move(onClick), bindName);
  if (!caption.empty()) {
    Label(o, "Text", Fill(), caption, fontSize, kDark);
  }
  return o;
}

namespace {

class OneLineFigure : public eng::Component {
 public:
  void Awake() override { designed_ = set_ = Owner().GetFontSize(); }
  void Update(float) override {
    eng::SceneObject label = Owner();
    // set_ is the last size this component wrote, so a different size was set from outside.
    // Clearing chars_ forces a new fit below, as the count there is at least 1.
    if (label.GetFontSize() != set_) {
      designed_ = label.GetFontSize();  // a layout of another shape chose it
      chars_ = 0;
    }
    const size_t chars = std::max<size_t>(label.GetText().size(), 1);
    const float width = label.GetSize().x;
    if (chars == chars_ && width == width_) return;
    chars_ = chars;
    width_ = width;
    // Digits and the minus sign are a little over half as wide as they are
    // high in the shipped font.
    constexpr float kAdvance = 0.6f;
    // For example, ten characters in a width of 200 give 200 / 6 = 33, so a designed size of 36
    // drops to 33; five characters give 66 and keep 36.
    const int fitting = static_cast<int>(width / (static_cast<float>(chars) * kAdvance));
    set_ = std::max(1, std::min(designed_, fitting));
    if (set_ != label.GetFontSize()) label.SetFontSize(set_);
  }

 private:
  int designed_ = 0;
  int set_ = 0;
  size_t chars_ = 0;
  float width_ = -1;
};

}  // namespace

void KeepOnOneLine(eng::SceneObject label) {
  if (!label.GetComponent<OneLineFigure>()) label.AddComponent<OneLineFigure>();
}

}  // namespace ui
