// Save data: the numbered save slots and the quick saves (each a raw GameState with a raw
// thumbnail beside it), and the captions the save and load screens show for a slot.
#pragma once
#include "platform/types.h"

struct ScenarioState;
struct SpriteObject;

constexpr int SAVE_PAGES = 5;
constexpr int SAVE_SLOTS_PER_PAGE = 11;
constexpr int QUICK_SAVES = 3;
constexpr int CAPTION_SIZE = 64;
constexpr u32 THUMBNAIL_WIDTH = 370;
constexpr u32 THUMBNAIL_HEIGHT = 278;
constexpr u32 THUMBNAIL_ROW_BYTES = THUMBNAIL_WIDTH * 4;
constexpr u32 THUMBNAIL_FILE_SIZE = THUMBNAIL_ROW_BYTES * THUMBNAIL_HEIGHT;  // 411,440
constexpr int SAVE_PATH_SIZE = 32;

using CaptionText = char[CAPTION_SIZE];

// "save\save%d.sav" (or ".img") of file number page x 11 + slot + 1.
void SaveSlotPath(char (&out)[SAVE_PATH_SIZE], int page, int slot, const char* extension);
// "save\Qsave%d.sav" (or ".img"), number 1 (oldest) to 3 (newest).
void QuickSavePath(char (&out)[SAVE_PATH_SIZE], int number, const char* extension);

// Asks (kind 4 for a quick save, 3 otherwise), puts the saved record over the live one and
// loads the scenario it names: 1 when a save was loaded. A missing file or one that is not
// a whole record gives 0 without a question.
int LoadGameFile(ScenarioState& state, const char* path, int quick);
// The GameState to the path and the settings to "save\save0.sav"; 1 when the save was written.
int SaveGameFile(ScenarioState& state, const char* path);
// Fills the missing quick saves, or rotates them and saves the newest with a thumbnail.
void QuickSave(ScenarioState& state);

// Captions of one file: empty texts for a slot without a file.
void ReadSaveCaptions(const char* path, char* date, char* title, char* excerpt);
void ReadSavePage(int page, CaptionText dates[SAVE_SLOTS_PER_PAGE], CaptionText titles[SAVE_SLOTS_PER_PAGE],
                  CaptionText excerpts[SAVE_SLOTS_PER_PAGE]);

// The capture scaled to 370 x 278 as the whole thumbnail file (black when it cannot be read).
void WriteThumbnail(const char* path, SpriteObject* capture);
// The thumbnail into the texture's top-left 370 x 278 (black without a whole file).
void ReadThumbnail(const char* path, SpriteObject* target);

// Caption glyphs of up to 11 slots placed on a pool of glyph sprites (the pool ends at a
// null entry or after count entries).
void LayoutSaveCaptions(SpriteObject** pool, int count, const CaptionText dates[], const CaptionText titles[],
                        const CaptionText excerpts[], int slots = SAVE_SLOTS_PER_PAGE);

// The file's local write time as "M月D日（W）H時M分" in full-width digits; 0 (and an empty
// text) when the file cannot be opened. out holds CAPTION_SIZE bytes.
int FormatFileTime(const char* path, char* out);
// The value in full-width digits, no padding; out holds at least 24 bytes.
void FormatFullWidthNumber(char* out, int value);
// The weekday's kanji (two bytes and a NUL).
void FormatWeekdayKanji(char* out, int year, int month, int day);
