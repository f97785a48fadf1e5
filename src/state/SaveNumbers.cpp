/*
 * Copies the game's counters into plain numbers for the rules and writes back those that differ,
 * while story flags are read from the live state.
 */
#include "state/SaveNumbers.h"

#include "state/SaveSys.h"

rules::Numbers NumbersOf(const SaveSys& s) {
  rules::Numbers n;
  n.hp = s.i_hp;
  n.at = s.i_at;
  n.df = s.i_df;
  n.gold = s.i_gold;
  n.yk = s.i_yellowKeyNum;
  n.bk = s.i_blueKeyNum;
  n.rk = s.i_redKeyNum;
  n.du = s.i_duNum;
  n.jieDu = s.i_jieDuNum;
  n.fanZhuan = s.i_fanZhuanNum;
  n.xinRen = s.i_xinRenNum;
  n.leader = s.i_leaderIndex;
  return n;
}

void StoreNumbers(SaveSys& s, const rules::Numbers& n) {
  // Compared with the counter as it stands now: if hp is 500, n.hp is 450 and the rest match, only
  // setHpNum runs.
  if (n.hp != s.i_hp) s.setHpNum(n.hp);
  if (n.at != s.i_at) s.setAtNum(n.at);
  if (n.df != s.i_df) s.setDfNum(n.df);
  if (n.gold != s.i_gold) s.setGoldNum(n.gold);
  if (n.yk != s.i_yellowKeyNum) s.setYellowKeyNum(n.yk);
  if (n.bk != s.i_blueKeyNum) s.setBlueKeyNum(n.bk);
  if (n.rk != s.i_redKeyNum) s.setRedKeyNum(n.rk);
  if (n.jieDu != s.i_jieDuNum) s.setJieDuNum(n.jieDu);
  if (n.fanZhuan != s.i_fanZhuanNum) s.setFanZhuanNum(n.fanZhuan);
  if (n.xinRen != s.i_xinRenNum) s.setXinRenNum(n.xinRen);
  if (n.du != s.i_duNum) s.setDuNum(n.du);
}

// Looked up at each call, so a flag set later is seen; s_ is a reference and must outlive this
// object.
int SaveFlags::Story(int id) const { return s_.getStoryDate(id); }
