/*
 * Ties each number-holding Field value to one int inside Numbers and to two strings, its state
 * name and its display label. Add reaches the number through FieldOf, so the three switches must
 * stay in step: an enumerator without a case ends up at the scratch int and the empty strings.
 */
#include "rules/Numbers.h"

namespace rules {

int* FieldOf(Numbers& n, Field f) {
  static int none = 0;
  switch (f) {
    case Field::Hp: return &n.hp;
    case Field::At: return &n.at;
    case Field::Df: return &n.df;
    case Field::Gold: return &n.gold;
    case Field::YellowKey: return &n.yk;
    case Field::BlueKey: return &n.bk;
    case Field::RedKey: return &n.rk;
    case Field::JieDu: return &n.jieDu;
    case Field::FanZhuan: return &n.fanZhuan;
    case Field::XinRen: return &n.xinRen;
    case Field::Du: return &n.du;
    case Field::None: break;
  }
  // Cleared on each such request, so a value written through an earlier pointer does not show in
  // the next read.
  none = 0;
  return &none;
}

void Add(Numbers& n, Field f, int64_t amount) {
  if (f == Field::None) return;
  // Gold of 2147483000 plus 1000 ends at 2147483647; a negative amount may take the number below
  // zero.
  int* v = FieldOf(n, f);
  *v = safe_int::Add(*v, amount);
}

const char* FieldName(Field f) {
  switch (f) {
    case Field::Hp: return "i_hp";
    case Field::At: return "i_at";
    case Field::Df: return "i_df";
    case Field::Gold: return "i_gold";
    case Field::YellowKey: return "i_yellowKeyNum";
    case Field::BlueKey: return "i_blueKeyNum";
    case Field::RedKey: return "i_redKeyNum";
    case Field::JieDu: return "i_jieDuNum";
    case Field::FanZhuan: return "i_fanZhuanNum";
    case Field::XinRen: return "i_xinRenNum";
    case Field::Du: return "i_duNum";
    case Field::None: break;
  }
  return "";
}

const char* FieldLabel(Field f) {
  switch (f) {
    case Field::Hp: return "生命";
    case Field::At: return "攻击";
    case Field::Df: return "防御";
    case Field::Gold: return "金币";
    case Field::YellowKey: return "黄钥匙";
    case Field::BlueKey: return "蓝钥匙";
    case Field::RedKey: return "红钥匙";
    case Field::JieDu: return "解毒药";
    case Field::FanZhuan: return "翻转符";
    case Field::XinRen: return "信任";
    case Field::Du: return "中毒";
    case Field::None: break;
  }
  return "";
}

}  // namespace rules
