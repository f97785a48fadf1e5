// The end of one step: its special attacks and the arrival on what lies
// there, with the harm of the map at its worst around the hero.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "config/ResSvc.h"
#include "BenchGame.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "map/HurtEffects.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/RoleController.h"
#include "app/GameRoot.h"
#include "state/SaveSys.h"

namespace {

// Map object ids. The monster rows in WriteTower spell 50 and 51 out as text, so a change here
// must be made there too.
constexpr int kGuard = 50, kRanged = 51, kKey = 22;

// Floor 1: the hero at (5, 5) with a door guard on each side and a ranged
// monster two cells out in each direction.
std::string WriteTower() {
  static test::Tower tower;
  test::FloorArt art = test::OpenFloor(1, 5, 5);
  art.more = {{'G', kGuard}, {'R', kRanged}};
  for (int d : {-1, 1}) {
    art.rows[10 - 5][5 + d] = art.rows[10 - (5 + d)][5] = 'G';
    art.rows[10 - 5][5 + 2 * d] = art.rows[10 - (5 + 2 * d)][5] = 'R';
  }
  tower.AddFloor(art);
  tower.AddRows("mapObj",
                "<o id=\"50\"><type>3</type><prefab>m_doorgod</prefab><width>1</width><height>1</height></o>"
                "<o id=\"51\"><type>3</type><prefab>m_archer</prefab><width>1</width><height>1</height></o>");
  tower.AddRows("monster",
                "<m id=\"1\"><mapObjId>50</mapObjId><hp>1</hp><at>1</at><df>1</df><skillId>9</skillId></m>"
                "<m id=\"3\"><mapObjId>51</mapObjId><hp>1</hp><at>1</at><df>1</df><skillId>8</skillId></m>");
  tower.Write();
  return tower.root();
}

void BM_StepResolve(benchmark::State& state) {
  // Written once, even when the library calls this function again with more iterations; the game
  // is new each time.
  static const std::string tower = WriteTower();
  BenchGame game(tower);
  eng::Engine& engine = *game.engine;
  MapController& mc = *MapController::Instance;
  RoleController& hero = *RoleController::Instance;
  SaveSys& save = *SaveSys::Instance;
  // The key has no row in the map table; it is made by hand. Its upObj comes from the loaded
  // object table, so this has to follow the game's construction.
  auto key = std::make_shared<CfgMap>();
  key->floor = 1;
  key->posX = 5;
  key->posY = 5;
  key->upObj = ResSvc::Instance->GetMapObjCfg(kKey);

  for (auto _ : state) {
    state.PauseTiming();
    // Clears what the step before left behind, off the clock: its hurt effects and its changed
    // cells would otherwise pile up and make later steps dearer.
    for (LiveHurt h : LiveHurts()) h.obj.Destroy();
    MapSys::Instance->changeDate.clear();
    // Each step takes the key away, so it is put back under the hero before the next.
    mc.addMapObj(key);
    // 1 << 30 is 1 073 741 824 life, restored each time so that the harm never adds up over the
    // iterations.
    save.setHpNum(1 << 30);
    state.ResumeTiming();
    // What the end of the step does once the hero has reached (5, 5).
    save.setHeroPos({5, 5});
    mc.removeOneWalkPath();
    // The attacks come before the arrival, so the harm is dealt while the key still lies on the
    // cell.
    hero.checkSpecialAttack();
    hero.enterMapObject({5, 5, 0});
  }
  // One key per iteration, counted from a new game's zero; a step that failed to take its key
  // leaves the sum short.
  if (save.i_yellowKeyNum != static_cast<int>(state.iterations())) state.SkipWithError("the key was not taken");
}
BENCHMARK(BM_StepResolve);

}  // namespace
