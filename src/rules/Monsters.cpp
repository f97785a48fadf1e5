#include "rules/Monsters.h"

#include <algorithm>
#include <limits>

#include "rules/Ids.h"

namespace rules {

namespace {

// Monster 12 grows with the tower; on floors not listed it keeps its row.
constexpr PatrolFloor kPatrol[] = {
    {{6, 6, 6}, 160, 70, 19},       {{9, 10, 11}, 200, 90, 21},     {{15, 16, 16}, 400, 100, 80},
    {{18, 18, 18}, 600, 110, 90},   {{21, 21, 21}, 600, 170, 140},  {{31, 31, 31}, 1000, 250, 180},
    {{37, 37, 37}, 1100, 260, 210}, {{39, 40, 40}, 1200, 260, 210}, {{46, 46, 46}, 1300, 300, 220},
    {{51, 51, 51}, 1400, 350, 230}, {{59, 59, 59}, 1400, 360, 280}, {{65, 65, 65}, 1300, 450, 300},
};

constexpr HiddenMonster kHidden[] = {
    {12, 1, 3, 212, 77}, {13, 6, 6, 213, 177}, {15, 3, 7, 204, 188}, {54, 4, 1, 207, 48},
    {58, 4, 4, 208, 58}, {62, 4, 5, 209, 57},  {71, 5, 7, 211, 189},
};

// Trust weakens monster 75 in single precision, as the numbers have always
// been shown; a value beyond the int range is clamped instead of converted.
int Weakened(int value, int trust) {
  const float f = static_cast<float>(100 - static_cast<int64_t>(trust)) * static_cast<float>(value) / 100.0f;
  if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (f < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(f);  // truncates toward zero
}

constexpr int64_t kNever = std::numeric_limits<int64_t>::max() / 4;

}  // namespace

std::span<const PatrolFloor> PatrolFloors() { return kPatrol; }

std::span<const HiddenMonster> MirrorHidden() { return kHidden; }

bool IsFollower(int id) {
  return std::find(std::begin(ids::monster::Followers), std::end(ids::monster::Followers), id) !=
         std::end(ids::monster::Followers);
}

CfgMonster MonsterAsFought(const CfgMonster& row, int floor, int trust, int leaderCount) {
  CfgMonster m = row;
  if (m.Id == ids::monster::TrustWeakened) {
    m.hp = Weakened(row.hp, trust);
    m.at = Weakened(row.at, trust);
    m.df = Weakened(row.df, trust);
  }
  if (m.Id == ids::monster::Patrol) {
    m.dead_gold = kPatrolGold;
    for (const PatrolFloor& f : kPatrol) {
      if (std::find(std::begin(f.floors), std::end(f.floors), floor) == std::end(f.floors)) continue;
      m.hp = f.hp;
      m.at = f.at;
      m.df = f.df;
      break;
    }
  }
  const int n = leaderCount;
  if (n != 0 && row.skillId != ids::skill::Leader && IsFollower(row.Id)) {
    m.hp = safe_int::Mul(m.hp, n);
    m.at = safe_int::Mul(m.at, n);
    m.df = safe_int::Mul(m.df, n);
  }
  return m;
}

// Every hero blow but the last is answered by one monster blow, so the loss
// is (blows - 1) x the monster's blow; counted, not looped, so that a monster
// of two billion life against a blow of 1 costs no time.
int KillPrice(int mHp, int mAt, int mDf, int at, int df) {
  if (mDf >= at) return -1;
  const int64_t heroBlow = static_cast<int64_t>(at) - mDf;  // at least 1
  const int64_t rest = static_cast<int64_t>(mHp) - heroBlow;
  if (rest < 1) return 0;
  const int64_t answers = (rest + heroBlow - 1) / heroBlow;  // hero blows after the first
  const int64_t monsterBlow = std::max<int64_t>(0, static_cast<int64_t>(mAt) - df);
  // answers < 2^31 and monsterBlow < 2^32: the product fits in 64 bits.
  return safe_int::Clamp(answers * monsterBlow);
}

int AfterBlow(int life, int attack, int defence) { return AfterBlows(life, attack, defence, 1); }

int AfterBlows(int life, int attack, int defence, int64_t blows) {
  const int64_t blow = std::max<int64_t>(0, int64_t{attack} - defence);
  int64_t lost = 0, left = 0;
  if (__builtin_mul_overflow(blows, blow, &lost) || __builtin_sub_overflow(int64_t{life}, lost, &left)) {
    return INT32_MIN;
  }
  return safe_int::Clamp(left);
}

FightStart StartFight(const CfgMonster& m, const Numbers& hero, const Flags& flags) {
  FightStart s;
  s.monsterHp = m.hp;
  // Having fled once, these two come back with half their life.
  if ((m.Id == ids::monster::FleesOnceA && flags.Set(StoryFlag::Monster19Fled)) ||
      (m.Id == ids::monster::FleesOnceB && flags.Set(StoryFlag::Monster50Fled))) {
    s.monsterHp = m.hp / 2;
  }
  s.stalemate = hero.at <= m.df && m.at <= hero.df;
  s.poisons = !s.stalemate && m.skillId == ids::skill::Poison;
  return s;
}

Flights FlightsOf(const CfgMonster& m, const Flags& flags) {
  Flights f;
  if (m.skillId == ids::skill::Cunning && flags.Story(StoryFlag::NineToothRake) != 1) {
    f.way[f.count++] = {ids::page::CunningFled, m.hp / 5, true};
  }
  if (m.Id == ids::monster::FleesOnceA && flags.Story(StoryFlag::Monster19Fled) == 0) {
    f.way[f.count++] = {StoryFlag::Monster19Fled, m.hp / 2, false};
  }
  if (m.Id == ids::monster::FleesOnceB && flags.Story(StoryFlag::Monster50Fled) == 0) {
    f.way[f.count++] = {StoryFlag::Monster50Fled, m.hp / 2, false};
  }
  return f;
}

bool Flights::Any(int monsterHp) const {
  for (int i = 0; i < count; ++i) {
    if (monsterHp <= way[i].below) return true;
  }
  return false;
}

Fight ResolveFight(int hp, int at, int df, const FightStart& start, int mAt, int mDf, const Flights& flights) {
  const auto ceilDiv = [](int64_t a, int64_t b) { return (a + b - 1) / b; };
  const int mHp = start.monsterHp;
  const int64_t hb = std::max<int64_t>(0, int64_t{at} - mDf);
  const int64_t mb = std::max<int64_t>(0, int64_t{mAt} - df);
  Fight f;
  f.monsterHp = mHp;
  if (start.stalemate) {
    f.outcome = Fight::Lose;
    f.hpAfter = hp;
    return f;
  }
  // Exchange k: the hero strikes (the monster dies at kWin), the monster
  // strikes back (the hero dies at kDie), then the escape test (kEsc).
  const int64_t kWin = mHp <= 0 ? 1 : hb > 0 ? ceilDiv(mHp, hb) : kNever;
  const int64_t kDie = hp <= 0 ? 1 : mb > 0 ? ceilDiv(hp, mb) : kNever;
  int64_t kEsc = kNever;
  for (int i = 0; i < flights.count; ++i) {
    const int below = flights.way[i].below;
    int64_t k = kNever;
    if (int64_t{mHp} - hb <= below) {
      k = 1;
    } else if (hb > 0) {
      k = ceilDiv(int64_t{mHp} - below, hb);
    }
    kEsc = std::min(kEsc, k);
  }
  const auto clampK = [](int64_t k) { return static_cast<int>(std::min<int64_t>(k, std::numeric_limits<int>::max())); };
  if (kWin <= kDie && kWin <= kEsc) {
    f.outcome = Fight::Win;
    f.exchanges = clampK(kWin);
    f.hpAfter = safe_int::Add(hp, -(kWin - 1) * mb);
  } else if (kEsc < kWin && kEsc < kDie) {
    f.outcome = Fight::Escape;
    f.exchanges = clampK(kEsc);
    f.hpAfter = hp;
  } else {
    f.outcome = Fight::Lose;
    f.exchanges = clampK(kDie);
    f.hpAfter = safe_int::Add(hp, -kDie * mb);
  }
  f.monsterHp = f.outcome == Fight::Win ? 0 : AfterBlows(mHp, at, mDf, f.exchanges);
  return f;
}

Defeat DefeatOf(const CfgMonster* row, const CfgMonster* fought, int floor, int x, int y) {
  Defeat d;
  if (row != nullptr) {
    d.mapChange = row->dead_mapChange;
    d.story = row->dead_story;
    d.leaderFell = row->skillId == ids::skill::Leader;
  }
  if (fought != nullptr) d.gold = fought->dead_gold;
  const ids::FloorCell c = ids::cell::Floor9Foe;
  if (floor == c.floor && x == c.x && y == c.y) d.thenMapChange = ids::row::Floor9MapChange;
  return d;
}

}  // namespace rules
