#include "sound/ogg_decode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Types only: the library itself is loaded at run time, never linked.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "core/memory.h"
#include "platform/audio/audio.h"
#include "platform/dynlib/dynlib.h"

OggMemoryStream g_OggStream;

namespace {

static_assert(sizeof(OggVorbis_File) <= VORBIS_STATE_BYTES, "the decoder state must fit its block");

#define VORBIS_FUNCTIONS(X)                                                                                            \
    X(ov_clear)                                                                                                        \
    X(ov_open_callbacks) X(ov_test_callbacks) X(ov_test_open) X(ov_bitrate) X(ov_bitrate_instant) X(ov_streams)        \
        X(ov_seekable) X(ov_serialnumber) X(ov_raw_total) X(ov_pcm_total) X(ov_time_total) X(ov_raw_seek)              \
            X(ov_pcm_seek) X(ov_pcm_seek_page) X(ov_time_seek) X(ov_time_seek_page) X(ov_raw_seek_lap)                 \
                X(ov_pcm_seek_lap) X(ov_pcm_seek_page_lap) X(ov_time_seek_lap) X(ov_time_seek_page_lap) X(ov_raw_tell) \
                    X(ov_pcm_tell) X(ov_time_tell) X(ov_info) X(ov_comment) X(ov_read_float) X(ov_read) X(ov_crosslap) \
                        X(ov_halfrate) X(ov_halfrate_p)

struct VorbisApi {
    plat::Module* module;
#define VORBIS_FIELD(name) decltype(&::name) name;
    VORBIS_FUNCTIONS(VORBIS_FIELD)
#undef VORBIS_FIELD
};

VorbisApi g_Vorbis;

constexpr u32 READ_CHUNK = 1024;
// Damaged pieces in a row after which the stream counts as ended.
constexpr int MAX_BAD_READS = 8;
// No sound beyond what one device buffer holds: a cap on what a stream's length may claim.
constexpr u64 PCM_LIMIT = plat::DSBSIZE_MAX & ~u64{3};
// The block for a stream whose length is unknown: the ratio PCM to compressed bytes allowed.
constexpr u64 UNKNOWN_LENGTH_RATIO = 24;
// An audio packet costs the file at least two bytes (its lacing value and one of data) and
// gives at most 4096 frames, so a stream cannot truly hold more than 2048 frames a byte.
constexpr u64 MAX_FRAMES_PER_FILE_BYTE = 2048;

void PutLe(u8* at, u32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<u8>(value >> (8 * i));
}

void WriteWaveHeader(u8* image, u32 pcmBytes, u32 channels, u32 rate)
{
    std::memcpy(image, "RIFF", 4);
    PutLe(image + 4, pcmBytes + 36, 4);
    std::memcpy(image + 8, "WAVEfmt ", 8);
    PutLe(image + 16, 16, 4);
    PutLe(image + 20, plat::WAVE_FORMAT_PCM, 2);
    PutLe(image + 22, channels, 2);
    PutLe(image + 24, rate, 4);
    PutLe(image + 28, rate * channels * 2, 4);
    PutLe(image + 32, channels * 2, 2);
    PutLe(image + 34, 16, 2);
    std::memcpy(image + 36, "data", 4);
    PutLe(image + 40, pcmBytes, 4);
}

}  // namespace

// The fixed 24 x the file size would cut sounds that compress better (long silence), so the
// stream's own length sizes the block; it comes from the file's last page, though, so it is
// held to what the file's size can truly carry and to one device buffer.
u64 OggPcmCapacity(i64 streamFrames, u32 channels, u32 fileSize)
{
    u64 frameBytes = u64{channels} * 2;
    if (frameBytes == 0)
        return 0;
    u64 limit = PCM_LIMIT / frameBytes * frameBytes;
    if (streamFrames < 0)
        return std::min(limit, u64{fileSize} * UNKNOWN_LENGTH_RATIO);
    u64 frames = std::min(static_cast<u64>(streamFrames), u64{fileSize} * MAX_FRAMES_PER_FILE_BYTE);
    return std::min(limit, frames * frameBytes);
}

size_t OggMemRead(void* dest, size_t size, size_t count, void*)
{
    OggMemoryStream& s = g_OggStream;
    u64 wanted = u64{size} * count;
    u64 left = s.position < s.size ? static_cast<u64>(s.size - s.position) : 0;
    u64 n = std::min(wanted, left);
    if (n > 0)
        std::memcpy(dest, s.data + s.position, static_cast<size_t>(n));
    s.position += static_cast<i64>(n);
    return static_cast<size_t>(n);
}

int OggMemSeek(void*, i64 offset, int whence)
{
    OggMemoryStream& s = g_OggStream;
    if (offset >= s.size)
        return 0;
    i64 base = whence == SEEK_CUR ? s.position : whence == SEEK_END ? s.size : 0;
    // Offsets come from the stream's own data: keep the sum from overflowing.
    i64 target = offset > s.size - base ? s.size : offset < -base ? 0 : base + offset;
    s.position = std::clamp<i64>(target, 0, s.size);
    return 0;
}

int OggMemClose(void*) { return 0; }

long OggMemTell(void*) { return static_cast<long>(g_OggStream.position); }

int LoadVorbisLibrary(const char* name)
{
    if (g_Vorbis.module)
        return 0;
    plat::Module* module = plat::LoadLibrary(name ? name : VORBIS_LIBRARY_NAME);
    if (!module)
        return 1;
    VorbisApi api{};
    api.module = module;
    bool missing = false;
#define VORBIS_RESOLVE(name)                                                                                           \
    api.name = reinterpret_cast<decltype(api.name)>(plat::GetProcAddress(module, #name));                              \
    missing = missing || !api.name;
    VORBIS_FUNCTIONS(VORBIS_RESOLVE)
#undef VORBIS_RESOLVE
    if (missing) {
        plat::FreeLibrary(module);
        return 2;
    }
    g_Vorbis = api;
    return 0;
}

int UnloadVorbisLibrary()
{
    if (g_Vorbis.module) {
        plat::Module* module = g_Vorbis.module;
        g_Vorbis = {};
        plat::FreeLibrary(module);
    }
    return 0;
}

int DecodeOggToWave(const u8* data, u32 size, u8** image, u32* imageSize)
{
    *image = nullptr;
    *imageSize = 0;
    g_OggStream = {0, size, data};
    if (LoadVorbisLibrary(nullptr) != 0)
        return 0;

    alignas(16) u8 stateBlock[VORBIS_STATE_BYTES] = {};
    auto* state = reinterpret_cast<OggVorbis_File*>(stateBlock);
    ov_callbacks callbacks = {OggMemRead, OggMemSeek, OggMemClose, OggMemTell};
    // The library reads nothing through a null source, so it gets the stream's address.
    if (g_Vorbis.ov_open_callbacks(&g_OggStream, state, nullptr, 0, callbacks) < 0) {
        UnloadVorbisLibrary();
        return 0;
    }
    vorbis_info* info = g_Vorbis.ov_info(state, -1);
    if (!info || info->channels < 1) {
        g_Vorbis.ov_clear(state);
        UnloadVorbisLibrary();
        return 0;
    }
    u32 channels = static_cast<u32>(info->channels);
    u32 rate = static_cast<u32>(info->rate);

    u64 capacity = OggPcmCapacity(g_Vorbis.ov_pcm_total(state, -1), channels, size);
    u8* block = static_cast<u8*>(MemAlloc(static_cast<u32>(WAVE_HEADER_BYTES + capacity)));
    if (!block) {
        g_Vorbis.ov_clear(state);
        UnloadVorbisLibrary();
        return 0;
    }
    u8* pcm = block + WAVE_HEADER_BYTES;
    u64 filled = 0;
    int badRun = 0;
    int streamNumber = -1;
    char chunk[READ_CHUNK];
    while (filled < capacity) {
        // Pieces land in the block itself while a whole one fits; only the last, which may
        // be cut to the block's end, goes through the chunk.
        const bool direct = capacity - filled >= READ_CHUNK;
        char* into = direct ? reinterpret_cast<char*>(pcm + filled) : chunk;
        long n = g_Vorbis.ov_read(state, into, READ_CHUNK, 0, 2, 1, &streamNumber);
        if (n == 0)
            break;
        if (n < 0) {
            if (++badRun >= MAX_BAD_READS)
                break;
            continue;
        }
        badRun = 0;
        u64 take = std::min<u64>(static_cast<u64>(n), capacity - filled);
        if (!direct)
            std::memcpy(pcm + filled, chunk, static_cast<size_t>(take));
        filled += take;
    }
    WriteWaveHeader(block, static_cast<u32>(filled), channels, rate);
    g_Vorbis.ov_clear(state);
    UnloadVorbisLibrary();

    *image = block;
    *imageSize = static_cast<u32>(WAVE_HEADER_BYTES + filled);
    return 1;
}
