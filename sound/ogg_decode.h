// Ogg Vorbis sounds, decoded whole into a RIFF/WAVE image by the system's Vorbis file library,
// loaded by name for each decode and freed when it ends.
#pragma once
#include "platform/types.h"

constexpr const char* VORBIS_LIBRARY_NAME = "libvorbisfile.so.3";
// The decoder state block the library works in.
constexpr u32 VORBIS_STATE_BYTES = 960;
constexpr u32 WAVE_HEADER_BYTES = 44;

// The file image the read callbacks serve during one decode.
struct OggMemoryStream {
    i64 position;
    i64 size;
    const u8* data;
};
extern OggMemoryStream g_OggStream;

// 0 when ready (also when already loaded); 1 the library cannot be loaded; 2 an export is
// missing (the library is freed again). A null name means VORBIS_LIBRARY_NAME. The library
// cannot report its state size, so that the state fits its block is checked when building.
int LoadVorbisLibrary(const char* name);
int UnloadVorbisLibrary();

// 1 with a MemAlloc'd image (caller frees) of PCM bytes + 44, laid out as a canonical 16-bit
// PCM wave file; 0 on any failure, with nothing allocated and the library freed.
int DecodeOggToWave(const u8* data, u32 size, u8** image, u32* imageSize);

// PCM bytes the decode reserves: the stream's length (streamFrames, negative when the
// stream does not tell it) held to 2048 frames per file byte and one device buffer; for an
// unknown length, 24 x the file size.
u64 OggPcmCapacity(i64 streamFrames, u32 channels, u32 fileSize);

// The read callbacks over g_OggStream (their source argument is not used).
size_t OggMemRead(void* dest, size_t size, size_t count, void* source);
int OggMemSeek(void* source, i64 offset, int whence);
int OggMemClose(void* source);
long OggMemTell(void* source);
