/*
 * Builds save file paths and moves save records, thumbnails and captions between disk and the
 * screens. A slot's .sav file is the raw GameState. LoadGameFile checks it against the scenario it
 * names before it asks anything or replaces the live record. A slot's .img file is the raw 370 x
 * 278 four-byte-per-pixel picture, copied row by row against the surface pitch. Captions come from
 * the file's write time and the first two caption-sized fields of the record, and
 * LayoutSaveCaptions turns them into glyph sprites whose trailing off-screen entry marks where
 * drawing stops.
 */
#include "screens/save_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/game_state.h"
#include "core/graphics.h"
#include "core/memory.h"
#include "core/settings.h"
#include "platform/fs/fs.h"
#include "platform/gfx/d3d_constants.h"
#include "render/layout.h"
#include "render/sprite.h"
#include "render/surface_ops.h"
#include "scenario/font.h"
#include "scenario/prompt.h"
#include "scenario/scenario_load.h"
#include "scenario/scenario_state.h"
#include "screens/screen_common.h"

void SaveSlotPath(char (&out)[SAVE_PATH_SIZE], int page, int slot, const char* extension)
{
    // The file number counts across pages from 1, so page 1, slot 0 gives "save\save12.sav"; no
    // page and slot gives number 0.
    std::snprintf(out, sizeof out, "save\\save%d.%s", page * SAVE_SLOTS_PER_PAGE + slot + 1, extension);
}

void QuickSavePath(char (&out)[SAVE_PATH_SIZE], int number, const char* extension)
{
    std::snprintf(out, sizeof out, "save\\Qsave%d.%s", number, extension);
}

namespace {

// The length of the scenario's text as the runner will hold it, or -1 when it cannot be read.
i32 ScenarioTextLength(const char* name)
{
    u8* data = nullptr;
    u32 size = 0;
    // The buffer is freed on the failing path as on the succeeding one; -1 lets the caller tell an
    // unreadable script from an empty one.
    if (!LoadFile(name, &data, &size)) {
        MemFree(data);
        return -1;
    }
    DescrambleData(data, size);
    // The length stops at the first NUL or at the end of the loaded bytes, so a script without a
    // terminator still gives its full size.
    const i32 length = static_cast<i32>(strnlen(reinterpret_cast<const char*>(data), size));
    MemFree(data);
    return length;
}

}  // namespace

int LoadGameFile(ScenarioState& state, const char* path, int quick)
{
    // A save is the whole record, naming the scenario it belongs to: anything else is not
    // one of ours and is refused before the question.
    GameState loaded;
    // Both the size on disk and the bytes read must equal the record size exactly; a shorter or
    // longer file is refused with no question asked.
    if (GetFileSize64(path) != GAME_STATE_SIZE || ReadFileUpTo(path, &loaded, GAME_STATE_SIZE) != GAME_STATE_SIZE)
        return 0;
    const size_t nameLength = strnlen(loaded.scenarioFile, sizeof loaded.scenarioFile);
    // The name must be non-empty and end inside its field, since it is used as a file name below.
    if (nameLength == 0 || nameLength == sizeof loaded.scenarioFile)
        return 0;
    // A record that does not fit the script it names (or any script) would take the game
    // somewhere it cannot go on from.
    const i32 scriptLength = ScenarioTextLength(loaded.scenarioFile);
    if (scriptLength < 0 || !GameStateIsSound(loaded, scriptLength))
        return 0;
    // The question comes only after every check passes, and g_GameState is untouched until the
    // answer is yes, so a refused or declined file leaves the running game as it was.
    if (ConfirmPrompt(state, quick ? PROMPT_QUICK_LOAD : PROMPT_LOAD) != PROMPT_YES)
        return 0;
    g_GameState = loaded;
    LoadScenario(state, g_GameState.scenarioFile);
    return 1;
}

int SaveGameFile(ScenarioState&, const char* path)
{
    // The folder is made on every save and its result is not checked; a failure shows up as a
    // short write below.
    plat::CreateDirectory(SAVE_FOLDER);
    const bool saved = WriteWholeFile(path, &g_GameState, GAME_STATE_SIZE) == GAME_STATE_SIZE;
    // The settings are written whether or not the record was, and do not affect the returned
    // value.
    WriteSettingsFile();
    return saved ? 1 : 0;
}

namespace {

// Replaces dst with a copy of src; nothing when src cannot be read.
void CopySaveFile(const char* src, const char* dst)
{
    plat::InputFile in;
    // The cap at the thumbnail size bounds the buffer; a larger or unopenable source leaves dst as
    // it was.
    if (!in.Open(src) || in.Size() > THUMBNAIL_FILE_SIZE)
        return;
    std::vector<u8> bytes(in.Size());
    // A short read also leaves dst unchanged rather than writing part of a copy.
    if (in.ReadAt(bytes.data(), bytes.size(), 0) == bytes.size())
        WriteWholeFile(dst, bytes.data(), static_cast<u32>(bytes.size()));
}

}  // namespace

void QuickSave(ScenarioState& state)
{
    SpriteObject* capture = CaptureScreen(state);
    // One extra entry lets quick save n live at index n; index 0 is not used.
    char sav[QUICK_SAVES + 1][SAVE_PATH_SIZE];
    char img[QUICK_SAVES + 1][SAVE_PATH_SIZE];
    bool filled = false;
    for (int n = 1; n <= QUICK_SAVES; ++n) {
        QuickSavePath(sav[n], n, "sav");
        QuickSavePath(img[n], n, "img");
        // Each quick save reading size 0 in this pass gets the current record, so one call can
        // fill several.
        if (GetFileSize64(sav[n]) == 0) {
            SaveGameFile(state, sav[n]);
            filled = true;
        }
    }
    if (!filled) {
        // With all three present, 2 moves to 1 and 3 to 2 before 3 is overwritten, so no file is
        // lost before it is copied; records and thumbnails rotate alike so each .img stays with
        // its .sav.
        CopySaveFile(sav[2], sav[1]);
        CopySaveFile(sav[3], sav[2]);
        SaveGameFile(state, sav[3]);
        CopySaveFile(img[2], img[1]);
        CopySaveFile(img[3], img[2]);
        WriteThumbnail(img[3], capture);
    }
    ReleaseSlot(capture);
}

void ReadSaveCaptions(const char* path, char* date, char* title, char* excerpt)
{
    // An empty file is an empty slot.
    if (GetFileSize64(path) == 0 || !FormatFileTime(path, date))
        date[0] = '\0';
    // Title and excerpt are cleared even for an empty slot, so callers always get terminated
    // texts.
    std::memset(title, 0, CAPTION_SIZE);
    std::memset(excerpt, 0, CAPTION_SIZE);
    if (date[0] == '\0')
        return;
    // Zero-filled, so a file shorter than two fields leaves zeros where nothing was read.
    char head[2 * CAPTION_SIZE] = {};
    ReadFileUpTo(path, head, sizeof head);
    // The record's texts need not end inside their fields.
    std::memcpy(title, head, CAPTION_SIZE - 1);
    // Each copy stops one byte short, so the last byte, left zero by the memset, terminates it:
    // title takes bytes 0 to 62, excerpt bytes 64 to 126.
    std::memcpy(excerpt, head + CAPTION_SIZE, CAPTION_SIZE - 1);
}

void ReadSavePage(int page, CaptionText dates[SAVE_SLOTS_PER_PAGE], CaptionText titles[SAVE_SLOTS_PER_PAGE],
                  CaptionText excerpts[SAVE_SLOTS_PER_PAGE])
{
    for (int s = 0; s < SAVE_SLOTS_PER_PAGE; ++s) {
        char path[SAVE_PATH_SIZE];
        SaveSlotPath(path, page, s, "sav");
        ReadSaveCaptions(path, dates[s], titles[s], excerpts[s]);
    }
}

void WriteThumbnail(const char* path, SpriteObject* capture)
{
    // The file starts black and is written at full size even when the device, surface, capture or
    // lock fails, so a thumbnail is always a whole file.
    std::vector<u8> file(THUMBNAIL_FILE_SIZE, 0);
    plat::Surface* scaled = nullptr;
    if (g_Device && SUCCEEDED(g_Device->CreateOffscreenPlainSurface(THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT, D3DFMT_X8R8G8B8,
                                                                    D3DPOOL_SYSTEMMEM, &scaled))) {
        plat::Surface* source = nullptr;
        if (capture && capture->texture && SUCCEEDED(capture->texture->GetSurfaceLevel(0, &source))) {
            CopySurfaceRect(scaled, nullptr, source, nullptr);
            source->Release();
        }
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(scaled->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            // Rows go one at a time because the locked pitch can be wider than the 1,480 bytes of
            // a row.
            for (u32 y = 0; y < THUMBNAIL_HEIGHT; ++y)
                std::memcpy(&file[y * THUMBNAIL_ROW_BYTES], static_cast<const u8*>(locked.pBits) + y * locked.Pitch,
                            THUMBNAIL_ROW_BYTES);
            scaled->UnlockRect();
        }
        scaled->Release();
    }
    WriteWholeFile(path, file.data(), THUMBNAIL_FILE_SIZE);
}

void ReadThumbnail(const char* path, SpriteObject* target)
{
    if (!target || !target->texture)
        return;
    std::vector<u8> file(THUMBNAIL_FILE_SIZE, 0);
    // A thumbnail of any other size is not ours: black rather than a picture out of step.
    if (GetFileSize64(path) != THUMBNAIL_FILE_SIZE ||
        ReadFileUpTo(path, file.data(), THUMBNAIL_FILE_SIZE) != THUMBNAIL_FILE_SIZE)
        std::fill(file.begin(), file.end(), 0);
    // Only the top-left thumbnail area is locked, leaving the rest of a larger texture alone.
    const plat::RECT area = {0, 0, static_cast<i32>(THUMBNAIL_WIDTH), static_cast<i32>(THUMBNAIL_HEIGHT)};
    D3DLOCKED_RECT locked;
    if (FAILED(target->texture->LockRect(0, &locked, &area, 0)))
        return;
    for (u32 y = 0; y < THUMBNAIL_HEIGHT; ++y)
        std::memcpy(static_cast<u8*>(locked.pBits) + y * locked.Pitch, &file[y * THUMBNAIL_ROW_BYTES],
                    THUMBNAIL_ROW_BYTES);
    target->texture->UnlockRect(0);
}

void LayoutSaveCaptions(SpriteObject** pool, int count, const CaptionText dates[], const CaptionText titles[],
                        const CaptionText excerpts[], int slots)
{
    // A line shows at most 16 two-byte characters, 32 of a caption's 64 bytes.
    constexpr int LINE_CHARACTERS = 16;
    const f32 height = static_cast<f32>(g_PresentParams.BackBufferHeight);
    int next = 0;
    // take returns the next unused pool entry without claiming it; only placing a glyph advances
    // next.
    auto take = [&]() -> SpriteObject* { return next < count ? pool[next] : nullptr; };
    for (int s = 0; s < slots; ++s) {
        // Slots start at row 3 of column 0: slots 0 to 3 fill rows 3 to 6, and slots 4 to 10 fill
        // rows 0 to 6 of column 1.
        const int column = (s + 3) / 7;
        const int row = (s + 3) % 7;
        const char* lines[3] = {dates[s], titles[s], excerpts[s]};
        const f32 lineY[3] = {118.0f, 137.0f, 153.0f};
        const f32 lineScale[3] = {0.75f, 0.65f, 0.65f};
        for (int line = 0; line < 3; ++line) {
            const char* text = lines[line];
            // Characters are read in two-byte steps, stopping at a NUL at an even offset; 2k + 1 <
            // 64 keeps both bytes inside the field.
            for (int k = 0; k < LINE_CHARACTERS && 2 * k + 1 < CAPTION_SIZE && text[2 * k] != '\0'; ++k) {
                SpriteObject* glyph = take();
                if (!glyph)
                    return;
                ++next;
                RenderGlyph32(glyph->texture, text + 2 * k);
                // For k = 3 in column 1, x is 380 + 100 + 42 = 522 layout units; the half-pixel
                // shift lines texels up with pixels under Direct3D 9.
                glyph->posX = LayoutToScreenXf(static_cast<f32>(380 * column + 100 + 14 * k)) - 0.5f;
                glyph->posY = LayoutToScreenY(65.0f * row + lineY[line]) - 0.5f;
                glyph->scale = lineScale[line] * height / 600.0f;
            }
        }
        // The marker is not claimed: the next slot's first glyph reuses it, so after the last slot
        // exactly one off-screen entry follows the placed glyphs, hiding any older glyphs beyond
        // it.
        SpriteObject* end = take();
        if (!end)
            return;
        end->posX = GLYPH_OFF_SCREEN;
    }
}

void FormatFullWidthNumber(char* out, int value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    char* o = out;
    // Each digit becomes two bytes, a fixed lead byte and a trail byte offset by the digit, so 12
    // gives four bytes; a minus sign is copied as one byte.
    for (const char* d = digits; *d; ++d) {
        if (*d >= '0' && *d <= '9') {
            *o++ = static_cast<char>(0x82);
            *o++ = static_cast<char>(0x4F + (*d - '0'));
        } else {
            *o++ = *d;
        }
    }
    *o = '\0';
}

void FormatWeekdayKanji(char* out, int year, int month, int day)
{
    // Saturday first, as the congruence counts.
    static const char* const WEEKDAYS[7] = {"\x93\x79", "\x93\xFA", "\x8C\x8E", "\x89\xCE",
                                            "\x90\x85", "\x96\xD8", "\x8B\xE0"};
    // January and February count as months 13 and 14 of the year before, as the congruence
    // requires.
    if (month < 3) {
        month += 12;
        year -= 1;
    }
    const int j = year / 100;
    const int k = year % 100;
    // The -2j term can make the sum negative, and C++ % keeps the sign: a sum of -3 gives -3,
    // moved to 4.
    int h = (day + 13 * (month + 1) / 5 + k + k / 4 + j / 4 - 2 * j) % 7;
    if (h < 0)
        h += 7;
    // Three bytes copy the two-byte name with its NUL.
    std::memcpy(out, WEEKDAYS[h], 3);
}

int FormatFileTime(const char* path, char* out)
{
    out[0] = '\0';
    plat::LocalFileTime time;
    if (!plat::GetFileLocalWriteTime(path, &time))
        return 0;
    char month[24], day[24], weekday[4], hour[24], minute[24];
    FormatFullWidthNumber(month, time.month);
    FormatFullWidthNumber(day, time.day);
    FormatWeekdayKanji(weekday, time.year, time.month, time.day);
    FormatFullWidthNumber(hour, time.hour);
    FormatFullWidthNumber(minute, time.minute);
    // "%s月%s日（%s）%s時%s分"
    const std::string text = std::string(month) + "\x8C\x8E" + day + "\x93\xFA\x81\x69" + weekday + "\x81\x6A" + hour +
                             "\x8E\x9E" + minute + "\x95\xAA";
    // The joined text is cut to 63 bytes, so it fits CAPTION_SIZE with its NUL.
    const size_t length = std::min(text.size(), static_cast<size_t>(CAPTION_SIZE - 1));
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return 1;
}
