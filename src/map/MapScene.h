#pragma once

// Builds the map scene: the camera's layers and their controller.
void BuildMapScene();
// The map's own templates: the path marker and the leader label.
void RegisterMapTemplates();
