// Every window of the game, bottom to top: GameRoot builds them in this
// order, so a later window is drawn over (and catches taps before) an earlier
// one. Adding a window is one line here.
#include "ads/DemoAdWnd.h"
#include "battle/BattleWnd.h"
#include "battle/MonsterInfoWnd.h"
#include "map/MapWnd.h"
#include "ui/WindowDesc.h"
#include "shop/FlyWnd.h"
#include "shop/StoreWnds.h"
#include "sound/InfoWnds.h"
#include "state/SaveWnds.h"
#include "story/PromptWnds.h"
#include "story/StoryWnd.h"

const std::vector<WindowDesc>& WindowRegistry() {
  static const std::vector<WindowDesc> registry = {
      MapWndDesc(),
      MonsterInfoWndDesc(),
      StoryWndDesc(),
      StoryWndRightDesc(),
      StartWndDesc(),
      EndWndDesc(),
      MapStoreWndDesc(),
      PropStoreWndDesc(),
      FlyWndDesc(),
      // A fight lies over the map's own windows: the flight list an advert
      // opens in the middle of one waits under it, out of reach, until the
      // fight is over.
      BattleWndDesc(),
      FailedWndDesc(),
      OtherWndDesc(),
      HelpWndDesc(),
      SetWndDesc(),
      AboutWndDesc(),
      SaveWndDesc(),
      ReadWndDesc(),
      ConfirmWndDesc(),
      ImportantTiShiWndDesc(),
      TiShiWndDesc(),
      DemoAdWndDesc(),
  };
  return registry;
}
