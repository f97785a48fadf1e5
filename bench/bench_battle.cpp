// Monsters and battles: the loss estimate, the mirror's list and one exchange.
#include <benchmark/benchmark.h>

#include <climits>
#include <memory>
#include <sstream>
#include <string>

#include "battle/BattleSys.h"
#include "battle/MonsterInfoWnd.h"
#include "battle/MonsterSys.h"
#include "rules/Monsters.h"
#include "BenchGame.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "app/GameRoot.h"
#include "state/SaveSys.h"

namespace {

// The map objects of the ten kinds of monster.
constexpr int kFirstKind = 140;

// Floor 1: the hero and 30 monsters of 10 kinds, three of each, interleaved.
std::string WriteTower() {
  static test::Tower tower;
  test::FloorArt art = test::OpenFloor(1, 5, 5);
  std::ostringstream objs, monsters;
  for (int k = 0; k < 10; ++k) {
    const int obj = kFirstKind + k;
    art.more['0' + k] = obj;
    objs << "<o id=\"" << obj << "\"><type>3</type><prefab>m_slime</prefab><width>1</width><height>1</height></o>";
    monsters << "<m id=\"" << 100 + k << "\"><name>妖" << k << "</name><mapObjId>" << obj << "</mapObjId><hp>"
             << 100 + 10 * k << "</hp><at>" << 20 + k << "</at><df>" << k << "</df><skillId>" << k
             << "</skillId><dead_gold>5</dead_gold><dead_story>0</dead_story><dead_mapChange>0</dead_mapChange></m>";
  }
  int placed = 0;
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 11; ++x) {
      if (!(x == 5 && y == 5) && (x + y) % 2 == 0 && placed < 30) art.rows[10 - y][x] = static_cast<char>('0' + placed++ % 10);
    }
  }
  tower.AddFloor(art);
  tower.AddRows("mapObj", objs.str());
  tower.AddRows("monster", monsters.str());
  tower.Write();
  return tower.root();
}

struct BattleWorld : BenchGame {
  BattleWorld() : BenchGame(Tower()) {}
  static const std::string& Tower() {
    // The benchmark library can call a benchmark function several times while it settles the
    // iteration count. The static writes the folder once, and later worlds share it.
    static const std::string tower = WriteTower();
    return tower;
  }
};

void BM_KillPrice(benchmark::State& state) {
  // A million hero blows of 1 against 1 000 000 life.
  int hp = 1000000, at = 50, df = 0, heroAt = 1, heroDf = 10;
  for (auto _ : state) {
    benchmark::DoNotOptimize(hp);
    benchmark::DoNotOptimize(heroAt);
    benchmark::DoNotOptimize(rules::KillPrice(hp, at, df, heroAt, heroDf));
  }
}
BENCHMARK(BM_KillPrice);

void BM_MonsterInfoInit(benchmark::State& state) {
  BattleWorld world;
  MonsterInfoWnd& wnd = *MonsterSys::Instance->monsterInfoWnd;
  for (auto _ : state) {
    wnd.SetWndState(true);
    benchmark::DoNotOptimize(wnd.go_scrollLayer.ChildCount());
    // The rows destroyed by the next showing are released at a frame's end.
    state.PauseTiming();
    world.engine->Frame(eng::InputFrame{});
    state.ResumeTiming();
  }
  // Thirty monsters stand on the floor, but the list is expected to hold one row for each of the
  // 10 kinds.
  if (wnd.go_scrollLayer.ChildCount() != 10) state.SkipWithError("expected 10 rows");
}
BENCHMARK(BM_MonsterInfoInit)->Unit(benchmark::kMicrosecond);

void BM_BattleExchange(benchmark::State& state) {
  BattleWorld world;
  BattleWnd& wnd = *BattleSys::Instance->battleWnd;
  BattleSys::Instance->showBattle(MapController::Instance->getObjDateFormPos(1, 0, 0));  // the first kind
  // Neither side can fall: every exchange takes 1 from each.
  wnd.selfCurHp = wnd.monsterCurHp = INT_MAX;
  wnd.selfAt = wnd.monsterAt = 11;
  wnd.selfDf = wnd.monsterDf = 10;
  // Hidden, the window still writes both texts, and the continuations each
  // exchange schedules lapse unrun at the next frames instead of piling up.
  wnd.Hide();
  int n = 0;
  for (auto _ : state) {
    wnd.onceAttack();
    if (++n % 256 == 0) {
      state.PauseTiming();
      for (int i = 0; i < 8; ++i) world.engine->Frame(eng::InputFrame{});
      state.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(wnd.text_enemyLife.GetText());
}
BENCHMARK(BM_BattleExchange);

}  // namespace
