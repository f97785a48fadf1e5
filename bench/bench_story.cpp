// A conversation's cost: one tap on a page that changes numbers and cells.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "BenchGame.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "app/GameRoot.h"
#include "state/SaveSys.h"
#include "story/StorySys.h"
#include "story/StoryWnd.h"

namespace fs = std::filesystem;

namespace {

// Floor 1, open, a row on every cell; page 1 runs five number links and
// five map links, each putting a wall on the top row.
std::string WriteTower() {
  const fs::path root = fs::temp_directory_path() / ("pilgrim-bench-story-" + std::to_string(::getpid()));
  fs::create_directories(root / "ResCfgs");
  std::ostringstream map, nums, changes;
  int id = 1;
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 11; ++x) {
      map << "<r id=\"" << id++ << "\"><floor>1</floor><posX>" << x << "</posX><posY>" << y << "</posY><objId>"
          << (x == 5 && y == 5 ? 35 : 0) << "</objId><landId>1</landId></r>\n";
    }
  }
  for (int i = 1; i <= 5; ++i) {
    nums << "<r id=\"" << i << "\"><changeType>" << i << "</changeType><changeNum>1</changeNum><nextChangeId>"
         << (i < 5 ? i + 1 : 0) << "</nextChangeId></r>\n";
    changes << "<r id=\"" << i << "\"><floor>1</floor><posX>" << i << "</posX><posY>10</posY><old_ObjId>0</old_ObjId>"
            << "<new_ObjId>2</new_ObjId><nextMapChangId>" << (i < 5 ? i + 1 : 0) << "</nextMapChangId></r>\n";
  }
  const auto write = [&](const std::string& name, const std::string& rows) {
    std::ofstream(root / "ResCfgs" / (name + ".xml")) << "<root>\n" << rows << "</root>\n";
  };
  write("mapObj",
        "<o id=\"1\"><type>1</type><prefab>land</prefab><width>1</width><height>1</height></o>"
        "<o id=\"2\"><type>2</type><prefab>wall</prefab><width>1</width><height>1</height></o>"
        "<o id=\"35\"><type>0</type><prefab>tangsheng_01</prefab><width>1</width><height>1</height></o>");
  write("map", map.str());
  write("numChange", nums.str());
  write("mapchange", changes.str());
  write("story",
        "<r id=\"1\"><speakerId>35</speakerId><words>贫僧路过此地。</words><numChangeId>1</numChangeId>"
        "<mapChangeId>1</mapChangeId><nextStoryId>0</nextStoryId><selectId>0</selectId></r>\n");
  for (const char* name : {"teleporter", "select", "monster", "storyTrigger", "wallTrigger", "fenceTrigger"}) {
    write(name, "");
  }
  return root.string();
}

void BM_StoryPageTap(benchmark::State& state) {
  static const std::string tower = WriteTower();
  BenchGame game(tower);
  eng::Engine& engine = *game.engine;
  StoryWnd& wnd = *StorySys::Instance->storyWnd;
  for (auto _ : state) {
    state.PauseTiming();
    // The same five cells each time, so the change list does not grow.
    MapSys::Instance->changeDate.clear();
    StorySys::Instance->showStory(1);
    state.ResumeTiming();
    wnd.go.Click();
    engine.Frame(eng::InputFrame{});  // the scene load, the rebuilt floor, its first frame
  }
  if (MapController::Instance == nullptr || MapController::Instance->getMapObjId(1, 5, 10) != 2) {
    state.SkipWithError("the page's map chain did not reach the floor");
  }
}
BENCHMARK(BM_StoryPageTap)->Unit(benchmark::kMicrosecond);

}  // namespace
