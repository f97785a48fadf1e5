// Where lines end: the Chinese marks' rules, whole figures and words, and a
// phrase's end preferred, against a font of fixed advances so each case can
// be worked out by hand (a Han character or a full-width mark 10 px, any
// other character 5 px).
#include <gtest/gtest.h>

#include <string>

#include "engine/LineBreak.h"

using eng::text::BreakLines;

namespace {

int FixedFont(std::string_view part) {
  int w = 0;
  for (const auto& cp : eng::text::DecodeUtf8(part)) {
    const bool full = eng::text::IsWide(cp.c) || (cp.c >= 0x2000 && cp.c <= 0x303F);
    w += full ? 10 : 5;
  }
  return w;
}

struct Case {
  const char* what;
  const char* text;
  int width;
  const char* lines;  // the result, '|' for each line end
};

std::string Shown(std::string s) {
  for (char& c : s) {
    if (c == '\n') c = '|';
  }
  return s;
}

TEST(LineBreak, FollowsTheRulesOfChineseTypesettingAndKeepsFiguresWhole) {
  const Case cases[] = {
      {"a line that fits is left alone", "钥匙开门", 40, "钥匙开门"},
      {"Han text breaks where it fills the line", "一二三四五六七八", 40, "一二三四|五六七八"},
      // A comma may not open the line: the character before it goes down too.
      {"no line opens with a comma", "一二三四，五六七", 40, "一二三|四，五六|七"},
      // The comma takes 五 down; 四 goes with it, as the rest of its word.
      {"a word before a comma stays whole", "一二三四五，六", 40, "一二三|四五，六"},
      {"unless the line would be left too short", "一二三四，五", 40, "一二三|四，五"},
      {"no line opens with a full stop or a closing quote", "一二三四。”五六", 40, "一二三|四。”五|六"},
      {"no line opens with an ellipsis, nor splits it", "一二三……五六", 40, "一二|三……五|六"},
      {"no line opens with a closing bracket", "一二三（四）五六", 40, "一二三|（四）五|六"},
      {"no line ends with an opening quote", "一二三“四五”", 40, "一二三|“四五”"},
      {"no line ends with an opening book title mark", "一二三《西游》", 40, "一二三|《西游》"},
      {"a figure stays whole", "生命116305点", 35, "生命|116305|点"},
      {"a sign stays with its figure", "攻击+150", 30, "攻击|+150"},
      {"a minus sign too", "生命-250", 30, "生命|-250"},
      {"Latin words break at blanks only", "SDL2 image ttf", 45, "SDL2|image ttf"},
      {"a compound may break after its hyphen", "fonts-wqy-microhei", 55, "fonts-wqy-|microhei"},
      {"a word wider than the line is cut", "abcdefghij", 25, "abcde|fghij"},
      // The comma two characters back leaves the line 80 % full.
      {"a nearly full line ends at its comma", "一二三四五六七，八九十甲", 90, "一二三四五六七，|八九十甲"},
      {"a line far from full does not", "一二，三四五六七八九十", 90, "一二，三四五六七八|九十"},
      {"newlines of the text stay", "一二\n三四五六七", 30, "一二|三四五|六七"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(BreakLines(c.text, c.width, FixedFont)), c.lines) << c.what;
  }
}

TEST(LineBreak, HostileTextNeverLoopsOrReadsPastItsEnd) {
  // Only closing marks, a lone lead byte, a box narrower than a character.
  for (const char* text : {"，，，，，，，，", "\xE4\xB8", "一二三", "", "\n\n"}) {
    for (int width : {0, 1, 9, 25}) {
      const std::string out = BreakLines(text, width, FixedFont);
      EXPECT_LE(out.size(), 3 * std::string(text).size() + 2) << text << " at " << width;
    }
  }
}

}  // namespace
