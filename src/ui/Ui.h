// Small builders for the windows' layouts, so each window reads as a list of
// its widgets. Positions are in canvas units (1080 high, y downward).
#pragma once

#include <functional>
#include <string>

#include "engine/Engine.h"

namespace ui {

inline constexpr eng::Color kGold{246, 214, 138, 255};
inline constexpr eng::Color kCream{243, 239, 237, 255};
inline constexpr eng::Color kDark{40, 28, 22, 255};
inline constexpr eng::Color kRed{255, 0, 0, 255};

// Anchored at one point of the parent (fractions, 0,0 = top left) with its
// centre offset by `centre` and the given size.
eng::RectLayout At(eng::Vec2 anchor, eng::Vec2 centre, eng::Vec2 size);
// Stretched over the parent with edge insets (left, top, right, bottom).
eng::RectLayout Fill(float left = 0, float top = 0, float right = 0, float bottom = 0);
// A band across the parent, `inset` from its sides and at most maxWidth
// wide, whose centre is `centreY` below the parent's point at anchorY (0 top,
// 1 bottom): a title or a message as wide as the screen lets it be.
eng::RectLayout Band(float anchorY, float centreY, float height, float inset, float maxWidth = 0);

eng::SceneObject Panel(eng::SceneObject parent, const std::string& name, const eng::RectLayout& layout,
                       const std::string& picture = {});
eng::SceneObject Label(eng::SceneObject parent, const std::string& name, const eng::RectLayout& layout,
                       const std::string& text, int fontSize = 36, eng::Color color = kCream,
                       eng::TextAlign align = eng::TextAlign::Center);
eng::SceneObject Image(eng::SceneObject parent, const std::string& name, const eng::RectLayout& layout,
                       const std::string& picture);
// A button with a picture and a caption; bindName is "Class.handler".
eng::SceneObject Button(eng::SceneObject parent, const std::string& name, const eng::RectLayout& layout,
                        const std::string& caption, std::function<void()> onClick, const std::string& bindName,
                        int fontSize = 40);

// Keeps a figure's label on one line of its place: at its own size while
// that fits, smaller once a long figure (a hostile table's ten digits, the
// whole tower's life on an upright phone) would break over two lines and run
// into what lies below. It follows the place as the screen's shape changes,
// and a size set from outside becomes the size it keeps to.
void KeepOnOneLine(eng::SceneObject label);

}  // namespace ui
