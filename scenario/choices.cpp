/*
 * Lays out, draws and answers a choice window read from script text: comma-separated fields ended
 * by "]". LayoutChoices runs first: it places a glyph sprite for each double-byte character,
 * copies each row's text as its jump label, and records the row count and disabled rows in the
 * scenario state. Each frame, ServeChoiceInput tracks hover, clicks and the countdown, and
 * DrawChoices fades the window by the row plate's alpha. choiceCount carries the phase: positive
 * while open, minus the row count while fading out after a choice, and 0 once closed.
 */
#include "scenario/choices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/frame_clock.h"
#include "core/input.h"
#include "core/settings.h"
#include "platform/time/clock.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "scenario/font.h"
#include "scenario/scenario_state.h"
#include "scenario/script_runner.h"
#include "scenario/sjis.h"
#include "sound/sound_object.h"

namespace {

constexpr f32 ROW_TEXT_X = 195.0f;
constexpr f32 CHARACTER_ADVANCE = 26.0f;
constexpr f32 DIGIT_CELL = 48.0f;

f32 HalfRows(i32 rows) { return static_cast<f32>(rows) / 2.0f; }

// Commas before "]" (or the end of the text), stepping over double-byte characters.
i32 CountFields(const char* text)
{
    i32 fields = 1;
    for (const char* p = text; *p && *p != ']'; p += CharLength(p))
        if (*p == ',')
            ++fields;
    return std::min(fields, CHOICE_MAX_ROWS);
}

void PlaceChoiceGlyph(SpriteObject* glyph, const char* c, f32 x, f32 y, bool disabled)
{
    glyph->posX = LayoutToScreenXf(x);
    glyph->posY = LayoutToScreenY(y);
    glyph->scale = LayoutToScreenY(1.0f);
    glyph->color = disabled ? CHOICE_DISABLED_COLOR : CHOICE_ENABLED_COLOR;
    glyph->alpha = 1.0f;
    RenderGlyph32(glyph->texture, c);
}

void DrawAtAlpha(SpriteObject* sprite, f32 alpha, f32 left, f32 top, f32 right, f32 bottom)
{
    if (!sprite)
        return;
    sprite->alpha = alpha;
    DrawSprite(sprite, LayoutToScreenXf(left), LayoutToScreenY(top), LayoutToScreenXf(right), LayoutToScreenY(bottom));
}

// One countdown digit of the 48 x 48 cells (four to a row), its centre at layout (x, y).
void DrawDigit(SpriteObject* sheet, i32 digit, f32 alpha, f32 scale, f32 x, f32 y)
{
    if (!sheet || digit < 0)
        return;
    // Digit 5 takes column 1, row 1, which is source (48, 48) to (96, 96); the pivot at the cell's
    // centre makes scaling grow it about its centre.
    const i32 left = (digit % 4) * 48, top = (digit / 4) * 48;
    sheet->srcRect = {left, top, left + 48, top + 48};
    sheet->pivotX = sheet->pivotY = DIGIT_CELL / 2.0f;
    sheet->alpha = alpha;
    sheet->scale = scale;
    DrawSpriteRotated(sheet, LayoutToScreenXf(x), LayoutToScreenY(y));
}

void DrawCountdown(ScenarioState& state, f32 f, i32 rows)
{
    const i32 t = state.choiceTimeLeft;
    if (state.timedChoice != 1 || t < 0)
        return;
    // This works out to 250 plus 30 per row. With 3 rows the digits sit at 340, against row tops
    // of 150, 210 and 270.
    const f32 y = 250.0f - HalfRows(rows) * 60.0f + static_cast<f32>(rows) * 60.0f;
    // As each second runs out, q falls from 1 to 0. The current digit fades with it while the next
    // lower digit shrinks from four times its size and slides right into place. At t 3500, q is
    // 0.5: the 3 shows at half alpha, and the 2 at alpha 0.125, scale 2.5, x 709. In the last
    // second DrawDigit skips digit -1.
    const f32 q = static_cast<f32>(t % 1000) / 1000.0f;
    const f32 fading = (1.0f - q) * (1.0f - q) * (1.0f - q);
    DrawDigit(state.countdownDigits, t / 1000 - 1, fading * f, 1.0f + 3.0f * q, 744.0f - 70.0f * q, y);
    DrawDigit(state.countdownDigits, t / 1000, q * f, 1.0f, 744.0f, y);
}

void DrawChoiceGlyphs(ScenarioState& state, f32 f, i32 rows)
{
    i32 row = 0;
    // Glyphs are drawn slot by slot until an empty slot or one with a negative x. A row ends where
    // the next glyph's x is not to the right, because each row restarts at ROW_TEXT_X.
    for (int g = CHOICE_FIRST_GLYPH; g < GLYPH_SLOTS && row < rows; ++g) {
        SpriteObject* glyph = state.glyphs[g];
        if (!glyph || glyph->posX < 0.0f)
            break;
        // While closing, the chosen row's glyphs take the chosen colour.
        if (state.choiceCount < 0 && row == state.hoverChoice)
            glyph->color = CHOICE_CHOSEN_COLOR;
        glyph->alpha = f;
        DrawSpriteRotated(glyph, glyph->posX, glyph->posY);
        const SpriteObject* next = g + 1 < GLYPH_SLOTS ? state.glyphs[g + 1] : nullptr;
        if (!next || next->posX <= glyph->posX)
            ++row;
    }
}

void PlayFromStart(SoundObject* sound)
{
    if (!sound)
        return;
    // The volume follows the settings, and the sound plays only when sound effects are on.
    SetSoundVolume(sound, VolumeFromSetting(g_SystemBlock.seVolume));
    if (g_SystemBlock.seOn == 1)
        RestartSound(sound, 0);
}

// The window fades out with its rows shown as they were; the game record forgets the choice.
void CloseChoices(ScenarioState& state, const char* label, i32 rows)
{
    JumpToLabel(state, label);
    state.advanceRequest = 1;
    // The negative count keeps the row count for the fade-out; DrawChoices sets it to 0 once the
    // plate has faded.
    state.choiceCount = -rows;
    state.timedChoice = -1;
    g_GameState.choiceCount = 0;
    g_GameState.timedChoice = 0;
}

}  // namespace

// Rows are 60 units apart and centred about 240: three rows start at 150, 210 and 270.
f32 ChoiceRowTop(i32 rows, i32 row) { return 240.0f - HalfRows(rows) * 60.0f + 60.0f * static_cast<f32>(row); }

// Hit test in screen pixels. Only an open window has rows to hit, because choiceCount is 0 or
// negative otherwise, and disabled rows are skipped.
i32 ChoiceRowAt(const ScenarioState& state, i32 x, i32 y)
{
    const i32 rows = state.choiceCount;
    const f32 fx = static_cast<f32>(x), fy = static_cast<f32>(y);
    if (fx <= LayoutToScreenXf(CHOICE_PLATE_LEFT) || fx > LayoutToScreenXf(CHOICE_PLATE_RIGHT))
        return -1;
    for (i32 r = 0; r < rows && r < CHOICE_MAX_ROWS; ++r) {
        if (state.choiceDisabled & (1u << r))
            continue;
        const f32 top = ChoiceRowTop(rows, r);
        if (fy > LayoutToScreenY(top) && fy < LayoutToScreenY(top + CHOICE_HIT_HEIGHT))
            return r;
    }
    return -1;
}

i32 LayoutChoices(ScenarioState& state)
{
    state.choiceDisabled = 0;
    const char* text = state.scriptText;
    if (!text)
        return state.scriptPos;
    const i32 start = std::clamp(state.scriptPos, 0, state.scriptLength);
    const i32 fields = CountFields(text + start);
    // A timed choice's last field is its time-out label. It is laid out like a row, but it is
    // neither drawn nor clickable.
    const i32 rows = fields - (state.timedChoice == 1 ? 1 : 0);
    state.choiceCount = g_GameState.choiceCount = rows;
    state.choicePos = g_GameState.choicePos = start;

    std::memset(state.choiceText, 0, sizeof state.choiceText);
    for (int g = CHOICE_FIRST_GLYPH; g < GLYPH_SLOTS; ++g) {
        if (SpriteObject* glyph = state.glyphs[g]) {
            glyph->posX = GLYPH_OFF_SCREEN;
            glyph->posY = GLYPH_OFF_SCREEN;
        }
    }

    i32 g = CHOICE_FIRST_GLYPH, row = 0, length = 0;
    f32 x = ROW_TEXT_X, y = ChoiceRowTop(rows, 0) + 25.0f;
    bool disabled = false;
    i32 i = start;
    while (text[i]) {
        const char* c = text + i;
        if (IsDoubleByteChar(c)) {
            i += 2;
            // The SJIS_AT code disables the row just as a single-byte "@" does, and it is neither
            // drawn nor copied into the label.
            if (DoubleByteCode(c) == SJIS_AT) {
                disabled = true;
                state.choiceDisabled |= static_cast<u16>(1u << row);
                continue;
            }
            if (g < GLYPH_SLOTS && state.glyphs[g])
                PlaceChoiceGlyph(state.glyphs[g], c, x, y, disabled);
            // The row's text is its jump label; one byte stays free for the terminator.
            if (length + 2 < CHOICE_TEXT_SIZE)
                std::memcpy(state.choiceText[row] + length, c, 2);
            length += 2;
            x += CHARACTER_ADVANCE;
            ++g;
        } else if (*c == '@') {
            ++i;
            disabled = true;
            state.choiceDisabled |= static_cast<u16>(1u << row);
        } else if (*c == ',') {
            ++i;
            // Layout stops after the last counted field, leaving the script position just past its
            // comma.
            if (++row >= fields)
                break;
            x = ROW_TEXT_X;
            y += 60.0f;
            length = 0;
            disabled = false;
        } else if (*c == ']') {
            ++i;
            break;
        } else {
            // A single byte leaves a gap: a glyph slot and a zero byte of the row's text.
            ++i;
            ++g;
            ++length;
        }
    }
    state.scriptPos = i;
    return i;
}

void DrawChoices(ScenarioState& state)
{
    const f32 dt = GetFrameDelta();
    SpriteObject* plate = state.choiceRowImage;
    f32 f;
    if (state.choiceCount < 1) {
        f = 0.0f;
        if (plate)
            f = plate->alpha = std::max(plate->alpha - 2.0f * dt, 0.0f);
        if (f <= 0.0f)
            state.choiceCount = 0;
    } else {
        f = 1.0f;
        if (plate)
            f = plate->alpha = std::min(plate->alpha + 2.0f * dt, 1.0f);
    }
    if (f <= 0.0f || state.choiceCount == 0)
        return;

    const i32 rows = std::min(std::abs(state.choiceCount), CHOICE_MAX_ROWS);
    // The window is drawn back to front: dimmed screen, plates, hover plate, countdown, then
    // glyphs.
    DrawAtAlpha(state.choiceDimImage, f, 0.0f, 0.0f, 800.0f, 600.0f);
    for (i32 r = 0; r < rows; ++r) {
        const f32 top = ChoiceRowTop(rows, r);
        DrawAtAlpha(plate, f, CHOICE_PLATE_LEFT, top, CHOICE_PLATE_RIGHT, top + CHOICE_PLATE_HEIGHT);
    }
    if (state.hoverChoice >= 0 && state.hoverChoice < rows) {
        const f32 top = ChoiceRowTop(rows, state.hoverChoice);
        DrawAtAlpha(state.choiceHoverImage, f, CHOICE_PLATE_LEFT, top, CHOICE_PLATE_RIGHT, top + CHOICE_PLATE_HEIGHT);
    }
    DrawCountdown(state, f, rows);
    DrawChoiceGlyphs(state, f, rows);
}

void ServeChoiceInput(ScenarioState& state, i32 x, i32 y, i32 buttons, i32 prevButtons)
{
    state.skipMode = 0;
    state.autoMode = 0;
    const i32 lastHover = state.hoverChoice;
    // Hover is cleared only while the window is open, so the clicked row keeps its highlight
    // during the fade-out.
    if (state.choiceCount > 0)
        state.hoverChoice = -1;
    // Until the window has faded in past 0.9, no input is taken and the clock stamp is refreshed,
    // so the countdown does not run during the fade-in.
    if (state.choiceRowImage && state.choiceRowImage->alpha <= 0.9f) {
        state.choiceClockStamp = plat::TimeGetTime();
        return;
    }
    if (state.choiceCount <= 0)
        return;
    const i32 rows = std::min(state.choiceCount, CHOICE_MAX_ROWS);
    const i32 row = ChoiceRowAt(state, x, y);
    if (row >= 0) {
        state.hoverChoice = row;
        if (row != lastHover)
            PlayFromStart(state.hoverSound);
        if (buttons == MOUSE_LEFT && prevButtons == 0) {
            CloseChoices(state, state.choiceText[row], rows);
            PlayFromStart(state.clickSound);
            return;
        }
    }
    if (state.timedChoice == 1) {
        const u32 now = plat::TimeGetTime();
        // This is the milliseconds since the last stamp; unsigned subtraction stays correct when
        // the clock wraps.
        state.choiceTimeLeft -= static_cast<i32>(now - state.choiceClockStamp);
        state.choiceClockStamp = now;
        if (state.choiceTimeLeft < 0) {
            // The time-out label is the field after the last row.
            CloseChoices(state, state.choiceText[rows], rows);
            state.hoverChoice = -1;
        }
    }
}
