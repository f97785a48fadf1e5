// The root of the game: owns the services and the windows, starts them in a
// fixed order and survives every scene load.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Signal.h"

class ResSvc;
class AdsSvc;
class SaveSys;
class MapSys;
class BattleSys;
class StorySys;
class FlySys;
class MonsterSys;
class SoundSys;
class WindowRoot;
class MapWnd;
class TiShiWnd;
class ImportantTiShiWnd;
class ConfirmWnd;
class StartWnd;
class EndWnd;
class AutoSave;

class GameRoot {
 public:
  // Lays out the windows and registers the scenes and templates; the services
  // exist but are not started until Init.
  GameRoot();
  ~GameRoot();
  GameRoot(const GameRoot&) = delete;
  GameRoot& operator=(const GameRoot&) = delete;

  static GameRoot* Instance;

  // Start-up in the fixed order; ends by requesting the lobby. A malformed
  // table throws TableError out of here, leaving the later services unstarted.
  void Init();
  // The per-frame step: counts the free-gold advert cool-down down.
  void Tick(float lastFrameSeconds);
  void OnBack();

  // Every window, bottom to top, for the automation interface.
  const std::vector<WindowRoot*>& Windows() const { return windows_; }
  // The window built from the description of that owner ("MapSys.tishiWnd").
  WindowRoot* FindWindow(const std::string& owner) const;

  eng::SceneObject rootObject;
  eng::SceneObject canvas;

  std::unique_ptr<ResSvc> resSvc;
  std::unique_ptr<AdsSvc> adsSvc;
  std::unique_ptr<SaveSys> saveSys;
  std::unique_ptr<MapSys> mapSys;
  std::unique_ptr<BattleSys> battleSys;
  std::unique_ptr<StorySys> storySys;
  std::unique_ptr<FlySys> flySys;
  std::unique_ptr<MonsterSys> monsterSys;
  std::unique_ptr<SoundSys> soundSys;
  // Slot 4, once the services are started.
  std::unique_ptr<AutoSave> autoSave;

  // Shortcuts to the first windows, which tests reach for; the services'
  // fields are the windows' real homes.
  MapWnd* mapWnd = nullptr;
  StartWnd* startWnd = nullptr;
  EndWnd* endWnd = nullptr;
  ConfirmWnd* confirmWnd = nullptr;
  ImportantTiShiWnd* importantTiShiWnd = nullptr;
  TiShiWnd* tishiWnd = nullptr;

 private:
  void BuildWindows();
  std::vector<eng::Connection> gameEnds_;
  std::vector<std::unique_ptr<WindowRoot>> owned_;
  std::vector<WindowRoot*> windows_;
};

// The lobby scene's component: its two buttons.
class LobbyScene : public eng::Component {
 public:
  void Awake() override;
  void onBtnNewClicked();
  void onBtnOldClicked();
};

void BuildLobbyScene();
