/*
 * Runs the save, load and quick-load screens over a frame captured before they open. Each screen
 * makes its sprites through ScreenSprites, whose destructor releases them on every exit, and fills
 * captions and thumbnails through the save file functions. It then loops once per frame: tick the
 * clock, step the fade t, poll the mouse, draw, act on clicks only when shown, and present. A
 * click or right-click sets a result code; the loop then fades t back to 0 and ends, or ends at
 * once if presenting fails. Codes naming another screen are followed by RunSaveLoadChain, which
 * OpenSaveLoadMenu starts at the quick-load screen.
 */
#include "screens/save_load.h"

#include <algorithm>
#include <cstring>

#include "core/frame_clock.h"
#include "core/graphics.h"
#include "core/input.h"
#include "core/settings.h"
#include "platform/gfx/d3d_constants.h"
#include "render/cursor_navigation.h"
#include "render/device_states.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "scenario/prompt.h"
#include "scenario/scenario_state.h"
#include "scenario/transitions.h"
#include "screens/save_files.h"
#include "screens/screen_common.h"

namespace {

// Enough for 11 slots of three 16-character lines, 528 glyphs, plus the end marker.
constexpr int SAVE_GLYPHS = 1000;
// Three quick slots need at most 144 glyphs and a marker.
constexpr int QUICK_GLYPHS = 255;
// The quick-load screen's row in the switch-code table.
constexpr int QUICK_SCREEN = 3;

struct SlotPlace {
    f32 left, top;  // the slot frame's top-left corner
};

// Slots fill the grid from row 3 of column 0, the order LayoutSaveCaptions uses: slot 0 is at (35,
// 315) and slot 4 at (415, 120), in layout units.
SlotPlace SlotFrame(int s)
{
    const int column = (s + 3) / 7, row = (s + 3) % 7;
    return {35.0f + 380.0f * column, 120.0f + 65.0f * row};
}

// The sprites a screen makes for itself, released together at its end.
struct ScreenSprites {
    SpriteObject* sheet = nullptr;
    SpriteObject* overlay = nullptr;
    SpriteObject* glyphs[SAVE_GLYPHS] = {};
    SpriteObject* thumbnails[SAVE_SLOTS_PER_PAGE] = {};
    int glyphCount = 0;
    int thumbnailCount = 0;

    // Each glyph is 48 x 48 and starts off screen, so nothing is drawn before a layout; a sprite
    // that cannot be made stays null, which also stops DrawGlyphs. Thumbnails show only their 370
    // x 278 picture through srcRect.
    void Make(int glyphs, int thumbs)
    {
        glyphCount = glyphs;
        thumbnailCount = thumbs;
        for (int g = 0; g < glyphCount; ++g)
            if (CreateBlankSprite(&this->glyphs[g], 48, 48, g_AlphaTextureFormat, D3DPOOL_MANAGED, 0))
                this->glyphs[g]->posX = GLYPH_OFF_SCREEN;
        for (int i = 0; i < thumbnailCount; ++i)
            if (CreateBlankSprite(&thumbnails[i], THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                                  0))
                thumbnails[i]->srcRect = {0, 0, static_cast<i32>(THUMBNAIL_WIDTH), static_cast<i32>(THUMBNAIL_HEIGHT)};
    }
    ~ScreenSprites()
    {
        ReleaseSlot(sheet);
        ReleaseSlot(overlay);
        for (SpriteObject*& glyph : glyphs)
            ReleaseSlot(glyph);
        for (SpriteObject*& thumbnail : thumbnails)
            ReleaseSlot(thumbnail);
    }
    // Glyphs in slot order up to the first placed off screen. quickRows moves the three
    // caption slots onto the rows of the quick-load screen for the draw only.
    void DrawGlyphs(f32 alpha, bool quickRows = false)
    {
        for (int g = 0; g < glyphCount; ++g) {
            SpriteObject* glyph = glyphs[g];
            if (!glyph || glyph->posX < 0.0f)
                break;
            glyph->alpha = alpha;
            const f32 x = glyph->posX, y = glyph->posY;
            // The quick rows are 70 units apart against the layout's 65, so later rows get extra
            // steps: dates at layout y 313, 378 and 443 end at 349.5, 419.5 and 489.5.
            if (quickRows) {
                glyph->posX += LayoutToScreenY(190.0f);  // a distance: no wide-screen shift
                glyph->posY += LayoutToScreenY(36.5f);
                if (glyph->posY > LayoutToScreenY(410.0f))
                    glyph->posY += LayoutToScreenY(5.0f);
                if (glyph->posY > LayoutToScreenY(470.0f))
                    glyph->posY += LayoutToScreenY(5.0f);
            }
            DrawSpriteAtOwnPos(glyph);
            // Positions are put back after the draw, so the layout stays as placed for the next
            // frame.
            glyph->posX = x;
            glyph->posY = y;
        }
    }
};

struct Captions {
    CaptionText dates[SAVE_SLOTS_PER_PAGE];
    CaptionText titles[SAVE_SLOTS_PER_PAGE];
    CaptionText excerpts[SAVE_SLOTS_PER_PAGE];
};

// Called on entry and on each page change; empty slots get black thumbnails, since ReadThumbnail
// blanks a missing file.
void ReadPage(ScreenSprites& sprites, Captions& captions, int page)
{
    ReadSavePage(page, captions.dates, captions.titles, captions.excerpts);
    LayoutSaveCaptions(sprites.glyphs, sprites.glyphCount, captions.dates, captions.titles, captions.excerpts);
    for (int s = 0; s < SAVE_SLOTS_PER_PAGE; ++s) {
        char path[SAVE_PATH_SIZE];
        SaveSlotPath(path, page, s, "img");
        ReadThumbnail(path, sprites.thumbnails[s]);
    }
}

// Fade of a screen: rises while no result is set, falls after.
f32 StepFade(f32 t, int result, f32 dt) { return std::clamp(result == SCREEN_NONE ? t + dt : t - dt, 0.0f, 1.0f); }

void DrawCaptured(SpriteObject* captured, u32 color)
{
    if (!captured)
        return;
    captured->color = color;
    captured->alpha = 1.0f;
    DrawSprite(captured, 0.0f, 0.0f, static_cast<f32>(g_PresentParams.BackBufferWidth),
               static_cast<f32>(g_PresentParams.BackBufferHeight));
}

// The top buttons: the two switch buttons (when shown) and the close button. cellX0 is
// the left of switch button 0's cell, closeX the close button's, rowY the normal row.
void DrawTopButtons(SpriteObject* sheet, bool switches, int hovered, bool closeHovered, int result, i32 cellX0,
                    i32 closeX, i32 rowY)
{
    // A hovered button uses the sheet cell 42 below its normal one, or 84 below once a result is
    // set, so a chosen button keeps that look while the screen fades out.
    auto row = [&](bool hover) { return rowY + (hover ? (result != SCREEN_NONE ? 84 : 42) : 0); };
    if (switches) {
        for (int i = 0; i < 2; ++i) {
            // Switch button 1's sheet cell lies 100 to the left of button 0's, while on screen it
            // sits 80 to the right.
            const i32 x = cellX0 - 100 * i, y = row(hovered == i);
            DrawSheetCell(sheet, x, y, x + 100, y + 42, 520.0f + 80 * i, 2.0f, 620.0f + 80 * i, 44.0f);
        }
    }
    const i32 y = row(closeHovered);
    DrawSheetCell(sheet, closeX, y, closeX + 100, y + 42, 690.0f, 2.0f, 790.0f, 44.0f);
}

bool CloseButtonAt(i32 x, i32 y) { return InsideLayout(x, y, 710.0f, 10.0f, 770.0f, 35.0f); }

struct MouseFrame {
    i32 buttons = 0, prevButtons = 0, wheel = 0;

    void Poll(ScenarioState& state)
    {
        // The wheel is cleared before each poll, so a wheel step counts in one frame only.
        prevButtons = buttons;
        wheel = 0;
        buttons = PollMouse(&state.mouseX, &state.mouseY, &wheel);
    }
    bool NewLeft() const { return NewPress(buttons, prevButtons, MOUSE_LEFT); }
    bool NewRight() const { return NewPress(buttons, prevButtons, MOUSE_RIGHT); }
};

// The mouse polled once, so that a button held on entry is no new press, and the clock started.
void StartScreenLoop(ScenarioState& state, MouseFrame& mouse)
{
    mouse.Poll(state);
    ResetFrameClock();
    TickFrameClock();
}

// The end of a screen's frame: ends the scene and presents; false when the screen ends.
bool FinishScreenFrame(int& result, f32 t)
{
    EndSceneOnce();
    if (PresentFrame() < 0) {
        result = SCREEN_PRESENT_FAILED;
        return false;
    }
    // The loop goes on while no result is set, and after one until the fade brings t back to 0; a
    // failed present ends it at once.
    return result == SCREEN_NONE || t > 0.0f;
}

int EndScreen(ScenarioState& state, int result)
{
    // The cursor is left fully opaque for whatever runs next.
    if (state.cursorSprite)
        state.cursorSprite->alpha = 1.0f;
    ResetFrameClock();
    return result;
}

}  // namespace

int SaveSlotAt(i32 x, i32 y)
{
    // The last slot whose frame holds the point wins; -1 when none does.
    int hovered = -1;
    for (int s = 0; s < SAVE_SLOTS_PER_PAGE; ++s) {
        const SlotPlace p = SlotFrame(s);
        if (InsideLayout(x, y, p.left, p.top, p.left + 350.0f, p.top + 55.0f))
            hovered = s;
    }
    return hovered;
}

int SwitchButtonAt(i32 x, i32 y, i32 wheel)
{
    for (int i = 0; i < 2; ++i)
        if (InsideLayout(x, y, 540.0f + 80 * i, 10.0f, 620.0f + 80 * i, 35.0f))
            return i;
    // The wheel picks a button wherever the pointer is: down is button 0, up is button 1, and
    // callers treat that like a click.
    if (wheel < 0)
        return 0;
    if (wheel > 0)
        return 1;
    return -1;
}

int SwitchButtonCode(int screen, int button)
{
    static const int CODES[4][2] = {
        {SCREEN_QUICK_LOAD, SCREEN_LOAD},  // save screen
        {SCREEN_SAVE, SCREEN_QUICK_LOAD},  // load screen
        {SCREEN_NONE, SCREEN_NONE},        // load screen of the script
        {SCREEN_SAVE, SCREEN_LOAD},        // quick-load screen
    };
    // Rows follow the mode numbers, with the quick-load screen as row 3; any other screen or
    // button gives SCREEN_NONE.
    if (screen < 0 || screen > 3 || button < 0 || button > 1)
        return SCREEN_NONE;
    return CODES[screen][button];
}

int RunSaveLoadScreen(ScenarioState& state, SpriteObject* capturedFrame, int mode)
{
    ScreenSprites sprites;
    LoadSprite(&sprites.sheet, mode == SAVE_LOAD_SAVE ? "CHIP\\save01.tga" : "CHIP\\load01.tga");
    if (state.windowSprite)
        state.windowSprite->alpha = 0.0f;
    sprites.Make(SAVE_GLYPHS, SAVE_SLOTS_PER_PAGE);
    sprites.overlay = CreateDarkOverlay();
    int page = 0;
    Captions captions;
    // Page 0 is read before the first frame, so the first draw already has captions.
    ReadPage(sprites, captions, page);
    MouseFrame mouse;
    StartScreenLoop(state, mouse);

    f32 t = 0.0f;
    int result = SCREEN_NONE;
    u32 navigationLatch = 0;
    const f32 width = static_cast<f32>(g_PresentParams.BackBufferWidth);
    const f32 height = static_cast<f32>(g_PresentParams.BackBufferHeight);
    for (;;) {
        TickFrameClock();
        t = StepFade(t, result, GetFrameDelta());
        mouse.Poll(state);
        // A right-click closes at any time, even during the fade-in, but only while no result is
        // set.
        if (mouse.NewRight() && result == SCREEN_NONE) {
            PlayScreenSound(state.hoverSound);
            result = SCREEN_CLOSED;
        }
        NavigateSaveLoadScreen(state, &navigationLatch, mode);
        const i32 mx = state.mouseX, my = state.mouseY;

        ClearTargets(CLEAR_TARGET | CLEAR_DEPTH);
        BeginSceneOnce();
        EnableAlphaBlending();
        SetPointSampling();
        // A tint of 128 in each channel, the same the quick-load screen reaches at t of 1.
        DrawCaptured(capturedFrame, 0x00808080);
        SpriteObject* sheet = sprites.sheet;
        if (sheet)
            sheet->alpha = t;
        DrawSheetCell(sheet, 0, 0, 800, 600, 0.0f, 0.0f, 800.0f, 600.0f);
        for (int s = 0; s < SAVE_SLOTS_PER_PAGE; ++s) {
            const SlotPlace p = SlotFrame(s);
            DrawSheetCell(sheet, 0, 605, 350, 660, p.left, p.top, p.left + 350.0f, p.top + 55.0f);
            // lastSavedSlot counts slots across all pages, so the mark shows only on the page it
            // belongs to.
            if (page * SAVE_SLOTS_PER_PAGE + s == g_SystemBlock.lastSavedSlot)
                DrawSheetCell(sheet, 470, 605, 520, 645, p.left + 10.0f, p.top + 8.0f, p.left + 60.0f, p.top + 48.0f);
            // An empty date is how an empty slot is told apart here and below.
            if (captions.dates[s][0] == '\0')
                DrawSheetCell(sheet, 355, 605, 465, 645, p.left + 120.0f, p.top + 8.0f, p.left + 230.0f, p.top + 48.0f);
        }
        const bool interactive = t >= 1.0f && result == SCREEN_NONE;
        // Hovering begins only once fully faded in, and goes on while fading out after a result.
        const int hovered = t >= 1.0f ? SaveSlotAt(mx, my) : -1;
        if (hovered >= 0) {
            const SlotPlace p = SlotFrame(hovered);
            DrawSheetCell(sheet, 0, 605, 350, 660, p.left, p.top, p.left + 350.0f, p.top + 55.0f);
            if (captions.dates[hovered][0] != '\0' && sprites.thumbnails[hovered]) {
                sprites.thumbnails[hovered]->alpha = 1.0f;
                DrawSprite(sprites.thumbnails[hovered], LayoutToScreenXf(60.0f), LayoutToScreenY(71.0f),
                           LayoutToScreenXf(360.0f), LayoutToScreenY(297.0f));
            }
        }
        sprites.DrawGlyphs(1.0f);
        if (sprites.overlay) {
            sprites.overlay->alpha = 1.0f - t;
            DrawSprite(sprites.overlay, 0.0f, 0.0f, width, height);
        }

        // The page tabs answer while the screen fades too.
        for (int p = 0; p < SAVE_PAGES; ++p) {
            // A tab click rereads its page even when it is the current one.
            if (mouse.NewLeft() && InsideLayout(mx, my, 530.0f + 45 * p, 65.0f, 575.0f + 45 * p, 100.0f)) {
                PlayScreenSound(state.clickSound);
                page = p;
                ReadPage(sprites, captions, page);
            }
        }
        // All five tabs are drawn plain, then the current one again on top from the row below.
        for (int p = 0; p < SAVE_PAGES; ++p)
            DrawSheetCell(sheet, 50 * p, 670, 50 * p + 50, 700, 530.0f + 45 * p, 70.0f, 580.0f + 45 * p, 100.0f);
        DrawSheetCell(sheet, 50 * page, 700, 50 * page + 50, 730, 530.0f + 45 * page, 70.0f, 580.0f + 45 * page,
                      100.0f);

        const bool switches = mode != SAVE_LOAD_FROM_SCRIPT;
        const int button = t >= 1.0f ? SwitchButtonAt(mx, my, mouse.wheel) : -1;
        const bool closeHovered = t >= 1.0f && CloseButtonAt(mx, my);
        DrawTopButtons(sheet, switches, button, closeHovered, result, 560, 360, 660);

        if (interactive) {
            if (hovered >= 0 && mouse.NewLeft()) {
                PlayScreenSound(state.clickSound);
                char path[SAVE_PATH_SIZE];
                SaveSlotPath(path, page, hovered, "sav");
                // LoadGameFile checks the file and asks; only a load that went through ends the
                // screen.
                if (mode != SAVE_LOAD_SAVE) {
                    if (LoadGameFile(state, path, 0))
                        result = SCREEN_DONE;
                } else if (captions.dates[hovered][0] == '\0' || ConfirmPrompt(state, PROMPT_OVERWRITE) == PROMPT_YES) {
                    g_SystemBlock.lastSavedSlot = page * SAVE_SLOTS_PER_PAGE + hovered;
                    SaveGameFile(state, path);
                    // The whole page is reread after the write and its glyphs laid out again, so
                    // the new date and texts show at once.
                    ReadSavePage(page, captions.dates, captions.titles, captions.excerpts);
                    LayoutSaveCaptions(sprites.glyphs, sprites.glyphCount, captions.dates, captions.titles,
                                       captions.excerpts);
                    SaveSlotPath(path, page, hovered, "img");
                    // The thumbnail comes from the frame captured under the menu, so it shows the
                    // game rather than this screen.
                    WriteThumbnail(path, capturedFrame);
                    ReadThumbnail(path, sprites.thumbnails[hovered]);
                    // Otherwise the screen stays open for more saves.
                    if (g_SystemBlock.closeAfterSave == 1)
                        result = SCREEN_DONE;
                }
            }
            if (button >= 0 && (mouse.NewLeft() || mouse.wheel != 0)) {
                PlayScreenSound(state.clickSound);
                // Only a nonzero code replaces the result.
                if (const int code = SwitchButtonCode(mode, button))
                    result = code;
            }
            // These checks run in order in one frame, so a later one can replace a result set by
            // an earlier one.
            if (closeHovered && mouse.NewLeft()) {
                PlayScreenSound(state.clickSound);
                result = SCREEN_CLOSED;
            }
        }
        // While a prompt is served, the cursor is not drawn.
        if (!ServePromptRequests(state))
            DrawCursor(state, t);
        if (!FinishScreenFrame(result, t))
            break;
    }
    return EndScreen(state, result);
}

int RunQuickLoadScreen(ScenarioState& state, SpriteObject* capturedFrame)
{
    ScreenSprites sprites;
    // The captions arrays hold 11 slots; only the first three are filled here.
    sprites.Make(QUICK_GLYPHS, QUICK_SAVES);
    Captions captions;
    char sav[QUICK_SAVES][SAVE_PATH_SIZE];
    for (int row = 0; row < QUICK_SAVES; ++row) {
        char img[SAVE_PATH_SIZE];
        QuickSavePath(sav[row], QUICK_SAVES - row, "sav");  // row 0 is the newest
        QuickSavePath(img, QUICK_SAVES - row, "img");
        // Captions and thumbnails are read once on entry and not reread on this screen.
        ReadSaveCaptions(sav[row], captions.dates[row], captions.titles[row], captions.excerpts[row]);
        ReadThumbnail(img, sprites.thumbnails[row]);
    }
    // The three captions are laid out as slots 0 to 2 of the save grid; DrawGlyphs moves them onto
    // the quick rows.
    LayoutSaveCaptions(sprites.glyphs, sprites.glyphCount, captions.dates, captions.titles, captions.excerpts,
                       QUICK_SAVES);
    LoadSprite(&sprites.sheet, "CHIP\\Load02.tga");
    MouseFrame mouse;
    StartScreenLoop(state, mouse);

    f32 t = 0.0f;
    int result = SCREEN_NONE;
    for (;;) {
        TickFrameClock();
        mouse.Poll(state);
        // A right-click is ignored until t reaches 0.9, and the fade is stepped after it, so a
        // close seen here starts fading on this same frame.
        if (mouse.NewRight() && t >= 0.9f && result == SCREEN_NONE) {
            PlayScreenSound(state.hoverSound);
            result = SCREEN_CLOSED;
        }
        t = StepFade(t, result, GetFrameDelta());
        const i32 mx = state.mouseX, my = state.mouseY;
        // This screen answers from t of 0.9, before it is fully shown.
        const bool interactive = t >= 0.9f && result == SCREEN_NONE;
        int hoveredRow = -1;
        for (int row = 0; row < QUICK_SAVES && interactive; ++row)
            if (InsideLayout(mx, my, 225.0f, 353.0f + 70 * row, 575.0f, 408.0f + 70 * row))
                hoveredRow = row;

        ClearTargets(CLEAR_TARGET | CLEAR_DEPTH);
        BeginSceneOnce();
        EnableAlphaBlending();
        SetPointSampling();
        if (capturedFrame) {
            // The capture darkens with the fade: t of 0.5 gives 64, a tint of 0x404040, and t of 1
            // gives 0x808080.
            const u32 grey = static_cast<u32>(t * 128.0f);
            capturedFrame->color = grey | grey << 8 | grey << 16;
            capturedFrame->alpha = 1.0f;
            const plat::RECT& r = capturedFrame->srcRect;
            // The capture is drawn at its own source size with the half-pixel shift, not stretched
            // to the back buffer.
            DrawSprite(capturedFrame, -0.5f, -0.5f, static_cast<f32>(r.right - r.left) - 0.5f,
                       static_cast<f32>(r.bottom - r.top) - 0.5f);
        }
        SpriteObject* sheet = sprites.sheet;
        if (sheet)
            sheet->alpha = t;
        DrawSheetCell(sheet, 0, 0, 800, 600, 0.0f, 0.0f, 800.0f, 600.0f);
        for (int row = 0; row < QUICK_SAVES; ++row)
            DrawSheetCell(sheet, 0, 605, 350, 660, 225.0f, 353.0f + 70 * row, 575.0f, 405.0f + 70 * row);
        if (hoveredRow >= 0) {
            DrawSheetCell(sheet, 0, 605, 350, 660, 225.0f, 353.0f + 70 * hoveredRow, 575.0f, 405.0f + 70 * hoveredRow);
            if (captions.dates[hoveredRow][0] != '\0' && sprites.thumbnails[hoveredRow]) {
                // The thumbnail fades with the screen.
                sprites.thumbnails[hoveredRow]->alpha = t;
                DrawSprite(sprites.thumbnails[hoveredRow], LayoutToScreenXf(247.0f), LayoutToScreenY(104.0f),
                           LayoutToScreenXf(547.0f), LayoutToScreenY(330.0f));
            }
        }
        sprites.DrawGlyphs(t, true);
        const int button = interactive ? SwitchButtonAt(mx, my, mouse.wheel) : -1;
        const bool closeHovered = interactive && CloseButtonAt(mx, my);
        DrawTopButtons(sheet, true, button, closeHovered, result, 200, 0, 670);
        const bool prompted = ServePromptRequests(state);

        if (interactive) {
            if (hoveredRow >= 0 && mouse.NewLeft()) {
                PlayScreenSound(state.clickSound);
                if (LoadGameFile(state, sav[hoveredRow], 1)) {
                    // A successful load also resets saveLoadMenuRequest; a refused one leaves it
                    // as it was.
                    state.saveLoadMenuRequest = 0;
                    result = SCREEN_DONE;
                }
            }
            if (button >= 0 && (mouse.NewLeft() || mouse.wheel != 0)) {
                PlayScreenSound(state.clickSound);
                // Both buttons map to a screen on row 3, so a switch always leads to the save or
                // load screen.
                result = SwitchButtonCode(QUICK_SCREEN, button);
            }
            if (closeHovered && mouse.NewLeft()) {
                PlayScreenSound(state.clickSound);
                result = SCREEN_CLOSED;
            }
        }
        if (!prompted)
            DrawCursor(state, t);
        if (!FinishScreenFrame(result, t))
            break;
    }
    return EndScreen(state, result);
}

int RunSaveLoadChain(ScenarioState& state, SpriteObject* capturedFrame, int code)
{
    // Each screen returns the next code; the loop follows save, load and quick-load codes and
    // returns the first other one, such as done, closed or a failed present. One capture serves
    // every screen in the chain.
    while (code == SCREEN_SAVE || code == SCREEN_LOAD || code == SCREEN_QUICK_LOAD) {
        if (code == SCREEN_QUICK_LOAD)
            code = RunQuickLoadScreen(state, capturedFrame);
        else
            code = RunSaveLoadScreen(state, capturedFrame, code == SCREEN_SAVE ? SAVE_LOAD_SAVE : SAVE_LOAD_LOAD);
    }
    return code;
}

int OpenSaveLoadMenu(ScenarioState& state)
{
    // The frame is captured before the fade, so the screens and their thumbnails show the game
    // picture.
    SpriteObject* capture = CaptureScreen(state);
    RunFade(state, 30.0f, 1, 0, 0);
    const int code = RunSaveLoadChain(state, capture, SCREEN_QUICK_LOAD);
    if (state.cursorSprite)
        state.cursorSprite->alpha = 0.0f;
    // The game's button hover values are cleared so none stays lit from before the menu.
    std::fill(std::begin(state.buttonHover), std::end(state.buttonHover), 0.0f);
    // For codes at or above SCREEN_DONE, the first ten request entries are cleared as well.
    if (code >= SCREEN_DONE)
        std::fill(std::begin(state.requests), std::begin(state.requests) + 10, 0);
    // The capture lives until the whole chain has ended and is released once here.
    ReleaseSlot(capture);
    if (state.windowSprite)
        state.windowSprite->alpha = 0.0f;
    RunFade(state, 30.0f, 0, 0, 0);
    return code;
}

void NavigateSaveLoadScreen(ScenarioState& state, u32* latch, int mode)
{
    // Nineteen areas: five page tabs, eleven slot frames, the close button and the two switch
    // buttons, in that order, so a count of 17 drops just the switch buttons.
    static constexpr plat::RECT rects[] = {
        {530, 70, 565, 120},  {575, 70, 610, 120},  {620, 70, 655, 120},  {665, 70, 700, 120},  {710, 70, 745, 120},
        {35, 338, 410, 393},  {35, 403, 410, 458},  {35, 468, 410, 523},  {35, 533, 410, 588},  {415, 143, 790, 198},
        {415, 208, 790, 263}, {415, 273, 790, 328}, {415, 338, 790, 393}, {415, 403, 790, 458}, {415, 468, 790, 523},
        {415, 533, 790, 588}, {710, 10, 750, 20},   {540, 10, 580, 20},   {640, 10, 680, 20}};
    // The script's load screen has no screen-switch buttons.
    NavigateButtons(latch, rects, mode == 2 ? 17 : 19, state.mouseX, state.mouseY);
}
