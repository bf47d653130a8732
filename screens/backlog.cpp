/*
 * Runs the backlog screen, a modal loop over the scenario's stored message entries, with the entry
 * at view.position on the bottom row and older entries stacked above it. Each frame,
 * RunBacklogScreen polls the mouse and keys into a BacklogInput. StepBacklogView turns that input
 * into scrolling, hover and closing on a BacklogView, and PollBacklogKeys adds Home, End and
 * Alt+Enter. Any move sets relayout, so Relayout rebuilds the glyph sprites before DrawBacklog
 * paints them. BacklogScreen owns the captured background, the overlay, the glyph pool and the
 * replay sound for the length of the loop. While slide runs from 0 to 1, the rows move from
 * settled to position.
 */
#include "screens/backlog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/frame_clock.h"
#include "core/graphics.h"
#include "core/input.h"
#include "core/settings.h"
#include "platform/gfx/d3d_constants.h"
#include "platform/win/window.h"
#include "render/device_states.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "scenario/message_layout.h"
#include "scenario/scenario_state.h"
#include "screens/screen_common.h"
#include "sound/sound_device.h"
#include "sound/sound_object.h"

namespace {

// The array has POOL_SLOTS entries, but only the first POOL_SPRITES get sprites, and layout and
// drawing use at most the first LAYOUT_SLOTS.
constexpr int POOL_SLOTS = 1024;
constexpr int POOL_SPRITES = 1020;
constexpr int LAYOUT_SLOTS = 1000;
constexpr int ROWS = 5;
// The highest position StepOlder allows, and the last window start BacklogLastIndex scans.
constexpr i32 MAX_POSITION = 45;
constexpr int VOICE_NAME_SIZE = 1024;

// An entry counts only when its index is in range and its text is non-empty; every scroll limit is
// a test on windows of five such entries.
bool Present(const ScenarioState& state, i32 entry)
{
    return entry >= 0 && entry < BACKLOG_ENTRIES && state.backlog[entry].text[0] != '\0';
}

// Steps one entry older only when the five entries after the current position all exist, so after
// the step rows 0 to 4 all hold entries. relayout is set even when the step is refused, and a step
// that is taken restarts the slide from 0.
void StepOlder(BacklogView& view, const ScenarioState& state)
{
    view.relayout = true;
    if (view.position >= MAX_POSITION)
        return;
    for (i32 k = 1; k <= 5; ++k)
        if (!Present(state, view.position + k))
            return;
    ++view.position;
    view.slide = 0.0f;
}

// Clamps at 0, the newest entry; like StepOlder, it marks relayout and restarts the slide even
// when it cannot move.
void StepNewer(BacklogView& view)
{
    view.relayout = true;
    view.position = std::max(view.position - 1, 0);
    view.slide = 0.0f;
}

bool NewLeft(const BacklogInput& in) { return NewPress(in.buttons, in.prevButtons, MOUSE_LEFT); }

// The column and bands compare as integers, as the drawn layout is converted.
bool InColumn(i32 x) { return x > LayoutToScreenX(750) && x < LayoutToScreenX(776); }
i32 Band(i32 y) { return ScaleY600(y); }

}  // namespace

// Example: with entries 0 to 9 present and 10 empty, the windows starting at i = 0 to 4 succeed
// and the result is 9. With fewer than six entries no window succeeds and the result stays 1. For
// a contiguous log, last - 4 is the same highest position StepOlder reaches.
i32 BacklogLastIndex(const ScenarioState& state)
{
    i32 last = 1;
    for (i32 i = 0; i < MAX_POSITION; ++i) {
        bool all = true;
        for (i32 k = 1; k <= 5; ++k)
            all = all && Present(state, i + k);
        if (all)
            last = i + 5;
    }
    return last;
}

// Value-initialising the view starts position, settled, slide and fade at 0, so the screen fades
// in. last is computed once here and not updated while the screen is open.
void StartBacklogView(BacklogView& view, const ScenarioState& state)
{
    view = {};
    view.last = BacklogLastIndex(state);
    view.relayout = true;
    view.hover = BACKLOG_HOVER_NONE;
}

void StepBacklogView(BacklogView& view, const ScenarioState& state, const BacklogInput& in)
{
    // Fade moves 5 per second toward 0 while closing and toward 1 otherwise, so either fade takes
    // 0.2 s; RunBacklogScreen leaves once a closing fade reaches 0.
    view.fade = view.closing ? std::max(0.0f, view.fade - 5.0f * in.dt) : std::min(1.0f, view.fade + 5.0f * in.dt);
    // The slide also takes 0.2 s; when it reaches 1 the rows settle on position, which ends the
    // offset used by SeparatorY and DrawBacklog.
    view.slide += 5.0f * in.dt;
    if (view.slide >= 1.0f) {
        view.slide = 1.0f;
        view.settled = view.position;
    }
    // An arrow or page key replaces the wheel only on the frame it goes down, and arrowLatch
    // blocks repeats until all such keys are up, so holding a key scrolls one entry.
    i32 w = in.wheel;
    if (in.arrow != 0) {
        if (view.arrowLatch == 0)
            w = in.arrow;
        view.arrowLatch = 1;
    } else {
        view.arrowLatch = 0;
    }

    view.hover = BACKLOG_HOVER_NONE;
    // A right click, or a wheel step toward newer entries while already at the newest, starts the
    // fade-out.
    if (NewPress(in.buttons, in.prevButtons, MOUSE_RIGHT) || (w < 0 && view.position == 0)) {
        view.hover = BACKLOG_BACK;
        view.closing = true;
    }
    // The bands are tested whenever the wheel moved, even with the pointer outside the button
    // column, so a wheel step sets a hover; the pointer's band, when it lies on one, still
    // overrides it.
    if (!view.closing && (InColumn(in.x) || w != 0)) {
        const i32 y = in.y;
        // The back band is checked first, and when the pointer lies on it a wheel step does not
        // move older.
        if (y >= Band(540) && y < Band(585)) {
            view.hover = BACKLOG_BACK;
            if (NewLeft(in))
                view.closing = true;
        } else if (w > 0) {
            StepOlder(view, state);
            view.hover = BACKLOG_ONE_OLDER;
        } else if (w == 0 && y >= Band(50) && y < Band(71)) {
            view.hover = BACKLOG_ONE_OLDER;
            if (NewLeft(in))
                StepOlder(view, state);
        }
        // Each of the five StepOlder calls checks its own window, so near the oldest entries fewer
        // than five steps are taken.
        if (y >= Band(19) && y < Band(50)) {
            view.hover = BACKLOG_FIVE_OLDER;
            if (NewLeft(in))
                for (int k = 0; k < 5; ++k)
                    StepOlder(view, state);
        }
        // This chain is separate from the older one, so a wheel step toward the user moves one
        // entry newer at any pointer height.
        if (w < 0) {
            StepNewer(view);
            view.hover = BACKLOG_ONE_NEWER;
        } else if (w == 0 && y > Band(470) && y <= Band(490)) {
            view.hover = BACKLOG_ONE_NEWER;
            if (NewLeft(in))
                StepNewer(view);
        }
        if (y > Band(490) && y <= Band(520)) {
            view.hover = BACKLOG_FIVE_NEWER;
            if (NewLeft(in))
                for (int k = 0; k < 5; ++k)
                    StepNewer(view);
        }
    }

    const bool onBar = InColumn(in.x) && in.y >= Band(80) && in.y < Band(460);
    // A drag starts only with a fresh left press on the bar. It then continues while the left
    // button alone is held, wherever the pointer goes, and holding any other button as well ends
    // it.
    if ((in.buttons == MOUSE_LEFT && view.dragging) || (NewLeft(in) && !view.dragging && onBar)) {
        view.hover = BACKLOG_SCROLL_BAR;
        if (view.last >= 5) {
            // t is the pointer's fraction down the 375-unit track, measured from 85 units and
            // clamped to 0..1. The top maps to the oldest position, last - 4, and the bottom to 0,
            // rounded by adding 0.5. Example: last = 9 and t = 0.5 give 5 * 0.5 + 0.5 = 3.
            const f32 t = std::clamp(
                (static_cast<f32>(in.y) - static_cast<f32>(ScaleY600(85))) / LayoutToScreenY(375.0f), 0.0f, 1.0f);
            view.position = static_cast<i32>(static_cast<f32>(view.last - 4) * (1.0f - t) + 0.5f);
            // A slide in progress is not restarted, so dragging across several positions does not
            // pin slide at 0; settled catches up when that slide ends.
            if (view.position != view.settled) {
                view.relayout = true;
                if (view.slide >= 1.0f)
                    view.slide = 0.0f;
            }
        }
        view.dragging = true;
    }
    // The drag branch above is the only code that sets the scroll-bar hover, so any frame without
    // a continuing drag clears dragging.
    if (view.hover != BACKLOG_SCROLL_BAR)
        view.dragging = false;
}

// This is the inverse of the drag mapping: position last - 4 puts the thumb at 80 and position 0
// at 440. Example: last = 9 and position 3 give 80 + 360 * 2 / 5 = 224.
f32 BacklogThumbTop(const BacklogView& view)
{
    if (view.last < 5)
        return 80.0f;
    const f32 span = static_cast<f32>(view.last - 4);
    return 80.0f + 360.0f * (span - static_cast<f32>(view.position)) / span;
}

namespace {

// The destructor releases the sound, both backgrounds and the whole glyph pool, so every return
// from RunBacklogScreen frees them.
struct BacklogScreen {
    SpriteObject* captured = nullptr;
    SpriteObject* overlay = nullptr;
    SpriteObject* glyphs[POOL_SLOTS] = {};
    SoundObject* replay = nullptr;
    // Holds the voice name laid out for each row from 0 to 5, empty when the row's entry has none;
    // the speaker icons and the replay click read it.
    char rowVoice[ROWS + 1][VOICE_NAME_SIZE] = {};
    i32 hoveredRow = -1;

    ~BacklogScreen()
    {
        ReleaseSlot(replay);
        ReleaseSlot(overlay);
        ReleaseSlot(captured);
        for (SpriteObject*& glyph : glyphs)
            ReleaseSlot(glyph);
    }
};

// A sound already replaying is released first, so a new click cuts the previous voice off. The
// name is tried as is, then with .wav, then with .ogg, and the first that CreateSound fills is
// kept; if none loads, nothing plays. Playback happens only when voiceOn is exactly 1.
void ReplayVoice(BacklogScreen& screen, const char* voice)
{
    ReleaseSlot(screen.replay);
    if (voice[0] == '\0')
        return;
    for (const char* suffix : {"", ".wav", ".ogg"}) {
        // The eight spare bytes hold the longest suffix and the terminator after a full-length
        // stored name.
        char path[VOICE_NAME_SIZE + 8];
        std::snprintf(path, sizeof path, "%s%s", voice, suffix);
        CreateSound(&screen.replay, path);
        if (screen.replay)
            break;
    }
    if (!screen.replay)
        return;
    SetSoundVolume(screen.replay, VolumeFromSetting(g_SystemBlock.voiceVolume));
    if (g_SystemBlock.voiceOn == 1)
        PlaySound(screen.replay, 0);
}

// Rebuilds the glyphs for entries position - 1 to position + 5. Entry j goes to row j - position:
// row 0 is the bottom, and row -1 lies below it so it can slide into view. Every glyph is first
// parked at GLYPH_OFF_SCREEN, and layout stops at the first missing entry or when the pool runs
// out.
void Relayout(BacklogScreen& screen, ScenarioState& state, const BacklogView& view)
{
    for (SpriteObject* glyph : screen.glyphs)
        if (glyph)
            glyph->posX = GLYPH_OFF_SCREEN;
    std::memset(screen.rowVoice, 0, sizeof screen.rowVoice);
    int g = 0;
    int row = -1;
    const f32 x20 = LayoutToScreenXf(20.0f);
    for (i32 j = view.position - 1; j <= view.position + 5; ++j) {
        // A negative index still uses up a row, so when position is 0 the first entry laid out
        // lands on row 0.
        if (j < 0) {
            ++row;
            continue;
        }
        if (!Present(state, j) || g >= LAYOUT_SLOTS)
            break;
        // The entry as a text of its own, so the layout never reads into the next one.
        char text[BACKLOG_ENTRY_SIZE + 1];
        std::memcpy(text, state.backlog[j].text, BACKLOG_ENTRY_SIZE);
        text[BACKLOG_ENTRY_SIZE] = '\0';
        char voice[MESSAGE_FIELD_SIZE] = {}, name[MESSAGE_FIELD_SIZE] = {};
        // The layout writes into the pool from slot g, with room only for the slots left below
        // LAYOUT_SLOTS.
        const GlyphTarget target{screen.glyphs + g, nullptr, LAYOUT_SLOTS - g};
        LayoutMessage(target, text, 0, voice, name, 0xFFFFFFFF, 0, state.heartSprite);
        // Row -1 has no replay area, so its voice is not stored.
        if (row >= 0 && row <= ROWS)
            std::snprintf(screen.rowVoice[row], VOICE_NAME_SIZE, "%s", voice);
        // Each row sits 120 layout units above the one below it: row 0 moves up 16 units and row
        // -1 moves down 104.
        const f32 dy = LayoutToScreenY(120.0f * row + 16.0f);
        // The slots just placed form the run from g whose posX is at least -10. Each is narrowed
        // to 95% and shifted right by 20 units in each scale, and g moves past the run so the next
        // entry starts after it.
        while (g < LAYOUT_SLOTS && screen.glyphs[g] && screen.glyphs[g]->posX >= -10.0f) {
            SpriteObject* glyph = screen.glyphs[g++];
            glyph->posX = 0.95f * glyph->posX + LayoutToScreenY(20.0f) + x20;
            glyph->posY -= dy;
        }
        ++row;
    }
}

void DrawPart(SpriteObject* sheet, i32 l, i32 t, i32 r, i32 b, f32 left, f32 top, f32 right, f32 bottom)
{
    DrawSheetCell(sheet, l, t, r, b, left, top, right, bottom);
}

// Line height of separator j in layout units, following the slide.
f32 SeparatorY(const BacklogView& view, int j)
{
    if (view.settled < view.position)
        return (3 - j) * 120.0f + view.slide * 120.0f;
    if (view.settled > view.position)
        return (3 - j) * 120.0f + (1.0f - view.slide) * 120.0f + 120.0f;
    return (4 - j) * 120.0f;
}

// Draws back to front: the captured picture under the overlay at half the fade, the frame image,
// the row highlight, separators and speaker icons, then the glyphs. After them come the button
// column, thumb and step buttons, the panel corners and the cursor. Each piece takes the fade
// alpha.
void DrawBacklog(BacklogScreen& screen, ScenarioState& state, const BacklogView& view, f32 dt)
{
    const f32 a = view.fade;
    ClearTargets(CLEAR_TARGET | CLEAR_DEPTH);
    BeginSceneOnce();
    SetDeviceRenderState(D3DRS_ALPHABLENDENABLE, 1);
    SetDeviceRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetDeviceRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The captured picture is drawn only when the overlay exists.
    if (screen.overlay) {
        if (screen.captured)
            DrawSprite(screen.captured, 0.0f, 0.0f, static_cast<f32>(g_PresentParams.BackBufferWidth),
                       static_cast<f32>(g_PresentParams.BackBufferHeight));
        DrawOverlay(screen.overlay, a / 2.0f);
    }
    if (SpriteObject* frame = state.backlogImages[0]) {
        frame->alpha = a;
        frame->srcRect = {0, 0, static_cast<i32>(frame->imageInfo.width), static_cast<i32>(frame->imageInfo.height)};
        DrawSprite(frame, LayoutToScreenXf(0.0f) - 0.45f, LayoutToScreenY(0.0f) - 0.45f,
                   LayoutToScreenXf(800.0f) - 0.45f, LayoutToScreenY(600.0f) - 0.45f);
    }
    if (SpriteObject* sheet = state.backlogImages[1]) {
        sheet->alpha = a;
        if (screen.hoveredRow >= 0) {
            const f32 k = static_cast<f32>(screen.hoveredRow);
            // Hovered row k covers layout heights 120 * (4 - k) to 120 * (5 - k), the same band
            // RunBacklogScreen tests for the replay click.
            DrawPart(sheet, 65, 152, 735, 272, 17, 120 * (4 - k), 687, 120 * (5 - k));
        }
        for (int j = 0; j <= ROWS; ++j) {
            const f32 y = SeparatorY(view, j);
            DrawPart(sheet, 65, 140, 735, 142, 17, y - 1, 687, y + 1);
            if (screen.rowVoice[j][0] != '\0')
                DrawPart(sheet, 238, 0, 300, 50, 10, y + 25, 72, y + 75);
        }
    }
    // The rows slide by one row's height whatever the step.
    f32 shift = 0.0f;
    // Stepping older, the glyphs start one row higher and sink to rest; stepping newer, they start
    // one row lower.
    if (view.settled < view.position)
        shift = -LayoutToScreenY((1.0f - view.slide) * 120.0f);
    else if (view.settled > view.position)
        shift = LayoutToScreenY((1.0f - view.slide) * 120.0f);
    for (int g = 0; g < LAYOUT_SLOTS; ++g) {
        SpriteObject* glyph = screen.glyphs[g];
        // Skips empty slots and glyphs left of the screen edge; the shifted y is restored after
        // drawing, so the offset never builds up in the sprite.
        if (!glyph || glyph->posX < 0.0f)
            continue;
        glyph->alpha = a;
        const f32 y = glyph->posY;
        glyph->posY += shift;
        DrawSpriteAtOwnPos(glyph);
        glyph->posY = y;
    }
    if (SpriteObject* sheet = state.backlogImages[1]) {
        DrawPart(sheet, 0, 0, 55, 540, 735, 0, 790, 540);
        const f32 thumb = BacklogThumbTop(view);
        DrawPart(sheet, 65, 5, 91, 31, 750, thumb, 776, thumb + 26);
        struct Step {
            i32 hover, cellX, cellY, cellH;
            f32 top, bottom;
        };
        const Step steps[4] = {
            {BACKLOG_ONE_OLDER, 100, 5, 21, 50, 71},
            {BACKLOG_FIVE_OLDER, 135, 5, 31, 18, 49},
            {BACKLOG_ONE_NEWER, 170, 5, 20, 470, 490},
            {BACKLOG_FIVE_NEWER, 205, 5, 30, 495, 525},
        };
        for (const Step& b : steps) {
            // A hovered step button uses the cell one cell-height lower in the sheet.
            const i32 top = b.cellY + (view.hover == b.hover ? b.cellH : 0);
            DrawPart(sheet, b.cellX, top, b.cellX + 27, top + b.cellH, 750, b.top, 776, b.bottom);
        }
        // Sheet rows 0, 42 and 84 hold the back button's normal, hovered and closing looks.
        const i32 backTop = view.closing ? 84 : view.hover == BACKLOG_BACK ? 42 : 0;
        DrawPart(sheet, 320, backTop, 390, backTop + 45, 728, 540, 798, 585);
    }
    if (SpriteObject* panel = state.systemMenuPanel) {
        DrawPart(panel, 0, 0, 32, 32, 384, 0, 416, 32);
        DrawPart(panel, 32, 0, 64, 32, 384, 568, 416, 600);
    }
    // The cursor is drawn only when ServePromptRequests returns false; its alpha rises by dt each
    // frame up to 1.
    if (!ServePromptRequests(state) && state.cursorSprite)
        DrawCursor(state, std::min(state.cursorSprite->alpha + dt, 1.0f));
    EndSceneOnce();
}

}  // namespace

// Does nothing without script text. Otherwise it snapshots the current render target as the
// background, fills the glyph pool, and loops one frame at a time until presenting fails or a
// closing fade finishes; the frame clock is reset on entry and on exit.
void RunBacklogScreen(ScenarioState& state)
{
    if (!state.scriptText)
        return;
    BacklogScreen screen;
    // The overlay's color is set only when creation succeeds, and DrawBacklog skips the captured
    // picture when the overlay is missing.
    if (CreateBlankSprite(&screen.overlay, 32, 32, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0))
        screen.overlay->color = 0;
    if (g_Device) {
        plat::Surface* target = nullptr;
        if (SUCCEEDED(g_Device->GetRenderTarget(0, &target))) {
            CreateSpriteFromSurface(&screen.captured, target);
            target->Release();
        }
    }
    // A failed creation leaves its slot null, and DrawBacklog skips null slots.
    for (int g = 0; g < POOL_SPRITES; ++g) {
        if (!CreateBlankSprite(&screen.glyphs[g], 48, 48, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0))
            continue;
        screen.glyphs[g]->pivotX = 10.0f;
        screen.glyphs[g]->pivotY = 20.0f;
        screen.glyphs[g]->posX = GLYPH_OFF_SCREEN;
    }
    BacklogView view;
    StartBacklogView(view, state);
    ResetFrameClock();
    i32 wheel = 0;
    // Polling once before the loop makes the first frame's previous buttons the current ones, so a
    // press still held from opening the screen is not taken as a new click.
    state.buttons = PollMouse(&state.mouseX, &state.mouseY, &wheel);
    u32 keyLatch = 0;

    for (;;) {
        TickFrameClock();
        BacklogInput in{};
        in.dt = GetFrameDelta();
        state.prevWheel = state.wheel;
        state.prevButtons = state.buttons;
        state.buttons = PollMouse(&state.mouseX, &state.mouseY, &in.wheel);
        state.wheel = in.wheel;
        in.x = state.mouseX;
        in.y = state.mouseY;
        in.buttons = state.buttons;
        in.prevButtons = state.prevButtons;
        // Read whether or not the main window has the focus.
        auto held = [](int key) { return plat::GetAsyncKeyState(key) < 0; };
        // Up or PageUp moves older and Down or PageDown moves newer; GetAsyncKeyState sets the
        // sign bit while a key is down, hence the test against 0.
        if (held(plat::VK_UP) || held(plat::VK_PRIOR))
            in.arrow = 1;
        else if (held(plat::VK_DOWN) || held(plat::VK_NEXT))
            in.arrow = -1;
        StepBacklogView(view, state, in);

        // The keys run after the mouse step, so Home and End win on the same frame, and a change
        // they make still reaches Relayout before drawing.
        const i32 before = view.position;
        PollBacklogKeys(state, &keyLatch, &view.position, 0);
        if (view.position != before)
            view.relayout = true;

        // Only five rows are tested, with strict bounds, so row 5 shows its speaker icon but
        // cannot be clicked.
        screen.hoveredRow = -1;
        for (int k = 0; k < ROWS; ++k) {
            const f32 x = static_cast<f32>(in.x), y = static_cast<f32>(in.y);
            if (x > LayoutToScreenXf(17.0f) && x < LayoutToScreenXf(687.0f) && y > LayoutToScreenY(120.0f * (4 - k)) &&
                y < LayoutToScreenY(120.0f * (5 - k))) {
                screen.hoveredRow = k;
                if (NewPress(in.buttons, in.prevButtons, MOUSE_LEFT))
                    ReplayVoice(screen, screen.rowVoice[k]);
            }
        }
        if (view.relayout) {
            view.relayout = false;
            Relayout(screen, state, view);
        }
        DrawBacklog(screen, state, view, in.dt);
        // The loop ends when presenting fails or once the closing fade has reached 0.
        if (PresentFrame() < 0 || (view.closing && view.fade <= 0.0f))
            break;
    }
    ResetFrameClock();
}

// Reads the keys only while the main window has the focus, with Alt+Enter taking priority over End
// and End over Home. The latch makes each press act once: it is cleared when none of these keys is
// down and set after acting. End walks the scroll older one entry at a time until the mode's test
// fails or it reaches 45. The function always returns 0.
int PollBacklogKeys(ScenarioState& state, u32* latch, i32* scroll, int mode)
{
    int code = 0;
    if (MainWindowHasFocus()) {
        if (AltKeyHeld() && KeyHeld(plat::VK_RETURN))
            code = 1;
        else if (KeyHeld(plat::VK_END))
            code = 2;
        else if (KeyHeld(plat::VK_HOME))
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
