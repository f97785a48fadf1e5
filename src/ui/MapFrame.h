// Where the floor and the HUD's two panels lie on the screen, in canvas
// units: the one account of it that the HUD, the floor's fit and the windows
// that must keep clear of the panels all read.
#pragma once

#include "engine/Engine.h"

namespace ui {

inline constexpr float kHudPanelWidth = 320;    // a side panel as designed
inline constexpr float kHudPanelHeight = 1080;
inline constexpr float kHudFloorSide = 1080;    // the floor's side at full scale
// An upright screen's bands above and below the floor are at least this tall.
inline constexpr float kHudBandHeight = 236;
// A screen wider than the floor and two panels gives the panels the rest, up
// to this width each; their rows grow with them, up to kHudWideGrowth.
inline constexpr float kHudPanelMaxWidth = 640;
inline constexpr float kHudWideGrowth = 1.25f;

struct MapFrame {
  bool upright = false;  // the panels are bands above and below the floor
  eng::Rect floor;       // the floor's square
  eng::Rect left;        // the left panel, or the band above the floor
  eng::Rect right;       // the right panel, or the band below it
  // How much larger than designed a landscape panel's rows are drawn.
  float growth = 1;
};

MapFrame MapFrameFor(eng::Vec2 canvas);

// The room a window shown over the map has beside the HUD, in canvas units,
// while the HUD is shown: the column between the side panels' controls, or
// the rows (the canvas's width) between the controls of an upright phone's
// bands; the whole canvas otherwise. A window whose boxes keep inside it
// covers no control of the HUD in part.
eng::Rect RoomBesideHud();
// Whether the HUD (the window that frames the map) is shown.
bool IsHudShown();

}  // namespace ui
