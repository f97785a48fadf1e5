#include "story/StorySys.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "config/ResSvc.h"
#include "engine/Engine.h"
#include "map/MapController.h"
#include "map/MapSys.h"
#include "rules/SafeInt.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StoryWnd.h"

StorySys* StorySys::Instance = nullptr;

namespace {

constexpr int kGoldType = 4;

// Walks a chain of table rows from `first`, calling `visit` on each row.
// The tables are expected to end every chain with 0 and to name only rows
// that exist; a chain that breaks that promise stops where it breaks, with
// one log line, and the links already run stay applied.
template <class Row, class Next, class Visit>
void WalkChain(const CfgTable<Row>& table, const char* tableName, int first, Next next, Visit visit) {
  std::unordered_set<int> seen;
  for (int id = first;;) {
    const auto row = table.Get(id);
    if (!row) {
      eng::E().Log(std::string(tableName) + ": no row " + std::to_string(id) + ", the chain stops there");
      return;
    }
    if (!seen.insert(id).second) {
      eng::E().Log(std::string(tableName) + ": the chain comes back to row " + std::to_string(id) +
                   ", it stops there");
      return;
    }
    if (!visit(*row)) return;
    id = next(*row);
    if (id == 0) return;
  }
}

}  // namespace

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
  if (wnd == nullptr) return;
  wnd->SetWndState(true);
  wnd->setStoryId(storyId);
}

void StorySys::showStory(int storyId) { ShowIn(storyWnd, storyId); }

void StorySys::showStoryRight(int storyId) { ShowIn(storyWndRight, storyId); }

void StorySys::checkStoryTrigger(int floor, int posX, int posY) {
  const SaveSys* s = SaveSys::Instance;
  for (const auto& row : ResSvc::Instance->StoryTriggerCfgDic) {
    if (row->floor != floor || row->posX != posX || row->posY != posY) continue;
    const bool on = row->switchOn == 0 || s->getStoryDate(row->switchOn) == 1;
    const bool off = row->switchOff == 0 || s->getStoryDate(row->switchOff) != 1;
    if (!on || !off) continue;
    showStory(row->storyId);
    return;
  }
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
        const int n = row.changeNum;
        switch (row.changeType) {
          case 1: s->setHpNum(safe_int::Add(s->i_hp, n)); break;
          case 2: s->setAtNum(safe_int::Add(s->i_at, n)); break;
          case 3: s->setDfNum(safe_int::Add(s->i_df, n)); break;
          case kGoldType: s->setGoldNum(safe_int::Add(s->i_gold, n)); break;
          case 5: s->setYellowKeyNum(safe_int::Add(s->i_yellowKeyNum, n)); break;
          case 6: s->setBlueKeyNum(safe_int::Add(s->i_blueKeyNum, n)); break;
          case 7: s->setRedKeyNum(safe_int::Add(s->i_redKeyNum, n)); break;
          case 9: s->setXinRenNum(safe_int::Add(s->i_xinRenNum, n)); break;
          default: break;  // 8 and unknown types change nothing; the chain goes on
        }
        return true;
      });
}

int StorySys::checkOnce(int numChangeId) const {
  const auto row = ResSvc::Instance->GetNumChangeCfg(numChangeId);
  if (!row || row->changeType != kGoldType) return 0;
  const int64_t after = static_cast<int64_t>(SaveSys::Instance->i_gold) + row->changeNum;
  return after < 0 ? -1 : 0;
}

int StorySys::checkNumChangeEnough(int firstNumChangeId) const {
  // Silent about broken links: the run that follows reports them.
  const auto& table = ResSvc::Instance->numChangeCfgDic;
  std::unordered_set<int> seen;
  for (int id = firstNumChangeId; id != 0 && seen.insert(id).second;) {
    const auto row = table.Get(id);
    if (!row) break;
    if (const int r = checkOnce(id); r != 0) return r;
    id = row->nextChangeId;
  }
  return 0;
}

void StorySys::checkNumChangeEnoughTiShi(int checkNum) {
  if (checkNum == -1) MapSys::Instance->showTiShi("金币不足");
}

void StorySys::showStartWnd(bool isShow) { startWnd->SetWndState(isShow); }

void StorySys::showEndWnd(bool isShow, int endIndex) {
  endWnd->SetWndState(isShow);
  endWnd->setEndIndex(endIndex);
}
