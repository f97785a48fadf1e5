// Story flags the game's code reads by number (the player state's story
// dictionary); the tables set them. One name each, so two readers of a flag
// cannot drift apart.
#pragma once

namespace StoryFlag {

// A leader has joined: his portrait on the HUD is lit.
inline constexpr int TangSengJoined = 1;
inline constexpr int WuKongJoined = 14;
inline constexpr int ZhuBaJieJoined = 67;
inline constexpr int ShaSengJoined = 133;
// Tang Seng rides the white horse: his own pictures, and half the step time.
inline constexpr int WhiteHorse = 110;

// Equipment taken from the floor: the HUD lights its icon. With the
// nine-tooth rake, cunning monsters fight to the end instead of fleeing.
inline constexpr int NineToothRake = 316;
inline constexpr int DemonStaff = 317;
inline constexpr int GoldenHoopRod = 318;
inline constexpr int LowerShield = 319;
inline constexpr int MiddleShield = 320;      // door guards take a quarter, not half
inline constexpr int UpperShield = 321;       // nothing but door guards hurts on the map
// Monsters 19 and 50 have fled once (their pages were read): they come back
// with half their life and flee no more.
inline constexpr int Monster19Fled = 46;
inline constexpr int Monster50Fled = 167;
// The red door of floor -4 at (6, 1) has told its story.
inline constexpr int RedDoorStory = 324;
// Items taken from the floor (or given by a story): the item bar offers them.
inline constexpr int SomersaultCloud = 325;
inline constexpr int DemonMirror = 326;
inline constexpr int BananaFan = 327;

}  // namespace StoryFlag
