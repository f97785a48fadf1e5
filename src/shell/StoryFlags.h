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

// Equipment taken from the floor: the HUD lights its icon.
inline constexpr int NineToothRake = 316;     // the fox cannot flee
inline constexpr int DemonStaff = 317;
inline constexpr int GoldenHoopRod = 318;
inline constexpr int LowerShield = 319;
inline constexpr int MiddleShield = 320;      // door guards take a quarter, not half
inline constexpr int UpperShield = 321;       // nothing but door guards hurts on the map
// The red door of floor -4 at (6, 1) has told its story.
inline constexpr int RedDoorStory = 324;
// Items taken from the floor (or given by a story): the item bar offers them.
inline constexpr int SomersaultCloud = 325;
inline constexpr int DemonMirror = 326;
inline constexpr int BananaFan = 327;

}  // namespace StoryFlag
