/*
 * Fills the configuration tables of ResSvc from constexpr field lists, each pairing the element
 * name a row writes with the struct member that receives it. InitSvc walks kTables and calls one
 * Init method per entry; that method hands its dictionary and field list to LoadTable, which
 * passes them to ReadTable together with mapObjDic and the shared tableNotes. The same lists
 * answer TableFields, so the described fields and the fields read cannot drift apart. Map objects
 * have to be loaded before the map, because map rows refer to them by id.
 */
#include "config/ResSvc.h"

#include <span>

#include "config/Tables.h"
#include "engine/Engine.h"

ResSvc* ResSvc::Instance = nullptr;

namespace {

using cfg_read::Field;
using cfg_read::IntF;
using cfg_read::RefF;
using cfg_read::TextF;
using cfg_read::TypeF;

using MO = CfgMapObj;
// The quoted string is the name looked up in the rows and the member pointer is where the value
// lands. Renaming a member is free, but the string must change together with the table data.
constexpr Field<MO> kMapObjFields[] = {
    TextF<MO>("name", &MO::name), TypeF<MO>("type", &MO::objType), TextF<MO>("prefab", &MO::prefab),
    IntF<MO>("width", &MO::width), IntF<MO>("height", &MO::height),
};

using M = CfgMap;
// objId and landId are read through RefF: the row writes a number, while upObj and landObj refer
// to the map object with that id. This is why the map cannot be read before mapObjDic is filled.
constexpr Field<M> kMapFields[] = {
    IntF<M>("floor", &M::floor), IntF<M>("posX", &M::posX),         IntF<M>("posY", &M::posY),
    RefF<M>("objId", &M::upObj), RefF<M>("landId", &M::landObj),
};

using TP = CfgTeleporter;
constexpr Field<TP> kTeleporterFields[] = {
    IntF<TP>("fromFloor", &TP::fromFloor),     IntF<TP>("fromPosX", &TP::fromPosX),
    IntF<TP>("fromPosY", &TP::fromPosY),       IntF<TP>("targetFloor", &TP::targetFloor),
    IntF<TP>("targetPosX", &TP::targetPosX),   IntF<TP>("targetPosY", &TP::targetPosY),
};

using S = CfgStory;
constexpr Field<S> kStoryFields[] = {
    IntF<S>("speakerId", &S::speakerId),     TextF<S>("words", &S::words),
    IntF<S>("numChangeId", &S::numChangeId), IntF<S>("mapChangeId", &S::mapChangeId),
    IntF<S>("nextStoryId", &S::nextStoryId), IntF<S>("selectId", &S::selectId),
};

using MC = CfgMapChange;
constexpr Field<MC> kMapChangeFields[] = {
    IntF<MC>("floor", &MC::floor),         IntF<MC>("posX", &MC::posX),
    IntF<MC>("posY", &MC::posY),           IntF<MC>("old_ObjId", &MC::old_ObjId),
    IntF<MC>("new_ObjId", &MC::new_ObjId), IntF<MC>("nextMapChangId", &MC::nextMapChangId),
};

using NC = CfgNumChange;
constexpr Field<NC> kNumChangeFields[] = {
    IntF<NC>("changeType", &NC::changeType),
    IntF<NC>("changeNum", &NC::changeNum),
    IntF<NC>("nextChangeId", &NC::nextChangeId),
};

using SE = CfgSelect;
constexpr Field<SE> kSelectFields[] = {
    IntF<SE>("speakerId", &SE::speakerId),
    TextF<SE>("words", &SE::words),
    TextF<SE>("select01_Text", &SE::select01_Text),
    IntF<SE>("select01_numChangeId", &SE::select01_numChangeId),
    IntF<SE>("select01_nextStoryId", &SE::select01_nextStoryId),
    TextF<SE>("select02_Text", &SE::select02_Text),
    IntF<SE>("select02_numChangeId", &SE::select02_numChangeId),
    IntF<SE>("select02_nextStoryId", &SE::select02_nextStoryId),
};

using MN = CfgMonster;
constexpr Field<MN> kMonsterFields[] = {
    TextF<MN>("name", &MN::name),           IntF<MN>("mapObjId", &MN::mapObjId),
    IntF<MN>("hp", &MN::hp),                IntF<MN>("at", &MN::at),
    IntF<MN>("df", &MN::df),                IntF<MN>("skillId", &MN::skillId),
    IntF<MN>("dead_gold", &MN::dead_gold),  IntF<MN>("dead_story", &MN::dead_story),
    IntF<MN>("dead_mapChange", &MN::dead_mapChange),
};

using ST = CfgStoryTrigger;
constexpr Field<ST> kStoryTriggerFields[] = {
    IntF<ST>("floor", &ST::floor),     IntF<ST>("posX", &ST::posX),         IntF<ST>("posY", &ST::posY),
    IntF<ST>("storyId", &ST::storyId), IntF<ST>("switchOn", &ST::switchOn), IntF<ST>("switchOff", &ST::switchOff),
};

using WT = CfgWallTrigger;
constexpr Field<WT> kWallTriggerFields[] = {
    IntF<WT>("floor", &WT::floor),
    IntF<WT>("posX", &WT::posX),
    IntF<WT>("posY", &WT::posY),
    IntF<WT>("mapChangeId", &WT::mapChangeId),
};

using FT = CfgFenceTrigger;
// The spelling of these element names is part of the data format. Correcting a string here without
// changing the table as well would stop the field from being found.
constexpr Field<FT> kFenceTriggerFields[] = {
    IntF<FT>("tirgger01_Floor", &FT::tirgger01_Floor),       IntF<FT>("tirgger01_PosX", &FT::tirgger01_PosX),
    IntF<FT>("tirgger01_PosY", &FT::tirgger01_PosY),         IntF<FT>("tirgger01_MapObjId", &FT::tirgger01_MapObjId),
    IntF<FT>("tirgger02_Floor", &FT::tirgger02_Floor),       IntF<FT>("tirgger02_PosX", &FT::tirgger02_PosX),
    IntF<FT>("tirgger02_PosY", &FT::tirgger02_PosY),         IntF<FT>("tirgger02_MapObjId", &FT::tirgger02_MapObjId),
    IntF<FT>("mapChangeId", &FT::mapChangeId),
};

// N is deduced from the array, so the span always covers the whole list and a new field needs no
// count. T ties the dictionary to its list: pairing a table with another row type's fields does
// not compile.
template <class T, size_t N>
void LoadTable(const std::string& path, CfgTable<T>& table, const Field<T> (&fields)[N], ResSvc& svc) {
  ReadTable(path, table, std::span<const Field<T>>(fields), &svc.mapObjDic, &svc.tableNotes);
}

template <class T, size_t N>
std::vector<TableField> Names(const Field<T> (&fields)[N]) {
  std::vector<TableField> out;
  for (const Field<T>& f : fields) {
    // The last branch takes whatever is not Int, Text or Type, so a further Kind would be reported
    // as "ref" until it gets a branch of its own.
    const char* kind = f.kind == cfg_read::Kind::Int    ? "int"
                       : f.kind == cfg_read::Kind::Text ? "text"
                       : f.kind == cfg_read::Kind::Type ? "type"
                                                        : "ref";
    out.push_back({f.name, kind});
  }
  return out;
}

}  // namespace

// The comparison is by characters, since path is a std::string, and it is exact, including letter
// case. A new table needs a line here as well as its field list and Init method.
std::vector<TableField> TableFields(const std::string& path) {
  using namespace PathDefine;
  if (path == CfgMapObjUrl) return Names(kMapObjFields);
  if (path == CfgMapUrl) return Names(kMapFields);
  if (path == CfgTeleporterUrl) return Names(kTeleporterFields);
  if (path == CfgStoryUrl) return Names(kStoryFields);
  if (path == CfgMapChangeUrl) return Names(kMapChangeFields);
  if (path == CfgNumChangeUrl) return Names(kNumChangeFields);
  if (path == CfgSelectUrl) return Names(kSelectFields);
  if (path == CfgMonsterUrl) return Names(kMonsterFields);
  if (path == CfgStoryTriggerUrl) return Names(kStoryTriggerFields);
  if (path == CfgWallTriggerUrl) return Names(kWallTriggerFields);
  if (path == CfgFenceTriggerUrl) return Names(kFenceTriggerFields);
  return {};
}

// Clears the global pointer only if it still points here. If a second service has run InitSvc
// since, Instance belongs to that one and must survive this destructor.
ResSvc::~ResSvc() {
  if (Instance == this) Instance = nullptr;
}

void ResSvc::InitSvc() {
  // Set before loading, so Instance already points here while tables are read, and stays set if
  // one of them throws.
  Instance = this;
  // Without this a repeated InitSvc would list the notes of the earlier load again beside the new
  // ones.
  tableNotes.clear();
  // Each entry holds a pointer to an Init member function, called on this object with the entry's
  // own path. The order of kTables is therefore the loading order.
  for (const TableInfo& t : kTables) (this->*t.load)(t.path);
}

// The name is stored first, so code that runs inside the engine call or as a listener of the
// signal already reads the new scene from getCurSceneName().
void ResSvc::LoadScene(const std::string& sceneName) {
  curSceneName = sceneName;
  eng::E().LoadScene(sceneName);
  sceneRequested.Emit(sceneName);
}

void ResSvc::InitMapObjCfg(const std::string& path) { LoadTable(path, mapObjDic, kMapObjFields, *this); }
void ResSvc::InitMapCfg(const std::string& path) { LoadTable(path, mapCfgDic, kMapFields, *this); }
void ResSvc::InitTeleporterCfg(const std::string& path) { LoadTable(path, teleporterCfgDic, kTeleporterFields, *this); }
void ResSvc::InitStoryCfg(const std::string& path) { LoadTable(path, storyCfgDic, kStoryFields, *this); }
void ResSvc::InitMapChangeCfg(const std::string& path) { LoadTable(path, mapChangeCfgDic, kMapChangeFields, *this); }
void ResSvc::InitNumChangeCfg(const std::string& path) { LoadTable(path, numChangeCfgDic, kNumChangeFields, *this); }
void ResSvc::InitSelectCfg(const std::string& path) { LoadTable(path, selectCfgDic, kSelectFields, *this); }
void ResSvc::InitMonsterCfg(const std::string& path) { LoadTable(path, monsterCfgDic, kMonsterFields, *this); }
void ResSvc::InitStoryTriggerCfg(const std::string& path) {
  LoadTable(path, StoryTriggerCfgDic, kStoryTriggerFields, *this);
}
void ResSvc::InitWallTriggerCfg(const std::string& path) {
  LoadTable(path, CfgWallTriggerDic, kWallTriggerFields, *this);
}
void ResSvc::InitFenceTriggerCfg(const std::string& path) {
  LoadTable(path, cfgFenceTriggerDic, kFenceTriggerFields, *this);
}
