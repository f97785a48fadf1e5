/*
 * Builds the list of monsters on the current floor, one row for each kind. InitWnd gathers monster
 * ids from the map's objects and from the hidden monsters of the rules, AddMonster drops repeats,
 * and only then is a row made for each id left. Each row asks MonsterSys for its figures when it
 * gets its id, so they show the hero and floor of that moment and change only when
 * reflushMonsterInfo runs again.
 */
#include "battle/MonsterInfoWnd.h"

#include <algorithm>
#include <string>

#include "battle/MonsterSys.h"
#include "config/ResSvc.h"
#include "engine/Engine.h"
#include "map/MapController.h"
#include "rules/Monsters.h"
#include "ui/Ui.h"
#include "state/SaveSys.h"

namespace {

constexpr const char* kRowTemplate = "Prefab/Item_MonsterInfo";
// Colours of the defence figure: red when that defence leaves the hero no way to do harm.
constexpr eng::Color kCannotHurt{255, 0, 0, 255};
constexpr eng::Color kCanHurt{243, 239, 237, 255};

}  // namespace

// --- ItemMonsterInfo --------------------------------------------------------------

void ItemMonsterInfo::Awake() {
  const eng::SceneObject row = Owner();
  img_icon = row.Find("img_icon");
  text_monsterName = row.Find("text_monsterName");
  text_reduceHp = row.Find("text_reduceHp");
  text_hp = row.Find("text_hp");
  text_at = row.Find("text_at");
  text_df = row.Find("text_df");
  text_gold = row.Find("text_gold");
  text_skill = row.Find("text_skill");
  img_skill = row.Find("img_skill");
  // Sizes are noted before SetFigure can shrink a label; read later, they would keep a row small
  // for good. Every label given to SetFigure must be in this list, or its designed size counts as
  // 0 and the text comes out at size 1.
  for (eng::SceneObject label : {text_hp, text_at, text_df, text_gold, text_reduceHp}) {
    designedSizes_.emplace_back(label, label.GetFontSize());
  }
}

void ItemMonsterInfo::SetFigure(eng::SceneObject label, const std::string& text) {
  label.SetText(text);
  int designed = 0;
  for (const auto& [l, size] : designedSizes_) {
    if (l == label) designed = size;
  }
  // Digits and the minus sign are a little over half as wide as they are
  // high in the shipped font; a hostile table's ten-digit figure gets the
  // size that keeps it on one line instead of breaking it over two.
  constexpr float kAdvance = 0.6f;
  // In a cell 125 wide, ten digits allow 125 / (10 * 0.6), cut down to 20, so a label designed at
  // 28 drops to 20; three digits would allow 69 and stay at 28. Empty text counts as one character
  // to avoid dividing by zero.
  const float width = label.GetSize().x;
  const float chars = static_cast<float>(std::max<size_t>(text.size(), 1));
  const int fitting = static_cast<int>(width / (chars * kAdvance));
  label.SetFontSize(std::max(1, std::min(designed, fitting)));
}

void ItemMonsterInfo::setMonsterId(int monsterId) {
  m_monsterId = monsterId;
  reflushMonsterInfo();
}

void ItemMonsterInfo::reflushMonsterInfo() {
  MonsterSys* ms = MonsterSys::Instance;
  const CfgMonster m = ms->getMonsterDate(m_monsterId);
  text_monsterName.SetText(m.name);
  // A row without a map object has no picture of its own to show.
  auto obj = ResSvc::Instance->GetMapObjCfg(m.mapObjId);
  if (obj) img_icon.SetPicture("Img/MapObj/" + obj->prefab);
  img_icon.SetActive(obj != nullptr);
  SetFigure(text_hp, std::to_string(m.hp));
  SetFigure(text_at, std::to_string(m.at));
  SetFigure(text_df, std::to_string(m.df));
  SetFigure(text_gold, std::to_string(m.dead_gold));
  text_skill.SetText(ms->getMonsterSkillName(m.skillId));
  const std::string icon = ms->getMonsterSkillIconUrl(m.skillId);
  // A skill id outside the table gives an empty path, and the picture already on the row stays.
  if (!icon.empty()) img_skill.SetPicture(icon);
  const int loss = ms->getKillMosterPrice(m.Id);
  // -1 is a marker and not a loss, so it is caught before the minus sign is put in front. Both
  // branches set the colour because a refreshed row may still carry the other one.
  if (loss == -1) {
    SetFigure(text_reduceHp, "Max");
    text_df.SetTextColor(kCannotHurt);
  } else {
    SetFigure(text_reduceHp, "-" + std::to_string(loss));
    text_df.SetTextColor(kCanHurt);
  }
}

// --- MonsterInfoWnd ---------------------------------------------------------------

void MonsterInfoWnd::setZYJNum(int num) { text_leftNum.SetText(std::to_string(num)); }

void MonsterInfoWnd::onCloseBtnClicked() { MonsterSys::Instance->monsterInfoWnd->SetWndState(false); }

void MonsterInfoWnd::AddMonster(int monsterId) {
  if (monsterId == 0) return;
  const auto listed = [monsterId](const auto& e) { return e.first == monsterId; };
  // Three monsters of one kind give one row, at the place where the first was met. A linear search
  // over a vector keeps that order, which a map sorted by id would lose.
  if (std::any_of(m_curFloorMonsterDic.begin(), m_curFloorMonsterDic.end(), listed)) return;
  m_curFloorMonsterDic.emplace_back(monsterId, ResSvc::Instance->GetMonsterCfg(monsterId));
}

void MonsterInfoWnd::InitWnd() {
  // The count is otherwise written only when it changes, and a new game sets
  // it without a word: the window would open on a stale number.
  setZYJNum(SaveSys::Instance->i_ZYJNum);
  go_scrollLayer.DestroyChildren();
  go_scrollLayer.SetScrollOffset(0);
  // Ids left from an earlier filling would make AddMonster skip their kind and would bring back
  // rows of another floor.
  m_curFloorMonsterDic.clear();
  MonsterSys* ms = MonsterSys::Instance;
  MapController* mc = MapController::Instance;
  if (mc != nullptr) {
    for (const auto& d : mc->mapObjList) {
      if (!d->cfgMapObj || d->cfgMapObj->objType != OT_Monster) continue;
      AddMonster(ms->getMonsterIdFormMapObjId(d->cfgMapObj->Id));
    }
    const int floor = SaveSys::Instance->i_curFloor;
    for (const rules::HiddenMonster& h : rules::MirrorHidden()) {
      if (h.floor != floor) continue;
      const int found = mc->getMapObjId(floor, h.x, h.y);
      // A hidden monster is listed only while its cell still holds the marker object; anything
      // else there is just logged. The id comes from shownObj, not from the marker, and a kind
      // already met in the open is not repeated.
      if (found == h.marker) {
        AddMonster(ms->getMonsterIdFormMapObjId(h.shownObj));
      } else {
        eng::E().Log("**************getMapObjId = " + std::to_string(found) + "**********************)");
      }
    }
  }
  for (const auto& [id, row] : m_curFloorMonsterDic) {
    eng::SceneObject item = eng::E().Instantiate(kRowTemplate, go_scrollLayer);
    item.SetName("monster : " + std::to_string(id));
    item.SetParent(go_scrollLayer);
    item.SetLocalScale({1, 1, 1});
    if (auto* info = item.GetComponent<ItemMonsterInfo>()) info->setMonsterId(id);
  }
}
