/*
 * Owns the game's systems and shared windows, connects them and drives them each frame. The
 * constructor creates everything and registers the scene builders; Init must follow, because it
 * starts the systems and loads the lobby. From then on a component on the root object calls Tick,
 * which runs down the advert cool-down and handles the back key. The lobby at the end reaches the
 * systems through their Instance pointers, so it relies on Init having started them.
 */
#include "shell/GameRoot.h"

#include "ads/AdsSvc.h"
#include "battle/BattleSys.h"
#include "battle/MonsterInfoWnd.h"
#include "battle/MonsterSys.h"
#include "config/ResSvc.h"
#include "map/MapController.h"
#include "map/MapScene.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "shell/Constants.h"
#include "shell/Ui.h"
#include "shop/FlySys.h"
#include "sound/SoundSys.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StorySys.h"

GameRoot* GameRoot::Instance = nullptr;

namespace {

// Sits on rootObject, so the ticks end when the destructor destroys that object.
class GameRootTicker : public eng::Component {
 public:
  explicit GameRootTicker(GameRoot* root) : root_(root) {}
  void Update(float dt) override { root_->Tick(dt); }

 private:
  GameRoot* root_;  // the root owns the object this component sits on
};

}  // namespace

GameRoot::GameRoot()
    : resSvc(std::make_unique<ResSvc>()),
      adsSvc(std::make_unique<AdsSvc>()),
      saveSys(std::make_unique<SaveSys>()),
      mapSys(std::make_unique<MapSys>()),
      battleSys(std::make_unique<BattleSys>()),
      storySys(std::make_unique<StorySys>()),
      flySys(std::make_unique<FlySys>()),
      monsterSys(std::make_unique<MonsterSys>()),
      soundSys(std::make_unique<SoundSys>()) {
  // Set before the windows and scenes are built, so code run by those steps can already find the
  // root. The systems' own constructors have run by then and cannot count on it.
  Instance = this;
  eng::Engine& e = eng::E();
  rootObject = e.CreateObject("GameRoot");
  rootObject.AddComponent<GameRootTicker>(this);
  canvas = e.CreateObject("Canvas", {}, eng::Space::UI);
  // Windows are drawn over whatever UI a scene brings.
  canvas.SetSortOrder(100);
  // Needs the canvas, which is the parent of every window built there, and the systems from the
  // initialiser list, which receive the window pointers.
  BuildWindows();
  e.RegisterScene(Constants::SceneLobby, [] { BuildLobbyScene(); });
  e.RegisterScene(Constants::SceneMap, [] { BuildMapScene(); });
  RegisterMapTemplates();
  RegisterMonsterInfoTemplates();
}

GameRoot::~GameRoot() {
  // The scene objects belong to the engine, so they are destroyed only while it still exists.
  if (eng::Engine::Exists()) {
    rootObject.Destroy();
    canvas.Destroy();
  }
  // Cleared only when it still points here, so another root that has taken over keeps its place.
  if (Instance == this) Instance = nullptr;
}

// Keeps a plain pointer; the unique_ptr members own the windows. Replacing a window later would
// leave a dangling pointer in windows_.
void GameRoot::Register(WindowRoot* wnd, const char* ownerName) {
  wnd->ownerName = ownerName;
  windows_.push_back(wnd);
}

void GameRoot::BuildWindows() {
  mapWnd = std::make_unique<MapWnd>();
  mapWnd->Build(canvas);
  Register(mapWnd.get(), "MapSys.mapWnd");
  startWnd = std::make_unique<StartWnd>();
  startWnd->Build(canvas);
  Register(startWnd.get(), "StorySys.startWnd");
  endWnd = std::make_unique<EndWnd>();
  endWnd->Build(canvas);
  Register(endWnd.get(), "StorySys.endWnd");
  monsterInfoWnd = std::make_unique<MonsterInfoWnd>();
  monsterInfoWnd->Build(canvas);
  Register(monsterInfoWnd.get(), "MonsterSys.monsterInfoWnd");
  battleWnd = std::make_unique<BattleWnd>();
  battleWnd->Build(canvas);
  Register(battleWnd.get(), "BattleSys.battleWnd");
  failedWnd = std::make_unique<FailedWnd>();
  failedWnd->Build(canvas);
  Register(failedWnd.get(), "BattleSys.failedWnd");
  confirmWnd = std::make_unique<ConfirmWnd>();
  confirmWnd->Build(canvas);
  Register(confirmWnd.get(), "MapSys.confirmWnd");
  importantTiShiWnd = std::make_unique<ImportantTiShiWnd>();
  importantTiShiWnd->Build(canvas);
  Register(importantTiShiWnd.get(), "MapSys.importantTiShiWnd");
  tishiWnd = std::make_unique<TiShiWnd>();
  tishiWnd->Build(canvas);
  Register(tishiWnd.get(), "MapSys.tishiWnd");

  // The systems borrow these pointers while the root keeps ownership. A window created anew must
  // be handed over again.
  mapSys->mapWnd = mapWnd.get();
  mapSys->tishiWnd = tishiWnd.get();
  mapSys->importantTiShiWnd = importantTiShiWnd.get();
  mapSys->confirmWnd = confirmWnd.get();
  storySys->startWnd = startWnd.get();
  storySys->endWnd = endWnd.get();
  battleSys->battleWnd = battleWnd.get();
  battleSys->failedWnd = failedWnd.get();
  monsterSys->monsterInfoWnd = monsterInfoWnd.get();
}

void GameRoot::Init() {
  eng::Engine& e = eng::E();
  // Both objects are marked before the first scene is loaded, so the ticker and the shared windows
  // outlive scene changes.
  e.MarkPersistent(rootObject);
  e.MarkPersistent(canvas);
  // The order matters: FlySys looks up the SaveSys and AdsSvc instances in its InitSys and goes
  // without their signals when they are null, so those two come first.
  resSvc->InitSvc();
  adsSvc->InitSvc();
  saveSys->InitSys();
  mapSys->InitSys();
  battleSys->InitSys();
  storySys->InitSys();
  flySys->InitSys();
  monsterSys->InitSys();
  soundSys->InitSys();
  // Comes last because the lobby starts its music through SoundSys as soon as it awakes.
  resSvc->LoadScene(Constants::SceneLobby);
}

void GameRoot::Tick(float lastFrameSeconds) {
  // Not clamped: the last subtraction usually leaves a small negative number,
  // and the one test of the cool-down treats anything up to 0.01 as over.
  SaveSys* s = SaveSys::Instance;
  // With 0.01 s left, a frame of 0.016 s leaves -0.006; the value is then no longer positive and
  // stays there.
  if (s != nullptr && s->f_guangGaoTime > 0) s->f_guangGaoTime -= lastFrameSeconds;
  if (eng::E().CurrentInput().back) OnBack();
}

// The back key asks whether to return to the lobby, and answers no when the
// question is already open.
void GameRoot::OnBack() {
  // Tested before the scene, so an open question takes the key wherever it is shown.
  if (confirmWnd->IsShown()) {
    confirmWnd->onBtnCancleClicked();
    return;
  }
  // Outside the map, or behind a blocking window, the key does nothing.
  if (eng::E().LoadedSceneName() != Constants::SceneMap || MapController::IsBlockingWindowShown()) return;
  mapSys->showConfirmWnd(Confirm_01, true);
}

// --- Lobby ------------------------------------------------------------------

void LobbyScene::Awake() { SoundSys::Instance->PlayMusic(Constants::Music_Lobby); }

void LobbyScene::onBtnNewClicked() {
  // The same call that Init makes at start-up serves here as the reset for a new game. It and the
  // clearing of changeDate come before EnterMap, so the map is not entered with the previous
  // game's state.
  SaveSys::Instance->InitSys();
  MapSys::Instance->changeDate.clear();
  MapSys::Instance->EnterMap();
  SoundSys::Instance->PlayMusic(Constants::Music_Map);
  StorySys::Instance->showStartWnd(true);
}

void LobbyScene::onBtnOldClicked() { SaveSys::Instance->showReadWnd(true); }

void BuildLobbyScene() {
  eng::Engine& e = eng::E();
  eng::SceneObject lobby = e.CreateObject("LobbyCanvas", {}, eng::Space::UI);
  eng::SceneObject bg = ui::Image(lobby, "bg", ui::Fill(), "Img/UI/bg_lobby");
  // The title, the subtitle and the buttons are children of bg, so they are placed within the
  // panel fitted to the usable screen.
  bg.AddComponent<SafeAreaPanel>();
  LobbyScene* scene = lobby.AddComponent<LobbyScene>();
  eng::SceneObject title = ui::Image(bg, "title", ui::At({0.5f, 0.0f}, {0, 250}, {1000, 220}), "Img/UI/title");
  ui::Label(title, "text_Title", ui::Fill(40, 20, 40, 20), "西行宝塔", 96, ui::kGold);
  ui::Label(bg, "text_Sub", ui::At({0.5f, 0.0f}, {0, 420}, {1200, 60}), "师徒四人 · 塔中降妖", 40, ui::kCream);
  // The handler keeps a plain pointer to the scene component. That component sits on the lobby
  // canvas, the ancestor of both buttons, so it is there as long as they are.
  ui::Button(bg, "btnNew", ui::At({0.5f, 1.0f}, {0, -360}, {460, 120}), "新游戏", [scene] { scene->onBtnNewClicked(); },
             "LobbyScene.onBtnNewClicked", 52);
  ui::Button(bg, "btnOld", ui::At({0.5f, 1.0f}, {0, -210}, {460, 120}), "读取存档",
             [scene] { scene->onBtnOldClicked(); }, "LobbyScene.onBtnOldClicked", 52);
}
