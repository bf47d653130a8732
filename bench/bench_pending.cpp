// The entries of bench/bench_pending.h until their owners land.
#include "bench/bench_pending.h"

#include "app/memory.h"
#include "scenario/pending_entries.h"

// Each entry reports a format string and its arguments through PendingCall, with 0 as the first
// argument. Where the entry returns a value, it is PendingCall's reply converted to the entry's
// return type.
u32 GetDeviceRenderState(u32 state) { return static_cast<u32>(PendingCall(0, "GetRenderState %u", state)); }
void SetDeviceRenderState(u32 state, u32 value) { PendingCall(0, "SetRenderState %u %u", state, value); }
void SetDeviceSamplerState(u32 sampler, u32 type, u32 value)
{
    PendingCall(0, "SetSamplerState %u %u %u", sampler, type, value);
}

// The boolean entries are true for any nonzero reply.
bool BenchmarkHasFocus() { return PendingCall(0, "BenchmarkHasFocus") != 0; }


// The entry takes ownership of the list and frees it with MemFree whatever PendingCall answers.
// model is not used.
void ReplaceModelCaptions(ModelObject* model, CaptionEntry* entries, i32 count)
{
    PendingCall(0, "ReplaceModelCaptions %d", count);
    if (entries)
        MemFree(entries);
}
bool BindParticleMesh(FrameObject* particleFrame) { return PendingCall(0, "BindParticleMesh") != 0; }
void DrawParticleMesh(FrameObject* particleFrame, u32 color) { PendingCall(0, "DrawParticleMesh %06X", color); }
void UnbindParticleMesh() { PendingCall(0, "UnbindParticleMesh"); }

// The cross-fade and clear entries only report their call. The capture counts as successful only
// when PendingCall replies with a nonzero value.
bool CaptureCrossFade() { return PendingCall(0, "CaptureCrossFade") != 0; }
void DrawCrossFade(f32 alpha) { PendingCall(0, "DrawCrossFade %g", alpha); }
void ClearRectBlack(i32 left, i32 top, i32 right, i32 bottom)
{
    PendingCall(0, "ClearRectBlack %d %d %d %d", left, top, right, bottom);
}
void SetCameraFieldOfView(f32 cameraFov) { PendingCall(0, "SetCameraFieldOfView %g", cameraFov); }
// picturePath is printed with %s, so it must be a null-terminated string.
void ReplaceStagePicture(const char* picturePath) { PendingCall(0, "ReplaceStagePicture %s", picturePath); }

// Unlike the other entries, this one neither acts nor reports.
void FocusMainWindow() {}

// Each of the three motion times is PendingCall's reply converted to f32. The model is not read.
f32 ModelMotionTime(ModelObject* model) { return static_cast<f32>(PendingCall(0, "ModelMotionTime")); }
f32 ModelPreviousMotionTime(ModelObject* model) { return static_cast<f32>(PendingCall(0, "ModelPreviousMotionTime")); }
f32 ModelMotionEndTime(ModelObject* model) { return static_cast<f32>(PendingCall(0, "ModelMotionEndTime")); }
// count must not be null. It is always set to 0 and the list is null, so LastCueInWindow finds no
// caption or camera cue.
const CaptionEntry* ModelCaptions(ModelObject* model, i32* count)
{
    *count = 0;
    return nullptr;
}
const CameraCue* ModelCameraCues(ModelObject* model, i32* count)
{
    *count = 0;
    return nullptr;
}
void AttachStageToDancer(ModelObject* stage, ModelObject* dancer) { PendingCall(0, "AttachStageToDancer"); }
void DetachStage(ModelObject* stage) { PendingCall(0, "DetachStage"); }
// Only whether a sound was given is reported, as 1 or 0.
void AttachModelVoice(ModelObject* model, SoundObject* sound) { PendingCall(0, "AttachModelVoice %d", sound != nullptr); }


// The scene steps report only their names. The dancer is not passed on.
void UpdateDemoScene(ModelObject* dancer) { PendingCall(0, "UpdateDemoScene"); }
void DrawDemoScene() { PendingCall(0, "DrawDemoScene"); }
void RenderDemoPostEffects() { PendingCall(0, "RenderDemoPostEffects"); }

