/*
 * Runs the three-tab option screen and the shortcut screen as modal loops over a captured game
 * picture, and provides the slider, toggle and button widgets they draw. Each widget draws its
 * sheet cells and reads one frame's WidgetInput in the same call, writing into g_SystemBlock
 * fields through the pointers it is given. RunSettingsLoop owns the fade, right-click closing and
 * the cursor, and calls a per-screen lambda that returns true to close. Hover and drag memory
 * lives in OptionScreen, indexed by widget order within the current tab and cleared when the tab
 * changes.
 */
#include "screens/option_screen.h"

#include <algorithm>
#include <cmath>

#include "core/frame_clock.h"
#include "core/graphics.h"
#include "core/input.h"
#include "core/settings.h"
#include "platform/audio/audio.h"
#include "render/cursor_navigation.h"
#include "render/device_states.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "scenario/scenario_state.h"
#include "screens/screen_common.h"
#include "sound/sound_object.h"

namespace {

// Gives screen pixels per layout unit from the back-buffer height alone; widget sizes are
// multiplied by it on both axes, while their positions come already converted by X and Y.
f32 Unit() { return static_cast<f32>(g_PresentParams.BackBufferHeight) / 600.0f; }

// A sheet cell over a pixel rectangle.
void DrawCellAt(SpriteObject* sheet, i32 l, i32 t, i32 r, i32 b, f32 left, f32 top, f32 right, f32 bottom)
{
    // A missing sheet draws nothing.
    if (!sheet)
        return;
    sheet->srcRect = {l, t, r, b};
    DrawSprite(sheet, left, top, right, bottom);
}

bool NewLeft(const WidgetInput& in) { return NewPress(in.buttons, in.prevButtons, MOUSE_LEFT); }

// Edges count as inside here, while StrictlyWithin below excludes them.
bool Within(const WidgetInput& in, f32 left, f32 top, f32 right, f32 bottom)
{
    const f32 x = static_cast<f32>(in.x), y = static_cast<f32>(in.y);
    return x >= left && x <= right && y >= top && y <= bottom;
}

bool StrictlyWithin(const WidgetInput& in, f32 left, f32 top, f32 right, f32 bottom)
{
    const f32 x = static_cast<f32>(in.x), y = static_cast<f32>(in.y);
    return x > left && x < right && y > top && y < bottom;
}

// The two looks of an ON / OFF pair: cell columns and rows in the sheet, part sizes.
struct ToggleLook {
    f32 partWidth, hitHeight, drawHeight, offOffset;
    i32 cellWidth, cellHeight, onCellX, offCellX;
    i32 rowNormal, rowHover, rowChosen;
};
constexpr ToggleLook SMALL_TOGGLE = {27, 18, 18, 32, 27, 18, 266, 303, 678, 696, 714};
constexpr ToggleLook LARGE_TOGGLE = {46, 30, 31, 70, 46, 31, 215, 267, 675, 704, 733};

// A setting of 1 makes ON the chosen part and 0 makes OFF chosen. Only a click on the part not
// chosen acts: it flips the setting and plays the click sound. Any other setting value chooses
// neither part and ignores clicks. dx and dy shift every sheet cell.
void UpdateToggle(ScenarioState& state, SpriteObject* sheet, f32 x, f32 y, u32* setting, const WidgetInput& in,
                  i32* hoverMemory, const ToggleLook& look, i32 dx, i32 dy)
{
    const f32 k = Unit();
    i32 hover = -1;
    for (int part = 0; part < 2; ++part) {
        const f32 left = x + part * look.offOffset * k;
        if (StrictlyWithin(in, left, y, left + look.partWidth * k, y + look.hitHeight * k))
            hover = part;
    }
    // hoverMemory carries the last frame's hovered part, so the hover sound plays once on entering
    // a part.
    if (hover >= 0 && hover != *hoverMemory)
        PlayScreenSound(state.hoverSound);
    *hoverMemory = hover;
    if (hover >= 0 && NewLeft(in) && *setting == static_cast<u32>(hover)) {
        *setting = hover == 0 ? 1 : 0;
        PlayScreenSound(state.clickSound);
    }
    for (int part = 0; part < 2; ++part) {
        const bool chosen = *setting == (part == 0 ? 1u : 0u);
        const i32 cellX = (part == 0 ? look.onCellX : look.offCellX) + dx;
        const f32 left = x + part * look.offOffset * k;
        const f32 right = left + look.partWidth * k, bottom = y + look.drawHeight * k;
        const i32 row = (chosen ? look.rowChosen : look.rowNormal) + dy;
        DrawCellAt(sheet, cellX, row, cellX + look.cellWidth, row + look.cellHeight, left, y, right, bottom);
        // An unchosen hovered part gets its hover cell drawn over the normal one; a chosen part
        // never shows hover.
        if (!chosen && hover == part)
            DrawCellAt(sheet, cellX, look.rowHover + dy, cellX + look.cellWidth, look.rowHover + dy + look.cellHeight,
                       left, y, right, bottom);
    }
}

}  // namespace

// The track starts 49 units right of x and is 386 units long, and pointed is the pointer's
// unclamped fraction along it. A fresh left press on the track jumps the value there; the knob's
// 20-unit hit area is then centred on the pointer, so the same press also starts a drag. Example:
// with Unit 1 and the pointer 193 pixels into the track, the value becomes 0.5.
void UpdateOptionSlider(SpriteObject* sheet, f32 x, f32 y, f32* setting, i32* drag, const WidgetInput& in)
{
    const f32 k = Unit();
    f32 v = *setting;
    // The fill is drawn first, cut to 386 * v units, and the frame is drawn over it.
    DrawCellAt(sheet, 216, 648, 216 + static_cast<i32>(386.0f * v), 668, x + 49 * k, y + 7 * k, x + (49 + 386 * v) * k,
               y + 27 * k);
    DrawCellAt(sheet, 216, 605, 701, 638, x, y, x + 485 * k, y + 33 * k);
    const f32 pointed = (static_cast<f32>(in.x) - x - 49 * k) / (386 * k);
    if (NewLeft(in) && !*drag && Within(in, x + 49 * k, y + 7 * k, x + 435 * k, y + 27 * k))
        v = pointed;
    if (NewLeft(in) && Within(in, x + (39 + 386 * v) * k, y + 7 * k, x + (59 + 386 * v) * k, y + 27 * k)) {
        *drag = 1;
        v = pointed;
    }
    // The drag follows the pointer only while the left button alone is held and ends on any other
    // state.
    if (in.buttons == MOUSE_LEFT && *drag)
        v = pointed;
    else
        *drag = 0;
    *setting = std::clamp(v, 0.0f, 1.0f);
}

// The small ON/OFF look with unshifted cells, used on the sound tab.
void UpdateOptionToggle(ScenarioState& state, SpriteObject* sheet, f32 x, f32 y, u32* setting, const WidgetInput& in,
                        i32* hoverMemory)
{
    UpdateToggle(state, sheet, x, y, setting, in, hoverMemory, SMALL_TOGGLE, 0, 0);
}

// The large look; dx and dy pick another cell set in the same sheet, as the other tab does.
void UpdateOptionToggleAt(ScenarioState& state, SpriteObject* sheet, f32 x, f32 y, u32* setting, const WidgetInput& in,
                          i32* hoverMemory, i32 dx, i32 dy)
{
    UpdateToggle(state, sheet, x, y, setting, in, hoverMemory, LARGE_TOGGLE, dx, dy);
}

// Returns 1 only on a fresh left press strictly inside the 46 by 36 unit button, and 0 otherwise.
int UpdateOptionButton(SpriteObject* sheet, f32 x, f32 y, const WidgetInput& in)
{
    const f32 k = Unit();
    const f32 right = x + 46 * k, bottom = y + 36 * k;
    DrawCellAt(sheet, 215, 675, 261, 711, x, y, right, bottom);
    if (!StrictlyWithin(in, x, y, right, bottom))
        return 0;
    DrawCellAt(sheet, 215, 675, 261, 711, x, y, right, bottom);
    return NewLeft(in) ? 1 : 0;
}

namespace {

constexpr int OPTION_TABS = 3;

struct LayoutPoint {
    f32 x, y;
};

// The option screen's own state across frames.
struct OptionScreen {
    int tab = 0;
    int hoveredTab = -1;
    // Indexed by widget order within the current tab, so one slot serves different widgets on
    // different tabs.
    i32 drags[16] = {};
    i32 hoverMemory[16] = {};
};

// Four sliders and three large toggles, each tied to a g_SystemBlock field; the i-th slider uses
// drags[i] and the i-th toggle hoverMemory[i].
void UpdateReadingTab(ScenarioState& state, SpriteObject* sheet, OptionScreen& o, const WidgetInput& in)
{
    SystemBlock& s = g_SystemBlock;
    f32* sliders[4] = {&s.textSpeed, &s.skipSpeed, &s.autoSpeed, &s.autoWait};
    const f32 sliderY[4] = {109, 163, 378, 426};
    for (int i = 0; i < 4; ++i)
        UpdateOptionSlider(sheet, X(221), Y(sliderY[i]), sliders[i], &o.drags[i], in);
    u32* toggles[3] = {&s.skipStopAtChoice, &s.skipUnread, &s.messageTabToggle3};
    const f32 toggleY[3] = {250, 286, 525};
    for (int i = 0; i < 3; ++i)
        UpdateOptionToggleAt(state, sheet, X(390), Y(toggleY[i]), toggles[i], in, &o.hoverMemory[i], 0, 0);
}

void UpdateSoundTab(ScenarioState& state, SpriteObject* sheet, OptionScreen& o, const WidgetInput& in)
{
    SystemBlock& s = g_SystemBlock;
    f32* sliders[8] = {&s.voiceVolume,
                       &s.bgmVolume,
                       &s.seVolume,
                       &s.speakerVoiceVolume[0],
                       &s.speakerVoiceVolume[1],
                       &s.speakerVoiceVolume[2],
                       &s.speakerVoiceVolume[3],
                       &s.speakerVoiceVolume[4]};
    const f32 rowY[8] = {110, 150, 190, 320, 367, 417, 467, 520};
    for (int i = 0; i < 8; ++i) {
        UpdateOptionSlider(sheet, X(221), Y(rowY[i]), sliders[i], &o.drags[i], in);
        UpdateOptionButton(sheet, X(710), Y(rowY[i]), in);  // no sample to play
    }
    u32* toggles[4] = {&s.voiceOn, &s.bgmOn, &s.seOn, &s.soundTabToggle4};
    const LayoutPoint places[4] = {{148, 116}, {148, 156}, {148, 196}, {172, 235}};
    for (int i = 0; i < 4; ++i)
        UpdateOptionToggle(state, sheet, X(places[i].x), Y(places[i].y), toggles[i], in, &o.hoverMemory[i]);
    // The music follows its slider and switch at once.
    if (SoundObject* music = state.music) {
        SetSoundVolume(music, VolumeFromSetting(s.bgmVolume));
        if (s.bgmOn == 1)
            PlaySound(music, plat::DSBPLAY_LOOPING);
        else
            StopSound(music);
    }
}

void UpdateOtherTab(ScenarioState& state, SpriteObject* sheet, OptionScreen& o, const WidgetInput& in)
{
    SystemBlock& s = g_SystemBlock;
    // Five choice buttons stand 91 units apart on screen, cut from cells 83 pixels apart in the
    // sheet. A button shows its highlighted row when hovered or chosen, and a click stores its
    // index in otherTabChoice.
    for (int i = 0; i < 5; ++i) {
        const f32 left = X(263.0f + 91 * i), top = Y(248), right = X(336.0f + 91 * i), bottom = Y(292);
        const bool under = StrictlyWithin(in, left, top, right, bottom);
        const i32 row = under || s.otherTabChoice == static_cast<u32>(i) ? 651 : 606;
        DrawCellAt(sheet, 216 + 83 * i, row, 289 + 83 * i, row + 44, left, top, right, bottom);
        if (under && NewLeft(in))
            s.otherTabChoice = i;
    }
    // Both toggles take the large look's cells shifted 415 right and 73 up in this tab's sheet.
    UpdateOptionToggleAt(state, sheet, X(390), Y(112), &s.otherTabToggle1, in, &o.hoverMemory[0], 415, -73);
    UpdateOptionToggleAt(state, sheet, X(390), Y(150), &s.closeAfterSave, in, &o.hoverMemory[1], 415, -73);
}

// The tab selectors at the right edge.
void UpdateTabs(ScenarioState& state, SpriteObject* sheet, OptionScreen& o, const WidgetInput& in)
{
    // The selectors stand 137 units apart and are 120 units tall. The current tab is never counted
    // as hovered, so clicking it does nothing; its cell row is 845, a hovered one's 725 and the
    // others' 605.
    int hovered = -1;
    for (int i = 0; i < OPTION_TABS; ++i) {
        const f32 top = 60.0f + 137 * i;
        const bool under = i != o.tab && InsideLayout(in.x, in.y, 773, top, 800, top + 120);
        const i32 cellY = i == o.tab ? 845 : under ? 725 : 605;
        DrawSheetCell(sheet, 37 * i, cellY, 37 * i + 27, cellY + 120, 773, top, 800, top + 120);
        if (under)
            hovered = i;
    }
    if (hovered >= 0 && hovered != o.hoveredTab)
        PlayScreenSound(state.hoverSound);
    o.hoveredTab = hovered;
    if (hovered >= 0 && NewLeft(in)) {
        PlayScreenSound(state.clickSound);
        o.tab = hovered;
        // Rebuilding o keeps tab and hoveredTab and zeroes drags and hoverMemory, so no drag or
        // hover carries into the new tab's widgets.
        o = OptionScreen{o.tab, o.hoveredTab};  // a new tab starts with no drags or hovers
    }
}

// The modal loop shared by the option and shortcut screens: fade t from 1 (black) to 0,
// back to 1 when closing; the frame's own drawing and actions in between.
template <class Frame>
void RunSettingsLoop(ScenarioState& state, SpriteObject* captured, bool rightClickWhileFading, Frame frame)
{
    // The dark overlay lives only for this loop and is released after it.
    SpriteObject* overlay = CreateDarkOverlay();
    if (state.windowSprite)
        state.windowSprite->alpha = 0.0f;
    i32 wheel = 0;
    WidgetInput in{};
    // Polling once before the loop makes the first frame's previous buttons current, so a press
    // held from opening the screen is not a new click.
    in.buttons = PollMouse(&state.mouseX, &state.mouseY, &wheel);
    ResetFrameClock();
    f32 t = 1.0f;
    bool closing = false;
    for (;;) {
        TickFrameClock();
        const f32 dt = GetFrameDelta();
        in.prevButtons = in.buttons;
        in.buttons = PollMouse(&state.mouseX, &state.mouseY, &wheel);
        in.x = state.mouseX;
        in.y = state.mouseY;
        // This test comes before the frame is drawn, so the fully black frame with t at 1 is
        // presented once before leaving.
        if (closing && t >= 1.0f)
            break;
        // rightClickWhileFading lets the option screen close during the fade-in; the shortcut
        // screen waits until t reaches 0.
        if (!closing && NewPress(in.buttons, in.prevButtons, MOUSE_RIGHT) && (rightClickWhileFading || t <= 0.0f)) {
            PlayScreenSound(state.hoverSound);
            closing = true;
        }
        // t falls 3 per second toward 0, fully clear, and rises again while closing, so each fade
        // takes about a third of a second.
        t = std::clamp(closing ? t + 3.0f * dt : t - 3.0f * dt, 0.0f, 1.0f);
        ClearTargets(CLEAR_TARGET | CLEAR_DEPTH);
        BeginSceneOnce();
        EnableAlphaBlending();
        SetPointSampling();
        if (captured) {
            captured->alpha = 1.0f;
            DrawSprite(captured, X(0), Y(0), X(800), Y(600));
        }
        // The frame lambda draws and updates its widgets even while closing; a true result starts
        // the fade-out with the click sound.
        if (frame(in, t, closing)) {
            PlayScreenSound(state.clickSound);
            closing = true;
        }
        if (!ServePromptRequests(state)) {
            const f32 alpha = state.cursorSprite ? std::min(state.cursorSprite->alpha + dt, 1.0f) : 0.0f;
            DrawCursor(state, alpha);
        }
        // The dark overlay goes over everything, the cursor included, with alpha t.
        DrawOverlay(overlay, t);
        EndSceneOnce();
        if (PresentFrame() < 0)
            break;
    }
    ReleaseSlot(overlay);
    ResetFrameClock();
}

}  // namespace

void RunOptionScreen(ScenarioState& state, SpriteObject* capturedPicture)
{
    // Each tab has its own sheet, loaded for the length of the screen and released once the loop
    // returns.
    SpriteObject* sheets[OPTION_TABS] = {};
    const char* const files[OPTION_TABS] = {"CHIP\\message.tga", "CHIP\\sound.tga", "CHIP\\sonota.tga"};
    for (int i = 0; i < OPTION_TABS; ++i)
        LoadSprite(&sheets[i], files[i]);
    OptionScreen o;
    u32 navigationLatch = 0;
    RunSettingsLoop(state, capturedPicture, true, [&](const WidgetInput& in, f32, bool closing) {
        NavigateOptionScreen(state, &navigationLatch, o.tab);
        SpriteObject* sheet = sheets[o.tab];
        if (sheet)
            sheet->alpha = 1.0f;
        DrawSheetCell(sheet, 0, 0, 800, 600, 0, 0, 800, 600);
        UpdateTabs(state, sheet, o, in);
        // UpdateTabs may switch o.tab, so the close button and widgets already use the new tab's
        // sheet this frame, while the background above used the old one.
        sheet = sheets[o.tab];
        bool close = false;
        // The close button shows its pressed cell while closing, its hover cell under the pointer,
        // where a fresh left press closes, and its normal cell otherwise.
        if (closing) {
            DrawSheetCell(sheet, 130, 690, 190, 733, 710, 5, 770, 48);
        } else if (InsideLayout(in.x, in.y, 710, 5, 770, 48)) {
            DrawSheetCell(sheet, 130, 648, 190, 691, 710, 5, 770, 48);
            close = NewLeft(in);
        } else {
            DrawSheetCell(sheet, 130, 606, 190, 649, 710, 5, 770, 48);
        }
        if (o.tab == 0)
            UpdateReadingTab(state, sheet, o, in);
        else if (o.tab == 1)
            UpdateSoundTab(state, sheet, o, in);
        else
            UpdateOtherTab(state, sheet, o, in);
        return close;
    });
    for (SpriteObject*& sheet : sheets)
        ReleaseSlot(sheet);
}

// Unlike the option screen, both the right click and the close button act only after the fade-in
// has finished.
void RunShortcutScreen(ScenarioState& state, SpriteObject* capturedPicture)
{
    SpriteObject* sheet = nullptr;
    LoadSprite(&sheet, "CHIP\\shortcut.tga");
    u32 navigationLatch = 0;
    RunSettingsLoop(state, capturedPicture, false, [&](const WidgetInput& in, f32 t, bool closing) {
        NavigateShortcutScreen(state, &navigationLatch);
        if (sheet)
            sheet->alpha = 1.0f;
        DrawSheetCell(sheet, 0, 0, 800, 600, 0, 0, 800, 600);
        // The click area lies 25 units left of the drawn button.
        if (closing) {
            DrawSheetCell(sheet, 0, 689, 98, 731, 700, 2, 798, 44);
        } else if (t <= 0.0f && InsideLayout(in.x, in.y, 675, 0, 773, 42)) {
            DrawSheetCell(sheet, 0, 647, 98, 689, 700, 2, 798, 44);
            return NewLeft(in);
        } else {
            DrawSheetCell(sheet, 0, 605, 98, 647, 700, 2, 798, 44);
        }
        return false;
    });
    ReleaseSlot(sheet);
}

// Each table holds layout rectangles for one tab's controls: the other two tab selectors, the
// close button, the slider tracks and the toggle or choice buttons. The counts passed must match
// each table's length (13, 19 and 12) and change with it.
void NavigateOptionScreen(ScenarioState& state, u32* latch, int tab)
{
    static constexpr plat::RECT tab0[] = {
        {773, 197, 800, 317}, {773, 334, 800, 454}, {710, 5, 770, 20},    {270, 109, 656, 129}, {270, 163, 656, 183},
        {270, 389, 656, 409}, {270, 426, 656, 446}, {390, 250, 420, 280}, {490, 250, 520, 280}, {390, 286, 420, 316},
        {490, 286, 520, 316}, {390, 525, 420, 555}, {490, 525, 520, 555}};
    static constexpr plat::RECT tab1[] = {
        {773, 60, 800, 180},  {773, 334, 800, 454}, {710, 5, 770, 20},    {270, 110, 656, 130}, {270, 150, 656, 170},
        {270, 190, 656, 210}, {270, 320, 656, 340}, {270, 367, 656, 387}, {270, 417, 656, 437}, {270, 467, 656, 487},
        {270, 520, 656, 540}, {148, 116, 178, 146}, {198, 116, 228, 146}, {148, 156, 178, 186}, {198, 156, 228, 186},
        {148, 196, 178, 226}, {198, 196, 228, 226}, {172, 235, 202, 265}, {222, 235, 252, 265}};
    static constexpr plat::RECT tab2[] = {{773, 60, 800, 180},  {773, 197, 800, 317}, {710, 5, 770, 20},
                                          {390, 112, 420, 142}, {490, 112, 520, 142}, {390, 150, 420, 180},
                                          {490, 150, 520, 180}, {263, 248, 336, 293}, {354, 248, 427, 293},
                                          {445, 248, 518, 293}, {536, 248, 609, 293}, {627, 248, 700, 293}};
    if (tab == 0)
        NavigateButtons(latch, tab0, 13, state.mouseX, state.mouseY);
    else if (tab == 1)
        NavigateButtons(latch, tab1, 19, state.mouseX, state.mouseY);
    else if (tab == 2)
        NavigateButtons(latch, tab2, 12, state.mouseX, state.mouseY);
}

// Passes a single rectangle, so this screen has one navigation target.
void NavigateShortcutScreen(ScenarioState& state, u32* latch)
{
    static constexpr plat::RECT rects[] = {{675, 536, 773, 581}};
    NavigateButtons(latch, rects, 1, state.mouseX, state.mouseY);
}
