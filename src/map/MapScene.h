#pragma once

// Builds the map scene: the camera's layers and their controller.
void BuildMapScene();
// The map's own templates: the path marker and the leader label.
void RegisterMapTemplates();
// What the engine takes from the game for the floor: the map objects' generic
// templates, the camera's view of the floor, and the grey shader of the HUD.
void RegisterMapConventions();
