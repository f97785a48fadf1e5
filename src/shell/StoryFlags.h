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
// The nine-tooth rake: cunning monsters fight to the end instead of fleeing.
inline constexpr int NineToothRake = 316;
// Monsters 19 and 50 have fled once (their pages were read): they come back
// with half their life and flee no more.
inline constexpr int Monster19Fled = 46;
inline constexpr int Monster50Fled = 167;
// The demon-revealing mirror has been given: the item bar offers it.
inline constexpr int DemonMirror = 326;

}  // namespace StoryFlag
