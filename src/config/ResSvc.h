// The configuration service: loads the eleven tables once at start-up,
// answers lookups by id and keeps the name of the scene last requested.
#pragma once

#include <string>
#include <vector>

#include "config/Cfg.h"
#include "config/TableReader.h"
#include "engine/Signal.h"

// One field of a table as its rows write it: the element's name and what it
// holds ("int", "text", "type": an ObjType number, "ref": a map object id).
struct TableField {
  const char* name;
  const char* kind;
};
// The fields of the table at this resource path ("ResCfgs/map"), in the
// order the reader lists them; empty for a path that is no table.
std::vector<TableField> TableFields(const std::string& path);

class ResSvc {
 public:
  ResSvc() = default;
  ~ResSvc();
  ResSvc(const ResSvc&) = delete;
  ResSvc& operator=(const ResSvc&) = delete;

  static ResSvc* Instance;

  // Loads every table in a fixed order (map objects before the map, whose
  // cells refer to them). A malformed table throws TableError; the tables
  // after it stay unloaded.
  void InitSvc();

  // Every scene change goes through here so that curSceneName always names
  // the scene last asked for, even before the load has happened.
  void LoadScene(const std::string& sceneName);
  // Heard at each request, once curSceneName names it.
  eng::Signal<const std::string&> sceneRequested;
  const std::string& getCurSceneName() const { return curSceneName; }
  std::string curSceneName;

  // A missing resource is logged and leaves the table empty; a malformed one
  // throws TableError, keeping the rows read before the fault.
  void InitMapObjCfg(const std::string& path);
  void InitMapCfg(const std::string& path);
  void InitTeleporterCfg(const std::string& path);
  void InitStoryCfg(const std::string& path);
  void InitMapChangeCfg(const std::string& path);
  void InitNumChangeCfg(const std::string& path);
  void InitSelectCfg(const std::string& path);
  void InitMonsterCfg(const std::string& path);
  void InitStoryTriggerCfg(const std::string& path);
  void InitWallTriggerCfg(const std::string& path);
  void InitFenceTriggerCfg(const std::string& path);

  // nullptr when the table has no row with that id.
  CfgTable<CfgMapObj>::Ptr GetMapObjCfg(int id) const { return mapObjDic.Get(id); }
  CfgTable<CfgMap>::Ptr GetMapCfg(int id) const { return mapCfgDic.Get(id); }
  CfgTable<CfgTeleporter>::Ptr GetTeleporterCfg(int id) const { return teleporterCfgDic.Get(id); }
  CfgTable<CfgStory>::Ptr GetStoryCfg(int id) const { return storyCfgDic.Get(id); }
  CfgTable<CfgMapChange>::Ptr GetMapChangeCfg(int id) const { return mapChangeCfgDic.Get(id); }
  CfgTable<CfgNumChange>::Ptr GetNumChangeCfg(int id) const { return numChangeCfgDic.Get(id); }
  CfgTable<CfgSelect>::Ptr GetSelectCfg(int id) const { return selectCfgDic.Get(id); }
  CfgTable<CfgMonster>::Ptr GetMonsterCfg(int id) const { return monsterCfgDic.Get(id); }
  CfgTable<CfgStoryTrigger>::Ptr GetStoryTriggerCfg(int id) const { return StoryTriggerCfgDic.Get(id); }
  CfgTable<CfgWallTrigger>::Ptr GetWallTriggerCfg(int id) const { return CfgWallTriggerDic.Get(id); }
  CfgTable<CfgFenceTrigger>::Ptr GetFenceTriggerCfg(int id) const { return cfgFenceTriggerDic.Get(id); }

  CfgTable<CfgMapObj> mapObjDic;
  CfgTable<CfgMap> mapCfgDic;
  CfgTable<CfgTeleporter> teleporterCfgDic;
  CfgTable<CfgStory> storyCfgDic;
  CfgTable<CfgMapChange> mapChangeCfgDic;
  CfgTable<CfgNumChange> numChangeCfgDic;
  CfgTable<CfgSelect> selectCfgDic;
  CfgTable<CfgMonster> monsterCfgDic;
  CfgTable<CfgStoryTrigger> StoryTriggerCfgDic;
  CfgTable<CfgWallTrigger> CfgWallTriggerDic;
  CfgTable<CfgFenceTrigger> cfgFenceTriggerDic;

  // What the loaded tables name but do not hold (a cell whose object id has
  // no map-object row), in loading order; each was logged once when read.
  std::vector<TableNote> tableNotes;
};
