// Ogg Vorbis decoding through the library loaded by name, into a wave image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "sound/ogg_decode.h"
#include "sound/wave_file.h"
#include "tests/sound/null_sound_test.h"
#include "tests/sound/sound_fixtures.h"

namespace {

// Little-endian read of up to four bytes for the header fields: bytes 0x10, 0, 0, 0 give 16.
u32 ReadLe(const u8* p, int bytes)
{
    u32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= u32{p[i]} << (8 * i);
    return v;
}

struct Decoded {
    int result = 0;
    Bytes image;
};

// The outputs are seeded with non-null values so a failing decode must reset both to null and 0;
// on success the image is copied and freed here with MemFree.
Decoded Decode(const Bytes& ogg)
{
    u8* image = reinterpret_cast<u8*>(1);
    u32 size = 7;
    Decoded d;
    d.result = DecodeOggToWave(ogg.data(), static_cast<u32>(ogg.size()), &image, &size);
    if (d.result == 1) {
        d.image.assign(image, image + size);
        MemFree(image);
    } else {
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(size, 0u);
    }
    return d;
}

TEST(OggDecode, OneSecondOfStereoGivesACanonicalWaveOfTheDecodersOutput)
{
    Bytes ogg = EncodeOgg(2, 44100, 44100, 0.5f);
    Decoded d = Decode(ogg);
    ASSERT_EQ(d.result, 1);
    // A 44-byte header plus 44100 frames of 2 channels at 2 bytes, 176400, gives 176444; the RIFF
    // size at byte 4 is the total less 8, 176436.
    ASSERT_EQ(d.image.size(), 176444u);
    const u8* h = d.image.data();
    EXPECT_EQ(std::memcmp(h, "RIFF", 4), 0);
    EXPECT_EQ(ReadLe(h + 4, 4), 176436u);
    EXPECT_EQ(std::memcmp(h + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(ReadLe(h + 16, 4), 16u);
    EXPECT_EQ(ReadLe(h + 20, 2), 1u);
    EXPECT_EQ(ReadLe(h + 22, 2), 2u);
    EXPECT_EQ(ReadLe(h + 24, 4), 44100u);
    EXPECT_EQ(ReadLe(h + 28, 4), 176400u);
    EXPECT_EQ(ReadLe(h + 32, 2), 4u);
    EXPECT_EQ(ReadLe(h + 34, 2), 16u);
    EXPECT_EQ(std::memcmp(h + 36, "data", 4), 0);
    EXPECT_EQ(ReadLe(h + 40, 4), 176400u);
    // The samples after the header must equal the reference decoder's output byte for byte.
    EXPECT_EQ(Bytes(d.image.begin() + 44, d.image.end()), ReferenceDecode(ogg));
}

TEST(OggDecode, MonoHasTwoByteFrames)
{
    Bytes ogg = EncodeOgg(1, 22050, 5000, 0.3f);
    Decoded d = Decode(ogg);
    ASSERT_EQ(d.result, 1);
    const u8* h = d.image.data();
    EXPECT_EQ(ReadLe(h + 22, 2), 1u);
    // Mono at 22050 Hz gives a byte rate of 22050 x 2 = 44100, and 5000 frames give 10000 data
    // bytes.
    EXPECT_EQ(ReadLe(h + 28, 4), 44100u);
    EXPECT_EQ(ReadLe(h + 32, 2), 2u);
    EXPECT_EQ(ReadLe(h + 40, 4), 10000u);
    EXPECT_EQ(Bytes(d.image.begin() + 44, d.image.end()), ReferenceDecode(ogg));
}

TEST(OggDecode, HighlyCompressibleSoundIsNotCut)
{
    // Twenty seconds of silence compress far beyond 24 to 1.
    Bytes ogg = EncodeOgg(1, 22050, 22050 * 20, 0.0f);
    // Confirms the file is under a 24th of its PCM size, so an output sized at 24 times the file
    // would cut the sound; all 20 seconds must still come out.
    ASSERT_LT(ogg.size() * 24, 22050u * 20 * 2);
    Decoded d = Decode(ogg);
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.image.size(), 44u + 22050 * 20 * 2);
}

// The block follows the stream's length, but a length the file cannot carry (it comes from
// the last page's granule position) is held to 2048 frames per file byte and to one buffer.
TEST(OggDecode, PcmBlockSize)
{
    struct Case {
        i64 frames;
        u32 channels, fileSize;
        u64 bytes;
    };
    // Worked values: 44100 frames x 2 channels x 2 bytes = 176400; with no length, 24 x 1000 =
    // 24000; a damaged length over 200 bytes gives 200 x 2048 frames x 4 bytes = 1638400; zero
    // channels give 0.
    const Case cases[] = {
        {44100, 2, 20000, 176400},             // the stream's own length
        {441000, 1, 3000, 882000},             // far beyond 24 x the file: kept
        {-1, 2, 1000, 24000},                  // no length told: 24 x the file size
        {-1, 1, 100000000, 0x0FFFFFFC},        // ... within one buffer
        {1LL << 40, 2, 200, 200u * 2048 * 4},  // a damaged length: what 200 bytes can carry
        {1LL << 40, 2, 1u << 30, 0x0FFFFFFC},  // one buffer at most, whole frames
        {1000, 0, 500, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OggPcmCapacity(c.frames, c.channels, c.fileSize), c.bytes) << c.frames << " frames";
}

TEST(OggDecode, StreamsTheLibraryRefusesFailWithNothingKept)
{
    Bytes ogg = EncodeOgg(1, 8000, 800, 0.5f);
    Bytes notVorbis = {'O', 'g', 'g', 'S', 0, 2, 0, 0};
    notVorbis.resize(200, 0x5A);
    // Refused inputs: nothing, three bytes, a page that opens with the capture pattern OggS but
    // carries only filler, and the first 100 bytes of a valid file; Decode itself checks that the
    // outputs were cleared.
    for (const Bytes& bad : {Bytes{}, Bytes{'O', 'g', 'g'}, notVorbis, Bytes(ogg.begin(), ogg.begin() + 100)})
        EXPECT_EQ(Decode(bad).result, 0);
}

TEST(OggDecode, LibraryCodes)
{
    // Codes as exercised: 1 when the library is not found, 2 when it loads without the decoder's
    // functions, 0 otherwise; a null name returns 0 and leaves a library loaded, which the next
    // call shows, and unloading returns 0 even twice.
    EXPECT_EQ(LoadVorbisLibrary("libaldervale-no-such-library.so"), 1);
    EXPECT_EQ(LoadVorbisLibrary("libm.so.6"), 2);  // loads, but has none of the decoder's functions
    EXPECT_EQ(LoadVorbisLibrary(nullptr), 0);
    EXPECT_EQ(LoadVorbisLibrary("libaldervale-no-such-library.so"), 0);  // already loaded: nothing done
    EXPECT_EQ(UnloadVorbisLibrary(), 0);
    EXPECT_EQ(UnloadVorbisLibrary(), 0);
    EXPECT_EQ(LoadVorbisLibrary(VORBIS_LIBRARY_NAME), 0);
    EXPECT_EQ(UnloadVorbisLibrary(), 0);
}

TEST(OggDecode, MemoryStreamCallbacks)
{
    const u8 data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The stream starts at position 0 over the ten bytes of data.
    g_OggStream = {0, 10, data};
    u8 out[16] = {};
    // Reads return bytes, not elements: size 2 times count 3 gives 6 bytes, values 0 to 5; the
    // next read asks 16 but only 4 remain.
    EXPECT_EQ(OggMemRead(out, 2, 3, nullptr), 6u);
    EXPECT_EQ(out[5], 5);
    EXPECT_EQ(OggMemRead(out, 1, 16, nullptr), 4u);  // the rest
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(OggMemTell(nullptr), 10);
    EXPECT_EQ(OggMemRead(out, 1, 1, nullptr), 0u);

    struct Case {
        i64 from, offset;
        int whence;
        i64 to;
    };
    // Results are held to 0 through the size: from 5, -7 relative gives 0 and 9 relative gives 10,
    // and an offset of INT64_MIN from the end gives 0.
    const Case cases[] = {
        {5, 0, SEEK_END, 10},
        {5, 3, SEEK_SET, 3},
        {5, 2, SEEK_CUR, 7},
        {5, -7, SEEK_CUR, 0},
        {5, -3, SEEK_END, 7},
        {5, -20, SEEK_SET, 0},
        {5, INT64_MIN, SEEK_END, 0},
        {5, 9, SEEK_CUR, 10},
        // An offset not below the size moves nothing, whatever the origin.
        {5, 10, SEEK_SET, 5},
        {5, 20, SEEK_SET, 5},
        {5, 10, SEEK_CUR, 5},
        {5, INT64_MAX, SEEK_CUR, 5},
        {5, 10, SEEK_END, 5},
    };
    for (const Case& c : cases) {
        g_OggStream.position = c.from;
        EXPECT_EQ(OggMemSeek(nullptr, c.offset, c.whence), 0);
        EXPECT_EQ(g_OggStream.position, c.to) << c.offset << " from " << c.whence;
    }
    // Cleared so the stream no longer points at this test's stack array.
    g_OggStream = {};
    EXPECT_EQ(OggMemClose(nullptr), 0);
}

class OggSoundTest : public NullSoundTest {};

TEST_F(OggSoundTest, OggFilesBecomeBuffersOfTheirPcm)
{
    Bytes ogg = EncodeOgg(2, 8000, 4000, 0.5f);
    Bytes expected = ReferenceDecode(ogg);
    plat::SoundBuffer* buffer = CreateSoundBufferFromMemory(ogg.data(), static_cast<u32>(ogg.size()));
    ASSERT_NE(buffer, nullptr);
    plat::SoundBufferCaps caps = {};
    plat::WaveFormatEx format = {};
    buffer->GetCaps(&caps);
    buffer->GetFormat(&format);
    // The buffer's size and bytes equal the reference decode of the same file, and the format
    // keeps its two channels and 8000 Hz.
    EXPECT_EQ(caps.bufferBytes, expected.size());
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.samplesPerSec, 8000u);
    EXPECT_EQ(BufferBytes(buffer), expected);
    buffer->Release();
}

}  // namespace
