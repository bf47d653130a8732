// The modal yes/no prompt: the screen frozen and darkened, a sheet with the question and two
// buttons, answered with the mouse, Enter (yes over a button) or Esc (no).
#pragma once
#include "platform/types.h"

struct ScenarioState;
struct SpriteObject;

constexpr int PROMPT_TITLE = 0;
constexpr int PROMPT_QUIT = 1;
constexpr int PROMPT_OVERWRITE = 2;
constexpr int PROMPT_LOAD = 3;
constexpr int PROMPT_QUICK_LOAD = 4;
constexpr int PROMPT_YES = 0;
constexpr int PROMPT_NO = 1;

// Answers 0 for yes and 1 for no. A yes to kind 0 or 1 sets g_ScreenMode to -2 or -1.
int ConfirmPrompt(ScenarioState& state, int kind);
// The arrow keys between the prompt's two buttons.
void NavigateConfirmPrompt(ScenarioState& state, u32* latch);
// The prompt's own loop over a snapshot and a darkening sprite (either may be null);
// windowless 0 also draws the adventure window under the sheet.
int RunConfirmLoop(ScenarioState& state, int kind, SpriteObject* snapshot, SpriteObject* darkening, int windowless);

// ---- The prompt's state, one frame at a time ----
enum PromptPhase : i32 {
    PROMPT_WAITING = 0,
    PROMPT_CLOSING = 1,
    PROMPT_CLOSING_DARK = 2
};

struct PromptMachine {
    f32 openness;  // 1 open -> 0.5 waiting; back to 1 (closing) or to 0 (closing dark)
    i32 phase;
    i32 answer;     // 0 yes, 1 no, -1 none
    i32 lastHover;  // the button under the pointer last frame, -1 for none
};

struct PromptSounds {
    bool hover, click;
};

void StartPromptMachine(PromptMachine& m);
// Moves the openness by dt; true when the loop ends (before this frame is drawn).
bool StepPromptOpenness(PromptMachine& m, f32 dt);
// Which button (0 yes, 1 no, -1 none) a point in back-buffer pixels is over.
i32 PromptButtonAt(f32 x, f32 y);
// The choice while waiting: hover is PromptButtonAt of the pointer; buttons are PollMouse
// codes (1 left or Enter, 2 right or Esc) of this and the last frame.
PromptSounds StepPromptChoice(PromptMachine& m, i32 hover, i32 buttons, i32 prevButtons, int windowless);
f32 PromptDarkAlpha(const PromptMachine& m);
f32 PromptSheetAlpha(const PromptMachine& m);
f32 PromptCursorAlpha(const PromptMachine& m);
// The answer after the loop. A loop ended by PresentFrame before a choice (a quit or
// restart already pending, a lost device) answers no and leaves g_ScreenMode alone.
int FinishPrompt(const PromptMachine& m, int kind, bool endedByPresent);
