/*
 * Runs the story. RunGame loads the current scenario file and runs RunFrameLoop on it again and
 * again while results are 0 or more, and starts over at the title when a run ends with
 * g_ScreenMode holding the restart request. RunFrameLoop polls the mouse and keys, advances the
 * script, draws and presents each pass, sharing g_ScenarioState and g_GameState with the scenario
 * code.
 */
#include "app/main_loop.h"

#include <cstring>

#include "bench/loop_mode.h"
#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/screen_mode.h"
#include "core/settings.h"
#include "render/frame_ops.h"
#include "render/sprite.h"
#include "scenario/adventure_frame.h"
#include "scenario/adventure_keys.h"
#include "scenario/adventure_window.h"
#include "scenario/bmp_menu.h"
#include "scenario/message.h"
#include "scenario/scenario_load.h"
#include "scenario/scenario_state.h"
#include "scenario/script_runner.h"

// FrameDlgProc sets its quit prompt request from the frame's close box.
ScenarioState g_ScenarioState;

namespace {

// Resets the game to the title script, clears cues and backlog, and makes the next tick advance
// with the text fully revealed.
void RestartAtTitle(ScenarioState& state)
{
    ClearGameState();
    std::strcpy(g_GameState.scenarioFile, "TEXT\\Title.txt");
    g_GameState.cameraSpeed = 1.0f;
    // Every cue track empty, the eye modes and the sound schedule too: zeroed keys would be
    // keys at time 0 that fill the tables and hold eye mode 0.
    ClearCueTracks(g_GameState, true);
    for (BacklogEntry& entry : state.backlog)
        entry.text[0] = 0;
    state.advanceRequest = 1;
    state.revealProgress = 100000.0f;
    state.scriptPos = 0;
    // Replaces SCREEN_REQUEST_RESTART with the applied mode so the restart request does not
    // repeat.
    g_ScreenMode = g_AppliedScreenMode;
}

}  // namespace

void RunGame()
{
    ScenarioState& state = g_ScenarioState;
    InitScenarioState(state);
    // Starting with a restart request sends the first pass through RestartAtTitle, so the program
    // always begins at the title script.
    g_ScreenMode = SCREEN_REQUEST_RESTART;
    i32 result = -1;
    for (;;) {
        // Loads whatever scenarioFile the script left; a result of 0 or more chains into the next
        // file, a negative one leaves this loop.
        while (result >= 0) {
            LoadScenario(state, g_GameState.scenarioFile);
            // Loop mode sets -1, so it runs once per restart.
            if (g_SystemBlock.loopMode == 1) {
                RunLoopMode(&state);
                result = -1;
            } else {
                result = RunFrameLoop(state);
            }
        }
        // Any end other than a restart request ends the game.
        if (g_ScreenMode != SCREEN_REQUEST_RESTART)
            break;
        RestartAtTitle(state);
        result = 0;
    }
    ReleaseScenarioState(state);
}

i32 RunFrameLoop(ScenarioState& state)
{
    i32 x = 0, y = 0, wheel = 0;
    u32 shortcutLatch = 0, navigationLatch = 0;
    ResetFrameClock();
    TickFrameClock();
    i32 buttons = PollMouse(&x, &y, &wheel);
    ClearTargets(CLEAR_TARGET | CLEAR_DEPTH);

    for (;;) {
        TickFrameClock();
        const i32 previous = buttons;
        if (state.prevWheel == state.wheel)
            wheel = 0;
        state.prevWheel = state.wheel;
        buttons = PollMouse(&x, &y, &wheel);
        state.mouseX = x;
        state.mouseY = y;
        state.wheel = wheel;
        state.buttons = buttons;
        state.prevButtons = previous;
        // A negative key result ends the run with -1.
        if (PollShortcutKeys(state, &shortcutLatch) < 0)
            return -1;
        if (g_GameState.bmpMenuMode == 1)
            NavigateBmpMenu(state, &navigationLatch);
        else
            NavigateAdventureScreen(state, &navigationLatch, 0);

        // -1 and -2 skip drawing for this pass; below -2 ends the run at once without presenting.
        const i32 result = TickScript(state);
        if (result < -2)
            return result;
        if (result == -1 || result == -2)
            continue;
        ClearTargets(CLEAR_TARGET | CLEAR_DEPTH);
        DrawAdventureFrame(state);
        DrawAdventureWindow(state, 0);
        DrawMessageText(state);
        // A result of 1 starts the next pass without presenting this frame.
        if (UpdateAdventureInput(state, x, y, buttons, previous) == 1) {
            // The click that closed the modal screen is not a new press here.
            buttons = MOUSE_LEFT;
            continue;
        }
        BeginSceneOnce();
        if (state.cursorSprite)
            DrawSpriteRotated(state.cursorSprite, static_cast<f32>(x), static_cast<f32>(y));
        EndSceneOnce();
        if (PresentFrame() < 0)
            return -1;
        // A positive script result is returned only after its frame was presented.
        if (result >= 1)
            return result;
    }
}
