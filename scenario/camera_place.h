// Placing the view camera each adventure frame from the game state's camera position and
// the scene model's camera 1.
#pragma once

struct FrameObject;
struct ScenarioState;

// Places g_CameraFrame for the adventure frame: the script's camera position relative to
// reference (g_SceneRoot when null), then camera 1 with its field of view, follow frame
// and aim frame. The scenario state is not used.
void ApplySceneCamera(ScenarioState* state, FrameObject* reference);
// The quake's shake of the placed camera: once per adventure frame while
// GameState.quakeTimer > 0, after the camera is placed.
void UpdateQuake(ScenarioState& state);
