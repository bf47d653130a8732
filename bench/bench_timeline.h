// The benchmark run's tables and the per-frame values that depend only on time: the light
// set, HDR power, stage and dancer files, the fade overlay, credit panels, banner and logos,
// the camera icon and the timed cues. Pure, so the run's frame loop stays a list of steps.
#pragma once
#include "platform/types.h"

constexpr f32 MUSIC_START_TIME = 155.0f;  // motion time at which music and sync track start
constexpr f32 END_FADE_LEAD = 200.0f;     // the white fade starts this long before the motion ends

// lighting + 2 x timeOfDay, clamped to 0..5.
i32 LightSetIndex(i32 lighting, i32 timeOfDay);
f32 HdrPowerForLightSet(i32 lightSet);
// Light sets 0 and 1 (day) draw the day-light overlay.
bool UsesDayLightOverlay(i32 lightSet);
// File name below "MDT\Demo\" for a costume; empty for costumes without a dancer.
const char* DancerFileName(i32 costume);
// The stage by time of day; the user's picture stage when the default is not used.
const char* StageFileName(bool useDefaultStage, i32 timeOfDay);

// Fade overlay: phase 0 fading in from black, 1 running, 2 fading out to white, 3 done.
enum FadePhase : i32 {
    FADE_IN = 0,
    FADE_RUNNING = 1,
    FADE_OUT = 2,
    FADE_DONE = 3
};
void StepFadeOverlay(i32& phase, f32& alpha, f32 dt);

// Credits, T = the dancer's motion time. Alphas are clamped to 0..1 (a sprite's alpha
// above 1 would wrap in its vertex colour).
// The alpha shared by the six panels; 0 before T 625, with slot 0 missing, or past the end.
f32 CreditPanelAlpha(f32 motionTime, bool slot0Loaded);
// Progress p of the panels, 0 to 1 while T runs 625 to 1050.
f32 CreditProgress(f32 motionTime);
// The panel's x offset (layout units) at progress p; false when no key span holds p.
bool CreditPanelOffsetX(int panel, f32 progress, f32* x);
f32 CreditPanelOffsetY(int panel);
// Banner and maker logo: the alpha, or a negative value when not drawn.
f32 BannerAlpha(f32 motionTime);
f32 MakerLogoAlpha(f32 motionTime);

// The camera icon: the timer falls by dt (not below 0); the alpha rises over the first
// second of three, holds, and falls over the last.
f32 StepCameraIconTimer(f32& timer, f32 dt);
struct CellRect {
    i32 left, top, right, bottom;
};
CellRect CameraIconCell(bool manual, i32 camera);

// The last of a time-sorted cue list whose time t satisfies
// trunc(prevTime) <= t <= trunc(time); null when none does.
template <class Cue>
const Cue* LastCueInWindow(const Cue* cues, i32 count, f32 prevTime, f32 time)
{
    const Cue* found = nullptr;
    const i64 from = static_cast<i64>(prevTime);
    const i64 to = static_cast<i64>(time);
    for (i32 i = 0; i < count; ++i)
        if (cues[i].time >= from && cues[i].time <= to)
            found = &cues[i];
    return found;
}

// Where caption glyph k of a text of textBytes bytes goes, in back-buffer pixels; wideShift
// is the layout's x shift on wide back buffers.
void CaptionGlyphPosition(i32 k, i32 textBytes, f32 backBufferHeight, f32 wideShift, f32* x, f32* y);

// The first of numpad 0..9 held (0 back to automatic cameras, 1..9 a camera); -1 for none.
i32 FirstHeldCameraKey(const bool held[10]);

// Manual offset limits: x -50..50, y -100..100, z -25..25.
void ClampManualOffset(f32 offset[3]);

// The cameras of a run: automatic (cues) or manual (numpad), the manual offset, the icon
// that shows which, and the cross-fade that a camera's fade flags ask for.
struct DemoCameras {
    i32 current, previous;  // 1..11
    i32 manual;
    f32 offset[3];
    f32 iconTimer;        // seconds
    f32 crossFade;        // alpha of the old picture; exactly 1 asks for a capture
    i32 fadeIn, fadeOut;  // flags of the camera on screen
};
void StartDemoCameras(DemoCameras& c);
// A camera key (FirstHeldCameraKey): 0 back to automatic cameras, 1..9 a manual camera.
void PressCameraKey(DemoCameras& c, i32 key);
// After the cues: the change to camera `current` with its flag word; returns whether depth
// of field is on for it.
bool ApplyCameraChange(DemoCameras& c, u32 cameraFlags);
