// A conversation's cost: one tap on a page that changes numbers and cells.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "BenchGame.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessPlatform.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "app/GameRoot.h"
#include "state/SaveSys.h"
#include "story/StorySys.h"
#include "story/StoryWnd.h"

namespace {

// Floor 1, open, a row on every cell; page 1 runs five number links and
// five map links, each putting a wall on the top row.
std::string WriteTower() {
  static test::Tower tower;
  tower.AddFloor(test::OpenFloor(1, 5, 5));
  std::ostringstream nums, changes;
  for (int i = 1; i <= 5; ++i) {
    nums << "<r id=\"" << i << "\"><changeType>" << i << "</changeType><changeNum>1</changeNum><nextChangeId>"
         << (i < 5 ? i + 1 : 0) << "</nextChangeId></r>\n";
    changes << "<r id=\"" << i << "\"><floor>1</floor><posX>" << i << "</posX><posY>10</posY><old_ObjId>0</old_ObjId>"
            << "<new_ObjId>" << test::kWall << "</new_ObjId><nextMapChangId>" << (i < 5 ? i + 1 : 0)
            << "</nextMapChangId></r>\n";
  }
  tower.AddRows("numChange", nums.str());
  tower.AddRows("mapchange", changes.str());
  tower.AddRows("story",
                "<r id=\"1\"><speakerId>35</speakerId><words>贫僧路过此地。</words><numChangeId>1</numChangeId>"
                "<mapChangeId>1</mapChangeId><nextStoryId>0</nextStoryId><selectId>0</selectId></r>\n");
  tower.Write();
  return tower.root();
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
