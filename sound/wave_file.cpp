#include "sound/wave_file.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_reader.h"

namespace {

bool IsTag(const u8* bytes, const char* tag) { return bytes && std::memcmp(bytes, tag, 4) == 0; }

}  // namespace

bool ParseWaveImage(const u8* data, u32 size, WaveImage* out)
{
    *out = {};
    ByteReader in(data, size);
    const u8* riff = in.bytes(4);
    in.u32v();  // the RIFF size is often wrong; the image's own length counts
    const u8* wave = in.bytes(4);
    if (!in.ok() || !IsTag(riff, "RIFF") || !IsTag(wave, "WAVE"))
        return false;

    bool haveFormat = false;
    bool haveData = false;
    while (!(haveFormat && haveData) && in.left() >= 8) {
        const u8* tag = in.bytes(4);
        u32 chunkSize = in.u32v();
        size_t bodyStart = in.pos();
        if (!haveFormat && IsTag(tag, "fmt ")) {
            if (chunkSize < 16 || in.left() < 16)
                return false;
            plat::WaveFormatEx& f = out->format;
            f.formatTag = in.u16v();
            f.channels = in.u16v();
            f.samplesPerSec = in.u32v();
            f.avgBytesPerSec = in.u32v();
            f.blockAlign = in.u16v();
            f.bitsPerSample = in.u16v();
            haveFormat = true;
        } else if (!haveData && IsTag(tag, "data")) {
            // A data size larger than the file keeps the bytes that are there.
            out->samples = in.here();
            out->length = static_cast<u32>(std::min<size_t>(chunkSize, in.left()));
            haveData = true;
        }
        // Chunks are padded to an even length; a chunk running past the end ends the walk.
        u64 next = u64{bodyStart} + chunkSize + (chunkSize & 1);
        if (next > size)
            break;
        in.seek(static_cast<size_t>(next));
    }
    if (!haveFormat || !haveData || out->length == 0) {
        *out = {};
        return false;
    }
    return true;
}
