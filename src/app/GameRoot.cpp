#include "app/GameRoot.h"

#include "ads/AdsSvc.h"
#include "app/AutoSave.h"
#include "battle/BattleSys.h"
#include "battle/MonsterSys.h"
#include "config/ResSvc.h"
#include "map/MapController.h"
#include "map/MapScene.h"
#include "map/MapSys.h"
#include "map/MapWnd.h"
#include "config/Constants.h"
#include "ui/Ui.h"
#include "ui/WindowDesc.h"
#include "shop/FlySys.h"
#include "shop/FlyWnd.h"
#include "sound/SoundSys.h"
#include "state/SaveSys.h"
#include "story/PromptWnds.h"
#include "story/StorySys.h"

GameRoot* GameRoot::Instance = nullptr;

namespace {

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
  Instance = this;
  eng::Engine& e = eng::E();
  rootObject = e.CreateObject("GameRoot");
  rootObject.AddComponent<GameRootTicker>(this);
  canvas = e.CreateObject("Canvas", {}, eng::Space::UI);
  // Windows are drawn over whatever UI a scene brings.
  canvas.SetSortOrder(100);
  BuildWindows();
  e.RegisterScene(Constants::SceneLobby, [] { BuildLobbyScene(); });
  e.RegisterScene(Constants::SceneMap, [] { BuildMapScene(); });
  RegisterMapTemplates();
  RegisterMapConventions();
  RegisterFlyTemplates();
}

GameRoot::~GameRoot() {
  if (eng::Engine::Exists()) {
    rootObject.Destroy();
    canvas.Destroy();
  }
  if (Instance == this) {
    Instance = nullptr;
    SetBuiltWindows({});
  }
}

void GameRoot::BuildWindows() {
  WindowOwners owners;
  owners.Add(*adsSvc);
  owners.Add(*saveSys);
  owners.Add(*mapSys);
  owners.Add(*battleSys);
  owners.Add(*storySys);
  owners.Add(*flySys);
  owners.Add(*monsterSys);
  owners.Add(*soundSys);
  std::vector<BuiltWindow> built;
  for (const WindowDesc& desc : WindowRegistry()) {
    std::unique_ptr<WindowRoot> wnd = BuildWindow(desc, canvas);
    desc.attach(owners, *wnd);
    built.push_back({&desc, wnd.get()});
    windows_.push_back(wnd.get());
    owned_.push_back(std::move(wnd));
  }
  SetBuiltWindows(std::move(built));

  mapWnd = mapSys->mapWnd;
  tishiWnd = mapSys->tishiWnd;
  importantTiShiWnd = mapSys->importantTiShiWnd;
  confirmWnd = mapSys->confirmWnd;
  startWnd = storySys->startWnd;
  endWnd = storySys->endWnd;
}

WindowRoot* GameRoot::FindWindow(const std::string& owner) const {
  for (WindowRoot* w : windows_) {
    if (w->ownerName == owner) return w;
  }
  return nullptr;
}

void GameRoot::Init() {
  eng::Engine& e = eng::E();
  e.MarkPersistent(rootObject);
  e.MarkPersistent(canvas);
  resSvc->InitSvc();
  adsSvc->InitSvc();
  saveSys->InitSys();
  mapSys->InitSys();
  battleSys->InitSys();
  storySys->InitSys();
  flySys->InitSys();
  monsterSys->InitSys();
  soundSys->InitSys();
  // An advert asked for in one game pays nothing in the next: leaving for
  // the lobby, a new game and a load end the request.
  gameEnds_.push_back(resSvc->sceneRequested.Connect([](const std::string& scene) {
    if (scene == Constants::SceneLobby) AdsSvc::Instance->ForgetRequest();
  }));
  gameEnds_.push_back(saveSys->gameReplaced.Connect([] { AdsSvc::Instance->ForgetRequest(); }));
  autoSave = std::make_unique<AutoSave>();
  resSvc->LoadScene(Constants::SceneLobby);
}

void GameRoot::Tick(float lastFrameSeconds) {
  // Advert notifications are handled first thing in the frame.
  if (AdsSvc::Instance != nullptr) AdsSvc::Instance->Update(lastFrameSeconds);
  // Not clamped: the last subtraction usually leaves a small negative number,
  // and the one test of the cool-down treats anything up to 0.01 as over.
  // It counts the time that passed, a stall of the window included, which
  // the frame's own length leaves out so that animations do not leap.
  SaveSys* s = SaveSys::Instance;
  if (s != nullptr && s->f_guangGaoTime > 0) s->f_guangGaoTime -= eng::E().ElapsedDeltaTime();
  // Play time is the game's own clock on the map: the lobby and a stalled
  // window do not count.
  if (s != nullptr && eng::E().LoadedSceneName() == Constants::SceneMap) s->countPlayTime(eng::E().DeltaTime());
  if (autoSave) autoSave->Tick();
  const eng::InputFrame& in = eng::E().CurrentInput();
  if (in.KeyDown(eng::Key::Enter) || in.KeyDown(eng::Key::Space)) {
    if (WindowRoot* w = TopWindowForKey(true)) w->confirmAction();
  }
  if (in.back) OnBack();
}

// The back key first closes the top window that can be closed; on the bare
// map it asks whether to return to the lobby, and answers no when the
// question is already open.
void GameRoot::OnBack() {
  if (WindowRoot* w = TopWindowForKey(false)) {
    w->cancelAction();
    return;
  }
  if (confirmWnd->IsShown()) {
    confirmWnd->onBtnCancleClicked();
    return;
  }
  if (eng::E().LoadedSceneName() != Constants::SceneMap || MapController::IsBlockingWindowShown()) return;
  mapSys->showConfirmWnd(Confirm_01, true);
}

// --- Lobby ------------------------------------------------------------------

void LobbyScene::Awake() { SoundSys::Instance->PlayMusic(Constants::Music_Lobby); }

void LobbyScene::onBtnNewClicked() {
  SaveSys::Instance->InitSys();
  MapSys::Instance->changeDate.clear();
  MapSys::Instance->EnterMap();
  SoundSys::Instance->PlayMusic(Constants::Music_Map);
  StorySys::Instance->showStartWnd(true);
}

void LobbyScene::onBtnOldClicked() { SaveSys::Instance->showReadWnd(true); }

namespace {

// A screen held upright gets the lobby drawn upright: the wide picture's
// crop would stand the pagoda's foot right behind the buttons.
constexpr float kLobbyTallBelow = 0.9f;  // width / height
constexpr const char* kLobbyWide = "Img/UI/bg_lobby";
constexpr eng::Vec2 kLobbyWideFocus{0.81f, 0.5f};  // the tower in the middle of a narrow crop
constexpr const char* kLobbyTall = "Img/UI/bg_lobby_tall";
constexpr eng::Vec2 kLobbyTallFocus{0.5f, 0.5f};

// Follows the screen's shape (a phone turned in the lobby).
class LobbyPicture : public eng::Component {
 public:
  void Awake() override { Fit(); }
  void Update(float) override { Fit(); }

 private:
  void Fit() {
    const eng::Vec2 screen = eng::E().ScreenSize();
    const bool tall = screen.x < screen.y * kLobbyTallBelow;
    if (fitted_ && tall == tall_) return;
    fitted_ = true;
    tall_ = tall;
    Owner().SetPicture(tall ? kLobbyTall : kLobbyWide);
    Owner().SetImageFit(eng::ImageFit::Cover, tall ? kLobbyTallFocus : kLobbyWideFocus);
  }
  bool fitted_ = false;
  bool tall_ = false;
};

}  // namespace

const std::vector<WidgetDesc>& LobbyWidgets() {
  static const std::vector<WidgetDesc> widgets = {
      // Its picture follows the screen's shape (LobbyPicture).
      wd::Cover(wd::Image("bg", ui::Fill(), kLobbyWide), kLobbyWideFocus),
      // The title and the buttons keep their places on an upright phone,
      // only smaller.
      wd::Fitted(wd::Panel("bg/content", ui::Fill()), {1100, 1080}),
      wd::Image("bg/content/title", ui::At({0.5f, 0.0f}, {0, 250}, {1000, 220}), "Img/UI/title"),
      wd::Text("bg/content/title/text_Title", ui::Fill(40, 20, 40, 20), "西行宝塔", 96, ui::kGold),
      wd::Text("bg/content/text_Sub", ui::At({0.5f, 0.0f}, {0, 420}, {900, 60}), "师徒四人 · 塔中降妖", 40,
               ui::kCream),
      wd::Button("bg/content/btnNew", ui::At({0.5f, 1.0f}, {0, -360}, {400, 120}), "新游戏", "onBtnNewClicked", 52),
      wd::Button("bg/content/btnOld", ui::At({0.5f, 1.0f}, {0, -210}, {400, 120}), "读取存档", "onBtnOldClicked", 52),
  };
  return widgets;
}

void BuildLobbyScene() {
  eng::Engine& e = eng::E();
  eng::SceneObject lobby = e.CreateObject("LobbyCanvas", {}, eng::Space::UI);
  LobbyScene* scene = lobby.AddComponent<LobbyScene>();
  const std::vector<WidgetDesc>& widgets = LobbyWidgets();
  BuildWidgets("LobbyScene", widgets, lobby);
  lobby.Find("bg").AddComponent<SafeAreaPanel>();
  lobby.Find("bg").AddComponent<LobbyPicture>();
  BindButtons("LobbyScene", "LobbyScene", widgets, lobby,
              {{"onBtnNewClicked", [scene] { scene->onBtnNewClicked(); }},
               {"onBtnOldClicked", [scene] { scene->onBtnOldClicked(); }}});
}
