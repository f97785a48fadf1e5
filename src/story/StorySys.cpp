/*
 * Turns story ids into effects: a page id opens one of two dialogue windows, and a change id walks
 * a chain of table rows that alters the save's numbers or the map's cells. The dialogue windows
 * call back in here as pages are tapped, so a conversation alternates between StoryWnd and this
 * service. Numbers are read from and written to SaveSys, and InitSys must run before anything
 * reaches the service through Instance.
 */
#include "story/StorySys.h"

#include <memory>
#include <string>

#include "config/ResSvc.h"
#include "engine/Engine.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "rules/Story.h"
#include "state/SaveNumbers.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StoryWnd.h"

StorySys* StorySys::Instance = nullptr;

namespace {

// A chain that breaks the tables' promise stops where it breaks, with one
// log line; the links already run stay applied.
template <class Row, class Next, class Visit>
void WalkChain(const CfgTable<Row>& table, const char* tableName, int first, Next next, Visit visit) {
  const rules::ChainEnd end = rules::WalkChain(table, first, next, visit);
  if (const std::string fault = rules::ChainFault(tableName, end); !fault.empty()) eng::E().Log(fault);
}

}  // namespace

// Clears the pointer only if it still refers to this object, so destroying an older service leaves
// a newer one reachable.
StorySys::~StorySys() {
  if (Instance == this) Instance = nullptr;
}

void StorySys::InitSys() { Instance = this; }

void StorySys::ShowIn(StoryWnd* wnd, int storyId) {
  // An empty dialogue would block the map with nothing to tap past.
  if (!ResSvc::Instance->GetStoryCfg(storyId)) {
    eng::E().Log("ResCfgs/story: no row " + std::to_string(storyId) + ", nothing shown");
    return;
  }
  // Tested before the signal, so listeners hear of no opening when there is no window to show.
  if (wnd == nullptr) return;
  storyOpening.Emit();
  wnd->SetWndState(true);
  wnd->setStoryId(storyId);
}

void StorySys::showStory(int storyId) { ShowIn(storyWnd, storyId); }

void StorySys::showStoryRight(int storyId) { ShowIn(storyWndRight, storyId); }

void StorySys::checkStoryTrigger(int floor, int posX, int posY) {
  const CfgStoryTrigger* row =
      rules::PickStoryTrigger(ResSvc::Instance->StoryTriggerCfgDic, floor, posX, posY, SaveFlags(*SaveSys::Instance));
  if (row != nullptr) showStory(row->storyId);
}

void StorySys::checkMapChange(int mapChangeId) {
  ResSvc* res = ResSvc::Instance;
  WalkChain(
      res->mapChangeCfgDic, "ResCfgs/mapchange", mapChangeId, [](const CfgMapChange& r) { return r.nextMapChangId; },
      [res](const CfgMapChange& row) {
        auto oldCell = std::make_shared<CfgMap>();
        oldCell->floor = row.floor;
        oldCell->posX = row.posX;
        oldCell->posY = row.posY;
        oldCell->upObj = res->GetMapObjCfg(row.old_ObjId);
        // Copied from the old cell, so the two differ only in upObj.
        auto newCell = std::make_shared<CfgMap>(*oldCell);
        newCell->upObj = res->GetMapObjCfg(row.new_ObjId);
        if (MapController::Instance != nullptr) {
          MapController::Instance->MapObjChange(oldCell, newCell);
        } else {
          // No floor is built: the change waits in the list for its floor.
          MapSys::Instance->changeDate.push_back(newCell);
        }
        return true;
      });
}

void StorySys::checkNumChange(int numChangeId) {
  SaveSys* s = SaveSys::Instance;
  WalkChain(
      ResSvc::Instance->numChangeCfgDic, "ResCfgs/numChange", numChangeId,
      [](const CfgNumChange& r) { return r.nextChangeId; },
      [s](const CfgNumChange& row) {
        // Read afresh and stored for each row, so a later link works on what the earlier ones
        // left.
        rules::Numbers n = NumbersOf(*s);
        rules::ApplyNumChange(n, row);
        StoreNumbers(*s, n);
        return true;
      });
}

// Tests this one row, not the links after it; an id without a row counts as affordable and gives
// 0.
int StorySys::checkOnce(int numChangeId) const {
  const auto row = ResSvc::Instance->GetNumChangeCfg(numChangeId);
  return row && !rules::Affordable(NumbersOf(*SaveSys::Instance), *row) ? -1 : 0;
}

// Judges the chain from its first id without applying it. StoryWnd asks this before
// checkNumChange, which does not ask it itself.
int StorySys::checkNumChangeEnough(int firstNumChangeId) const {
  return rules::ChainAffordable(ResSvc::Instance->numChangeCfgDic, firstNumChangeId, NumbersOf(*SaveSys::Instance))
             ? 0
             : -1;
}

void StorySys::checkNumChangeEnoughTiShi(int checkNum) {
  if (checkNum == -1) MapSys::Instance->showTiShi("金币不足");
}

void StorySys::showStartWnd(bool isShow) { startWnd->SetWndState(isShow); }

void StorySys::showEndWnd(bool isShow, int endIndex) {
  // The index is set even when hiding, which also rewrites the summary from the current save.
  endWnd->SetWndState(isShow);
  endWnd->setEndIndex(endIndex);
}
