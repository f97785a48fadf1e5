// The save slots: the snapshot of the game in progress, writing it into a
// slot, and reading a slot back into the game.
#include <cassert>
#include <string>
#include <type_traits>
#include <variant>

#include "config/ResSvc.h"
#include "engine/Engine.h"
#include "map/MapSys.h"
#include "state/SaveFields.h"
#include "state/SaveFile.h"
#include "state/SaveSys.h"

namespace {

template <class C, class T>
T MemberTypeOf(T C::*);

// A counter is copied by value, quietly: the snapshot has plain numbers.
void CopyValue(const Counter& from, int& to) { to = from.Get(); }
void CopyValue(int from, Counter& to) { to.Store(from); }

template <class T>
void CopyValue(const T& from, T& to) {
  if constexpr (std::is_same_v<T, OrderedIntDict>) {
    // Emptied and refilled, never replaced: the state's containers live as
    // long as the state.
    to.Clear();
    for (const auto& [k, v] : from) to.Set(k, v);
  } else if constexpr (std::is_same_v<T, std::vector<int>>) {
    to.assign(from.begin(), from.end());
  } else {
    to = from;
  }
}

// Copies every saved field between the state and a snapshot, in the
// direction the two callables pick.
template <class Fn>
void ForEachSavedField(Fn&& fn) {
  for (const SaveField& f : SaveFields()) {
    std::visit(
        [&](auto stateMember, auto dateMember) {
          using DM = decltype(dateMember);
          if constexpr (!std::is_same_v<DM, std::monostate>) {
            using T = decltype(MemberTypeOf(dateMember));
            using SM = decltype(stateMember);
            if constexpr (std::is_same_v<SM, T SaveSys::*> ||
                          (std::is_same_v<SM, Counter SaveSys::*> && std::is_same_v<T, int>)) {
              fn(stateMember, dateMember);
            } else {
              assert(!"a saved field and its snapshot member differ in type");
            }
          }
        },
        f.member, f.date);
  }
}

std::string ShownPath(const std::string& file) { return eng::E().DataDir() + "/" + file; }

struct SlotRead {
  SaveBaseInfo::Kind kind = SaveBaseInfo::Kind::Empty;
  SaveDate date;
  std::string fault;
};

// The whole slot, read and judged; nothing of the game is touched.
SlotRead ReadSlot(int saveIndex) {
  SlotRead r;
  const std::string file = SaveSlotFile(saveIndex);
  eng::Engine& e = eng::E();
  if (!e.FileExists(file)) return r;
  r.kind = SaveBaseInfo::Kind::Damaged;
  const std::optional<std::string> text = e.ReadFile(file, SlotByteLimit());
  if (!text) {
    r.fault = "the file cannot be read";
    return r;
  }
  r.fault = SlotLoadFault(*text, r.date);
  if (r.fault.empty()) r.kind = SaveBaseInfo::Kind::Saved;
  return r;
}

}  // namespace

SaveDate SaveSys::CreateSaveDate() const {
  SaveDate d;
  ForEachSavedField([&](auto stateMember, auto dateMember) { CopyValue(this->*stateMember, d.*dateMember); });
  if (MapSys::Instance != nullptr) {
    d.ChangeList.reserve(MapSys::Instance->changeDate.size());
    for (const auto& c : MapSys::Instance->changeDate) {
      d.ChangeList.push_back(
          {c->Id, c->floor, c->posX, c->posY, c->upObj ? c->upObj->Id : 0, c->landObj ? c->landObj->Id : 0});
    }
    CompactChanges(d.ChangeList);
  }
  return d;
}

bool SaveSys::WriteSlot(int saveIndex, const SaveDate& date) {
  const std::string file = SaveSlotFile(saveIndex);
  std::string why;
  // The engine writes beside the slot, syncs and renames: the slot holds the
  // old save or the new one, whole, whatever happens meanwhile. Before the
  // rename the file is read back as a load would read it: a save the game
  // would call damaged never takes the place of a good one.
  const auto loadsBack = [](std::string_view written) {
    SaveDate back;
    const std::string fault = SlotLoadFault(written, back);
    return fault.empty() ? fault : "it would not load back: " + fault;
  };
  const bool ok = eng::E().WriteFile(file, WriteSaveText(date), &why, loadsBack);
  if (!ok) eng::E().Log("cannot save " + ShownPath(file) + ": " + why);
  return ok;
}

bool SaveSys::SaveByXml(int saveIndex) {
  const bool ok = WriteSlot(saveIndex, CreateSaveDate());
  MapSys::Instance->showTiShi(ok ? "保存成功" : "保存失败");
  return ok;
}

bool SaveSys::AutoSaveByXml(const SaveDate& date) { return WriteSlot(kAutoSlot, date); }

SaveBaseInfo SaveSys::loadBaseInfo(int saveIndex) const {
  SlotRead r = ReadSlot(saveIndex);
  SaveBaseInfo info;
  info.kind = r.kind;
  info.fault = std::move(r.fault);
  if (r.kind == SaveBaseInfo::Kind::Saved) {
    info.curFloor = r.date.curFloor;
    info.heroPosX = r.date.heroPosX;
    info.heroPosY = r.date.heroPosY;
  }
  return info;
}

bool SaveSys::LoadByXml(int saveIndex) {
  const SlotRead r = ReadSlot(saveIndex);
  switch (r.kind) {
    case SaveBaseInfo::Kind::Empty:
      MapSys::Instance->showTiShi("存档文件不存在");
      return false;
    case SaveBaseInfo::Kind::Damaged:
      eng::E().Log("damaged save " + ShownPath(SaveSlotFile(saveIndex)) + ": " + r.fault);
      MapSys::Instance->showTiShi("存档已损坏");
      return false;
    case SaveBaseInfo::Kind::Saved:
      break;
  }
  readSaveDate(r.date);
  MapSys::Instance->showTiShi("读档成功");
  slotLoaded.Emit();
  return true;
}

void SaveSys::readSaveDate(const SaveDate& saveDate) {
  // Written directly, no setter: the HUD rereads everything when the map
  // window opens below. The facing is not saved and stays as it is.
  ForEachSavedField([&](auto stateMember, auto dateMember) { CopyValue(saveDate.*dateMember, this->*stateMember); });
  MapSys* ms = MapSys::Instance;
  ms->changeDate.clear();
  ms->changeDate.reserve(saveDate.ChangeList.size());
  for (const MapObjChangeDate& c : saveDate.ChangeList) {
    auto cell = std::make_shared<CfgMap>();
    cell->Id = c.Id;
    cell->floor = c.floor;
    cell->posX = c.posX;
    cell->posY = c.posY;
    // An id without a row, 0 in particular, gives no object.
    cell->upObj = ResSvc::Instance->GetMapObjCfg(c.upObjId);
    cell->landObj = ResSvc::Instance->GetMapObjCfg(c.landObjId);
    ms->changeDate.push_back(std::move(cell));
  }
  ms->EnterMap();
  playTimePart_ = 0;  // the loaded game's seconds are whole
  gameReplaced.Emit();
}
