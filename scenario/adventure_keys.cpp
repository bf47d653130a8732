/*
 * Turns held keys into the adventure screen's requests once per frame. PollShortcutKeys maps one
 * held key to a code and acts on it. NavigateAdventureScreen moves the mouse cursor itself onto
 * the next row, button or choice, so the mouse logic then serves it like a mouse move. Both take
 * the caller's latch, which is set after an action and cleared only once no relevant key is held,
 * so a held key acts once. While any of requests 0 to 7 is set, the shortcuts and the wheel wait.
 */
#include "scenario/adventure_keys.h"

#include <cmath>

#include "core/frame_clock.h"
#include "core/input.h"
#include "core/main_window_handle.h"
#include "core/screen_mode.h"
#include "platform/win/window.h"
#include "render/cursor_navigation.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "scenario/navigation_tables.h"
#include "scenario/scenario_state.h"

using namespace plat;

int PollShortcutKeys(ScenarioState& state, u32* latch)
{
    // pending is true while any of the first eight request words is set; then no shortcut acts and
    // the latch is kept as it is.
    bool pending = false;
    for (int i = 0; i < 8; ++i)
        pending = pending || state.requests[i] != 0;

    int code = 0;
    if (MainWindowHasFocus()) {
        if (AltKeyHeld() && KeyHeld(VK_RETURN))
            code = 1;
        // Table order decides when several keys are held: with Escape and F3 both down, code 2
        // wins. A table key also replaces the Alt+Enter code 1.
        static constexpr int keys[][2] = {{VK_ESCAPE, 2}, {VK_F1, 3}, {VK_F2, 4}, {VK_F3, 5},  {VK_F4, 6},
                                          {VK_F5, 7},     {VK_F6, 8}, {VK_F9, 9}, {VK_F12, 10}};
        bool found = false;
        for (const auto& k : keys) {
            if (KeyHeld(k[0])) {
                code = k[1];
                found = true;
                break;
            }
        }
        if (!found) {
            // Ctrl fast-forwards only when no choice is shown, and g_FastForward is raised here at
            // once, even while latched or pending.
            if (CtrlKeyHeld() && state.choiceCount == 0) {
                code = 11;
                g_FastForward = 1;
            } else if (KeyHeld(VK_PRIOR)) {
                code = 7;
            }
        }
    }

    // Acts only on a fresh press, that is with the latch clear and no request pending.
    if (*latch == 0 && !pending && code != 0) {
        switch (code) {
        case 1:
            ToggleScreenMode();
            break;
        case 2:
            state.systemMenuRequest = 1;
            WarpToLayoutPoint(495, 20);
            break;
        case 5:
            state.skipMode = 1;
            break;
        case 6:
            state.autoMode = 1;
            break;
        case 7:
            state.backlogRequest = 1;
            break;
        case 8:
            state.shortcutRequest = 1;
            break;
        case 9:
            if (g_ScreenMode == SCREEN_MODE_WINDOW) {
                g_ScreenMode = SCREEN_MODE_FULL;
                ApplyScreenMode(SCREEN_MODE_FULL);
                ShowWindow(g_FrameDialog, SW_SHOWNORMAL);
            }
            break;
        case 10:
            if (g_ScreenMode == SCREEN_MODE_FULL) {
                g_ScreenMode = SCREEN_MODE_WINDOW;
                ApplyScreenMode(SCREEN_MODE_WINDOW);
                ShowWindow(g_FrameDialog, SW_SHOWMINIMIZED);
                SetFocus(g_FrameDialog);
            }
            break;
        case 11:
            // Ctrl asks for an advance only once revealProgress has reached REVEAL_COMPLETE.
            if (state.revealProgress >= REVEAL_COMPLETE)
                state.advanceRequest = 1;
            break;
        default:
            break;
        }
        // Code 11 leaves the latch clear, so a held Ctrl asks for an advance on every frame,
        // unlike every other key.
        if (code != 11)
            *latch = 1;
    }
    if (!pending && code == 0)
        *latch = 0;
    // A wheel step of 1 or more opens the backlog and is used up here; negative steps are left for
    // UpdateAdventureInput, which advances on them.
    if (!pending && state.wheel >= 1) {
        state.backlogRequest = 1;
        state.wheel = 0;
    }
    return 0;
}

void NavigateAdventureScreen(ScenarioState& state, u32* latch, int set)
{
    if (!MainWindowHasFocus())
        return;
    const bool up = KeyHeld(VK_UP), down = KeyHeld(VK_DOWN);
    // d is -1 for down, which wins when both arrows are held, and 1 for up.
    const int d = down ? -1 : up ? 1 : 0;

    if (state.saveLoadMenuRequest == 1) {
        if (d == 0) {
            *latch = 0;
            return;
        }
        if (*latch != 0)
            return;
        int best = 0;
        f32 bestDistance = 0;
        // Picks the row whose position shifted by 15 * d lies nearest the mouse. With layout equal
        // to screen and the cursor on row 1 (y 395), down gives shifted rows 365, 380 and 395, so
        // row 2 (410) is chosen. From row 2 the same key picks row 2 again, so the cursor stays.
        for (int k = 0; k < 3; ++k) {
            const f32 dist =
                std::fabs(static_cast<f32>(state.mouseY) - LayoutToScreenY(static_cast<f32>(380 + 15 * k + 15 * d)));
            if (k == 0 || dist < bestDistance) {
                best = k;
                bestDistance = dist;
            }
        }
        WarpToLayoutPoint(400, 380 + 15 * best);
        *latch = 1;
        return;
    }

    if (state.choiceCount == 0) {
        // Without choices the arrows move between button rectangles; the loop stops at the table's
        // sentinel (x not above 0) or at 15, leaving room for one more.
        RECT rects[16];
        int count = 0;
        const i32(*positions)[2] = set == 0 ? g_SystemButtonPositions : g_SystemMenuPositions;
        const RECT* sources = set == 0 ? g_SystemButtonSourceRects : g_SystemMenuSourceRects;
        for (int i = 0; count < 15 && positions[i][0] > 0; ++i) {
            const i32 x = positions[i][0], y = positions[i][1];
            const i32 w = sources[i].right - sources[i].left, h = sources[i].bottom - sources[i].top;
            // Bar buttons are moved 5 units right and down at full size; menu items keep their far
            // corner, so they shrink by 5 on each axis.
            rects[count++] = set == 0 ? RECT{x + 5, y + 5, x + 5 + w, y + 5 + h} : RECT{x + 5, y + 5, x + w, y + h};
        }
        // The bar set gets one more target, a 20-unit square at (700, 500).
        if (set == 0)
            rects[count++] = {700, 500, 720, 520};
        NavigateButtons(latch, rects, count, state.mouseX, state.mouseY);
        return;
    }

    if (d == 0) {
        *latch = 0;
        return;
    }
    if (*latch != 0)
        return;
    // A negative choiceCount counts the same number of choices.
    const int n = state.choiceCount < 0 ? -state.choiceCount : state.choiceCount;
    const f32 half = static_cast<f32>(n) / 2.0f;
    int best = 0;
    f32 bestDistance = 0;
    for (int k = 0; k < n; ++k) {
        // Rows lie 60 units apart around 240. For 3 choices the tops are 150, 210 and 270, and the
        // anchors 22 below, at 172, 232 and 292, are where the warp lands.
        const f32 top = 240.0f - half * 60.0f + 60.0f * static_cast<f32>(k);
        const f32 dist =
            std::fabs(static_cast<f32>(state.mouseY) - LayoutToScreenY(top + 22.0f) - 45.0f * static_cast<f32>(d));
        if (k == 0 || dist < bestDistance) {
            best = k;
            bestDistance = dist;
        }
    }
    WarpToLayoutPoint(185, 262 - static_cast<i32>(half * 60.0f) + 60 * best);
    *latch = 1;
}
