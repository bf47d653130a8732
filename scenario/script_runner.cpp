#include "scenario/script_runner.h"
#include "core/screen_mode.h"

#include <algorithm>
#include <cstring>

#include "core/frame_clock.h"
#include "render/sprite.h"
#include "scenario/cue_tracks.h"
#include "scenario/message.h"
#include "scenario/scenario_state.h"
#include "scenario/sjis.h"
#include "scenario/statements.h"
#include "sound/bgm_fade.h"

namespace {

// A run that has gone back this many times without reaching a message or a stop is taken
// for a loop in the script: it goes on next frame, so that frames (and the close box) go on.
constexpr i32 BACKWARD_JUMPS_PER_RUN = 256;
bool g_RunYielded = false;
// Runs that asked to run again without a drawn frame, one after another (scripts that load
// each other in a ring never stop asking): past the limit the frame is drawn all the same.
constexpr i32 RUNS_AGAIN_IN_A_ROW = 16;
i32 g_RunsAgainInARow = 0;

void PushBacklog(ScenarioState& state, i32 start)
{
    std::memmove(&state.backlog[1], &state.backlog[0], sizeof(BacklogEntry) * (BACKLOG_ENTRIES - 1));
    BacklogEntry& entry = state.backlog[0];
    std::memset(entry.text, 0, sizeof entry.text);
    const char* from = state.scriptText + start;
    std::memcpy(entry.text, from, strnlen(from, sizeof entry.text));
}

// Shows the paragraph that starts on the line of p. A run that starts right on message
// text inside a line goes on with a paragraph too long for the window where its last page
// stopped, instead of showing that paragraph again from its line's start.
i32 StartMessage(ScenarioState& state, i32 p, i32 runStart, i32 result)
{
    const char* text = state.scriptText;
    if (p != runStart) {
        while (p > 0 && !IsLineStart(text, p))
            --p;
    }
    state.scriptPos = p;
    state.messageStart = p;
    g_GameState.messageStart = p;
    PushBacklog(state, p);
    p = ShowNextMessage(state);
    state.scriptPos = p;
    g_GameState.resumePos = p;
    return result;
}

i32 StopAt(ScenarioState& state, i32 p, i32 result)
{
    state.scriptPos = p;
    g_GameState.resumePos = p;
    return result;
}

// Offset of the "]" of "[" + label + "]" when it starts at i (i at "["), else -1.
i32 MatchLabelAt(const char* text, i32 i, const char* label, i32 length)
{
    const char* name = text + i + 1;
    if (std::strncmp(name, label, static_cast<size_t>(length)) == 0 && name[length] == ']')
        return i + 1 + length;
    return -1;
}

// The position after the statement or label that starts with "[" at i: past its "]".
i32 SkipBracketed(const char* text, i32 i)
{
    i += 1;
    i += FindByte(text + i, ']');
    return text[i] == ']' ? i + 1 : i;
}

}  // namespace

i32 TickScript(ScenarioState& state)
{
    if (!state.scriptText)
        return SCRIPT_END;
    if (g_GameState.waitTimer > 0.0f) {
        g_GameState.waitTimer -= GetFrameDelta();
        if (g_GameState.waitTimer <= 0.0f) {
            g_GameState.waitTimer = 0.0f;
            state.advanceRequest = 1;
        }
        return SCRIPT_NORMAL;
    }
    if (state.advanceRequest != 1)
        return SCRIPT_NORMAL;
    if (state.revealProgress < REVEAL_COMPLETE) {
        state.revealProgress = REVEAL_COMPLETE;
        state.advanceRequest = 0;
        return SCRIPT_NORMAL;
    }
    // Finish the step: every track reaches its last key, then all are cleared.
    g_GameState.sceneClock = 999999.0f;
    UpdateCueTracks(state);
    ClearCueTracks(g_GameState, true);
    std::memcpy(g_GameState.cameraVectors[0], g_GameState.cameraVectors[3], sizeof g_GameState.cameraVectors[0]);
    std::memcpy(g_GameState.cameraPos, g_GameState.cameraVectors[3], sizeof g_GameState.cameraPos);
    std::memcpy(g_GameState.cameraPrevAngles, g_GameState.cameraAngles, sizeof g_GameState.cameraPrevAngles);
    g_GameState.sceneClock = 0.0f;
    if (state.glyphs[0])
        state.glyphs[0]->posX = GLYPH_OFF_SCREEN;
    i32 r = RunScript(state);
    state.advanceRequest = r == SCRIPT_RUN_AGAIN || g_RunYielded ? 1 : 0;
    g_RunsAgainInARow = r == SCRIPT_RUN_AGAIN ? g_RunsAgainInARow + 1 : 0;
    if (g_RunsAgainInARow > RUNS_AGAIN_IN_A_ROW) {
        g_RunsAgainInARow = 0;
        return SCRIPT_NORMAL;
    }
    return r;
}

i32 RunScript(ScenarioState& state)
{
    i32 result = SCRIPT_NORMAL;
    i32 stop = 0;
    if (!state.scriptText)
        return -1;
    if (g_GameState.bmpMenuMode == 1)
        return SCRIPT_NORMAL;
    i32 p = std::clamp(state.scriptPos, 0, state.scriptLength);
    const i32 runStart = p;
    i32 backwardJumps = 0;
    g_RunYielded = false;
    for (;;) {
        const char* text = state.scriptText;
        char c = text[p];
        if (c == '\0')
            return StopAt(state, p, result);
        if (c == '/' && text[p + 1] == '/') {
            p = SkipPastLineEnd(text, p);
            continue;
        }
        if (c == '[' && !StartsWithNoCase(text + p, "[rb,")) {
            i32 at = p + 1;
            u32 generation = state.scriptGeneration;
            i32 q = ExecuteScriptCommand(state, at, &result, &stop);
            if (q == at)
                q = ExecuteBmpMenuCommand(state, at, &result, &stop);
            if (state.scriptGeneration != generation) {
                // The statement loaded another script: the run ends at that script's position.
                if (state.scriptText)
                    g_GameState.resumePos = state.scriptPos;
                return result;
            }
            if (q == at) {
                if (StartsWithNoCase(text + at, SCRIPT_END_KEYWORD)) {
                    StopBgmFade(&state.fadeThread);
                    g_ScreenMode = SCREEN_REQUEST_RESTART;
                    return StopAt(state, std::max(at - 2, 0), SCRIPT_END);
                }
                if (text[at] == '[') {
                    p = at;
                    continue;
                }
                p = SkipBracketed(text, p);  // a label, or a statement nobody knows
                continue;
            }
            if (q < p && ++backwardJumps > BACKWARD_JUMPS_PER_RUN) {
                g_RunYielded = true;
                return StopAt(state, q, result);
            }
            p = q;
            if (stop == 1)
                return StopAt(state, p, result);
            if (text[p] != '\0')
                ++p;
            continue;
        }
        if (c == '\r' && text[p + 1] == '\n') {
            p += 2;
            continue;
        }
        if (IsDoubleByteChar(text + p) || c == '[')
            return StartMessage(state, p, runStart, result);
        ++p;
    }
}

i32 JumpToLabel(ScenarioState& state, const char* label)
{
    if (g_GameState.bmpMenuMode == 1)
        g_GameState.bmpMenuMode = 2;
    const char* text = state.scriptText;
    if (!text)
        return state.scriptPos;
    i32 length = static_cast<i32>(std::strlen(label));
    i32 i = std::clamp(state.scriptPos, 0, state.scriptLength);
    while (text[i] != '\0') {
        if (text[i] == '[') {
            i32 found = MatchLabelAt(text, i, label, length);
            if (found >= 0) {
                state.scriptPos = found;
                return found;
            }
            i = SkipBracketed(text, i);
            continue;
        }
        i += IsDoubleByteChar(text + i) ? 2 : 1;
    }
    return state.scriptPos;
}

i32 BackJumpToLabel(ScenarioState& state, const char* label)
{
    const char* text = state.scriptText;
    if (!text)
        return state.scriptPos;
    i32 length = static_cast<i32>(std::strlen(label));
    i32 end = std::clamp(state.scriptPos, 0, state.scriptLength);
    i32 last = -1;
    i32 i = 0;
    while (i < end && text[i] != '\0') {
        if (text[i] == '[') {
            i32 found = MatchLabelAt(text, i, label, length);
            if (found >= 0 && found < end)
                last = found;
            i = SkipBracketed(text, i);
            continue;
        }
        i += IsDoubleByteChar(text + i) ? 2 : 1;
    }
    if (last >= 0)
        state.scriptPos = last;
    return state.scriptPos;
}
