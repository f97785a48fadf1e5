#include "app/AutoSave.h"

#include "battle/BattleSys.h"
#include "battle/BattleWnd.h"
#include "config/Constants.h"
#include "config/ResSvc.h"
#include "map/MapSys.h"
#include "state/SaveFile.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StorySys.h"
#include "story/StoryWnd.h"

AutoSave::AutoSave() {
  const auto arrived = [this] { arrived_ = true; };
  connections_.push_back(MapSys::Instance->floorArrived.Connect(arrived));
  connections_.push_back(SaveSys::Instance->slotLoaded.Connect(arrived));
  // What a fight or a page changes when it opens (a poison monster's poison,
  // the life the battle window then holds, the pages passed) is not yet a
  // state to come back to: the one before it is kept, until the game is calm
  // again at a frame's start (Tick). Pages that follow one another, a fight
  // a page starts, a page a fight ends with, keep the first one's.
  const auto opening = [this] {
    if (!before_) before_ = std::make_unique<SaveDate>(SaveSys::Instance->CreateSaveDate());
  };
  connections_.push_back(BattleSys::Instance->battleOpening.Connect(opening));
  connections_.push_back(StorySys::Instance->storyOpening.Connect(opening));
  connections_.push_back(eng::E().leaving.Connect([this](eng::Engine::Leave) { WriteNow(); }));
}

AutoSave::~AutoSave() = default;

bool AutoSave::Busy() {
  const BattleSys* b = BattleSys::Instance;
  const StorySys* s = StorySys::Instance;
  for (const WindowRoot* w : {static_cast<const WindowRoot*>(b->battleWnd), static_cast<const WindowRoot*>(b->failedWnd),
                              static_cast<const WindowRoot*>(s->storyWnd), static_cast<const WindowRoot*>(s->storyWndRight),
                              static_cast<const WindowRoot*>(s->endWnd)}) {
    if (w != nullptr && w->IsShown()) return true;
  }
  return false;
}

std::optional<SaveDate> AutoSave::Resumable() const {
  // In the lobby there is no game in play: the last one's slot stays. A
  // return to it already asked for (a restart) counts as the lobby.
  if (eng::E().LoadedSceneName() != Constants::SceneMap || ResSvc::Instance->curSceneName != Constants::SceneMap) {
    return std::nullopt;
  }
  // A lost game is never kept: slot 4 stays what it was, the way back.
  if (BattleSys::Instance->failedWnd->IsShown()) return std::nullopt;
  std::optional<SaveDate> date;
  if (!Busy()) {
    date = SaveSys::Instance->CreateSaveDate();
  } else if (before_) {
    date = *before_;
  }
  if (date && date->hp <= 0) return std::nullopt;
  return date;
}

bool AutoSave::WriteNow() {
  arrived_ = false;
  const std::optional<SaveDate> date = Resumable();
  if (!date) return false;
  // A failure has its log line; play goes on undisturbed.
  return SaveSys::Instance->AutoSaveByXml(*date);
}

void AutoSave::Tick() {
  // Kept only while what it was kept for lasts: a later window shown by
  // other means (no fight, no page) must not bring back an old state.
  if (!Busy()) before_.reset();
  // An arrival in the middle of something (a page's teleport with more pages
  // to come, a fight on arrival) is written once that is over, with it.
  if (arrived_ && !Busy()) WriteNow();
}
