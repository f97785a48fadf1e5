/*
 * Holds the leader table and the rules for passing the lead on. A switch runs in a fixed order:
 * CanLead tests it without changing anything, MoveLead then shifts the bonus, and the caller
 * stores the new leader last, because both functions read the old one from the Numbers.
 */
#include "rules/Leaders.h"

#include "rules/StoryFlags.h"

namespace rules {

namespace {

// Attack and defence are zeroed by hand because Numbers starts them from its own defaults; fields
// not named here keep theirs.
constexpr Numbers Hp(int v) {
  Numbers n{};
  n.hp = v, n.at = 0, n.df = 0;
  return n;
}
constexpr Numbers None() { return Hp(0); }

// A row's position is the leader index, which kRider (0) and kBargainer (3) rely on, so a new row
// belongs at the end.
const LeaderDef kLeaders[] = {
    {"唐僧", 0, StoryFlag::TangSengJoined, Field::Hp, 1000, nullptr, "血量不足1000，无法切换领队", nullptr, {3, 0}, Hp(1000), "观音菩萨赐你一千生命：唐僧领队时生命+1000，换别人领队时减去", true,
     "Img/UI/jue_tang", "Img/UI/jue_tang_hui", "Img/MapObj/tangsheng_01",
     {"Img/MapObj/tangsheng_02", "Img/MapObj/tangsheng_01", "Img/MapObj/tangsheng_03", "Img/MapObj/tangsheng_04"},
     "Img/UI/jue_bai", "Img/MapObj/bailong01",
     {"Img/MapObj/bailong02", "Img/MapObj/bailong01", "Img/MapObj/bailong03", "Img/MapObj/bailong04"}},
    {"孙悟空", StoryFlag::WuKongJoined, StoryFlag::WuKongJoined, Field::At, 25, nullptr, "攻击不足25，无法切换领队", "孙悟空领队尚未解锁，无法切换",
     {18, 19}, None(),
     "孙悟空加入队伍，可滑动左上角角色头像切换领队，切换孙悟空领队可获得攻击+25效果，快去试试吧！", true,
     "Img/UI/jue_wu", "Img/UI/jue_wu_hui", "Img/MapObj/wukong01",
     {"Img/MapObj/wukong02", "Img/MapObj/wukong01", "Img/MapObj/wukong03", "Img/MapObj/wukong04"}, nullptr, nullptr,
     {}},
    {"猪八戒", StoryFlag::ZhuBaJieJoined, StoryFlag::ZhuBaJieJoined, Field::Df, 20, nullptr, "防御不足20，无法切换领队", "猪八戒领队尚未解锁，无法切换",
     {80, 123}, None(),
     "猪八戒加入队伍，可滑动左上角角色头像切换领队，切换猪八戒领队可获得防御+20效果，快去试试吧！", true,
     "Img/UI/jue_zhu", "Img/UI/jue_zhu_hui", "Img/MapObj/zhubajie01",
     {"Img/MapObj/zhubajie02", "Img/MapObj/zhubajie01", "Img/MapObj/zhubajie03", "Img/MapObj/zhubajie04"}, nullptr,
     nullptr, {}},
    {"沙僧", StoryFlag::ShaSengJoined, StoryFlag::ShaSengJoined, Field::None, 0, "商店八折", nullptr, "沙僧领队尚未解锁，无法切换", {136, 138}, None(),
     "沙僧加入队伍，可滑动左上角角色头像切换领队，切换沙僧领队可获得地图商店八折购买属性效果，快去试试吧！", true,
     "Img/UI/jue_sha", "Img/UI/jue_sha_hui", "Img/MapObj/shaseng01",
     {"Img/MapObj/shaseng02", "Img/MapObj/shaseng01", "Img/MapObj/shaseng03", "Img/MapObj/shaseng04"}, nullptr,
     nullptr, {}},
};

// LeaderOf checks an index against kLeaderCount alone, so a table of another length would be
// misread or cut short.
static_assert(std::size(kLeaders) == kLeaderCount, "kLeaderCount counts the rows of kLeaders");

}  // namespace

std::span<const LeaderDef> Leaders() { return kLeaders; }

const LeaderDef* LeaderOf(int index) { return index >= 0 && index < kLeaderCount ? &kLeaders[index] : nullptr; }

// Set is called on const flags: it asks about the horse and raises nothing.
bool Rides(int leader, const Flags& flags) { return leader == kRider && flags.Set(StoryFlag::WhiteHorse); }

// Both refusals are worked out, so one call can return the two together. A target outside the
// table fails with neither text set.
LeadTest CanLead(const Numbers& n, const Flags& flags, int target) {
  LeadTest t;
  if (const LeaderDef* cur = LeaderOf(n.leader); cur != nullptr && cur->bonus != Field::None) {
    if (ValueOf(n, cur->bonus) < cur->bonusAmount) t.refusal = cur->refusal;
  }
  const LeaderDef* to = LeaderOf(target);
  if (to != nullptr && to->unlockFlag != 0 && flags.Story(to->unlockFlag) == 0) t.lockedRefusal = to->lockedRefusal;
  t.ok = to != nullptr && t.refusal == nullptr && t.lockedRefusal == nullptr;
  return t;
}

// Does no checking, so CanLead must have passed first. From leader 1 to leader 2, attack 30 drops
// to 5 and defence rises by 20. The amount is widened before it is negated.
void MoveLead(Numbers& n, int target) {
  if (const LeaderDef* cur = LeaderOf(n.leader)) Add(n, cur->bonus, -int64_t{cur->bonusAmount});
  if (const LeaderDef* to = LeaderOf(target)) Add(n, to->bonus, to->bonusAmount);
}

std::string LeadWords(const LeaderDef& l, bool taken) {
  // A numeric bonus takes precedence; a perk is worded only for a row without one.
  if (l.bonus != Field::None && l.bonusAmount != 0) {
    return std::string(FieldLabel(l.bonus)) + (taken ? "-" : "+") + std::to_string(l.bonusAmount);
  }
  if (l.perk == nullptr) return {};
  return taken ? std::string(l.perk) + "结束" : std::string(l.perk);
}

}  // namespace rules
