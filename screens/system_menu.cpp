/*
 * Runs the system menu as a modal loop over a captured, greyed copy of the adventure screen. The
 * adventure window's menu form slides in and the mouse picks an item. Item i gives code i + 1.
 * Once the dark overlay has fully faded in, the chosen screen or question runs inside the loop.
 * Each frame the menu writes every item's hover level and pressed mark into the state for the
 * window to draw. A right click or the close item slides the menu out and ends the loop.
 */
#include "screens/system_menu.h"

#include <algorithm>
#include <iterator>

#include "core/frame_clock.h"
#include "core/graphics.h"
#include "core/input.h"
#include "render/device_states.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "scenario/adventure_keys.h"
#include "scenario/adventure_window.h"
#include "scenario/prompt.h"
#include "scenario/scenario_state.h"
#include "scenario/transitions.h"
#include "screens/option_screen.h"
#include "screens/save_load.h"
#include "screens/screen_common.h"

namespace {

constexpr int CODE_SAVE = 1, CODE_LOAD = 2, CODE_SHORTCUTS = 3, CODE_OPTIONS = 4, CODE_CLOSE = 5, CODE_TITLE = 6,
              CODE_QUIT = 7;
// Where the adventure window's menu form reads item i's hover value and pressed mark.
constexpr int HOVER_ENTRY[SYSTEM_MENU_ITEMS] = {0, 1, 2, 3, 4, 6, 7};
// The pressed mark of item i is requests[PRESSED_WORD[i]]; choosing options (item 3, code 4) sets
// requests[8] to 1 and the other six marks to 0.
constexpr int PRESSED_WORD[SYSTEM_MENU_ITEMS] = {9, 10, 11, 8, 5, 6, 7};

}  // namespace

bool OnSystemMenuItem(int item, i32 x, i32 y)
{
    // Items are 57 layout units apart from 72; item 2's area is x 580 to 765, y 196 to 238.
    const f32 top = 72.0f + 57 * item;
    const f32 fx = static_cast<f32>(x), fy = static_cast<f32>(y);
    return fx >= LayoutToScreenXf(580.0f) && fx <= LayoutToScreenXf(765.0f) && fy >= LayoutToScreenY(top + 10.0f) &&
           fy <= LayoutToScreenY(top + 52.0f);
}

int SystemMenuItemAt(i32 x, i32 y)
{
    for (int item = 2; item < SYSTEM_MENU_ITEMS; ++item)
        if (OnSystemMenuItem(item, x, y))
            return item;
    return -1;
}

void RunSystemMenu(ScenarioState& state)
{
    // The cursor is hidden for the capture so it isn't baked into the frame behind the menu.
    if (state.cursorSprite)
        state.cursorSprite->alpha = 0.0f;
    SpriteObject* capture = CaptureScreen(state);
    SpriteObject* overlay = CreateDarkOverlay();
    if (state.cursorSprite)
        state.cursorSprite->alpha = 1.0f;
    ResetFrameClock();
    TickFrameClock();
    i32 wheel = 0;
    // Polling once before the loop means a button held when the menu opens never counts as a new
    // press.
    i32 buttons = PollMouse(&state.mouseX, &state.mouseY, &wheel);
    // slide goes from 1 (menu hidden) to 0 (in place) at 3 per second; fade is the overlay's
    // strength before another screen opens.
    f32 slide = 1.0f, fade = 0.0f;
    int hovered = -1, code = -1;
    bool closing = false;
    u32 keyLatch = 0, navigationLatch = 0;
    f32 highlight[SYSTEM_MENU_ITEMS];
    for (int i = 0; i < SYSTEM_MENU_ITEMS; ++i)
        highlight[i] = state.buttonHover[HOVER_ENTRY[i]];
    const f32 width = static_cast<f32>(g_PresentParams.BackBufferWidth);
    const f32 height = static_cast<f32>(g_PresentParams.BackBufferHeight);

    for (;;) {
        TickFrameClock();
        const f32 dt = GetFrameDelta();
        slide = closing ? std::min(slide + 3.0f * dt, 1.1f) : std::max(slide - 3.0f * dt, 0.0f);
        const i32 prevButtons = buttons;
        buttons = PollMouse(&state.mouseX, &state.mouseY, &wheel);
        // A right click closes the menu only once it has slid in and the overlay has cleared.
        if (!closing && NewPress(buttons, prevButtons, MOUSE_RIGHT) && slide <= 0.01f && fade <= 0.01f) {
            closing = true;
            code = CODE_CLOSE;
            PlayScreenSound(state.hoverSound);
        }
        if (closing && slide >= 1.0f)
            break;
        const i32 mx = state.mouseX, my = state.mouseY;
        ClearTargets(CLEAR_TARGET | CLEAR_DEPTH);

        // Hover and clicks count only while no choice is pending and the menu is in place; while
        // it slides, nothing is hovered.
        if (!closing && code <= 0 && slide <= 0.01f) {
            const int under = SystemMenuItemAt(mx, my);
            if (under >= 0 && under != hovered)
                PlayScreenSound(state.hoverSound);
            hovered = under;
            if (under >= 0 && NewPress(buttons, prevButtons, MOUSE_LEFT)) {
                code = under + 1;
                PlayScreenSound(state.clickSound);
            }
        } else if (!closing && code <= 0) {
            hovered = -1;
        }
        for (int i = 0; i < SYSTEM_MENU_ITEMS; ++i) {
            if (OnSystemMenuItem(i, mx, my)) {
                // Highlights rise at 2 per second and fall at 1 per second; items 0 and 1 light up
                // too, though they take no clicks.
                highlight[i] = std::min(highlight[i] + 2.0f * dt, 1.0f);
            } else {
                highlight[i] = std::max(highlight[i] - dt, 0.0f);
                state.requests[PRESSED_WORD[i]] = 0;
            }
        }
        if (code > 0)
            for (int i = 0; i < SYSTEM_MENU_ITEMS; ++i)
                state.requests[PRESSED_WORD[i]] = i + 1 == code ? 1 : 0;
        // Any code from 1 to 7 darkens the overlay at 1 per second, and no choice lightens it, so
        // a screen opens about a second after the click.
        fade = std::clamp(code >= CODE_SAVE && code <= CODE_QUIT ? fade + dt : fade - dt, 0.0f, 1.0f);

        if (PollShortcutKeys(state, &keyLatch) < 0)
            break;
        NavigateAdventureScreen(state, &navigationLatch, 1);

        BeginSceneOnce();
        EnableAlphaBlending();
        SetPointSampling();
        if (capture) {
            // slide 0 gives grey 127, half brightness; slide 1 gives 255, the frame as captured;
            // the closing overshoot of 1.1 is capped at 255.
            const u32 grey = static_cast<u32>(std::min((slide + 1.0f) * 255.0f / 2.0f, 255.0f));
            capture->color = grey | grey << 8 | grey << 16;
            capture->alpha = 1.0f;
            DrawSprite(capture, 0.0f, 0.0f, width, height);
        }
        EndSceneOnce();
        for (int i = 0; i < SYSTEM_MENU_ITEMS; ++i)
            state.buttonHover[HOVER_ENTRY[i]] = highlight[i];
        // While sliding in, the ordinary window form fades out as the menu form fades in; while
        // closing, only the menu form is drawn.
        if (slide > 0.0f && !closing) {
            if (state.windowSprite)
                state.windowSprite->alpha = slide;
            DrawAdventureWindow(state, 0);
        }
        // The menu form draws at the button sheet's alpha.
        if (state.windowSprite)
            state.windowSprite->alpha = 1.0f - std::min(slide, 1.0f);
        DrawAdventureWindow(state, 1);
        BeginSceneOnce();
        const f32 cursorAlpha = state.cursorSprite ? std::min(state.cursorSprite->alpha + dt, 1.0f) : 0.0f;
        DrawCursor(state, cursorAlpha);
        if (fade > 0.0f)
            DrawOverlay(overlay, (1.0f - std::min(slide, 1.0f)) * fade);
        EndSceneOnce();
        if (PresentFrame() < 0)
            break;

        // A back-to-title or quit request raised while the menu is open becomes that item's
        // choice, title first.
        if (!closing && (state.titlePromptRequest || state.quitPromptRequest))
            code = state.titlePromptRequest ? CODE_TITLE : CODE_QUIT;
        if (code == CODE_CLOSE && !closing) {
            state.systemMenuRequest = 1;
            closing = true;
        }
        if (fade < 1.0f)
            continue;
        if (code == CODE_SAVE || code == CODE_LOAD) {
            const int end = RunSaveLoadChain(state, capture, code == CODE_SAVE ? SCREEN_SAVE : SCREEN_LOAD);
            if (end == SCREEN_PRESENT_FAILED)
                break;
            // A finished save or load leaves the menu: pressed marks, hovers and the window are
            // cleared, and the screen fades before the loop ends.
            if (end >= SCREEN_DONE) {
                std::fill(std::begin(state.requests), std::end(state.requests), 0);
                std::fill(std::begin(state.buttonHover), std::end(state.buttonHover), 0.0f);
                if (state.windowSprite)
                    state.windowSprite->alpha = 0.0f;
                RunFade(state, 30.0f, 0, 0, 0);
                break;
            }
            // Otherwise the choice is dropped, so the overlay fades back and the menu takes clicks
            // again.
            code = 0;
        } else if (code == CODE_SHORTCUTS || code == CODE_OPTIONS) {
            if (code == CODE_SHORTCUTS)
                RunShortcutScreen(state, capture);
            else
                RunOptionScreen(state, capture);
            code = 0;
        } else if (code == CODE_TITLE || code == CODE_QUIT) {
            state.systemMenuRequest = 1;
            RunConfirmLoop(state, code == CODE_TITLE ? PROMPT_TITLE : PROMPT_QUIT, capture, overlay, 0);
            // The prompt requests are cleared so the check after the present doesn't pick the same
            // question again next frame.
            state.systemMenuRequest = 0;
            state.titlePromptRequest = 0;
            state.quitPromptRequest = 0;
            code = 0;
        }
    }
    ResetFrameClock();
    if (state.windowSprite)
        state.windowSprite->alpha = 0.0f;
    std::fill(std::begin(state.buttonHover), std::end(state.buttonHover), 0.0f);
    // The close item's pressed mark must not ask for the menu again.
    state.systemMenuRequest = 0;
    ReleaseSlot(capture);
    ReleaseSlot(overlay);
}
