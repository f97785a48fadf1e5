/*
 * Ties each field of the player state to its save element, new-game value, setter and snapshot
 * member, and offers the lookups and bulk operations that walk this table. VisitField hands the
 * real member to a generic lambda, whose branches pick the code for its type at compile time.
 * ResetToNewGame writes the members silently, while AssignField parses text and prefers a field's
 * setter, then Counter::Set, then a plain write.
 */
#include "state/SaveFields.h"
#include "engine/NumText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "state/SaveFile.h"

namespace {

using S = SaveSys;
using D = SaveDate;

// The other coordinate is passed on unchanged, so setting x and then y by name moves the hero in
// two steps, through the cell (new x, old y).
void SetHeroPosX(SaveSys& s, int x) { s.setHeroPos({x, s.i_heroPosY}); }
void SetHeroPosY(SaveSys& s, int y) { s.setHeroPos({s.i_heroPosX, y}); }

// clang-format off
const SaveField kFields[] = {
    // name, element, key, value, file order, member, new game, setter, snapshot
    {"m_arriveFloorList", "arriveFloors",     "arriveFloorId",  "",                  20, &S::m_arriveFloorList, 0, {},
     &D::arriveFloorList},
    {"m_storyDic",        "storyDate",        "storyId",        "storyValue",        21, &S::m_storyDic,        0, {},
     &D::storyDic},
    {"m_selectDic",       "selectDate",       "selectId",       "selectValue",       22, &S::m_selectDic,       0, {},
     &D::selectDic},
    {"m_fanceTriggerDic", "fanceTriggerDate", "fanceTriggerId", "fanceTriggerValue", 23, &S::m_fanceTriggerDic, 0, {},
     &D::fanceTriggerDic},
    {"m_buyNumDic",       "buyNumDate",       "buy_floor",      "buy_num",           24, &S::m_buyNumDic,       0, {},
     &D::buyNumDic},
    {"i_yellowKeyNum", "yellowKeyNum", "", "",  4, &S::i_yellowKeyNum, 0,   {},                  &D::yellowKeyNum},
    {"i_blueKeyNum",   "blueKeyNum",   "", "",  5, &S::i_blueKeyNum,   0,   {},                  &D::blueKeyNum},
    {"i_redKeyNum",    "redKeyNum",    "", "",  6, &S::i_redKeyNum,    0,   {},                  &D::redKeyNum},
    {"i_fanZhuanNum",  "fanZhuanNum",  "", "",  7, &S::i_fanZhuanNum,  0,   {},                  &D::fanZhuanNum},
    {"i_jieDuNum",     "jieDuNum",     "", "",  8, &S::i_jieDuNum,     0,   {},                  &D::jieDuNum},
    {"i_hp",           "hp",           "", "",  9, &S::i_hp,           500, {},                  &D::hp},
    {"i_at",           "at",           "", "", 10, &S::i_at,           15,  {},                  &D::at},
    {"i_df",           "df",           "", "", 11, &S::i_df,           10,  {},                  &D::df},
    {"i_gold",         "gold",         "", "", 12, &S::i_gold,         0,   {},                  &D::gold},
    {"i_curFloor",     "curFloor",     "", "",  1, &S::i_curFloor,     1,   &S::setCurFloor,     &D::curFloor},
    {"i_heroPosX",     "heroPosX",     "", "",  2, &S::i_heroPosX,     -1,  &SetHeroPosX,        &D::heroPosX},
    {"i_heroPosY",     "heroPosY",     "", "",  3, &S::i_heroPosY,     -1,  &SetHeroPosY,        &D::heroPosY},
    // The facing is not saved, and the game turns the hero by writing it.
    {"m_heroDir",      "",             "", "",  0, &S::m_heroDir,      Dir_Up, {},               {}},
    {"i_duNum",        "duNum",        "", "", 13, &S::i_duNum,        0,   {},                  &D::duNum},
    {"i_leaderIndex",  "leaderIndex",  "", "", 14, &S::i_leaderIndex,  0,   {},                  &D::leaderIndex},
    {"i_xinRenNum",    "xinRenNum",    "", "", 15, &S::i_xinRenNum,    0,   {},                  &D::xinRenNum},
    {"i_ZYJNum",       "ZYJNum",       "", "", 16, &S::i_ZYJNum,       20,  {},                  &D::ZYJNum},
    {"i_JDYNum",       "JDYNum",       "", "", 17, &S::i_JDYNum,       20,  {},                  &D::JDYNum},
    {"f_guangGaoTime", "guangGaoTime", "", "", 18, &S::f_guangGaoTime, 0,   {},                  &D::guangGaoTime},
    {"i_killNum",      "killNum",      "", "", 25, &S::i_killNum,      0,   {},                  &D::killNum,    true},
    {"i_playTime",     "playTime",     "", "", 26, &S::i_playTime,     0,   {},                  &D::playTime,   true},
};
// clang-format on

template <class T>
bool ParseWhole(std::string_view text, T& out) {
  // Parsing stops at the first character that does not fit, so success alone is not enough: "12a"
  // yields 12 with ptr at the "a" and is refused here. Since out may be written even then, callers
  // parse into a local and store it only on success.
  const char* end = text.data() + text.size();
  auto [ptr, ec] = num::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

std::span<const SaveField> SaveFields() { return kFields; }

// The pointers lead into the static table, so they stay valid while the program runs. Positions
// need not be contiguous (19 is unused), but they must be distinct, because std::sort leaves equal
// ones in no fixed order.
std::vector<const SaveField*> SaveFieldsInFileOrder() {
  std::vector<const SaveField*> out;
  for (const SaveField& f : kFields) {
    if (f.fileOrder > 0) out.push_back(&f);
  }
  std::sort(out.begin(), out.end(), [](const SaveField* a, const SaveField* b) { return a->fileOrder < b->fileOrder; });
  return out;
}

// Matches the member's name exactly, not the save element: "i_hp" finds the field, "hp" gives
// nullptr.
const SaveField* FindSaveField(std::string_view name) {
  for (const SaveField& f : kFields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// Setters are bypassed on purpose: the floor's setter would also record the floor as reached, but
// here i_curFloor becomes 1 while m_arriveFloorList ends up empty.
void ResetToNewGame(SaveSys& s) {
  for (const SaveField& f : kFields) {
    VisitField(s, f, [&](auto& v) {
      using T = std::decay_t<decltype(v)>;
      if constexpr (std::is_same_v<T, std::vector<int>>) {
        v.clear();  // cleared, never replaced: the containers live as long as the state
      } else if constexpr (std::is_same_v<T, OrderedIntDict>) {
        v.Clear();
      } else if constexpr (std::is_same_v<T, Counter>) {
        v.Store(static_cast<int>(f.newGame));
      } else {
        // Takes the plain numbers and the facing. The table's values are whole numbers held as
        // double, so the cast back loses nothing.
        v = static_cast<T>(f.newGame);
      }
    });
  }
}

std::string AssignField(SaveSys& s, std::string_view name, std::string_view value) {
  const SaveField* f = FindSaveField(name);
  if (f == nullptr) return "no field '" + std::string(name) + "'";
  // Built before the visit so that each branch only adds what was expected, as in "i_hp: 'abc' is
  // not a 32-bit integer".
  const std::string what = std::string(name) + ": '" + std::string(value) + "'";
  std::string fault;
  VisitField(s, *f, [&](auto& field) {
    using T = std::decay_t<decltype(field)>;
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, Counter>) {
      int v = 0;
      if (!ParseWhole(value, v)) {
        fault = what + " is not a 32-bit integer";
      } else if (auto set = std::get_if<void (SaveSys::*)(int)>(&f->setter)) {
        (s.**set)(v);
      } else if (auto fn = std::get_if<void (*)(SaveSys&, int)>(&f->setter)) {
        (*fn)(s, v);
      } else if constexpr (std::is_same_v<T, Counter>) {
        field.Set(v);
      } else {
        field = v;
      }
    } else if constexpr (std::is_same_v<T, float>) {
      float v = 0;
      // Standard number parsing also accepts texts such as "inf" and "nan" for a float, so the
      // finite check is needed on top of ParseWhole.
      if (!ParseWhole(value, v) || !std::isfinite(v)) {
        fault = what + " is not a finite number";
      } else {
        field = v;
      }
    } else if constexpr (std::is_same_v<T, HeroDir>) {
      int v = 0;
      // The range is checked on the int, before the cast, so no value outside the enum reaches the
      // field. It relies on Dir_Up being the lowest direction and Dir_Right the highest.
      if (!ParseWhole(value, v) || v < Dir_Up || v > Dir_Right) {
        fault = what + " is not a direction 0 to 3";
      } else {
        field = static_cast<HeroDir>(v);
      }
    } else {
      fault = std::string(name) + " is a list or dictionary, not a number";
    }
  });
  return fault;
}
