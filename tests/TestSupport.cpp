/*
 * Turns floors drawn as text into the XML tables of a temporary resource root, then runs an engine
 * and a game root on them frame by frame. Floors and extra rows pile up in memory until Write puts
 * them on disk, so that call comes before a Game is built on the tower. Taps are played as frames
 * carrying pointer data, and tapping a cell goes through the map singletons, so the map must be
 * loaded first, as NewGame does.
 */
#include "TestSupport.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "engine/headless/HeadlessPlatform.h"
#include "map/MapController.h"
#include "map/MapSys.h"

namespace fs = std::filesystem;

namespace test {

std::string MakeTempDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  // The process id keeps parallel test runs apart and the counter keeps calls within one process
  // apart; a leftover directory of an earlier process with the same id is cleared below.
  fs::path dir = fs::temp_directory_path() /
                 ("pilgrim-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Tower::Tower() : root_(MakeTempDir("tower")) {}

Tower::~Tower() {
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void Tower::AddFloor(const FloorArt& art) {
  if (art.rows.size() != 11) throw std::invalid_argument("a floor has 11 rows");
  std::ostringstream out;
  for (int row = 0; row < 11; ++row) {
    if (art.rows[row].size() != 11) throw std::invalid_argument("a floor row has 11 cells");
    const int y = 10 - row;
    for (int x = 0; x < 11; ++x) {
      int obj = 0;
      int land = kLand;
      switch (art.rows[row][x]) {
        case ' ': land = 0; break;
        case '.': obj = 0; break;
        case '#': obj = kWall; break;
        case 'H': obj = kHero; break;
        case 'k': obj = kYellowKey; break;
        case 'Y': obj = kYellowDoor; break;
        case 'M': obj = kMonster; break;
        case 'N': obj = kNpc; break;
        case 'S': obj = kStair; break;
        case 'B': obj = kBig; break;
        case 'T': obj = kTangJiao; break;
        default: {
          // The cases above win, so an entry in `more` for one of their characters is never looked
          // up.
          auto it = art.more.find(art.rows[row][x]);
          if (it == art.more.end()) throw std::invalid_argument("unknown floor character");
          obj = it->second;
        }
      }
      // Ids run from 1 to 121 within a floor's block of 1000: on floor 1, x = 0, y = 0 gives
      // 101001 and x = 10, y = 10 gives 101121.
      const int id = (art.floor + 100) * 1000 + y * 11 + x + 1;
      out << "<row id=\"" << id << "\"><floor>" << art.floor << "</floor><posX>" << x << "</posX><posY>" << y
          << "</posY><objId>" << obj << "</objId><landId>" << land << "</landId></row>\n";
    }
  }
  // Appended only once the whole drawing has passed, so a floor that throws leaves no partial rows
  // behind.
  mapRows_ += out.str();
}

void Tower::AddRows(const std::string& table, const std::string& rowsXml) { extra_[table] += rowsXml; }

FloorArt OpenFloor(int floor, int hx, int hy) {
  FloorArt art;
  art.floor = floor;
  art.rows.assign(11, std::string(11, '.'));
  // Rows are stored top first, so hy = 0 lands in rows[10]; both coordinates must lie in 0..10, as
  // neither is checked.
  art.rows[10 - hy][hx] = 'H';
  return art;
}

Tower& OpenTower(int hx, int hy) {
  // Each tower lives until the process ends, and its directory is removed with it.
  static std::map<std::pair<int, int>, std::unique_ptr<Tower>> towers;
  std::unique_ptr<Tower>& t = towers[{hx, hy}];
  if (!t) {
    t = std::make_unique<Tower>();
    t->AddFloor(OpenFloor(1, hx, hy));
    t->Write();
  }
  return *t;
}

void Tower::Write() {
  fs::create_directories(root_ + "/ResCfgs");
  const auto write = [this](const std::string& name, const std::string& rows) {
    std::ofstream out(root_ + "/ResCfgs/" + name + ".xml", std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n" << rows;
    // Extra rows follow the generated ones, and only under a table name written below; rows added
    // after Write need another Write.
    auto it = extra_.find(name);
    if (it != extra_.end()) out << it->second;
    out << "</root>\n";
  };
  const auto obj = [](int id, int type, const char* prefab, int w = 1, int h = 1) {
    std::ostringstream o;
    o << "<item id=\"" << id << "\"><name>o" << id << "</name><type>" << type << "</type><prefab>" << prefab
      << "</prefab><width>" << w << "</width><height>" << h << "</height></item>\n";
    return o.str();
  };
  write("mapObj", obj(kLand, 1, "land") + obj(kWall, 2, "wall") + obj(kStair, 5, "stair") +
                      obj(kYellowKey, 0, "key_yellow") + obj(kYellowDoor, 0, "door_yellow") +
                      obj(kHero, 0, "tangsheng_01") + obj(kMonster, 3, "monster") + obj(kNpc, 4, "npc") +
                      obj(kBig, 0, "big", 2, 2) + obj(kTangJiao, 0, "tangjiao"));
  write("map", mapRows_);
  for (const char* name : {"teleporter", "story", "mapchange", "numChange", "select", "monster", "storyTrigger",
                           "wallTrigger", "fenceTrigger"}) {
    write(name, "");
  }
}

Game::Game(const std::string& resRoot, eng::Vec2 screen, std::unique_ptr<eng::Platform> platform,
           const std::string& dataDir, const std::string& cfgDir) {
  if (!platform) platform = eng::MakeHeadlessPlatform(screen);
  eng::EngineOptions options;
  options.resRoot = resRoot;
  options.dataDir = dataDir.empty() ? resRoot + "/data" : dataDir;
  engine_ = std::make_unique<eng::Engine>(std::move(platform), options);
  // The overrides must be in place before Init starts the game root.
  if (!cfgDir.empty()) UseTables(*engine_, cfgDir);
  root_ = std::make_unique<GameRoot>();
  root_->Init();
  engine_->Frame(eng::InputFrame{});
}

Game::~Game() {
  // The game root goes first, while its engine still exists.
  root_.reset();
  engine_.reset();
}

void Game::Frames(int n) {
  for (int i = 0; i < n; ++i) engine_->Frame(eng::InputFrame{});
}

void Game::Wait(float seconds) {
  // The small slack in the loop condition keeps a rounding error in the summed time from costing
  // one more frame.
  const double until = engine_->Time() + seconds;
  while (engine_->Time() + 1e-6 < until) engine_->Frame(eng::InputFrame{});
}

void Game::Tap(float x, float y) {
  eng::InputFrame in;
  in.pointerDown = in.pointerUp = true;
  in.downPos = in.upPos = in.pos = {x, y};
  engine_->Frame(in);
}

void Game::TapCell(int x, int y) {
  const WorldPos p = MapController::Instance->getWorldPosFormTilePos(GridPos{x, y, 0});
  // The map is drawn scaled, so the cell's position is multiplied by mapScale before the
  // projection to pixels.
  const float s = MapSys::Instance->mapScale;
  const eng::Vec2 px = engine_->WorldToScreen({p.x * s, p.y * s, 0});
  Tap(px.x, px.y);
}

void Game::NewGame() {
  eng::SceneObject button = FindBound(*engine_, "LobbyScene.onBtnNewClicked");
  if (!button) throw std::runtime_error("no new-game button");
  button.Click();
  engine_->Frame(eng::InputFrame{});
}

eng::SceneObject FindBound(eng::Engine& engine, const std::string& bindName) {
  const std::vector<eng::SceneObject> bound = engine.FindBound(bindName);
  return bound.empty() ? eng::SceneObject() : bound.front();
}

}  // namespace test
