// The controls guide before the benchmark run and the score screen after it.
#pragma once
#include "platform/types.h"

struct ScenarioState;
struct SpriteObject;

// 0, or -1 when a present fails. A missing picture returns 0 at once.
int ShowControlsGuide(ScenarioState* state);
// 0, or -1 when a present fails.
int ShowScoreScreen(ScenarioState* state, int score);

// The back-to-title or quit prompt for a pending request of either kind: both requests
// cleared and the frame clock moved past the time spent answering.
void AnswerClosePrompt(ScenarioState& state);

// The digits of value centred on layout x 210, enlarged by zoom.
void DrawBigNumber(SpriteObject* sheet, i32 value, f32 zoom, f32 alpha);
// The "FPS" label right of where DrawBigNumber puts the value's digits; t 0..1 brings its
// two copies together.
void DrawFpsLabel(SpriteObject* sheet, i32 value, f32 t);

// ---- The two screens' phases, one frame at a time ----
enum GuidePhase : i32 {
    GUIDE_FADE_IN = 0,
    GUIDE_WAITING = 1,
    GUIDE_FADE_OUT = 2,
    GUIDE_DONE = 3
};
struct GuideScreen {
    f32 overlayAlpha;  // black over the picture
    i32 phase;
};
void StepGuideScreen(GuideScreen& g, f32 dt, bool pressed);

enum ScorePhase : i32 {
    SCORE_FADE_IN = 0,
    SCORE_COUNTING = 1,
    SCORE_SHOWN = 2,
    SCORE_FADE_OUT = 3,
    SCORE_DONE = 4
};
struct ScoreScreen {
    f32 overlayAlpha;   // white while fading in and counting, black from phase 2
    f32 countProgress;  // 0 to 1
    f32 pop;            // 1 down to -1 after the count
    i32 phase;
};
// True when the release starts the fade-out (the music goes to the fade thread then).
bool StepScoreScreen(ScoreScreen& s, f32 dt, bool released);

// What the score screen shows of the number this frame: the value of each of the two
// draws (a negative value is not drawn) and their zoom and alpha.
struct ScoreNumbers {
    i32 previous;  // score - 1 at full size, fading out after the count
    f32 previousAlpha;
    i32 current;  // the rising count, then the final score shrinking into place
    f32 currentZoom, currentAlpha;
    f32 labelT;  // the label's t; negative when not drawn
};
ScoreNumbers ScoreNumbersFor(const ScoreScreen& s, i32 score);
