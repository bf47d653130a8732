/*
 * Builds wave, PCM and Ogg test data in memory and wraps the engine's buffer and sound-object
 * calls for the sound tests. WaveWriter collects chunk records (tag, little-endian size, body,
 * pad) in one byte vector, and Image puts the RIFF/WAVE header around them. CanonicalWave chains
 * FormatBody and two chunks. ReferenceDecode reads an Ogg stream through libvorbisfile with a read
 * callback over a byte vector. WriteTempFile stores files in one per-process folder that is made
 * on its first call and removed, with its contents, when the process exits.
 */
#include "tests/sound/sound_fixtures.h"

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "core/memory.h"
#include "sound/sound_device.h"
#include "tools/gamedata/audio_files.h"

namespace {

// Writes the low `bytes` bytes of value, lowest first; for example 0x12345678 with 2 gives 0x78,
// 0x34.
void PutLe(Bytes& out, u32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<u8>(value >> (8 * i)));
}

// Copies exactly four characters and no terminator, so tag must have at least four.
void PutTag(Bytes& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<u8>(tag[i]));
}

}  // namespace

WaveWriter& WaveWriter::Chunk(const char* tag, const Bytes& body)
{
    return ChunkClaiming(tag, static_cast<u32>(body.size()), body);
}

// Appends tag, the claimed size and then the body. The pad byte is added only for an odd body
// whose size is claimed truthfully, so a chunk with a false size stays byte for byte as given. For
// example, a 5-byte body claimed as 5 adds 4 + 4 + 5 + 1 = 14 bytes.
WaveWriter& WaveWriter::ChunkClaiming(const char* tag, u32 claimed, const Bytes& body)
{
    PutTag(chunks_, tag);
    PutLe(chunks_, claimed, 4);
    chunks_.insert(chunks_.end(), body.begin(), body.end());
    if (body.size() % 2 == 1 && claimed == body.size())
        chunks_.push_back(0);
    return *this;
}

Bytes WaveWriter::Image() const
{
    Bytes out;
    PutTag(out, "RIFF");
    // The RIFF size counts "WAVE" plus the chunks, not the first 8 bytes. With 16 PCM bytes the
    // chunks take 24 + 24 = 48 bytes, the field says 52 and the image is 60 bytes, the 44-byte
    // canonical header plus 16.
    PutLe(out, static_cast<u32>(chunks_.size() + 4), 4);
    PutTag(out, "WAVE");
    out.insert(out.end(), chunks_.begin(), chunks_.end());
    return out;
}

// Block size is channels * bits / 8 and the byte rate is rate * block; for example stereo 16-bit
// at 22050 Hz gives 4 and 88200.
Bytes FormatBody(u16 channels, u32 rate, u16 bits, u16 tag)
{
    Bytes body;
    u16 block = static_cast<u16>(channels * bits / 8);
    PutLe(body, tag, 2);
    PutLe(body, channels, 2);
    PutLe(body, rate, 4);
    PutLe(body, rate * block, 4);
    PutLe(body, block, 2);
    PutLe(body, bits, 2);
    return body;
}

Bytes CanonicalWave(u16 channels, u32 rate, u16 bits, const Bytes& pcm)
{
    return WaveWriter().Chunk("fmt ", FormatBody(channels, rate, bits)).Chunk("data", pcm).Image();
}

// The cast to u16 writes negative samples in two's complement, so -2 becomes FE FF.
Bytes Pcm16(const std::vector<i16>& samples)
{
    Bytes out;
    for (i16 s : samples)
        PutLe(out, static_cast<u16>(s), 2);
    return out;
}

// A 440 Hz sine truncated toward zero, with the same sample repeated in each channel, giving
// frames * channels * 2 bytes.
Bytes SinePcm16(u16 channels, u32 rate, u32 frames, float amplitude)
{
    std::vector<i16> samples;
    for (u32 i = 0; i < frames; ++i) {
        double v = std::sin(2.0 * std::numbers::pi * 440.0 * i / rate) * amplitude * 32767.0;
        for (u16 c = 0; c < channels; ++c)
            samples.push_back(static_cast<i16>(v));
    }
    return Pcm16(samples);
}

Bytes EncodeOgg(u16 channels, u32 rate, u32 frames, float amplitude)
{
    // The data builder's encoder, on the same tone as 16-bit samples.
    std::vector<i16> samples;
    samples.reserve(static_cast<size_t>(frames) * channels);
    for (u32 i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const auto v = static_cast<i16>(std::sin(2.0 * std::numbers::pi * 440.0 * t) * amplitude * 32767.0);
        for (u16 c = 0; c < channels; ++c)
            samples.push_back(v);
    }
    return gamedata::EncodeOgg(samples, channels, static_cast<int>(rate), 0.1f, 1234);
}

namespace {

// The read position of libvorbisfile's read callback within a byte vector.
struct Source {
    const Bytes* bytes;
    size_t position;
};

// Copies size * count bytes, or fewer near the end, and returns the byte count; it returns 0 once
// the vector is used up, which ends decoding.
size_t ReadSource(void* dest, size_t size, size_t count, void* source)
{
    auto* s = static_cast<Source*>(source);
    size_t n = std::min(size * count, s->bytes->size() - s->position);
    std::memcpy(dest, s->bytes->data() + s->position, n);
    s->position += n;
    return n;
}

}  // namespace

Bytes ReferenceDecode(const Bytes& ogg, int* channels, long* rate)
{
    Source source{&ogg, 0};
    OggVorbis_File file;
    // With no seek or tell callback, libvorbisfile reads the stream forward only, as unseekable.
    ov_callbacks callbacks = {ReadSource, nullptr, nullptr, nullptr};
    // On failure the result is empty and channels and rate are left as they were.
    if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) < 0)
        return {};
    vorbis_info* info = ov_info(&file, -1);
    if (channels)
        *channels = info->channels;
    if (rate)
        *rate = info->rate;
    Bytes pcm;
    char chunk[4096];
    int stream = -1;
    long n;
    // The arguments ask for little-endian (0), 2-byte, signed (1) samples. Negative returns are
    // skipped and reading goes on until ov_read gives 0.
    while ((n = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &stream)) != 0)
        if (n > 0)
            pcm.insert(pcm.end(), chunk, chunk + n);
    ov_clear(&file);
    return pcm;
}

plat::SoundBuffer* MakeBuffer(plat::SoundDevice* device, u32 bytes, const plat::WaveFormatEx& format)
{
    // Asks only for volume control, the given size and the given format.
    plat::SoundBufferDesc desc = {plat::DSBCAPS_CTRLVOLUME, bytes, &format};
    plat::SoundBuffer* buffer = nullptr;
    return SUCCEEDED(device->CreateSoundBuffer(&desc, &buffer)) ? buffer : nullptr;
}

u32 PlayCursor(plat::SoundBuffer* buffer)
{
    u32 play = 0;
    // Only the play cursor is requested; the write cursor pointer is null.
    buffer->GetCurrentPosition(&play, nullptr);
    return play;
}

u32 BufferStatus(plat::SoundBuffer* buffer)
{
    u32 status = 0;
    buffer->GetStatus(&status);
    return status;
}

Bytes BufferBytes(plat::SoundBuffer* buffer)
{
    plat::SoundBufferCaps caps = {};
    buffer->GetCaps(&caps);
    void* p1;
    void* p2;
    u32 n1, n2;
    // A failed lock gives an empty result.
    if (FAILED(buffer->Lock(0, caps.bufferBytes, &p1, &n1, &p2, &n2, 0)))
        return {};
    // Copies only the first locked part, which holds every byte when the lock starts at 0 over the
    // whole size.
    Bytes out(static_cast<u8*>(p1), static_cast<u8*>(p1) + n1);
    buffer->Unlock(p1, n1, p2, n2);
    return out;
}

SoundObject* SoundFromImage(Bytes image)
{
    // Reads from this function's own copy of the image.
    plat::SoundBuffer* buffer = CreateSoundBufferFromMemory(image.data(), static_cast<u32>(image.size()));
    if (!buffer)
        return nullptr;
    auto* sound = MemAllocRecord<SoundObject>();
    InitObjectHeader(sound, OBJ_SOUND);
    sound->buffer = buffer;
    return sound;
}

namespace {

// The test process's own folder for sound files, gone when the process ends.
struct TempFolder {
    std::filesystem::path path;
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "aldervale_sound_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place. If it fails, path stays empty and WriteTempFile
        // writes under the bare name.
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

std::string WriteTempFile(const std::string& name, const Bytes& bytes)
{
    // Made on the first call and destroyed at process exit, when its destructor removes the folder
    // and its files.
    static TempFolder folder;
    auto path = (folder.path / name).string();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // path is returned; write errors are not reported.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}
