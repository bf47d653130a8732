// The script runner: once per story frame it counts down a wait, completes a running text
// reveal, or walks the script from ScenarioState.scriptPos to the next message paragraph,
// a statement that stops the run, or the end of the text.
#pragma once
#include "platform/types.h"

struct ScenarioState;

// Result codes of a run, as the frame loop reads them.
constexpr i32 SCRIPT_NORMAL = 0;
constexpr i32 SCRIPT_RUN_AGAIN = -1;   // run again next frame without drawing this one
constexpr i32 SCRIPT_TRANSITION = -2;  // a transition presented its own frames
constexpr i32 SCRIPT_QUIT = -3;        // end the frame loop at once
constexpr i32 SCRIPT_END = 1;          // "END]", or no script loaded
// The runner's own statement: ends the story and restarts at the title.
constexpr const char* SCRIPT_END_KEYWORD = "END]";

i32 TickScript(ScenarioState& state);
// -1 without a script; 0 without doing anything while a picture menu waits.
i32 RunScript(ScenarioState& state);

// Move the run position to the "]" of label "[" + label + "]" (compared byte for byte):
// the first one after the current position, or the last one before it. Not found: the
// position stays. Both store the position in ScenarioState.scriptPos and return it.
i32 JumpToLabel(ScenarioState& state, const char* label);
i32 BackJumpToLabel(ScenarioState& state, const char* label);
