// The layout of ".dat" archives and the scrambling key, shared by the engine's reader and
// the tools that write and scramble data files, so that both sides agree byte for byte.
#pragma once
#include <bit>
#include <cstddef>

#include "platform/types.h"

static_assert(std::endian::native == std::endian::little, "archives are read as laid out in memory");

// An archive: the entries' data, then the index of count PackEntry records sorted by
// ComparePackNames, then the u32 count.
constexpr u32 PACK_NAME_SIZE = 64;

struct PackEntry {
    char name[PACK_NAME_SIZE];  // file name with extension, no folder; NUL-terminated when shorter
    u64 offset;                 // of the data from the start of the archive
    u32 size;
    u32 reserved;
};
static_assert(sizeof(PackEntry) == 80);
static_assert(offsetof(PackEntry, offset) == 64);
static_assert(offsetof(PackEntry, size) == 72);
static_assert(offsetof(PackEntry, reserved) == 76);

// The order of the index and of lookups: bytes as unsigned values with A-Z folded to a-z,
// up to and including the terminator, so a name sorts before its longer extensions. An
// entry name that fills all 64 bytes ends there.
inline int ComparePackNames(const char (&entryName)[PACK_NAME_SIZE], const char* name)
{
    auto fold = [](u8 c) { return static_cast<u8>((c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c); };
    for (u32 i = 0;; ++i) {
        u8 a = i < PACK_NAME_SIZE ? fold(static_cast<u8>(entryName[i])) : 0;
        u8 b = fold(static_cast<u8>(name[i]));
        if (a != b)
            return a < b ? -1 : 1;
        if (a == 0)
            return 0;
    }
}

// Scrambled data files start with a byte of 0x80 or more. Scrambling negates every third
// byte (positions 3, 6, 9, ...) and then XORs each byte with ScrambleKeyAt(position).
constexpr u8 SCRAMBLE_KEY[10] = {0xA7, 0x3C, 0x91, 0x5E, 0xD2, 0x48, 0xB6, 0x1F, 0xE3, 0x6A};

inline u8 ScrambleKeyAt(size_t position) { return SCRAMBLE_KEY[position % 6 + (position / 5) % 5]; }
