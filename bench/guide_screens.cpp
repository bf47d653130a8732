/*
 * Runs two full-screen loops, the controls guide and the score screen. Each frame steps a small
 * phase machine with the frame delta and mouse button edges, then draws a picture under a colour
 * overlay whose alpha the phase drives. The score screen also swaps in its own looping music
 * track. It counts the score up through ScoreNumbersFor, then pops the final value into place and
 * slides in the FPS label. Both loops end through EndScreenFrame, which can hand a frame to the
 * close prompt instead of presenting it.
 */
#include "bench/guide_screens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bench/bench_draw.h"
#include "bench/fps_counter.h"
#include "core/frame_clock.h"
#include "core/graphics.h"
#include "core/input.h"
#include "core/settings.h"
#include "platform/audio/audio.h"
#include "platform/gfx/d3d_constants.h"
#include "platform/time/clock.h"
#include "render/device_states.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "scenario/prompt.h"
#include "scenario/scenario_state.h"
#include "scene/light.h"
#include "sound/bgm_fade.h"
#include "sound/sound_device.h"
#include "sound/sound_object.h"

void StepGuideScreen(GuideScreen& g, f32 dt, bool pressed)
{
    if (g.phase == GUIDE_FADE_IN) {
        // The overlay starts at 1 and falls by dt, so the fade-in takes about a second; the
        // fade-out rises at 0.9 a second, about 1.1 seconds.
        g.overlayAlpha -= dt;
        if (g.overlayAlpha < 0.0f) {
            g.overlayAlpha = 0.0f;
            g.phase = GUIDE_WAITING;
        }
    } else if (g.phase == GUIDE_WAITING) {
        if (pressed)
            g.phase = GUIDE_FADE_OUT;
    } else if (g.phase == GUIDE_FADE_OUT) {
        g.overlayAlpha += dt * 0.9f;
        if (g.overlayAlpha > 1.0f) {
            g.overlayAlpha = 1.0f;
            g.phase = GUIDE_DONE;
        }
    }
}

// Timing: a two-second fade-in, a one-second count, then pop falls 2 a second from 1 to -1 from
// the shown phase on. Only a button release while shown starts the fade-out, which takes four
// seconds from alpha 0.
bool StepScoreScreen(ScoreScreen& s, f32 dt, bool released)
{
    bool fadeMusic = false;
    if (s.phase == SCORE_FADE_IN) {
        s.overlayAlpha -= dt * 0.5f;
        if (s.overlayAlpha < 0.0f) {
            s.overlayAlpha = 0.0f;
            s.phase = SCORE_COUNTING;
        }
    } else if (s.phase == SCORE_COUNTING) {
        s.countProgress += dt;
        if (s.countProgress >= 1.0f) {
            s.countProgress = 1.0f;
            s.pop = 1.0f;
            s.phase = SCORE_SHOWN;
        }
    }
    if (s.phase >= SCORE_SHOWN)
        s.pop = std::max(s.pop - 2.0f * dt, -1.0f);
    if (s.phase == SCORE_SHOWN && released) {
        s.phase = SCORE_FADE_OUT;
        fadeMusic = true;
    } else if (s.phase == SCORE_FADE_OUT) {
        s.overlayAlpha += dt * 0.25f;
        if (s.overlayAlpha > 1.0f) {
            s.overlayAlpha = 1.0f;
            s.phase = SCORE_DONE;
        }
    }
    return fadeMusic;
}

ScoreNumbers ScoreNumbersFor(const ScoreScreen& s, i32 score)
{
    // With these defaults neither number and no label is drawn.
    ScoreNumbers n{-1, 0.0f, -1, 0.0f, 0.0f, -1.0f};
    if (s.countProgress != 0.0f) {
        const f32 p = std::max(s.pop, 0.0f);
        // Example: score 60 at countProgress 0.5 gives previous 29 and current 30; with a score of
        // 0 there is no previous number.
        if (score - 1 >= 0) {
            n.previous = static_cast<i32>(static_cast<f32>(score - 1) * s.countProgress);
            n.previousAlpha = p;
        }
        n.current = static_cast<i32>(static_cast<f32>(score) * s.countProgress);
        // While counting, pop is 0, so only the count shows, at full size. Pop then jumps to 1 and
        // falls: the previous value fades out while the current one shrinks from zoom 1 and fades
        // in.
        n.currentZoom = p;
        n.currentAlpha = 1.0f - p;
    }
    if (s.pop < 0.0f && s.phase >= SCORE_SHOWN)
        n.labelT = -s.pop;
    return n;
}

void DrawBigNumber(SpriteObject* sheet, i32 value, f32 zoom, f32 alpha)
{
    if (!sheet)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    const i32 n = static_cast<i32>(std::strlen(text));
    sheet->alpha = alpha;
    // Zoom 1 on a 600-pixel-high back buffer widens each side of a digit cell by 20 pixels.
    const f32 pad = zoom * 20.0f * static_cast<f32>(g_PresentParams.BackBufferHeight) / 600.0f;
    for (i32 k = 0; k < n; ++k) {
        if (text[k] < '0' || text[k] > '9')
            continue;
        // Digits are 45 apart in 51-wide cells, and the start moves 25.5 left per digit. Example:
        // for two digits the left edges are 159 and 204.
        const f32 left = 210.0f + 45.0f * static_cast<f32>(k) - 25.5f * static_cast<f32>(n);
        DrawSheetCellF(sheet, FpsDigitCell(text[k] - '0'), LayoutToScreenXf(left) - pad, LayoutToScreenY(220.0f) - pad,
                       LayoutToScreenXf(left + 51.0f) + pad, LayoutToScreenY(271.0f) + pad);
    }
}

void DrawFpsLabel(SpriteObject* sheet, i32 value, f32 t)
{
    if (!sheet)
        return;
    char text[16];
    // snprintf returns the digit count. Example: two digits put the label at layout x 249 to 351.
    const f32 n = static_cast<f32>(std::snprintf(text, sizeof text, "%d", value));
    const f32 u = 1.0f - t;
    sheet->alpha = t;
    const f32 left = LayoutToScreenXf(210.0f + 19.5f * n);
    const f32 right = LayoutToScreenXf(312.0f + 19.5f * n);
    // The two copies sit 10 x (1 - t) above and below the line and meet at t 1.
    for (const f32 shift : {-10.0f * u, 10.0f * u})
        DrawSheetCellF(sheet, FPS_LABEL_CELL, left, LayoutToScreenY(220.0f + shift), right,
                       LayoutToScreenY(271.0f + shift));
}

namespace {

constexpr u32 BLACK = 0x00000000;
constexpr u32 WHITE = 0x00FFFFFF;

void PollScreenInput(ScenarioState& state)
{
    i32 wheel = 0;
    // Keeping last frame's buttons lets the loops see press and release edges.
    state.prevButtons = state.buttons;
    state.buttons = PollMouse(&state.mouseX, &state.mouseY, &wheel);
}

void StartScreenLoop(ScenarioState& state)
{
    i32 wheel = 0;
    // The buttons are read without copying them to prevButtons, so a button still held when the
    // screen opens is not seen as a new press. As in AnswerClosePrompt, the two ticks move the
    // frame clock past the time spent before the loop.
    state.buttons = PollMouse(&state.mouseX, &state.mouseY, &wheel);
    TickFrameClock();
    TickFrameClock();
}

// The pictures cover the layout only; like every frame loop the screens clear colour and
// depth first, so the sides of a wide back buffer show the clear colour, not what the last
// screen left there (the dance's fade to white).
void ClearScreenSides() { ClearTargets(CLEAR_TARGET | CLEAR_DEPTH); }

void DrawCursor(ScenarioState& state)
{
    if (state.cursorSprite)
        DrawSpriteRotated(state.cursorSprite, static_cast<f32>(state.mouseX), static_cast<f32>(state.mouseY));
}

}  // namespace

void AnswerClosePrompt(ScenarioState& state)
{
    // When both requests are pending, the title prompt is the one asked.
    ConfirmPrompt(state, state.titlePromptRequest ? PROMPT_TITLE : PROMPT_QUIT);
    state.titlePromptRequest = 0;
    state.quitPromptRequest = 0;
    state.choiceClockStamp = plat::TimeGetTime();
    TickFrameClock();
    TickFrameClock();
}

namespace {

// The end of a frame of the two screens: a pending back-to-title or quit request runs the
// prompt and that frame is not presented; else the cursor and the present. True when the
// loop ends: a failed present (result -1) or a presented frame of the last phase.
bool EndScreenFrame(ScenarioState& state, bool lastPhase, int& result)
{
    if (state.titlePromptRequest || state.quitPromptRequest) {
        AnswerClosePrompt(state);
        // The frame is not presented and the loop goes on.
        return false;
    }
    BeginSceneOnce();
    DrawCursor(state);
    EndSceneOnce();
    // A failed present ends the loop with -1 in any phase.
    if (PresentFrame() < 0) {
        result = -1;
        return true;
    }
    return lastPhase;
}

}  // namespace

int ShowControlsGuide(ScenarioState* statePtr)
{
    ScenarioState& state = *statePtr;
    SpriteObject* picture = nullptr;
    if (!LoadSprite(&picture, "CHIP\\ctrl.bmp"))
        return 0;
    SpriteObject* overlay = nullptr;
    CreateBlankSprite(&overlay, 32, 32, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0);
    // Starts under full black, fading in.
    GuideScreen g{1.0f, GUIDE_FADE_IN};
    int result = 0;
    StartScreenLoop(state);
    for (;;) {
        TickFrameClock();
        PollScreenInput(state);
        // A press is the first frame with any button down after a frame with none.
        const bool pressed = state.prevButtons == 0 && state.buttons != 0;
        StepGuideScreen(g, GetFrameDelta(), pressed);
        ClearScreenSides();
        BeginSceneOnce();
        DrawOverLayout(picture, 0.0f, 0.0f, 800.0f, 600.0f);
        DrawOverlay(overlay, BLACK, g.overlayAlpha, 1280.0f, 960.0f);
        EndSceneOnce();
        if (EndScreenFrame(state, g.phase == GUIDE_DONE, result))
            break;
    }
    ReleaseSlot(picture);
    ReleaseSlot(overlay);
    return result;
}

int ShowScoreScreen(ScenarioState* statePtr, int score)
{
    ScenarioState& state = *statePtr;
    SpriteObject* overlay = nullptr;
    SpriteObject* background = nullptr;
    SpriteObject* digits = nullptr;
    CreateBlankSprite(&overlay, 32, 32, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0);
    LoadSprite(&background, "CHIP\\FPSDRAW.bmp");
    LoadSprite(&digits, "CHIP\\FPS.tga");
    // The fade is stopped before the music slot is released and reloaded, since StartBgmFade is
    // given that same slot.
    StopBgmFade(&state.fadeThread);
    ReleaseSlot(state.music);
    CreateSound(&state.music, "BGM\\BGM03.ogg");  // always 0: the object tells
    if (state.music) {
        SetSoundVolume(state.music, VolumeFromSetting(g_SystemBlock.bgmVolume));
        PlaySound(state.music, plat::DSBPLAY_LOOPING);
    }
    g_LightSetIndex = 0;

    // Starts under full white with the count at 0; the overlay turns black once the phase passes
    // counting.
    ScoreScreen s{1.0f, 0.0f, 0.0f, SCORE_FADE_IN};
    int result = 0;
    StartScreenLoop(state);
    for (;;) {
        TickFrameClock();
        PollScreenInput(state);
        // Only a release ends the shown phase, so a click held through the count is not lost.
        const bool released = state.prevButtons != 0 && state.buttons == 0;
        if (StepScoreScreen(s, GetFrameDelta(), released))
            StartBgmFade(&state.music, &state.fadeThread);
        ClearScreenSides();
        BeginSceneOnce();
        EnableAlphaBlending();
        DrawOverLayout(background, 0.0f, 0.0f, 800.0f, 600.0f);
        const ScoreNumbers n = ScoreNumbersFor(s, score);
        if (n.previous >= 0)
            DrawBigNumber(digits, n.previous, 0.0f, n.previousAlpha);
        if (n.current >= 0)
            DrawBigNumber(digits, n.current, n.currentZoom, n.currentAlpha);
        if (n.labelT >= 0.0f)
            DrawFpsLabel(digits, score, n.labelT);
        DrawOverlay(overlay, s.phase <= SCORE_COUNTING ? WHITE : BLACK, s.overlayAlpha, 1280.0f, 960.0f);
        EndSceneOnce();
        if (EndScreenFrame(state, s.phase == SCORE_DONE, result))
            break;
    }
    // The fade started by the release may still be running when the loop ends, so it is stopped
    // before the music is freed.
    StopBgmFade(&state.fadeThread);
    ReleaseSlot(state.music);
    ReleaseSlot(overlay);
    ReleaseSlot(background);
    ReleaseSlot(digits);
    return result;
}
