// "Song.txt": the benchmark's captions, lines of a motion time, a colon and a text.
#pragma once
#include "platform/types.h"
#include "scene/motion_table.h"

struct ModelObject;

constexpr u32 SONG_SCAN_LIMIT = 20480;  // bytes of the file that count
constexpr u32 SONG_TEXT_MAX = 60;       // bytes of a caption's text; longer ones are cut

// A MemAlloc block of captions sorted by time (equal times keep their file order).
struct SongCaptions {
    CaptionEntry* entries;
    i32 count;
};

// Parses the first min(fileSize, SONG_SCAN_LIMIT) bytes at data. fileSize is the whole
// file's size: a text that runs into the file's end makes no entry (its line was never
// ended), one cut by the scan limit does. Never fails; an empty result has entries null.
SongCaptions ParseSongCaptions(const u8* data, u32 fileSize);
void FreeSongCaptions(SongCaptions& captions);

// Replaces the model's captions with those of the loose file at path (never an archive,
// never unscrambled); a missing or empty file leaves them as they are.
void LoadSongCaptions(ModelObject* model, const char* path);
