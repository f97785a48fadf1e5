// The end of one step: its special attacks and the arrival on what lies
// there, with the harm of the map at its worst around the hero.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "config/ResSvc.h"
#include "BenchGame.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "map/HurtEffects.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "map/RoleController.h"
#include "app/GameRoot.h"
#include "state/SaveSys.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGuard = 50, kRanged = 51, kKey = 22;

// Floor 1: the hero at (5, 5) with a door guard on each side and a ranged
// monster two cells out in each direction.
std::string WriteTower() {
  const fs::path root = fs::temp_directory_path() / ("pilgrim-bench-step-" + std::to_string(::getpid()));
  fs::create_directories(root / "ResCfgs");
  std::ostringstream map;
  int id = 1;
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 11; ++x) {
      int obj = 0;
      const int dx = x - 5, dy = y - 5;
      if (dx == 0 && dy == 0) obj = 35;
      if ((dx == 0) != (dy == 0) && std::abs(dx + dy) == 1) obj = kGuard;
      if ((dx == 0) != (dy == 0) && std::abs(dx + dy) == 2) obj = kRanged;
      map << "<r id=\"" << id++ << "\"><floor>1</floor><posX>" << x << "</posX><posY>" << y << "</posY><objId>"
          << obj << "</objId><landId>1</landId></r>\n";
    }
  }
  const auto write = [&](const std::string& name, const std::string& rows) {
    std::ofstream(root / "ResCfgs" / (name + ".xml")) << "<root>\n" << rows << "</root>\n";
  };
  const auto obj = [](int id, int type, const char* prefab) {
    return "<o id=\"" + std::to_string(id) + "\"><type>" + std::to_string(type) + "</type><prefab>" + prefab +
           "</prefab><width>1</width><height>1</height></o>";
  };
  write("mapObj", obj(1, 1, "land") + obj(35, 0, "tangsheng_01") + obj(kGuard, 3, "m_doorgod") +
                      obj(kRanged, 3, "m_archer") + obj(kKey, 0, "key_yellow"));
  write("monster",
        "<m id=\"1\"><mapObjId>50</mapObjId><hp>1</hp><at>1</at><df>1</df><skillId>9</skillId></m>"
        "<m id=\"3\"><mapObjId>51</mapObjId><hp>1</hp><at>1</at><df>1</df><skillId>8</skillId></m>");
  write("map", map.str());
  for (const char* name : {"teleporter", "story", "mapchange", "numChange", "select", "storyTrigger", "wallTrigger",
                           "fenceTrigger"}) {
    write(name, "");
  }
  return root.string();
}

void BM_StepResolve(benchmark::State& state) {
  static const std::string tower = WriteTower();
  BenchGame game(tower);
  eng::Engine& engine = *game.engine;
  MapController& mc = *MapController::Instance;
  RoleController& hero = *RoleController::Instance;
  SaveSys& save = *SaveSys::Instance;
  auto key = std::make_shared<CfgMap>();
  key->floor = 1;
  key->posX = 5;
  key->posY = 5;
  key->upObj = ResSvc::Instance->GetMapObjCfg(kKey);

  for (auto _ : state) {
    state.PauseTiming();
    for (LiveHurt h : LiveHurts()) h.obj.Destroy();
    MapSys::Instance->changeDate.clear();
    mc.addMapObj(key);
    save.setHpNum(1 << 30);
    state.ResumeTiming();
    // What the end of the step does once the hero has reached (5, 5).
    save.setHeroPos({5, 5});
    mc.removeOneWalkPath();
    hero.checkSpecialAttack();
    hero.enterMapObject({5, 5, 0});
  }
  if (save.i_yellowKeyNum != static_cast<int>(state.iterations())) state.SkipWithError("the key was not taken");
}
BENCHMARK(BM_StepResolve);

}  // namespace
