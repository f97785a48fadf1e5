// The eleven tables in loading order: the one list that the service, the
// binary's options, the data check, the tests, the fuzzer and the benchmark
// all walk. The map objects come before the map, whose cells refer to them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "config/ResSvc.h"
#include "config/Constants.h"

struct TableInfo {
  const char* path;      // resource path: "ResCfgs/map"
  const char* fileName;  // its file in a table folder: "map.xml"
  void (ResSvc::*load)(const std::string& path);
  const CfgTableBase& (*table)(const ResSvc& svc);
};

inline constexpr std::array<TableInfo, 11> kTables = {{
    {PathDefine::CfgMapObjUrl, "mapObj.xml", &ResSvc::InitMapObjCfg,
     [](const ResSvc& s) -> const CfgTableBase& { return s.mapObjDic; }},
    {PathDefine::CfgMapUrl, "map.xml", &ResSvc::InitMapCfg,
     [](const ResSvc& s) -> const CfgTableBase& { return s.mapCfgDic; }},
    {PathDefine::CfgTeleporterUrl, "teleporter.xml", &ResSvc::InitTeleporterCfg,
     [](const ResSvc& s) -> const CfgTableBase& { return s.teleporterCfgDic; }},
    {PathDefine::CfgStoryUrl, "story.xml", &ResSvc::InitStoryCfg,
     [](const ResSvc& s) -> const CfgTableBase& { return s.storyCfgDic; }},
    {PathDefine::CfgMapChangeUrl, "mapchange.xml", &ResSvc::InitMapChangeCfg,
     [](const ResSvc& s) -> const CfgTableBase& { return s.mapChangeCfgDic; }},
    {PathDefine::CfgNumChangeUrl, "numChange.xml", &ResSvc::InitNumChangeCfg,
     [](const ResSvc& s) -> const CfgTableBase& { return s.numChangeCfgDic; }},
    {PathDefine::CfgSelectUrl, "select.xml", &ResSvc::InitSelectCfg,
     [](const ResSvc& s) -> const CfgTableBase& { return s.selectCfgDic; }},
    {PathDefine::CfgMonsterUrl, "monster.xml", &ResSvc::InitMonsterCfg,
     [](const ResSvc& s) -> const CfgTableBase& { return s.monsterCfgDic; }},
    {PathDefine::CfgStoryTriggerUrl, "storyTrigger.xml", &ResSvc::InitStoryTriggerCfg,
     [](const ResSvc& s) -> const CfgTableBase& { return s.StoryTriggerCfgDic; }},
    {PathDefine::CfgWallTriggerUrl, "wallTrigger.xml", &ResSvc::InitWallTriggerCfg,
     [](const ResSvc& s) -> const CfgTableBase& { return s.CfgWallTriggerDic; }},
    {PathDefine::CfgFenceTriggerUrl, "fenceTrigger.xml", &ResSvc::InitFenceTriggerCfg,
     [](const ResSvc& s) -> const CfgTableBase& { return s.cfgFenceTriggerDic; }},
}};

// The entry of a resource path, or nullptr.
inline const TableInfo* FindTable(std::string_view path) {
  for (const TableInfo& t : kTables) {
    if (path == t.path) return &t;
  }
  return nullptr;
}
