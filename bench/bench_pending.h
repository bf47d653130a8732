// Calls from the benchmark, the prompt and the weather into Parts that are not on main yet
// (render: the device; appframe: mouse and key polling; models, scene and
// drawing). Each is defined in bench/bench_pending.cpp, does the least that keeps its caller
// going, and reports itself through PendingCall (scenario/pending_entries.h) so tests can
// watch and answer it. When the owner lands, the entry is deleted and the real one used.
#pragma once
#include "app/input.h"
#include "app/setup_dialog.h"
#include "platform/types.h"
#include "scenario/adventure_window.h"

struct ScenarioState;
struct ModelObject;
struct CaptionEntry;
struct FrameObject;
struct CameraCue;
struct SoundObject;

// render (g_Device): the device's render and sampler states.
u32 GetDeviceRenderState(u32 state);
void SetDeviceRenderState(u32 state, u32 value);
void SetDeviceSamplerState(u32 sampler, u32 type, u32 value);

// appframe (main window): whether the main window or its frame dialog has the keyboard focus.
bool BenchmarkHasFocus();


// models: the model's captions replaced by a MemAlloc list it then owns.
void ReplaceModelCaptions(ModelObject* model, CaptionEntry* entries, i32 count);

// scene (meshes), render (transform cache) and drawing (toon draw): the weather's particle
// mesh, the first mesh of the frame's mesh list, bound to the device once (false without
// one), drawn with the frame's world matrix in a colour, and unbound.
bool BindParticleMesh(FrameObject* particleFrame);
void DrawParticleMesh(FrameObject* particleFrame, u32 color);
void UnbindParticleMesh();

// render: the cross-fade target and clears of pixel rectangles.
// Copies the frame drawn so far into the cross-fade texture; false without one.
bool CaptureCrossFade();
// The cross-fade texture over the whole target at alpha (depth test and writes off).
void DrawCrossFade(f32 alpha);
// Clears a back-buffer rectangle to colour 0 and depth 0.
void ClearRectBlack(i32 left, i32 top, i32 right, i32 bottom);
// render (projection): the camera's own field of view, or the default one when it has
// none (0 or less).
void SetCameraFieldOfView(f32 cameraFov);
// render: a model texture in place of the stage's "bg04.bmp" (the user's own picture).
void ReplaceStagePicture(const char* picturePath);

// appframe (main window): the keyboard focus to the main window.
void FocusMainWindow();

// models: timing a model's motion, its captions and camera cues, and hanging the stage
// below the dancer's root (UpdateModel is scene/model.h's).
f32 ModelMotionTime(ModelObject* model);
f32 ModelPreviousMotionTime(ModelObject* model);
f32 ModelMotionEndTime(ModelObject* model);
const CaptionEntry* ModelCaptions(ModelObject* model, i32* count);
const CameraCue* ModelCameraCues(ModelObject* model, i32* count);
void AttachStageToDancer(ModelObject* stage, ModelObject* dancer);
void DetachStage(ModelObject* stage);
// morphs: the lip-sync source of every morph set of the model.
void AttachModelVoice(ModelObject* model, SoundObject* sound);

// scene and drawing: world matrices, inverse kinematics and bone dynamics of the dancer's
// current motion; the scene drawn with its bright pass from the camera; the post effects
// (glow, soft filter, depth of field) and the late meshes with the draw-list reset.
void UpdateDemoScene(ModelObject* dancer);
void DrawDemoScene();
void RenderDemoPostEffects();
