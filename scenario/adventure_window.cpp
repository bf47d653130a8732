/*
 * Draws and drives the adventure window: a six-button bar along the top and the system menu, cut
 * from sprite sheets through the position and source-rectangle tables below. Each frame
 * FadeButtonBar sets the bar sheet's alpha and DrawAdventureWindow draws with it.
 * UpdateAdventureInput serves prompts, queued screen requests, skip and auto, button clicks,
 * advancing and choices, then updates the idle cursor. Bar buttons and menu items share
 * state.buttonHover for their cross-fades and state.requests for their on or pressed look.
 */
#include "scenario/adventure_window.h"

#include <algorithm>

#include "core/frame_clock.h"
#include "core/input.h"
#include "core/settings.h"
#include "platform/time/clock.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "scenario/choices.h"
#include "scenario/navigation_tables.h"
#include "scenario/prompt.h"
#include "scenario/scenario_state.h"
#include "screens/backlog.h"
#include "screens/option_screen.h"
#include "screens/save_files.h"
#include "screens/save_load.h"
#include "screens/system_menu.h"
#include "sound/sound_object.h"

// 0 quick save, 1 save and load, 2 skip, 3 auto, 4 backlog, 5 system menu.
const i32 g_SystemButtonPositions[][2] = {{138, 0}, {229, 0}, {332, 0}, {418, 0}, {513, 0}, {711, 0}, {-1, -1}};
// Each button's normal cell; its hover cell lies one cell height below and its pressed cell two
// below. The last entry ends the table.
const plat::RECT g_SystemButtonSourceRects[] = {
    {0, 0, 95, 42},    {105, 0, 205, 42}, {225, 0, 295, 42}, {325, 0, 400, 42},
    {435, 0, 500, 42}, {0, 136, 90, 180}, {-1, -1, -1, -1},
};
// 0 save, 1 load, 2 shortcuts, 3 options, 4 close, 5 back to title, 6 quit; 7 the panel.
const i32 g_SystemMenuPositions[][2] = {{570, 72},  {570, 129}, {570, 186}, {570, 243},
                                        {570, 300}, {570, 357}, {570, 414}, {0, 0}};
const plat::RECT g_SystemMenuSourceRects[] = {
    {0, 0, 205, 62},      {210, 0, 415, 62},    {420, 0, 625, 62},  {0, 199, 205, 261},
    {210, 199, 415, 261}, {420, 199, 625, 261}, {0, 398, 205, 460}, {0, 0, 800, 600},
};
// The label cell of each menu item, indexed like the menu tables.
const plat::RECT g_SystemMenuLabelRects[SYSTEM_MENU_ITEMS] = {
    {0, 590, 149, 654},   {154, 590, 303, 654}, {308, 590, 457, 654}, {0, 655, 149, 719},
    {154, 655, 303, 719}, {308, 655, 457, 719}, {0, 720, 149, 784},
};

i32 g_HoverSystemButton = -1;

namespace {

// The buttonHover slot each menu item fades with: items 0 to 4 share the slots of bar buttons 0 to
// 4, and slot 5 is skipped.
constexpr i32 kMenuHoverSlot[SYSTEM_MENU_ITEMS] = {0, 1, 2, 3, 4, 6, 7};
// The requests word whose value 1 draws each menu item pressed.
constexpr i32 kMenuPressedWord[SYSTEM_MENU_ITEMS] = {9, 10, 11, 8, 5, 6, 7};
// Seconds without mouse movement before the cursor fades out; also the cap on idleTime.
constexpr f32 IDLE_LIMIT = 5.0f;

// The cell `shift` cell heights below the source rectangle (hover 1, on or pressed 2).
plat::RECT CellBelow(const plat::RECT& r, i32 shift)
{
    const i32 h = r.bottom - r.top;
    // For example the quick-save cell {0, 0, 95, 42} gives {0, 42, 95, 84} with shift 1 and {0,
    // 84, 95, 126} with shift 2.
    return {r.left, r.top + shift * h, r.right, r.bottom + shift * h};
}

// A sheet cell at alpha over the layout rectangle of its own size at (x, y).
void DrawCell(SpriteObject* sheet, const plat::RECT& cell, f32 alpha, f32 x, f32 y)
{
    if (!sheet)
        return;
    // Overwrites the shared sheet's source rectangle and alpha, so a caller that keeps a fade
    // level in that alpha must restore it.
    sheet->srcRect = cell;
    sheet->alpha = alpha;
    DrawSprite(sheet, LayoutToScreenXf(x), LayoutToScreenY(y),
               LayoutToScreenXf(x + static_cast<f32>(cell.right - cell.left)),
               LayoutToScreenY(y + static_cast<f32>(cell.bottom - cell.top)));
}

bool OverSystemButton(i32 b, f32 x, f32 y)
{
    const f32 left = static_cast<f32>(g_SystemButtonPositions[b][0]);
    const f32 width = static_cast<f32>(g_SystemButtonSourceRects[b].right - g_SystemButtonSourceRects[b].left);
    // The hit band is layout y 10 to 40 for every button, inside the 42-unit cells; the edges
    // count as inside.
    return y >= LayoutToScreenY(10.0f) && y <= LayoutToScreenY(40.0f) && x >= LayoutToScreenXf(left) &&
           x <= LayoutToScreenXf(left + width);
}

f32 Clamp01(f32 v) { return std::clamp(v, 0.0f, 1.0f); }

void DrawButtonBar(ScenarioState& state)
{
    SpriteObject* sheet = state.windowSprite;
    // The sheet alpha holds the bar's fade level from FadeButtonBar, and it is read once here
    // before DrawCell overwrites it.
    const f32 alpha = sheet ? Clamp01(sheet->alpha) : 1.0f;
    const f32 dt = GetFrameDelta();
    const f32 mx = static_cast<f32>(state.mouseX), my = static_cast<f32>(state.mouseY);
    for (i32 b = 0; b < SYSTEM_BUTTONS; ++b) {
        f32& hover = state.buttonHover[b];
        // Hover rises at 5 per second and falls at 2, so a button lights fully in 0.2 s and dims
        // in 0.5 s.
        hover = Clamp01(OverSystemButton(b, mx, my) ? hover + 5.0f * dt : hover - 2.0f * dt);
        const plat::RECT& cell = g_SystemButtonSourceRects[b];
        const f32 x = static_cast<f32>(g_SystemButtonPositions[b][0]);
        const f32 y = static_cast<f32>(g_SystemButtonPositions[b][1]);
        // Both cells cross-fade at alphas that sum to the bar alpha. The request word only swaps
        // their drawing order: at 0 the hover cell goes first, at 1 the normal cell does.
        for (i32 pass = 0; pass < 2; ++pass) {
            if (state.requests[b] == pass)
                DrawCell(sheet, CellBelow(cell, 1), alpha * hover, x, y);
            else
                DrawCell(sheet, cell, alpha * (1.0f - hover), x, y);
        }
    }
    // Buttons 0 to 4 with request 1 get the pressed cell on top at full bar alpha; the last button
    // never does.
    for (i32 b = 0; b < SYSTEM_BUTTONS - 1; ++b)
        if (state.requests[b] == 1)
            DrawCell(sheet, CellBelow(g_SystemButtonSourceRects[b], 2), alpha,
                     static_cast<f32>(g_SystemButtonPositions[b][0]), static_cast<f32>(g_SystemButtonPositions[b][1]));
    // Puts the fade level back so FadeButtonBar continues from it next frame.
    if (sheet)
        sheet->alpha = alpha;
}

void DrawSystemMenu(ScenarioState& state)
{
    // The menu takes the bar sheet's alpha unclamped, or 1 when there is no bar sheet.
    const f32 a = state.windowSprite ? state.windowSprite->alpha : 1.0f;
    SpriteObject* items = state.systemMenuItems;
    // Table entry 7, the 800 by 600 panel, is drawn at the origin beneath the items.
    DrawCell(state.systemMenuPanel, g_SystemMenuSourceRects[SYSTEM_MENU_ITEMS], a, 0.0f, 0.0f);
    for (i32 i = SYSTEM_MENU_ITEMS - 1; i >= 0; --i) {
        f32& hover = state.buttonHover[kMenuHoverSlot[i]];
        // Hover is only clamped here; this drawing does not change it.
        hover = Clamp01(hover);
        const f32 x = static_cast<f32>(g_SystemMenuPositions[i][0]), y = static_cast<f32>(g_SystemMenuPositions[i][1]);
        DrawCell(items, g_SystemMenuSourceRects[i], a * (1.0f - hover), x, y);
        DrawCell(items, CellBelow(g_SystemMenuSourceRects[i], 1), a * hover, x, y);
    }
    for (i32 i = SYSTEM_MENU_ITEMS - 1; i >= 0; --i) {
        const f32 hover = state.buttonHover[kMenuHoverSlot[i]];
        const plat::RECT& item = g_SystemMenuSourceRects[i];
        if (!items)
            continue;
        // The label stands left of its item, stretched over the item's size.
        const f32 x = static_cast<f32>(g_SystemMenuPositions[i][0]), y = static_cast<f32>(g_SystemMenuPositions[i][1]);
        items->srcRect = g_SystemMenuLabelRects[i];
        // Squaring the hover makes the label lag its item: at hover 0.5 the item is half lit and
        // the label shows at a quarter.
        items->alpha = a * hover * hover;
        // A 149 by 64 label cell is stretched into a 205 by 62 rectangle that ends where the item
        // starts.
        DrawSprite(items, LayoutToScreenXf(x - static_cast<f32>(item.right - item.left)), LayoutToScreenY(y),
                   LayoutToScreenXf(x), LayoutToScreenY(y + static_cast<f32>(item.bottom - item.top)));
    }
    // Only one item looks pressed: the highest index whose word is 1.
    for (i32 i = SYSTEM_MENU_ITEMS - 1; i >= 0; --i) {
        if (state.requests[kMenuPressedWord[i]] == 1) {
            DrawCell(items, CellBelow(g_SystemMenuSourceRects[i], 2), a, static_cast<f32>(g_SystemMenuPositions[i][0]),
                     static_cast<f32>(g_SystemMenuPositions[i][1]));
            break;
        }
    }
}

void PlayInterfaceSound(SoundObject* sound)
{
    // Nothing plays without a sound or with sound effects off; the volume is set again before each
    // restart, so a changed setting takes effect on the next play.
    if (!sound || g_SystemBlock.seOn != 1)
        return;
    SetSoundVolume(sound, VolumeFromSetting(g_SystemBlock.seVolume));
    RestartSound(sound, 0);
}

// The requests of the shortcut keys, the buttons and the system menu: 1 when a modal screen
// ran, 0 when one was served without, -1 when none was set.
i32 ServeRequest(ScenarioState& state)
{
    // Only the first set request is served per call, in this order: system menu, quick save, save
    // and load, backlog.
    i32 result = -1;
    if (state.systemMenuRequest) {
        RunSystemMenu(state);
        state.systemMenuRequest = 0;
        result = 1;
    } else if (state.quickSaveRequest) {
        state.quickSaveRequest = 0;
        QuickSave(state);
        result = 0;
    } else if (state.saveLoadMenuRequest) {
        state.saveLoadMenuRequest = 0;
        state.systemMenuRequest = 0;
        OpenSaveLoadMenu(state);
        result = 0;
    } else if (state.backlogRequest) {
        state.backlogRequest = 0;
        RunBacklogScreen(state);
        result = 1;
    }
    // Any served request restamps choiceClockStamp with the current time.
    if (result >= 0)
        state.choiceClockStamp = plat::TimeGetTime();
    return result;
}

// Clicks on the system buttons 2 to 5 (0 and 1 take none); true when one is under the mouse.
bool ServeSystemButtons(ScenarioState& state, i32 x, i32 y, i32 buttons, i32 prevButtons)
{
    // Only the first button under the mouse counts, and buttons 0 and 1 are never checked.
    for (i32 b = 2; b < SYSTEM_BUTTONS; ++b) {
        if (!OverSystemButton(b, static_cast<f32>(x), static_cast<f32>(y)))
            continue;
        // A click is the frame where exactly MOUSE_LEFT comes on after no buttons; holding it or
        // pressing it with another button does not count.
        if (buttons == MOUSE_LEFT && prevButtons == 0) {
            state.requests[b] = 1;
            PlayInterfaceSound(state.clickSound);
        }
        // The hover sound plays on entering a button other than last frame's, not on every frame
        // over it.
        if (b != g_HoverSystemButton)
            PlayInterfaceSound(state.hoverSound);
        g_HoverSystemButton = b;
        state.choiceClockStamp = plat::TimeGetTime();
        return true;
    }
    g_HoverSystemButton = -1;
    return false;
}

void UpdateIdleCursor(ScenarioState& state, i32 x, i32 y)
{
    const f32 dt = GetFrameDelta();
    // Idle time grows while the new position equals prevMouse and drops to zero on any difference.
    if (x == state.prevMouseX && y == state.prevMouseY)
        state.idleTime += dt;
    else
        state.idleTime = 0.0f;
    if (SpriteObject* cursor = state.cursorSprite) {
        // After 5 idle seconds the cursor fades out at 1 per second; a move brings it back at 5
        // per second.
        if (state.idleTime >= IDLE_LIMIT)
            cursor->alpha = Clamp01(cursor->alpha - dt);
        else
            cursor->alpha = Clamp01(cursor->alpha + 5.0f * dt);
    }
    // The cap keeps the fade-out going while idleTime stays bounded.
    state.idleTime = std::min(state.idleTime, IDLE_LIMIT);
    // Shifts the mouse history: the current position becomes the previous one and the new one
    // becomes current.
    state.prevMouseX = state.mouseX;
    state.prevMouseY = state.mouseY;
    state.mouseX = x;
    state.mouseY = y;
}

}  // namespace

void FadeButtonBar(ScenarioState& state)
{
    SpriteObject* sheet = state.windowSprite;
    if (!sheet)
        return;
    const f32 x = static_cast<f32>(state.mouseX), y = static_cast<f32>(state.mouseY);
    // The near band is the top 50 layout units across the whole 800-unit width.
    const bool near = y >= LayoutToScreenY(0.0f) && y < LayoutToScreenY(50.0f) && x >= LayoutToScreenXf(0.0f) &&
                      x <= LayoutToScreenXf(800.0f);
    const f32 dt = GetFrameDelta();
    // Same rates as the button hover: in at 5 per second, out at 2.
    sheet->alpha = Clamp01(near ? sheet->alpha + 5.0f * dt : sheet->alpha - 2.0f * dt);
}

void DrawAdventureWindow(ScenarioState& state, int mode)
{
    if (g_GameState.bmpMenuMode != 0 || state.menuOff == 1)
        return;
    // The scene is opened and closed here, so the caller needs none of its own.
    BeginSceneOnce();
    if (mode == 0)
        DrawButtonBar(state);
    else
        DrawSystemMenu(state);
    EndSceneOnce();
}

int UpdateAdventureInput(ScenarioState& state, int x, int y, int buttons, int prevButtons)
{
    int result = 0;
    // A title prompt wins when both are set, and both flags are cleared after the one prompt.
    if (state.titlePromptRequest || state.quitPromptRequest) {
        ConfirmPrompt(state, state.titlePromptRequest ? PROMPT_TITLE : PROMPT_QUIT);
        state.titlePromptRequest = 0;
        state.quitPromptRequest = 0;
        state.choiceClockStamp = plat::TimeGetTime();
        result = 1;
    }
    // While a picture menu is up or the window is off, only prompts are served and the idle cursor
    // is not updated.
    if (g_GameState.bmpMenuMode != 0 || state.menuOff == 1)
        return result;

    const i32 served = ServeRequest(state);
    if (served >= 0) {
        result = std::max(result, served);
    } else if ((state.skipMode || state.autoMode) && state.choiceCount == 0) {
        if (buttons != 0 && prevButtons == 0) {
            state.skipMode = 0;
            state.autoMode = 0;
            state.skipAutoTimer = 0.0f;
        }
    } else if (state.shortcutRequest == 1) {
        RunShortcutScreen(state, nullptr);
        state.shortcutRequest = 0;
        state.choiceClockStamp = plat::TimeGetTime();
        result = 1;
    } else if (!ServeSystemButtons(state, x, y, buttons, prevButtons)) {
        if (state.choiceCount == 0) {
            // Only a negative wheel reading right after a zero one advances, so one roll gives one
            // advance.
            const bool wheelTowardUser = state.wheel < 0 && state.prevWheel == 0;
            if ((buttons == MOUSE_LEFT && prevButtons == 0) || wheelTowardUser) {
                state.advanceRequest = 1;
                state.choiceClockStamp = plat::TimeGetTime();
            }
        } else {
            ServeChoiceInput(state, x, y, buttons, prevButtons);
        }
    }
    // Runs after every branch, including after a modal screen was served.
    UpdateIdleCursor(state, x, y);
    return result;
}
