// What the rules read and write of a game in progress: the hero's numbers as
// plain data, the story flags and the floor as two narrow questions. The
// game's player state and the solver's model each adapt to these.
#pragma once

#include <cstdint>

#include "rules/SafeInt.h"

namespace rules {

struct Numbers {
  int hp = 500, at = 15, df = 10, gold = 0;
  int yk = 0, bk = 0, rk = 0;  // yellow, blue and red keys
  int du = 0;                  // poison strength
  int jieDu = 0, fanZhuan = 0, xinRen = 0;  // antidotes, flip talismans, trust
  int leader = 0;
  bool operator==(const Numbers&) const = default;
};

// Numbers that change nothing when added: a gain of none.
inline constexpr Numbers kNoGain = [] {
  Numbers n;
  n.hp = n.at = n.df = 0;
  return n;
}();

// The numbers a table row, an item or a store may change.
enum class Field { None, Hp, At, Df, Gold, YellowKey, BlueKey, RedKey, JieDu, FanZhuan, XinRen, Du };

int* FieldOf(Numbers& n, Field f);
inline int ValueOf(const Numbers& n, Field f) { return *FieldOf(const_cast<Numbers&>(n), f); }
// Adds, saturating at the ends of the int range; Field::None changes nothing.
void Add(Numbers& n, Field f, int64_t amount);
const char* FieldName(Field f);  // the player state's field: "i_hp", ...
// What the player calls the number ("生命", "黄钥匙"); empty for Field::None.
const char* FieldLabel(Field f);
// Every field that holds a number, in the order of the enumeration.
inline constexpr Field kNumberFields[] = {Field::Hp,      Field::At,       Field::Df,       Field::Gold,
                                    Field::YellowKey, Field::BlueKey, Field::RedKey,  Field::JieDu,
                                    Field::FanZhuan, Field::XinRen,   Field::Du};

// The story dictionary: a page id's value, 0 when absent.
class Flags {
 public:
  virtual ~Flags() = default;
  virtual int Story(int id) const = 0;
  bool Set(int id) const { return Story(id) == 1; }
};

// The current floor as the rules see it.
class Floor {
 public:
  virtual ~Floor() = default;
  // The object anchored on the cell (the last one, as the floor's list holds
  // them); 0 for none or a cell off the grid.
  virtual int IdAt(int x, int y) const = 0;
  // The skill of the monster the object stands for; 0 for none.
  virtual int SkillOf(int objId) const = 0;
  // The objects of type monster on the floor.
  virtual int MonsterCount() const = 0;
};

}  // namespace rules
