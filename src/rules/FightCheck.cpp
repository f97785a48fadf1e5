#include "rules/FightCheck.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "rules/Items.h"
#include "rules/Leaders.h"
#include "rules/Monsters.h"
#include "rules/Stores.h"
#include "rules/Story.h"

namespace rules {

namespace {

constexpr int64_t kCap = int64_t{1} << 40;  // beyond any int, far from overflow

int64_t Capped(int64_t v) { return std::clamp<int64_t>(v, -kCap, kCap); }

// A bound on what the tower can give: every object of every floor taken,
// every number change paid out once, the best leader's bonus, and every
// coin spent on attack at the cheapest price any floor asks. No hero can
// have more, so a monster this hero cannot finish in time, none can.
struct Strongest {
  int64_t at = Numbers{}.at;
  int64_t gold = Numbers{}.gold;
  int64_t trust = Numbers{}.xinRen;
};

}  // namespace

std::vector<TableNote> LongFights(const ResSvc& res, int maxExchanges) {
  // Where each monster object stands (a floor of it is enough for the
  // numbers it is fought with).
  std::map<int, int> floorOf;  // map object -> a floor it stands on
  std::map<int, int64_t> standing;  // map object -> how many stand
  Strongest hero;
  const auto place = [&](int objId, int floor) {
    floorOf.try_emplace(objId, floor);
    standing[objId] = Capped(standing[objId] + 1);
    if (const ItemDef* item = ItemOf(objId)) {
      hero.at = Capped(hero.at + std::max(0, item->gain.at));
      hero.gold = Capped(hero.gold + std::max(0, item->gain.gold));
      hero.trust = Capped(hero.trust + std::max(0, item->gain.xinRen));
    }
  };
  for (const auto& c : res.mapCfgDic) {
    if (c->upObj) place(c->upObj->Id, c->floor);
  }
  for (const auto& r : res.mapChangeCfgDic) {
    if (r->new_ObjId != 0) place(r->new_ObjId, r->floor);
  }
  for (const auto& r : res.numChangeCfgDic) {
    const int64_t gain = std::max(0, r->changeNum);
    switch (NumChangeField(r->changeType)) {
      case Field::At: hero.at = Capped(hero.at + gain); break;
      case Field::Gold: hero.gold = Capped(hero.gold + gain); break;
      case Field::XinRen: hero.trust = Capped(hero.trust + gain); break;
      default: break;
    }
  }
  int64_t leaderAt = 0;
  for (const LeaderDef& l : Leaders()) {
    if (l.bonus == Field::At) leaderAt = std::max<int64_t>(leaderAt, l.bonusAmount);
  }
  hero.at = Capped(hero.at + leaderAt);
  const int trust = static_cast<int>(std::clamp<int64_t>(hero.trust, INT32_MIN, INT32_MAX));
  // The monsters' gold, with their numbers as fought where they stand.
  std::map<int, CfgMonster> fought;  // monster row -> as fought
  for (const auto& m : res.monsterCfgDic) {
    const auto at = floorOf.find(m->mapObjId);
    if (at == floorOf.end() || fought.count(m->Id)) continue;
    const CfgMonster f = MonsterAsFought(*m, at->second, trust, 1);
    fought.emplace(m->Id, f);
    hero.gold = Capped(hero.gold + std::max(0, f.dead_gold) * standing[m->mapObjId]);
  }
  int cheapest = kDefaultFloorPrice;
  for (const FloorPrice& p : kFloorPrices) cheapest = std::min(cheapest, p.price);
  for (int leader = 0; leader < kLeaderCount; ++leader) {
    cheapest = std::min(cheapest, MapStorePrice(cheapest, 0, leader));
  }
  int64_t storeAt = 0;
  for (const Good& g : kMapGoods) {
    if (g.field == Field::At) storeAt = std::max<int64_t>(storeAt, g.amount);
  }
  if (cheapest > 0) hero.at = Capped(hero.at + hero.gold / cheapest * storeAt);

  std::vector<TableNote> notes;
  for (const auto& m : res.monsterCfgDic) {
    const auto f = fought.find(m->Id);
    if (f == fought.end()) continue;
    const int64_t life = f->second.hp;
    const int64_t blow = hero.at - f->second.df;
    const int64_t exchanges = blow <= 0 ? kCap : (life + blow - 1) / blow;
    if (life <= 0 || exchanges <= maxExchanges) continue;
    std::string what = "row " + std::to_string(m->Id) + ": monster '" + m->name + "' (life " + std::to_string(life) +
                       ", defence " + std::to_string(f->second.df) + ") ";
    what += blow <= 0 ? "cannot be hurt"
                      : "takes " + std::to_string(exchanges) + " exchanges to finish, more than " +
                            std::to_string(maxExchanges) + ",";
    what += " by the strongest hero this tower's numbers can make (attack " + std::to_string(hero.at) + ")";
    notes.push_back({res.monsterCfgDic.File(), res.monsterCfgDic.LineOf(m->Id), what});
  }
  return notes;
}

}  // namespace rules
