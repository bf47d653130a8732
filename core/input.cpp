#include "core/input.h"

#include <cmath>
#include <vector>

#include "core/frame_clock.h"
#include "app/main_window.h"
#include "scenario/navigation_tables.h"
#include "core/screen_mode.h"
#include "core/settings.h"
#include "platform/win/window.h"
#include "render/layout.h"
#include "core/game_state.h"
#include "scenario/scenario_state.h"

using namespace plat;

namespace {

bool g_MouseOpen = false;

bool Held(int vk) { return GetAsyncKeyState(vk) < 0; }
bool AltHeld() { return Held(VK_MENU) || Held(VK_LMENU) || Held(VK_RMENU); }
bool CtrlHeld() { return Held(VK_CONTROL) || Held(VK_LCONTROL) || Held(VK_RCONTROL); }

void WarpToLayoutPoint(i32 x, i32 y)
{
    POINT p{LayoutToScreenX(static_cast<u32>(x)), ScaleY600(y)};
    ClientToScreen(g_MainWindow, &p);
    SetCursorPos(p.x, p.y);
}

// The arrows of a navigator: Down and Right win over Up and Left.
bool ReadArrows(int* dx, int* dy)
{
    *dx = Held(VK_RIGHT) ? 1 : Held(VK_LEFT) ? -1 : 0;
    *dy = Held(VK_DOWN) ? 1 : Held(VK_UP) ? -1 : 0;
    return *dx != 0 || *dy != 0;
}

void NavigateRects(ScenarioState& state, u32* latch, const RECT* rects, int count)
{
    if (!MainWindowHasFocus())
        return;
    int dx, dy;
    if (!ReadArrows(&dx, &dy)) {
        *latch = 0;
        return;
    }
    WarpCursorToButton(dx, dy, latch, rects, count, state.mouseX, state.mouseY);
}

i64 Square(i64 v) { return v * v; }

}  // namespace

int InitMouse()
{
    MouseState probe;
    g_MouseOpen = ReadMouseState(&probe);
    return g_MouseOpen ? 0 : -1;
}

void ReleaseMouse() { g_MouseOpen = false; }

int ReadMouseDevice(i32* wheel, i32* button)
{
    MouseState m;
    if (!g_MouseOpen || !ReadMouseState(&m))
        return -1;
    *wheel += m.wheelSteps;
    if (m.buttons[0])
        *button = MOUSE_LEFT;
    if (m.buttons[1])
        *button = MOUSE_RIGHT;
    if (m.buttons[2])
        *button = MOUSE_MIDDLE;
    return 0;
}

bool MainWindowHasFocus() { return g_MainWindow && GetFocus() == g_MainWindow; }

i32 PollMouse(i32* x, i32* y, i32* wheel)
{
    i32 buttons = 0;
    POINT p{0, 0};
    GetCursorPos(&p);
    if (!MainWindowHasFocus()) {
        i32 ignoredWheel = 0, ignoredButton = 0;
        ReadMouseDevice(&ignoredWheel, &ignoredButton);
        *wheel = 0;
    } else {
        if (ReadMouseDevice(wheel, &buttons) != 0) {
            if (Held(VK_LBUTTON))
                buttons |= MOUSE_LEFT;
            if (Held(VK_RBUTTON))
                buttons |= MOUSE_RIGHT;
            if (Held(VK_MBUTTON))
                buttons |= MOUSE_MIDDLE;
        }
        if (Held(VK_RETURN) && !Held(VK_MENU))
            buttons |= MOUSE_LEFT;
        if (Held(VK_ESCAPE))
            buttons |= MOUSE_RIGHT;
        RECT r{};
        GetWindowRect(g_MainWindow, &r);
        // Edges inclusive, as the screen's own hit tests expect.
        if (p.x < r.left || p.x > r.right || p.y < r.top || p.y > r.bottom)
            buttons = 0;
    }
    ScreenToClient(g_MainWindow, &p);
    *x = p.x;
    *y = p.y;
    return buttons;
}

void ToggleScreenMode()
{
    if (g_ScreenMode == SCREEN_MODE_FULL || g_ScreenMode == SCREEN_MODE_WINDOW) {
        g_ScreenMode = g_ScreenMode == SCREEN_MODE_FULL ? SCREEN_MODE_WINDOW : SCREEN_MODE_FULL;
        g_SystemBlock.windowMode = static_cast<u32>(g_ScreenMode);
    }
}

int PollScreenModeKeys(u32* latch)
{
    if (*latch != 0) {
        *latch = 0;
        return 0;
    }
    if (!MainWindowHasFocus())
        return 0;
    if (AltHeld() && Held(VK_RETURN)) {
        ToggleScreenMode();
        *latch = 1;
    } else if (CtrlHeld()) {
        g_FastForward = 1;
    }
    return 0;
}

int PollShortcutKeys(ScenarioState& state, u32* latch)
{
    bool pending = false;
    for (int i = 0; i < 8; ++i)
        pending = pending || state.requests[i] != 0;

    int code = 0;
    if (MainWindowHasFocus()) {
        if (AltHeld() && Held(VK_RETURN))
            code = 1;
        static constexpr int keys[][2] = {{VK_ESCAPE, 2}, {VK_F1, 3}, {VK_F2, 4}, {VK_F3, 5}, {VK_F4, 6},
                                          {VK_F5, 7},     {VK_F6, 8}, {VK_F9, 9}, {VK_F12, 10}};
        bool found = false;
        for (const auto& k : keys) {
            if (Held(k[0])) {
                code = k[1];
                found = true;
                break;
            }
        }
        if (!found) {
            if (CtrlHeld() && state.choiceCount == 0) {
                code = 11;
                g_FastForward = 1;
            } else if (Held(VK_PRIOR)) {
                code = 7;
            }
        }
    }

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
                SwitchScreenMode(SCREEN_MODE_FULL);
                ShowWindow(g_FrameDialog, SW_SHOWNORMAL);
            }
            break;
        case 10:
            if (g_ScreenMode == SCREEN_MODE_FULL) {
                g_ScreenMode = SCREEN_MODE_WINDOW;
                SwitchScreenMode(SCREEN_MODE_WINDOW);
                ShowWindow(g_FrameDialog, SW_SHOWMINIMIZED);
                SetFocus(g_FrameDialog);
            }
            break;
        case 11:
            if (state.revealProgress >= REVEAL_COMPLETE)
                state.advanceRequest = 1;
            break;
        default:
            break;
        }
        if (code != 11)
            *latch = 1;
    }
    if (!pending && code == 0)
        *latch = 0;
    if (!pending && state.wheel >= 1) {
        state.backlogRequest = 1;
        state.wheel = 0;
    }
    return 0;
}

int PollBacklogKeys(ScenarioState& state, u32* latch, i32* scroll, int mode)
{
    int code = 0;
    if (MainWindowHasFocus()) {
        if (AltHeld() && Held(VK_RETURN))
            code = 1;
        else if (Held(VK_END))
            code = 2;
        else if (Held(VK_HOME))
            code = 3;
    }
    if (code == 0) {
        *latch = 0;
        return 0;
    }
    if (*latch != 0)
        return 0;
    auto hasText = [&](int entry) {
        return entry >= 0 && entry < BACKLOG_ENTRIES && state.backlog[entry].text[0] != 0;
    };
    if (code == 1) {
        ToggleScreenMode();
    } else if (code == 3) {
        *scroll = 0;
    } else {
        while (*scroll < 45) {
            bool more = true;
            if (mode == 0) {
                for (int k = 1; k <= 5; ++k)
                    more = more && hasText(*scroll + k);
            } else if (mode == 1) {
                more = hasText(*scroll + 1);
            }
            if (!more)
                break;
            ++*scroll;
        }
    }
    *latch = 1;
    return 0;
}

void WarpCursorToButton(int dx, int dy, u32* latch, const RECT* rects, int count, i32 mouseX, i32 mouseY)
{
    if ((dx == 0 && dy == 0) || *latch != 0 || count <= 0)
        return;
    int hovered = -1;
    for (int i = 0; i < count && hovered < 0; ++i) {
        const RECT& r = rects[i];
        const f32 mx = static_cast<f32>(mouseX), my = static_cast<f32>(mouseY);
        if (LayoutToScreenXf(static_cast<f32>(r.left)) < mx && mx < LayoutToScreenXf(static_cast<f32>(r.right)) &&
            LayoutToScreenY(static_cast<f32>(r.top)) < my && my < LayoutToScreenY(static_cast<f32>(r.bottom)))
            hovered = i;
    }

    int target = hovered;
    if (hovered < 0) {
        i64 best = 9999;
        target = 0;
        for (int i = 0; i < count; ++i) {
            const RECT& r = rects[i];
            const i64 cx = LayoutToScreenX(static_cast<u32>((r.left + r.right) / 2));
            const i64 cy = ScaleY600((r.top + r.bottom) / 2);
            const i64 d = static_cast<i64>(std::sqrt(static_cast<double>(Square(cx - mouseX) + Square(cy - mouseY))));
            if (d < best) {
                best = d;
                target = i;
            }
        }
    } else {
        const RECT& c = rects[hovered];
        i64 best = 0x1FFFFFFF;
        auto consider = [&](int i, i64 d1, i64 d2) {
            const i64 d = static_cast<i64>(std::sqrt(static_cast<double>(d1 < d2 ? d1 : d2)));
            if (d < best) {
                best = d;
                target = i;
            }
        };
        if (dy != 0) {
            for (int i = 0; i < count; ++i) {
                const RECT& r = rects[i];
                if (i == hovered || !(dy < 0 ? r.top < c.top : r.top > c.top))
                    continue;
                consider(i, Square(c.left - r.left) * 10 + Square(c.top - r.top) / 2,
                         Square(c.right - r.right) * 10 + Square(c.bottom - r.bottom) / 2);
            }
        }
        if (dx != 0) {
            for (int i = 0; i < count; ++i) {
                const RECT& r = rects[i];
                if (i == hovered || !(dx < 0 ? r.left < c.left : r.left > c.left))
                    continue;
                consider(i, Square(c.left - r.left) / 2 + Square(c.top - r.top) * 10,
                         Square(c.right - r.right) / 2 + Square(c.bottom - r.bottom) * 10);
            }
        }
    }
    WarpToLayoutPoint(rects[target].left + 5, rects[target].top + 5);
    *latch = 1;
}

void NavigateConfirmPrompt(ScenarioState& state, u32* latch)
{
    static constexpr RECT rects[] = {{250, 280, 340, 310}, {460, 280, 550, 310}};
    NavigateRects(state, latch, rects, 2);
}

void NavigateShortcutScreen(ScenarioState& state, u32* latch)
{
    static constexpr RECT rects[] = {{675, 536, 773, 581}};
    NavigateRects(state, latch, rects, 1);
}

void NavigateSaveLoadScreen(ScenarioState& state, u32* latch, int mode)
{
    static constexpr RECT rects[] = {
        {530, 70, 565, 120},   {575, 70, 610, 120},   {620, 70, 655, 120},   {665, 70, 700, 120},
        {710, 70, 745, 120},   {35, 338, 410, 393},   {35, 403, 410, 458},   {35, 468, 410, 523},
        {35, 533, 410, 588},   {415, 143, 790, 198},  {415, 208, 790, 263},  {415, 273, 790, 328},
        {415, 338, 790, 393},  {415, 403, 790, 458},  {415, 468, 790, 523},  {415, 533, 790, 588},
        {710, 10, 750, 20},    {540, 10, 580, 20},    {640, 10, 680, 20}};
    // The script's load screen has no screen-switch buttons.
    NavigateRects(state, latch, rects, mode == 2 ? 17 : 19);
}

void NavigateOptionScreen(ScenarioState& state, u32* latch, int tab)
{
    static constexpr RECT tab0[] = {{773, 197, 800, 317}, {773, 334, 800, 454}, {710, 5, 770, 20},
                                    {270, 109, 656, 129}, {270, 163, 656, 183}, {270, 389, 656, 409},
                                    {270, 426, 656, 446}, {390, 250, 420, 280}, {490, 250, 520, 280},
                                    {390, 286, 420, 316}, {490, 286, 520, 316}, {390, 525, 420, 555},
                                    {490, 525, 520, 555}};
    static constexpr RECT tab1[] = {{773, 60, 800, 180},  {773, 334, 800, 454}, {710, 5, 770, 20},
                                    {270, 110, 656, 130}, {270, 150, 656, 170}, {270, 190, 656, 210},
                                    {270, 320, 656, 340}, {270, 367, 656, 387}, {270, 417, 656, 437},
                                    {270, 467, 656, 487}, {270, 520, 656, 540}, {148, 116, 178, 146},
                                    {198, 116, 228, 146}, {148, 156, 178, 186}, {198, 156, 228, 186},
                                    {148, 196, 178, 226}, {198, 196, 228, 226}, {172, 235, 202, 265},
                                    {222, 235, 252, 265}};
    static constexpr RECT tab2[] = {{773, 60, 800, 180},  {773, 197, 800, 317}, {710, 5, 770, 20},
                                    {390, 112, 420, 142}, {490, 112, 520, 142}, {390, 150, 420, 180},
                                    {490, 150, 520, 180}, {263, 248, 336, 293}, {354, 248, 427, 293},
                                    {445, 248, 518, 293}, {536, 248, 609, 293}, {627, 248, 700, 293}};
    if (tab == 0)
        NavigateRects(state, latch, tab0, 13);
    else if (tab == 1)
        NavigateRects(state, latch, tab1, 19);
    else if (tab == 2)
        NavigateRects(state, latch, tab2, 12);
}

void NavigateBmpMenu(ScenarioState& state, u32* latch)
{
    RECT rects[BMP_MENU_ITEMS];
    int count = 0;
    for (const BmpMenuItem& item : g_GameState.bmpHoverItems) {
        if (item.image < 0 || item.image >= BMP_IMAGE_SLOTS || !state.bmpImages[item.image])
            continue;
        const i32 x = static_cast<i32>(item.x), y = static_cast<i32>(item.y);
        rects[count++] = {x, y, static_cast<i32>(static_cast<f32>(x) + item.width),
                          static_cast<i32>(static_cast<f32>(y) + item.height)};
    }
    NavigateRects(state, latch, rects, count);
}

void NavigateAdventureScreen(ScenarioState& state, u32* latch, int set)
{
    if (!MainWindowHasFocus())
        return;
    const bool up = Held(VK_UP), down = Held(VK_DOWN);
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
        for (int k = 0; k < 3; ++k) {
            const f32 dist = std::fabs(static_cast<f32>(state.mouseY) -
                                       LayoutToScreenY(static_cast<f32>(380 + 15 * k + 15 * d)));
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
        RECT rects[16];
        int count = 0;
        const i32(*positions)[2] = set == 0 ? g_SystemButtonPositions : g_SystemMenuPositions;
        const RECT* sources = set == 0 ? g_SystemButtonSourceRects : g_SystemMenuSourceRects;
        for (int i = 0; count < 15 && positions[i][0] > 0; ++i) {
            const i32 x = positions[i][0], y = positions[i][1];
            const i32 w = sources[i].right - sources[i].left, h = sources[i].bottom - sources[i].top;
            rects[count++] = set == 0 ? RECT{x + 5, y + 5, x + 5 + w, y + 5 + h} : RECT{x + 5, y + 5, x + w, y + h};
        }
        if (set == 0)
            rects[count++] = {700, 500, 720, 520};
        NavigateRects(state, latch, rects, count);
        return;
    }

    if (d == 0) {
        *latch = 0;
        return;
    }
    if (*latch != 0)
        return;
    const int n = state.choiceCount < 0 ? -state.choiceCount : state.choiceCount;
    const f32 half = static_cast<f32>(n) / 2.0f;
    int best = 0;
    f32 bestDistance = 0;
    for (int k = 0; k < n; ++k) {
        const f32 top = 240.0f - half * 60.0f + 60.0f * static_cast<f32>(k);
        const f32 dist = std::fabs(static_cast<f32>(state.mouseY) - LayoutToScreenY(top + 22.0f) - 45.0f * static_cast<f32>(d));
        if (k == 0 || dist < bestDistance) {
            best = k;
            bestDistance = dist;
        }
    }
    WarpToLayoutPoint(185, 262 - static_cast<i32>(half * 60.0f) + 60 * best);
    *latch = 1;
}
