#include "rules/TableFacts.h"

#include <algorithm>
#include <set>

#include "rules/Climb.h"
#include "rules/Ids.h"
#include "rules/Items.h"
#include "rules/Leaders.h"
#include "rules/Monsters.h"
#include "rules/Stores.h"
#include "rules/Story.h"

namespace rules {

::TableFacts CheckFacts() {
  ::TableFacts f;
  f.heroObj = ids::obj::Hero;
  f.freeGoldObj = ids::obj::FreeGoldNpc;
  for (const EndEvent& e : EndEvents()) {
    if (e.teleporter != 0) {
      f.storyJumpPage = e.page;
      f.storyJumpRow = e.teleporter;
    }
    if (e.battle.x >= 0) f.storyBattles.push_back({e.page, e.battle.floor, e.battle.x, e.battle.y});
  }
  f.climb.assign(kClimb.begin(), kClimb.end());
  // Every object whose effect the rules attach to its id when it is stepped
  // on: the pickups, the doors, the hero's marker, the stone door, the
  // scalding tile and the end gate.
  std::set<int> fixed = {ids::obj::YellowDoor, ids::obj::BlueDoor, ids::obj::RedDoor, ids::obj::Hero,
                         ids::obj::StoneDoor,  ids::obj::TangJiao, ids::obj::EndGate};
  std::set<int> flags;
  for (const ItemDef& i : Items()) {
    fixed.insert(i.id);
    if (i.flag != 0) flags.insert(i.flag);
  }
  f.fixedObjects.assign(fixed.begin(), fixed.end());
  f.itemFlags.assign(flags.begin(), flags.end());
  // A whole tower places each of them somewhere, and the free-gold
  // character: a rule no floor can meet is a rule nobody has played.
  fixed.insert(ids::obj::FreeGoldNpc);
  f.placedObjects.assign(fixed.begin(), fixed.end());
  // The pages a whole tower must hold: those a rule opens or reacts to,
  // and those whose reading is a flag a rule reads. A companion announced by
  // either of two pages is checked apart (joinPages).
  std::set<int> pages = {ids::page::CunningFled,      ids::page::FreeGoldReady,
                         ids::page::FreeGoldWait,     ids::page::ComputedFollowUp,
                         ids::page::ComputedFollowUpNext, ids::page::ComputedFollowUpCondition,
                         StoryFlag::WhiteHorse,       StoryFlag::Monster19Fled,
                         StoryFlag::Monster50Fled,    StoryFlag::RedDoorStory};
  for (const LeaderDef& l : Leaders()) {
    if (l.joinPages[1] != 0) f.joinPages.emplace_back(l.joinPages[0], l.joinPages[1]);
    pages.insert(l.joinedFlag);
  }
  const auto paired = [&](int page) {
    return std::any_of(f.joinPages.begin(), f.joinPages.end(),
                       [page](const auto& p) { return p.first == page || p.second == page; });
  };
  for (const EndEvent& e : EndEvents()) {
    if (!paired(e.page)) pages.insert(e.page);
  }
  for (const ClearedStory& c : ClearedStories()) pages.insert(c.story);
  f.fixedPages.assign(pages.begin(), pages.end());
  for (const HiddenMonster& h : MirrorHidden()) f.mirror.push_back({h.floor, h.x, h.y, h.marker, h.shownObj});
  std::set<int> monsters(std::begin(ids::monster::Followers), std::end(ids::monster::Followers));
  monsters.insert({ids::monster::Patrol, ids::monster::FleesOnceA, ids::monster::FleesOnceB,
                   ids::monster::TrustWeakened});
  f.fixedMonsters.assign(monsters.begin(), monsters.end());
  f.followUpMapChange = ids::row::Floor9MapChange;
  f.followUpFloor = ids::cell::Floor9Foe.floor;
  f.followUpX = ids::cell::Floor9Foe.x;
  f.followUpY = ids::cell::Floor9Foe.y;
  for (const FloorPrice& p : kFloorPrices) f.storeFloors.push_back(p.floor);
  f.patrolMonster = ids::monster::Patrol;
  std::set<int> patrol;
  for (const PatrolFloor& p : PatrolFloors()) patrol.insert(std::begin(p.floors), std::end(p.floors));
  f.patrolFloors.assign(patrol.begin(), patrol.end());
  return f;
}

}  // namespace rules
