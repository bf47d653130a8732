/*
 * Runs a modal yes/no prompt in its own frame loop. ConfirmPrompt grabs the current frame, makes a
 * black sprite to darken the screen, and turns multisampling off; it restores all of these after
 * RunConfirmLoop returns. Each loop pass steps the PromptMachine's openness, reads the pointer and
 * buttons while the prompt is waiting, and redraws the snapshot, optionally the adventure window,
 * the darkening and the sheet, with alphas taken from openness. FinishPrompt turns the final
 * machine state into the answer and may set g_ScreenMode.
 */
#include "scenario/prompt.h"
#include "core/screen_mode.h"

#include <algorithm>

#include "core/frame_clock.h"
#include "core/graphics.h"
#include "core/input.h"
#include "core/object.h"
#include "core/settings.h"
#include "platform/gfx/d3d_constants.h"
#include "render/cursor_navigation.h"
#include "render/device_states.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "scenario/adventure_window.h"
#include "scenario/scenario_state.h"
#include "sound/sound_object.h"

void StartPromptMachine(PromptMachine& m)
{
    // Openness starts at 1 so the waiting phase eases it down to 0.5, fading the sheet in as it
    // goes.
    m.openness = 1.0f;
    m.phase = PROMPT_WAITING;
    m.answer = -1;
    m.lastHover = -1;
}

bool StepPromptOpenness(PromptMachine& m, f32 dt)
{
    switch (m.phase) {
    case PROMPT_WAITING:
        // While waiting, openness drops at 2 per unit of time and rests at 0.5; this phase never
        // ends the loop.
        m.openness = std::max(m.openness - 2.0f * dt, 0.5f);
        return false;
    case PROMPT_CLOSING:
        m.openness = std::min(m.openness + 2.0f * dt, 1.0f);
        return m.openness >= 1.0f;
    default:
        // The check comes before the step, so the fully dark frame at 0 is still drawn once. From
        // 0.5 with dt 0.1, openness goes 0.3, 0.1, 0, and then the loop ends.
        if (m.openness <= 0.0f)
            return true;
        m.openness = std::max(m.openness - 2.0f * dt, 0.0f);
        return false;
    }
}

i32 PromptButtonAt(f32 x, f32 y)
{
    // These are the destination rectangles of kButtons, in layout units, with edges included.
    if (y < LayoutToScreenY(280.0f) || y > LayoutToScreenY(332.0f))
        return -1;
    if (x >= LayoutToScreenXf(250.0f) && x <= LayoutToScreenXf(340.0f))
        return PROMPT_YES;
    if (x >= LayoutToScreenXf(460.0f) && x <= LayoutToScreenXf(550.0f))
        return PROMPT_NO;
    return -1;
}

PromptSounds StepPromptChoice(PromptMachine& m, i32 hover, i32 buttons, i32 prevButtons, int windowless)
{
    PromptSounds sounds{false, false};
    // The answer follows the pointer on every frame. The hover sound plays only when a button is
    // reached from no button, so moving straight from yes to no is silent.
    m.answer = hover;
    if (m.answer >= 0 && m.lastHover == -1)
        sounds.hover = true;
    m.lastHover = m.answer;
    const bool fresh = prevButtons == 0;
    // A fresh right press (code 2) answers no wherever the pointer is. A fresh left press (code 1)
    // needs a button under the pointer. Any other code leaves the choice open.
    if (fresh && buttons == 2)
        m.answer = PROMPT_NO;
    else if (!(fresh && buttons == 1 && m.answer >= 0))
        return sounds;
    // Yes over the adventure window closes into darkness; no, or any windowless prompt, fades back
    // out. ConfirmPrompt passes kind / 2, so only the title and quit prompts close dark.
    m.phase = m.answer == PROMPT_YES && windowless == 0 ? PROMPT_CLOSING_DARK : PROMPT_CLOSING;
    sounds.click = true;
    return sounds;
}

f32 PromptDarkAlpha(const PromptMachine& m) { return 1.0f - m.openness; }

f32 PromptSheetAlpha(const PromptMachine& m)
{
    // While waiting the sheet's alpha rises from 0 to 1 as openness falls to 0.5. It returns to 0
    // either as openness climbs back to 1 or as it sinks to 0.
    return m.phase == PROMPT_CLOSING_DARK ? 2.0f * m.openness : 2.0f * (1.0f - m.openness);
}

f32 PromptCursorAlpha(const PromptMachine& m) { return m.phase == PROMPT_CLOSING_DARK ? 2.0f * m.openness : 1.0f; }

int FinishPrompt(const PromptMachine& m, int kind, bool endedByPresent)
{
    // A present that ends the loop before a choice is not a choice: the button that
    // happened to be under the pointer must not answer, nor overwrite a pending request.
    if (endedByPresent && m.phase == PROMPT_WAITING)
        return PROMPT_NO;
    // An answer of -1, with no button chosen, counts as no.
    const int answer = m.answer == PROMPT_YES ? PROMPT_YES : PROMPT_NO;
    if (answer == PROMPT_YES && kind == PROMPT_TITLE)
        g_ScreenMode = SCREEN_REQUEST_RESTART;
    else if (answer == PROMPT_YES && kind == PROMPT_QUIT)
        g_ScreenMode = -1;
    return answer;
}

namespace {

struct SheetPart {
    i32 src[4];
    f32 dst[4];
};

constexpr SheetPart kFrame = {{0, 0, 400, 240}, {200, 120, 600, 360}};
// Indexed by prompt kind; the draw clamps the kind to 0–4.
constexpr i32 kQuestions[5][4] = {
    {400, 92, 800, 164}, {400, 10, 800, 82}, {400, 256, 800, 328}, {400, 338, 800, 410}, {400, 174, 800, 246},
};
constexpr f32 kQuestionDst[4] = {200, 160, 600, 232};
// Indexed by button and then by highlight: the second entry is drawn when the answer equals that
// button.
constexpr SheetPart kButtons[2][2] = {
    {{{0, 245, 90, 297}, {250, 280, 340, 332}}, {{0, 297, 90, 349}, {250, 280, 340, 332}}},
    {{{100, 245, 190, 297}, {460, 280, 550, 332}}, {{100, 297, 190, 349}, {460, 280, 550, 332}}},
};

void DrawSheetPart(SpriteObject* sheet, const i32 src[4], const f32 dst[4])
{
    sheet->srcRect = {src[0], src[1], src[2], src[3]};
    DrawSprite(sheet, LayoutToScreenXf(dst[0]), LayoutToScreenY(dst[1]), LayoutToScreenXf(dst[2]),
               LayoutToScreenY(dst[3]));
}

void PlayInterfaceSound(SoundObject* sound)
{
    if (!sound || g_SystemBlock.seOn != 1)
        return;
    SetSoundVolume(sound, VolumeFromSetting(g_SystemBlock.seVolume));
    RestartSound(sound, 0);
}

void DrawPromptFrame(ScenarioState& state, const PromptMachine& m, int kind, SpriteObject* snapshot,
                     SpriteObject* darkening, int windowless)
{
    const f32 width = static_cast<f32>(g_PresentParams.BackBufferWidth);
    const f32 height = static_cast<f32>(g_PresentParams.BackBufferHeight);
    ClearTargets(CLEAR_TARGET | CLEAR_DEPTH);
    BeginSceneOnce();
    SetDeviceSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    SetDeviceSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    if (snapshot)
        DrawSprite(snapshot, -0.5f, -0.5f, width - 0.5f, height - 0.5f);
    EndSceneOnce();

    // The cursor is hidden during the window pass and gets its real alpha when it is drawn last.
    if (state.cursorSprite)
        state.cursorSprite->alpha = 0.0f;
    if (windowless == 0) {
        // No system button may look hovered under the prompt.
        const i32 mouseY = state.mouseY;
        state.mouseY = -10;
        DrawAdventureWindow(state, state.systemMenuRequest);
        state.mouseY = mouseY;
    }

    BeginSceneOnce();
    if (darkening) {
        darkening->alpha = PromptDarkAlpha(m);
        // Stretched 10 pixels past every edge so the darkening covers the whole screen.
        DrawSprite(darkening, -10.0f, -10.0f, width + 10.0f, height + 10.0f);
    }
    if (SpriteObject* sheet = state.promptSprite) {
        sheet->alpha = PromptSheetAlpha(m);
        DrawSheetPart(sheet, kFrame.src, kFrame.dst);
        DrawSheetPart(sheet, kQuestions[std::clamp(kind, 0, 4)], kQuestionDst);
        for (int button = 0; button < 2; ++button) {
            const SheetPart& part = kButtons[button][m.answer == button ? 1 : 0];
            DrawSheetPart(sheet, part.src, part.dst);
        }
    }
    if (SpriteObject* cursor = state.cursorSprite) {
        cursor->alpha = PromptCursorAlpha(m);
        DrawSpriteRotated(cursor, static_cast<f32>(state.mouseX), static_cast<f32>(state.mouseY));
    }
    EndSceneOnce();
}

}  // namespace

int RunConfirmLoop(ScenarioState& state, int kind, SpriteObject* snapshot, SpriteObject* darkening, int windowless)
{
    PromptMachine m;
    StartPromptMachine(m);
    u32 navigationLatch = 0;
    ResetFrameClock();
    // The first tick and poll give the first pass a time base and a previous button state. A
    // button still held when the prompt opens therefore is not fresh and cannot answer at once.
    TickFrameClock();
    i32 wheel = 0;
    state.buttons = PollMouse(&state.mouseX, &state.mouseY, &wheel);
    ClearTargets(CLEAR_TARGET | CLEAR_DEPTH);
    bool endedByPresent = false;
    for (;;) {
        TickFrameClock();
        // Stepping before drawing means the frame on which the loop ends is never drawn.
        if (StepPromptOpenness(m, GetFrameDelta()))
            break;
        state.prevButtons = state.buttons;
        state.buttons = PollMouse(&state.mouseX, &state.mouseY, &wheel);
        if (m.phase == PROMPT_WAITING) {
            // Key navigation runs before the hover test, so a button it moves to counts on the
            // same frame.
            NavigateConfirmPrompt(state, &navigationLatch);
            const i32 hover = PromptButtonAt(static_cast<f32>(state.mouseX), static_cast<f32>(state.mouseY));
            const PromptSounds sounds = StepPromptChoice(m, hover, state.buttons, state.prevButtons, windowless);
            if (sounds.hover)
                PlayInterfaceSound(state.hoverSound);
            if (sounds.click)
                PlayInterfaceSound(state.clickSound);
        }
        DrawPromptFrame(state, m, kind, snapshot, darkening, windowless);
        if (PresentFrame() < 0) {
            endedByPresent = true;
            break;
        }
    }
    const int answer = FinishPrompt(m, kind, endedByPresent);
    // The cursor is left fully visible for whatever is drawn after the prompt.
    if (state.cursorSprite)
        state.cursorSprite->alpha = 1.0f;
    return answer;
}

int ConfirmPrompt(ScenarioState& state, int kind)
{
    if (state.cursorSprite)
        state.cursorSprite->alpha = 0.0f;
    // The multisample setting is saved here and restored once the prompt is done.
    const u32 multisample = GetDeviceRenderState(D3DRS_MULTISAMPLEANTIALIAS);
    SetDeviceRenderState(D3DRS_MULTISAMPLEANTIALIAS, 0);
    SpriteObject* snapshot = nullptr;
    GrabRenderTarget(&snapshot);
    SpriteObject* darkening = nullptr;
    // A 32×32 render target coloured black, which DrawPromptFrame stretches over the screen.
    if (CreateBlankSprite(&darkening, 32, 32, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET))
        darkening->color = 0;
    if (state.cursorSprite)
        state.cursorSprite->alpha = 1.0f;
    // Kinds 0 and 1 give 0 and draw the adventure window under the sheet. Kinds 2 to 4 give 1 or 2
    // and do not.
    const int answer = RunConfirmLoop(state, kind, snapshot, darkening, kind / 2);
    ResetFrameClock();
    ReleaseSlot(snapshot);
    ReleaseSlot(darkening);
    SetDeviceRenderState(D3DRS_MULTISAMPLEANTIALIAS, multisample);
    return answer;
}

void NavigateConfirmPrompt(ScenarioState& state, u32* latch)
{
    // These cover the top 30 layout units of each button's area.
    static constexpr plat::RECT rects[] = {{250, 280, 340, 310}, {460, 280, 550, 310}};
    NavigateButtons(latch, rects, 2, state.mouseX, state.mouseY);
}
