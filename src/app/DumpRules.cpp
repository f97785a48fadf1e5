/*
 * Gathers the rules' tables, fixed ids and constants into one JSON object and returns it as text.
 * DumpRules fills that object section by section from the same values the C++ rules export, so a
 * changed constant shows in the next dump without an edit here, while a new field, id or section
 * has to be added by hand. The helpers before it turn number sets, cells and bars into JSON.
 * Object keys come out sorted by name, so the order of the assignments does not show; arrays keep
 * the order they are filled in.
 */
#include "app/DumpRules.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "config/ResSvc.h"
#include "config/Tables.h"
#include "rules/Climb.h"
#include "rules/Ids.h"
#include "rules/Items.h"
#include "rules/Leaders.h"
#include "rules/Monsters.h"
#include "rules/Stepping.h"
#include "rules/Stores.h"
#include "rules/Story.h"

namespace {

using nlohmann::json;

// The non-zero numbers, by the player state's field names.
json Gain(const rules::Numbers& n) {
  using rules::Field;
  // Starts as an object so that a set with no gains is written as {} and not as null.
  json g = json::object();
  // The list decides what can be dumped: a field left out of it stays out of the output even when
  // it is not zero.
  for (const Field f : {Field::Hp, Field::At, Field::Df, Field::Gold, Field::YellowKey, Field::BlueKey, Field::RedKey,
                        Field::JieDu, Field::FanZhuan, Field::XinRen, Field::Du}) {
    // A missing key means zero; a negative number is a change too and is kept.
    if (const int v = rules::ValueOf(n, f); v != 0) g[rules::FieldName(f)] = v;
  }
  return g;
}

json Cell(const ids::FloorCell& c) { return {{"floor", c.floor}, {"x", c.x}, {"y", c.y}}; }

// Bar::None gives the empty string, so the key "bar" is present for each item.
const char* BarName(rules::Bar b) {
  switch (b) {
    case rules::Bar::Equip: return "equip";
    case rules::Bar::Prop: return "prop";
    case rules::Bar::None: break;
  }
  return "";
}

}  // namespace

std::string DumpRules() {
  json d;
  // An explicit array, here and in the sections below, keeps an empty list [] where a default
  // value would be written as null.
  json tables = json::array();
  for (const TableInfo& t : kTables) {
    json fields = json::array();
    for (const TableField& f : TableFields(t.path)) fields.push_back({{"name", f.name}, {"kind", f.kind}});
    const std::string file = t.fileName;
    // The name is the file name less its last four characters, a dot and a three-letter extension:
    // "abc.txt" would give "abc".
    tables.push_back({{"name", file.substr(0, file.size() - 4)}, {"file", file}, {"path", t.path}, {"fields", fields}});
  }
  d["tables"] = tables;
  d["objTypes"] = {{"OT_Null", OT_Null}, {"OT_Land", OT_Land},   {"OT_Wall", OT_Wall},
                   {"OT_Monster", OT_Monster}, {"OT_Npc", OT_Npc}, {"OT_Teleporter", OT_Teleporter},
                   {"OT_Shop", OT_Shop}};
  d["climb"] = rules::kClimb;
  // The starting numbers are the member defaults of Numbers, with the zero ones left out as in any
  // gain.
  d["start"] = Gain(rules::Numbers{});
  d["grid"] = {{"width", Constants::tileNumX}, {"height", Constants::tileNumY}};

  namespace o = ids::obj;
  d["ids"]["obj"] = {{"hero", o::Hero},         {"yellowKey", o::YellowKey}, {"blueKey", o::BlueKey},
                     {"redKey", o::RedKey},     {"keyBundle", o::KeyBundle}, {"yellowDoor", o::YellowDoor},
                     {"blueDoor", o::BlueDoor}, {"redDoor", o::RedDoor},     {"stoneDoor", o::StoneDoor},
                     {"freeGoldNpc", o::FreeGoldNpc}, {"endGate", o::EndGate}, {"tangJiao", o::TangJiao}};
  namespace p = ids::page;
  d["ids"]["page"] = {{"cunningFled", p::CunningFled},
                      {"freeGoldReady", p::FreeGoldReady},
                      {"freeGoldWait", p::FreeGoldWait},
                      {"computedFollowUp", p::ComputedFollowUp},
                      {"computedFollowUpNext", p::ComputedFollowUpNext},
                      {"computedFollowUpCondition", p::ComputedFollowUpCondition}};
  d["ids"]["row"] = {{"returnTeleporter", ids::row::ReturnTeleporter},
                     {"floor9MapChange", ids::row::Floor9MapChange}};
  d["ids"]["antidoteSelect"] = ids::AntidoteSelect;
  namespace f = StoryFlag;
  d["ids"]["flag"] = {{"tangSengJoined", f::TangSengJoined}, {"wuKongJoined", f::WuKongJoined},
                      {"zhuBaJieJoined", f::ZhuBaJieJoined}, {"shaSengJoined", f::ShaSengJoined},
                      {"whiteHorse", f::WhiteHorse},         {"nineToothRake", f::NineToothRake},
                      {"demonStaff", f::DemonStaff},         {"goldenHoopRod", f::GoldenHoopRod},
                      {"lowerShield", f::LowerShield},       {"middleShield", f::MiddleShield},
                      {"upperShield", f::UpperShield},       {"monster19Fled", f::Monster19Fled},
                      {"monster50Fled", f::Monster50Fled},   {"redDoorStory", f::RedDoorStory},
                      {"somersaultCloud", f::SomersaultCloud}, {"demonMirror", f::DemonMirror},
                      {"bananaFan", f::BananaFan}};
  namespace m = ids::monster;
  // Braces become an object only when each element is a pair that begins with a string, so the two
  // bare ids of fleesOnce become an array.
  d["ids"]["monster"] = {{"patrol", m::Patrol},
                         {"trustWeakened", m::TrustWeakened},
                         {"fleesOnce", {m::FleesOnceA, m::FleesOnceB}},
                         {"followers", m::Followers}};
  namespace k = ids::skill;
  d["ids"]["skill"] = {{"poison", k::Poison},       {"ranged", k::Ranged}, {"doorGuard", k::DoorGuard},
                       {"leader", k::Leader},       {"cunning", k::Cunning}, {"count", k::Count}};
  d["ids"]["cell"] = {{"redDoorStory", Cell(ids::cell::RedDoorStory)},
                      {"floor9Foe", Cell(ids::cell::Floor9Foe)},
                      {"page49Battle", Cell(ids::cell::Page49Battle)},
                      {"page176Battle", Cell(ids::cell::Page176Battle)}};

  json items = json::array();
  for (const rules::ItemDef& i : rules::Items()) {
    // Unlike the numbers in the gain, flag and slot are written even when they are zero.
    items.push_back({{"id", i.id}, {"gain", Gain(i.gain)}, {"flag", i.flag}, {"bar", BarName(i.bar)}, {"slot", i.slot}});
  }
  d["items"] = items;
  for (const int door : {o::YellowDoor, o::BlueDoor, o::RedDoor}) {
    // JSON object keys are strings, so the door's id is turned into text; the value names the key
    // field that KeyField gives for that door.
    d["doors"][std::to_string(door)] = rules::FieldName(rules::KeyField(door));
  }

  json patrol = json::array();
  for (const rules::PatrolFloor& pf : rules::PatrolFloors()) {
    json floors = json::array();
    for (const int fl : pf.floors) {
      // A floor listed twice is written once, at its first place: 3, 3, 5 becomes [3, 5].
      if (std::find(floors.begin(), floors.end(), fl) == floors.end()) floors.push_back(fl);
    }
    patrol.push_back({{"floors", floors}, {"hp", pf.hp}, {"at", pf.at}, {"df", pf.df}});
  }
  // The id and the gold are one value for the patrol on all floors; hp, at and df differ by entry
  // of the floors list.
  d["monsters"] = {{"patrol", {{"id", m::Patrol}, {"gold", rules::kPatrolGold}, {"floors", patrol}}},
                   {"poisonPerFight", rules::kPoisonPerFight}};

  json floorPrices = json::array();
  for (const rules::FloorPrice& fp : rules::kFloorPrices) floorPrices.push_back({{"floor", fp.floor}, {"price", fp.price}});
  json mapGoods = json::array(), propGoods = json::array();
  // Map goods are written without a price, prop goods with their own; the prices by floor form a
  // separate list.
  for (const rules::Good& g : rules::kMapGoods) mapGoods.push_back({{"field", rules::FieldName(g.field)}, {"amount", g.amount}});
  for (const rules::Good& g : rules::kPropGoods) {
    propGoods.push_back({{"field", rules::FieldName(g.field)}, {"amount", g.amount}, {"price", g.price}});
  }
  d["stores"] = {{"floorPrices", floorPrices},
                 {"defaultPrice", rules::kDefaultFloorPrice},
                 {"bargainer", rules::kBargainer},
                 {"mapGoods", mapGoods},
                 {"propGoods", propGoods}};

  json leaders = json::array();
  for (const rules::LeaderDef& l : rules::Leaders()) {
    // The bonus is a single field with its amount, whereas joinGain is a whole set of numbers and
    // goes through Gain.
    leaders.push_back({{"name", l.name},
                       {"unlockFlag", l.unlockFlag},
                       {"joinedFlag", l.joinedFlag},
                       {"bonus", {{"field", rules::FieldName(l.bonus)}, {"amount", l.bonusAmount}}},
                       {"joinGain", Gain(l.joinGain)}});
  }
  d["leaders"] = leaders;

  json events = json::array();
  for (const rules::EndEvent& e : rules::EndEvents()) {
    // Page and gain are in every event, the other keys only when set. Flags and teleporters use 0
    // for "none"; the battle cell, ending and confirm use a negative number, because 0 counts as a
    // value there: ending 0 is written, ending -1 is not.
    json ev = {{"page", e.page}, {"gain", Gain(e.gain)}};
    if (e.setFlag != 0) ev["setFlag"] = e.setFlag;
    if (e.battle.x >= 0) ev["battle"] = Cell(e.battle);
    if (e.ending >= 0) ev["ending"] = e.ending;
    if (e.teleporter != 0) ev["teleporter"] = e.teleporter;
    if (e.confirm >= 0) ev["confirm"] = e.confirm;
    events.push_back(ev);
  }
  d["endEvents"] = events;
  json cleared = json::array();
  for (const rules::ClearedStory& c : rules::ClearedStories()) {
    cleared.push_back({{"floor", c.floor}, {"story", c.story}, {"monstersLeft", c.monstersLeft}, {"byRedDoor", c.byRedDoor}});
  }
  d["clearedStories"] = cleared;
  json types = json::object();
  // Asks NumChangeField about each type from 1 to 9 and skips those that map to no field. A type
  // above 9 needs a higher bound here to appear.
  for (int t = 1; t <= 9; ++t) {
    if (const rules::Field fld = rules::NumChangeField(t); fld != rules::Field::None) {
      types[std::to_string(t)] = rules::FieldName(fld);
    }
  }
  d["numChangeTypes"] = types;
  // Indents by one space a level. This form of dump throws on text that is not UTF-8, so the table
  // and leader names must be valid.
  return d.dump(1) + "\n";
}
