// Fixed values shared across the game: scene names, template and sound paths,
// the grid and its cell size, the step time and the advert cool-down.
#pragma once

namespace Constants {

inline constexpr const char* SceneMap = "Map";
inline constexpr const char* SceneLobby = "Lobby";

inline constexpr const char* Prefab_HurtNum_Du = "Prefab/hurtNum_Du";
inline constexpr const char* Prefab_HurtNum_Hot = "Prefab/hurtNum_Hot";
inline constexpr const char* Prefab_HurtNum_Far = "Prefab/hurtNum_Far";
inline constexpr const char* Prefab_AttackEffectUp01 = "Prefab/AttackEffect_Up01";
inline constexpr const char* Prefab_AttackEffectDown01 = "Prefab/AttackEffect_Down01";
inline constexpr const char* Prefab_AttackEffectLeft01 = "Prefab/AttackEffect_Left01";
inline constexpr const char* Prefab_AttackEffectRight01 = "Prefab/AttackEffect_Right01";
inline constexpr const char* Prefab_AttackEffectUp02 = "Prefab/AttackEffect_Up02";
inline constexpr const char* Prefab_AttackEffectDown02 = "Prefab/AttackEffect_Down02";
inline constexpr const char* Prefab_AttackEffectLeft02 = "Prefab/AttackEffect_Left02";
inline constexpr const char* Prefab_AttackEffectRight02 = "Prefab/AttackEffect_Right02";

inline constexpr int tileNumX = 11;
inline constexpr int tileNumY = 11;
inline constexpr float tileWidth = 0.98f;
inline constexpr float tileHeight = 0.98f;
// Scene units the map camera shows from the bottom to the top of the screen:
// the floor's height with a hair to spare.
inline constexpr float CameraViewHeight = 10.8f;
inline constexpr const char* Shader_ImgGray = "UISprites/ImgGray";
inline constexpr float RoleMoveOneStepTime = 0.3f;
inline constexpr float AdsGoldCdTime = 300.0f;

inline constexpr const char* Music_Lobby = "Sound/LobbyBg";
inline constexpr const char* Music_Map = "Sound/MapBg";
inline constexpr const char* Sound_Battle = "Sound/effect_battle";
inline constexpr const char* Sound_BtnClicked = "Sound/effect_btn_clicked";
inline constexpr const char* Sound_EatKey = "Sound/effect_eat_key";
inline constexpr const char* Sound_EatMedcine = "Sound/effect_eat_medcine";
inline constexpr const char* Sound_EatStair = "Sound/effect_eat_stair";
inline constexpr const char* Sound_EatStone = "Sound/effect_eat_stone";
inline constexpr const char* Sound_OpenDoor = "Sound/effect_open_door";
inline constexpr const char* Sound_SpecialAttack = "Sound/effect_special_attack";

}  // namespace Constants

// Resource paths without extension; the loader adds it. Letter case matters.
namespace PathDefine {

inline constexpr const char* CfgMapUrl = "ResCfgs/map";
inline constexpr const char* CfgMapObjUrl = "ResCfgs/mapObj";
inline constexpr const char* CfgTeleporterUrl = "ResCfgs/teleporter";
inline constexpr const char* CfgStoryUrl = "ResCfgs/story";
inline constexpr const char* CfgMapChangeUrl = "ResCfgs/mapchange";
inline constexpr const char* CfgNumChangeUrl = "ResCfgs/numChange";
inline constexpr const char* CfgSelectUrl = "ResCfgs/select";
inline constexpr const char* CfgMonsterUrl = "ResCfgs/monster";
inline constexpr const char* CfgStoryTriggerUrl = "ResCfgs/storyTrigger";
inline constexpr const char* CfgWallTriggerUrl = "ResCfgs/wallTrigger";
inline constexpr const char* CfgFenceTriggerUrl = "ResCfgs/fenceTrigger";
inline constexpr const char* PathTileUrl = "Prefab/dian1";

}  // namespace PathDefine
