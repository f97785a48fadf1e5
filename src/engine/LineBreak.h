// Where a text's lines end in a box of a given width: the rules of Chinese
// typesetting (no line opens with a closing mark or ends with an opening
// one), Latin words and figures kept whole, and a break at a comma or a full
// stop preferred when the line is nearly full anyway. The renderer measures
// with its font; the rules know nothing of fonts.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::text {

struct CodePoint {
  char32_t c;
  size_t byte;  // offset of its first byte
};

// Malformed bytes come out one code point each, never read past the end.
std::vector<CodePoint> DecodeUtf8(std::string_view s);

// Han, kana, Hangul and the full-width forms: text that breaks between any
// two characters the marks allow.
bool IsWide(char32_t c);
// Closing marks (，。）》」… and their ASCII cousins) never open a line;
// opening marks (（《「“ …) never end one.
bool NoLineStart(char32_t c);
bool NoLineEnd(char32_t c);
// Whether a line may end between prev and next.
bool CanBreakBetween(char32_t prev, char32_t next);

// The width in pixels of a piece of the text, as the font draws it.
using MeasureFn = std::function<int(std::string_view)>;

// The text with a '\n' wherever a line must end to fit `width` pixels; the
// newlines already in it stay. Blanks at a line's end are dropped. A word
// wider than the whole line is cut where it overflows.
std::string BreakLines(std::string_view text, int width, const MeasureFn& measure);

}  // namespace eng::text
