#include "engine/LineBreak.h"

#include <string>

namespace eng::text {

namespace {

// A line that would end at a comma or a full stop this full (of the box's
// width) ends there rather than splitting the phrase after it.
constexpr float kNearlyFull = 0.8f;
// A line left at least this full may give up one more character, so that
// the two characters before a comma (most often one word, "塔顶，") go down
// together instead of splitting.
constexpr float kFullEnough = 0.6f;

bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// Where a phrase ends: a reader pauses there, so a line ending there reads
// well.
bool IsPause(char32_t c) {
  static constexpr std::u32string_view kPauses = U"，。、；：？！…—）》」』”’,.;:!?)";
  return kPauses.find(c) != std::u32string_view::npos;
}

}  // namespace

std::vector<CodePoint> DecodeUtf8(std::string_view s) {
  std::vector<CodePoint> out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xe ? 3 : (b >> 3) == 0x1e ? 4 : 1;
    if (i + len > s.size()) len = 1;
    char32_t c = len == 1 ? b : b & (0x3f >> (len - 1));
    for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    out.push_back({c, i});
    i += len;
  }
  return out;
}

bool IsWide(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

bool NoLineStart(char32_t c) {
  static constexpr std::u32string_view kClosing =
      U"，。！？；：、）》」』】〉”’…—～·．％,.!?;:)]}%";
  return kClosing.find(c) != std::u32string_view::npos;
}

bool NoLineEnd(char32_t c) {
  static constexpr std::u32string_view kOpening = U"（《「『【〈“‘([{";
  return kOpening.find(c) != std::u32string_view::npos;
}

bool CanBreakBetween(char32_t prev, char32_t next) {
  if (next == U' ' || NoLineStart(next) || NoLineEnd(prev)) return false;
  if (prev == U' ') return true;
  if (IsWide(prev) || IsWide(next)) return true;
  // Latin words and figures ("+150", "116305", "v1.0") stay whole; a path or
  // a compound ("fonts-wqy", "SDL2_ttf") may break after its joint, but a
  // minus sign stays with its figure.
  if (prev == U'_' || prev == U'/') return true;
  return prev == U'-' && IsAsciiLetter(next);
}

std::string BreakLines(std::string_view text, int width, const MeasureFn& measure) {
  std::string out;
  size_t paraStart = 0;
  while (paraStart <= text.size()) {
    size_t paraEnd = text.find('\n', paraStart);
    if (paraEnd == std::string_view::npos) paraEnd = text.size();
    const std::string_view para = text.substr(paraStart, paraEnd - paraStart);
    const std::vector<CodePoint> cps = DecodeUtf8(para);
    const size_t n = cps.size();
    const auto byteAt = [&](size_t i) { return i < n ? cps[i].byte : para.size(); };
    const auto widthOf = [&](size_t from, size_t to) {
      while (to > from && cps[to - 1].c == U' ') --to;  // blanks at a line end take no room
      const std::string_view part = para.substr(byteAt(from), byteAt(to) - byteAt(from));
      return part.empty() ? 0 : measure(part);
    };
    size_t s = 0;
    bool firstLine = true;
    while (s < n || firstLine) {
      size_t end = n;
      if (s < n && widthOf(s, n) > width) {
        size_t best = s;
        for (size_t b = s + 1; b < n; ++b) {
          if (!CanBreakBetween(cps[b - 1].c, cps[b].c)) continue;
          if (widthOf(s, b) > width) break;
          best = b;
        }
        // The line ends right before a character that a closing mark must
        // follow down: take the character before it along, as its word.
        if (best > s + 1 && best + 1 < n && IsWide(cps[best].c) && NoLineStart(cps[best + 1].c) &&
            IsWide(cps[best - 1].c) && !NoLineStart(cps[best - 1].c) &&
            CanBreakBetween(cps[best - 2].c, cps[best - 1].c) &&
            static_cast<float>(widthOf(s, best - 1)) >= kFullEnough * static_cast<float>(width)) {
          --best;
        } else if (best > s && !IsPause(cps[best - 1].c)) {
          for (size_t b = best - 1; b > s; --b) {
            if (!IsPause(cps[b - 1].c) || !CanBreakBetween(cps[b - 1].c, cps[b].c)) continue;
            if (static_cast<float>(widthOf(s, b)) >= kNearlyFull * static_cast<float>(width)) best = b;
            break;
          }
        }
        if (best == s) {  // one word wider than the line: cut it where it overflows
          best = s + 1;
          while (best < n && widthOf(s, best + 1) <= width) ++best;
        }
        end = best;
      }
      if (!firstLine) out += '\n';
      size_t trimmed = end;
      while (trimmed > s && cps[trimmed - 1].c == U' ') --trimmed;
      out += para.substr(byteAt(s), byteAt(trimmed) - byteAt(s));
      s = end;
      while (s < n && cps[s].c == U' ') ++s;
      firstLine = false;
    }
    if (paraEnd == text.size()) break;
    out += '\n';
    paraStart = paraEnd + 1;
  }
  return out;
}

}  // namespace eng::text
