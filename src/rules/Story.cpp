/*
 * Answers the story questions the game asks while it runs: what a number row changes, which page
 * comes next, whether a trigger fires, what a conversation's last page does and which pages a
 * cleared floor tells. Apart from the two Apply functions, which add to the hero's numbers, the
 * functions only report and leave the acting to the caller. The end events are built once from the
 * leaders' rows and a few fixed pages, sorted by page, and then found by binary search.
 */
#include "rules/Story.h"

#include <algorithm>
#include <vector>

#include "rules/Leaders.h"

namespace rules {

Field NumChangeField(int changeType) {
  switch (changeType) {
    case 1: return Field::Hp;
    case 2: return Field::At;
    case 3: return Field::Df;
    case kGoldChange: return Field::Gold;
    case 5: return Field::YellowKey;
    case 6: return Field::BlueKey;
    case 7: return Field::RedKey;
    case 9: return Field::XinRen;
    default: return Field::None;
  }
}

void ApplyNumChange(Numbers& n, const CfgNumChange& row) { Add(n, NumChangeField(row.changeType), row.changeNum); }

bool Affordable(const Numbers& n, const CfgNumChange& row) {
  // The sum is taken in 64 bits so that it cannot overflow. With 30 gold, a change of -30 leaves 0
  // and passes, while -50 gives -20 and is refused.
  return row.changeType != kGoldChange || int64_t{n.gold} + row.changeNum >= 0;
}

std::string ChainFault(const char* table, const ChainEnd& end) {
  switch (end.kind) {
    case ChainEnd::NoRow:
      return std::string(table) + ": no row " + std::to_string(end.id) + ", the chain stops there";
    case ChainEnd::Loop:
      return std::string(table) + ": the chain comes back to row " + std::to_string(end.id) + ", it stops there";
    // Done and Stopped both end here: a visitor that breaks off the walk is not a fault in the
    // table.
    default:
      return {};
  }
}

int NextPage(const CfgStory& page, const Flags& flags) {
  // This page's own nextStoryId is ignored; a story flag decides whether a page follows or the
  // conversation ends.
  if (page.Id == ids::page::ComputedFollowUp) {
    return flags.Set(ids::page::ComputedFollowUpCondition) ? ids::page::ComputedFollowUpNext : 0;
  }
  return page.nextStoryId;
}

bool TriggerPasses(const CfgStoryTrigger& row, const Flags& flags) {
  // A switch of 0 sets no condition. A row with switchOn 14 and switchOff 67 fires only while flag
  // 14 is 1 and flag 67 is not.
  const bool on = row.switchOn == 0 || flags.Story(row.switchOn) == 1;
  const bool off = row.switchOff == 0 || flags.Story(row.switchOff) != 1;
  return on && off;
}

bool ChoiceNeedsAntidote(int selectId, int answer) { return answer == 1 && selectId == ids::AntidoteSelect; }

namespace {

constexpr Numbers AtGain(int v) {
  Numbers n{};
  n.hp = 0, n.at = v, n.df = 0;
  return n;
}

// The events of the pages that are not a leader joining (those come from
// the leaders' rows).
std::vector<EndEvent> BuildEndEvents() {
  std::vector<EndEvent> events;
  for (int i = 0; i < kLeaderCount; ++i) {
    const LeaderDef& l = Leaders()[static_cast<size_t>(i)];
    for (const int page : l.joinPages) {
      // A 0 is an empty slot, not a page. A leader with two pages gets the same gain and prompt on
      // both.
      if (page == 0) continue;
      EndEvent e;
      e.page = page;
      e.gain = l.joinGain;
      e.prompt = l.joinPrompt;
      e.important = l.joinImportant;
      events.push_back(e);
    }
  }
  {
    EndEvent e;
    e.page = 49;
    e.battle = ids::cell::Page49Battle;
    events.push_back(e);
  }
  {
    EndEvent e;
    e.page = 78;
    e.setFlag = StoryFlag::DemonMirror;
    e.prompt = "获得照妖镜，可点击右边道具栏使用，查看当前楼层怪物信息";
    e.important = true;
    events.push_back(e);
  }
  {
    EndEvent e;
    e.page = 110;
    e.prompt = "获得白龙马，唐僧领队时额外获得移动速度提升效果！";
    events.push_back(e);
  }
  {
    EndEvent e;
    e.page = 113;
    e.gain = AtGain(20);
    e.prompt = "获得小白龙的祝福，攻击+20！";
    events.push_back(e);
  }
  {
    EndEvent e;
    e.page = 176;
    e.battle = ids::cell::Page176Battle;
    events.push_back(e);
  }
  // Ending 0 is a real ending, which is why EndEvent uses -1 for none.
  for (const auto& [page, ending] : {std::pair{250, 0}, std::pair{280, 1}}) {
    EndEvent e;
    e.page = page;
    e.ending = ending;
    events.push_back(e);
  }
  {
    EndEvent e;
    e.page = 283;
    e.teleporter = ids::row::ReturnTeleporter;
    events.push_back(e);
  }
  {
    EndEvent e;
    e.page = ids::page::FreeGoldReady;
    e.confirm = 3;  // Confirm_04: free gold for an advert
    events.push_back(e);
  }
  // EndEventOf searches by halves and needs this order. Keep one event per page, since the lookup
  // returns a single event and a second one for that page would go unseen.
  std::sort(events.begin(), events.end(), [](const EndEvent& a, const EndEvent& b) { return a.page < b.page; });
  return events;
}

const std::vector<EndEvent>& Events() {
  // Built on the first call and not changed afterwards, so the spans and pointers handed out stay
  // valid.
  static const std::vector<EndEvent> events = BuildEndEvents();
  return events;
}

constexpr ClearedStory kCleared[] = {
    {59, 313, 0, false}, {-7, 314, 1, false}, {65, 322, 0, false},
    {-1, 323, 0, false}, {-4, 315, 0, true},  {0, 328, 0, false},
};

}  // namespace

std::span<const EndEvent> EndEvents() { return Events(); }

const EndEvent* EndEventOf(int page) {
  const auto& events = Events();
  // The search stops at the first page not below the one asked for, so asking for 100 can land on
  // 110; the equality test turns that into null.
  const auto it = std::lower_bound(events.begin(), events.end(), page,
                                   [](const EndEvent& e, int p) { return e.page < p; });
  return it != events.end() && it->page == page ? &*it : nullptr;
}

// Only hp, at and df are read; gold or keys put in a gain would be lost.
void ApplyEndEvent(Numbers& n, const EndEvent& e) {
  const Numbers& g = e.gain;
  n.hp = safe_int::Add(n.hp, g.hp);
  n.at = safe_int::Add(n.at, g.at);
  n.df = safe_int::Add(n.df, g.df);
}

std::span<const ClearedStory> ClearedStories() { return kCleared; }

// ClearedStoriesNow writes at most one entry per row without a bounds check, so the table must fit
// the array.
static_assert(std::size(kCleared) <= kMaxClearedStories);

Pages ClearedStoriesNow(int floor, const Floor& f, const Flags& flags) {
  Pages out;
  for (const ClearedStory& c : kCleared) {
    if (floor != c.floor) continue;
    const ids::FloorCell door = ids::cell::RedDoorStory;
    // The count must match exactly: the row of floor -7 holds with one monster left, but not with
    // none.
    const bool holds = c.byRedDoor ? f.IdAt(door.x, door.y) == 0 : f.MonsterCount() == c.monstersLeft;
    if (holds && flags.Story(c.story) == 0) out.page[out.count++] = c.story;
  }
  return out;
}

}  // namespace rules
