// Data files: whole-file loading from a folder's ".dat" archive or the loose file, the
// descrambler, and the plain file operations of the settings, save and already-read files.
// Paths are engine paths (Shift-JIS, "\" separators), relative to the layer's current folder.
#pragma once
#include "core/pack_format.h"
#include "platform/types.h"

constexpr u32 GAME_DIRECTORY_SIZE = 1024;
extern char g_GameDirectory[GAME_DIRECTORY_SIZE];

// An open archive: its whole index in memory.
struct PackArchive {
    PackEntry* index;  // count entries (null when the archive has none or is damaged)
    char path[260];
    i32 count;
    u64 dataEnd;  // where the index starts: every entry's data must end before it
};

// Reads a whole data file into a new MemAlloc buffer followed by zero bytes (the caller
// frees it with MemFree). 1 with data and size set; 0 with both cleared otherwise.
int LoadFile(const char* path, u8** data, u32* size);

// Unscrambles a data file in place when its first byte marks it as scrambled: 1 then, else 0.
u32 DescrambleData(u8* data, u32 size);

// A damaged archive opens with no entries; null only when the path does not fit.
PackArchive* OpenPackArchive(const char* archivePath);
void ClosePackArchive(PackArchive* archive);
// The index of the entry of that name (without case for A-Z), or -1.
i32 FindPackEntry(const PackArchive* archive, const char* name);
// Hands out a new buffer with the entry's bytes and its size; data null when the entry is
// missing or lies outside the archive.
void ReadPackEntry(const PackArchive* archive, const char* name, u8** data, u32* size);

// 0 missing, 1 a file, 2 a folder.
u32 FileExists(const char* path);
// Replaces the file with the bytes: the bytes written, or 0 (missing folder, read-only file).
u32 WriteWholeFile(const char* path, const void* data, u32 size);
// At most max bytes from the start of the file: the bytes read, 0 for a missing or empty file.
u32 ReadFileUpTo(const char* path, void* buffer, u32 max);
// The file's size, 0 when it cannot be opened.
u64 GetFileSize64(const char* path);
// count bytes from offset: the bytes read.
u32 ReadFileAt(const char* path, void* buffer, u64 offset, u32 count);

// Makes the "Game" folder below the current one current, unless the current folder's name
// already begins with "Game"; g_GameDirectory holds the folder meant.
void SetGameDirectory();
