// Calls from the scenario runtime into subsystems that are not built yet. Each lands in
// scenario/pending_entries.cpp and does nothing (or the least that keeps the caller
// going); the owning subsystem replaces it and deletes it there. Tests may watch these
// calls: the sink receives one line per call and answers what the call gives back.
#pragma once
#include "app/screen_mode.h"  // g_ScreenMode and its requests
#include "platform/types.h"

struct ScenarioState;
struct ModelObject;
struct FrameObject;
struct SpriteObject;

using PendingCallSink = i32 (*)(const char* call, i32 fallback);
extern PendingCallSink g_PendingCallSink;

// Reports a call to the sink (when set) and returns its answer, else the fallback.
i32 PendingCall(i32 fallback, const char* format, ...) __attribute__((format(printf, 2, 3)));


// Steps on a model's insides that the scenario needs until models exist:
// root frame under g_SceneRoot at pos, facing (0, 0, 1) with up (0, 1, 0), turned about y;
void PlaceModelRoot(ModelObject* model, const f32 pos[3], f32 turnRadians);
// the hidden flag of the root frame;
void HideModelRoot(ModelObject* model);
// the time of animation layer `layer`, when the model has that layer;
void SetModelLayerTime(ModelObject* model, int layer, f32 time);
// ResetBoneDynamics on the root frame;
void ResetModelBoneDynamics(ModelObject* model);
// FindFrameByName below the model's root frame (null when not found);
FrameObject* FindModelFrame(ModelObject* model, const char* name);
// AttachSoundToMorphSets(controller, null) when the model has a morph controller.
void DetachModelVoice(ModelObject* model);

// ---- The device's render states and targets (g_Device) ----
// Alpha blending with source alpha and inverse source alpha.
void EnableAlphaBlending();
// Sprite of render target 0 (the "GS" screen grab); null without a device.
void GrabRenderTarget(SpriteObject** out);

// ---- Game screens (screens/) ----
// The system menu over the adventure screen (Esc, system button 5).
void RunSystemMenu(ScenarioState& state);
// The shortcut screen, over a captured picture or (null) the live frame.
void RunShortcutScreen(ScenarioState& state, SpriteObject* capturedPicture);
// A quick save of the frame on screen.
void QuickSave(ScenarioState& state);
// The save and load chain; the last screen code.
int OpenSaveLoadMenu(ScenarioState& state);
void RunBacklogScreen(ScenarioState& state);
