// Blocking screen transitions; each runs its own frames (live scene from DrawAdventureFrame)
// until it has finished or a present asks to stop. Rates below 0.1 count as 0.1: fades,
// cross-fades and wipes last 10 / rate seconds, the three-band slide 11 / rate, the soft
// wipe about 25 / rate. The quake shakes the camera inside the adventure frame.
#pragma once
#include <functional>

#include "platform/types.h"

struct ScenarioState;

constexpr int WIPE_MASKS = 40;
constexpr f32 MIN_TRANSITION_RATE = 0.1f;
constexpr f32 SLIDE_END = 1.1f;       // the three bands are off the screen
constexpr f32 SOFT_WIPE_END = -0.1f;  // the soft edge has passed the right edge

// "Wipe\%s.bmp" names by mask index: "00" to "35", "Blind", "CharaDisable", "CharaEnable", "Scroll".
extern const char* const g_WipeMaskNames[WIPE_MASKS];

// fadeOut 0 fades in from the colour, 1 out to it (0x00BBGGRR); keepWindow 1 keeps the
// button bar and the letterbox above the colour.
void RunFade(ScenarioState& state, f32 rate, int fadeOut, u32 color, int keepWindow);
// From the grabbed screen ("GS") to the live scene.
void RunCrossFade(ScenarioState& state, f32 rate);
// The grabbed screen vanishes behind a soft edge moving left to right.
void RunSoftWipe(ScenarioState& state, f32 rate);
// Through the grey-scale mask "Wipe\<name>.bmp" with the filter effect; needs both screen
// work textures.
void RunWipe(ScenarioState& state, f32 rate, int mask, int keepWindow);
// Three bands of the grabbed screen slide off sideways over the colour (liveScene 0) or
// the live scene (1).
void RunFade3(ScenarioState& state, f32 rate, u32 color, int liveScene);

// ---- The frames every transition shares ----
// A progress value running from its start toward end at perSecond (signed); heldFactor
// speeds it while the left button is held after it was released once in the transition.
struct TransitionProgress {
    f32 value;
    f32 end;
    f32 perSecond;
    f32 heldFactor;
    bool released = false;
};
bool TransitionSpeedUp(const TransitionProgress& t, i32 buttons);
// One step of dt seconds; true when the end is reached (the value then holds it).
bool StepTransition(TransitionProgress& t, f32 dt, i32 buttons);
// Frames until the progress has reached its end and that state was presented, or a
// present failed: clock tick, clear, mouse (into the state's position and wheel), screen
// mode keys, draw, present. clearStateButtons zeroes ScenarioState.buttons and prevButtons
// each frame, so that nothing drawn reacts to a click.
void RunTransitionFrames(ScenarioState& state, TransitionProgress& t, const std::function<void()>& draw,
                         bool clearStateButtons = false);
// Opacity of pixel column `column` of the soft wipe with its edge at `edge`.
f32 SoftWipeColumnAlpha(f32 edge, i32 column);
