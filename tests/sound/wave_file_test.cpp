// Wave images: chunk walking, the canonical layout, and the images that must not load.
#include <gtest/gtest.h>

#include <cstring>

#include "sound/wave_file.h"
#include "tests/sound/null_sound_test.h"
#include "tests/sound/sound_fixtures.h"
#include "tools/pack/pack_writer.h"
#include "tools/pack/scramble.h"

namespace {

// 8 samples, 16 bytes, including both i16 extremes.
const Bytes PCM = Pcm16({1, -2, 300, -400, 5000, -6000, 32767, -32768});

TEST(WaveFile, CanonicalFileGivesItsFormatAndDataChunk)
{
    Bytes image = CanonicalWave(2, 22050, 16, PCM);
    // 44 = 12 for the RIFF header + 24 for the format chunk + 8 for the data chunk header.
    ASSERT_EQ(image.size(), 44 + PCM.size());
    WaveImage wave;
    ASSERT_TRUE(ParseWaveImage(image.data(), static_cast<u32>(image.size()), &wave));
    EXPECT_EQ(wave.format.formatTag, 1);
    EXPECT_EQ(wave.format.channels, 2);
    EXPECT_EQ(wave.format.samplesPerSec, 22050u);
    EXPECT_EQ(wave.format.avgBytesPerSec, 88200u);
    EXPECT_EQ(wave.format.blockAlign, 4);
    EXPECT_EQ(wave.format.bitsPerSample, 16);
    // The samples point into the image itself, right after the 44-byte header.
    EXPECT_EQ(wave.samples, image.data() + 44);
    EXPECT_EQ(wave.length, PCM.size());
}

// Every case is mono 8000 Hz 16-bit, so each must report block align 2.
TEST(WaveFile, ChunksInAnyOrderAndOfAnySizeAreWalked)
{
    Bytes fmt = FormatBody(1, 8000, 16);
    Bytes fmt18 = fmt;
    fmt18.insert(fmt18.end(), {0, 0});  // a format body with its extra-size word
    // Odd bodies get a pad byte from Chunk, which the walker must step over.
    Bytes odd = {'x', 'y', 'z'};
    Bytes pcmOdd = {1, 2, 3, 4, 5};
    // A data size larger than the file: the bytes that are there count.
    Bytes lying = WaveWriter().Chunk("fmt ", fmt).ChunkClaiming("data", 1000, PCM).Image();
    // A "fmt " inside another chunk's body must not be taken for the real one.
    Bytes decoy = {'f', 'm', 't', ' ', 16, 0, 0, 0, 9, 9, 9, 9};
    struct Case {
        const char* what;
        Bytes image;
        Bytes samples;
    };
    // In the odd-data case, length must be 5 with the pad excluded. In the lying case,
    // ChunkClaiming adds no pad and only the 16 bytes present count.
    const Case cases[] = {
        {"list chunk first", WaveWriter().Chunk("LIST", odd).Chunk("fmt ", fmt).Chunk("data", PCM).Image(), PCM},
        {"18-byte format", WaveWriter().Chunk("fmt ", fmt18).Chunk("fact", {8, 0, 0, 0}).Chunk("data", PCM).Image(),
         PCM},
        {"data before format", WaveWriter().Chunk("data", PCM).Chunk("fmt ", fmt).Image(), PCM},
        {"odd data with pad", WaveWriter().Chunk("fmt ", fmt).Chunk("data", pcmOdd).Chunk("LIST", odd).Image(), pcmOdd},
        {"decoy tag", WaveWriter().Chunk("junk", decoy).Chunk("fmt ", fmt).Chunk("data", PCM).Image(), PCM},
        {"lying data size", lying, PCM},
    };
    for (const Case& c : cases) {
        WaveImage wave;
        ASSERT_TRUE(ParseWaveImage(c.image.data(), static_cast<u32>(c.image.size()), &wave)) << c.what;
        EXPECT_EQ(wave.format.samplesPerSec, 8000u) << c.what;
        EXPECT_EQ(wave.format.blockAlign, 2) << c.what;
        EXPECT_EQ(Bytes(wave.samples, wave.samples + wave.length), c.samples) << c.what;
    }
}

TEST(WaveFile, ImagesWithoutFormatOrSamplesAreRefused)
{
    Bytes fmt = FormatBody(1, 8000, 16);
    Bytes canonical = CanonicalWave(1, 8000, 16, PCM);
    Bytes lowerRiff = canonical;
    // The RIFF tag is matched case-sensitively.
    std::memcpy(lowerRiff.data(), "riff", 4);
    Bytes noWave = canonical;
    std::memcpy(noWave.data() + 8, "WAVX", 4);
    Bytes fmtAtEnd = WaveWriter().Chunk("data", PCM).Image();
    // Three bytes of a tag at the very end, with no size field after them.
    fmtAtEnd.insert(fmtAtEnd.end(), {'f', 'm', 't'});
    struct Case {
        const char* what;
        Bytes image;
    };
    // The cases are a format body of 14 bytes, one that claims 16 with only 10 present, data of
    // zero bytes, and data that claims 100 with none present.
    const Case cases[] = {
        {"empty", {}},
        {"header only", Bytes(canonical.begin(), canonical.begin() + 12)},
        {"lower-case riff", lowerRiff},
        {"no WAVE", noWave},
        {"no format", WaveWriter().Chunk("data", PCM).Image()},
        {"format tag in the last bytes", fmtAtEnd},
        {"short format", WaveWriter().Chunk("fmt ", Bytes(fmt.begin(), fmt.begin() + 14)).Chunk("data", PCM).Image()},
        {"format cut off", WaveWriter().ChunkClaiming("fmt ", 16, Bytes(fmt.begin(), fmt.begin() + 10)).Image()},
        {"no data", WaveWriter().Chunk("fmt ", fmt).Image()},
        {"empty data", WaveWriter().Chunk("fmt ", fmt).Chunk("data", {}).Image()},
        {"data size over nothing", WaveWriter().Chunk("fmt ", fmt).ChunkClaiming("data", 100, {}).Image()},
    };
    for (const Case& c : cases) {
        WaveImage wave;
        EXPECT_FALSE(ParseWaveImage(c.image.data(), static_cast<u32>(c.image.size()), &wave)) << c.what;
        // Every refused image must leave length at 0.
        EXPECT_EQ(wave.length, 0u) << c.what;
    }
}

class WaveBufferTest : public NullSoundTest {};

TEST_F(WaveBufferTest, BufferHoldsExactlyTheSamples)
{
    Bytes image = CanonicalWave(2, 44100, 16, PCM);
    plat::SoundBuffer* buffer = CreateSoundBufferFromMemory(image.data(), static_cast<u32>(image.size()));
    ASSERT_NE(buffer, nullptr);
    // The buffer holds only the PCM bytes, with no header.
    EXPECT_EQ(BufferBytes(buffer), PCM);
    plat::SoundBufferCaps caps = {};
    buffer->GetCaps(&caps);
    // The exact caps flags the buffer reports are pinned.
    EXPECT_EQ(caps.flags, 0x580E0u);
    buffer->Release();
}

TEST_F(WaveBufferTest, FormatsTheDeviceRefusesGiveNoBuffer)
{
    // A 24-bit format, a 32-bit format under tag 3, six channels, and tag 0x55 each give no
    // buffer.
    for (Bytes fmt : {FormatBody(1, 8000, 24), FormatBody(1, 8000, 32, 3), FormatBody(6, 8000, 16),
                      FormatBody(1, 8000, 16, 0x55)}) {
        Bytes image = WaveWriter().Chunk("fmt ", fmt).Chunk("data", PCM).Image();
        EXPECT_EQ(CreateSoundBufferFromMemory(image.data(), static_cast<u32>(image.size())), nullptr);
    }
}

TEST_F(WaveBufferTest, CreateSoundReadsTheFileAndGivesAStoppedSoundAtFullVolume)
{
    std::string path = WriteTempFile("tone.wav", CanonicalWave(1, 8000, 16, SinePcm16(1, 8000, 800, 0.5f)));
    // A non-null start value shows that CreateSound sets the result itself; it returns 0 here.
    SoundObject* sound = reinterpret_cast<SoundObject*>(1);
    EXPECT_EQ(CreateSound(&sound, path.c_str()), 0);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->header.type, OBJ_SOUND);
    EXPECT_EQ(sound->header.refCount, 1);
    EXPECT_EQ(sound->header.name[0], '\0');
    EXPECT_EQ(IsSoundPlaying(sound), 0);
    EXPECT_EQ(GetSoundPosition(sound), 0u);
    EXPECT_EQ(GetSoundVolume(sound), 0);
    EXPECT_EQ(BufferBytes(sound->buffer), SinePcm16(1, 8000, 800, 0.5f));
    EXPECT_EQ(ReleaseObject(sound), 0u);

    // An empty path and a missing file both give null.
    for (const char* missing : {"", "/nonexistent/tone.wav"}) {
        sound = reinterpret_cast<SoundObject*>(1);
        CreateSound(&sound, missing);
        EXPECT_EQ(sound, nullptr) << missing;
    }
}

TEST_F(WaveBufferTest, SoundsLoadFromLooseScrambledAndArchivedFiles)
{
    Bytes wave = CanonicalWave(1, 8000, 16, SinePcm16(1, 8000, 800, 0.5f));
    Bytes ogg = EncodeOgg(1, 8000, 800, 0.5f);
    Bytes scrambledWave = wave;
    Bytes scrambledOgg = ogg;
    ASSERT_TRUE(ScrambleData(scrambledWave.data(), scrambledWave.size()));
    ASSERT_TRUE(ScrambleData(scrambledOgg.data(), scrambledOgg.size()));
    Bytes archive;
    ASSERT_TRUE(BuildPackArchive({{"a.wav", scrambledWave}, {"b.ogg", scrambledOgg}}, &archive));
    std::string folder = WriteTempFile("se.dat", archive);
    folder.resize(folder.size() - 4);  // ".../se" names the archive ".../se.dat"

    // Each source holds 800 mono 16-bit frames, so every buffer must be 1600 bytes, the Ogg ones
    // after decoding included.
    const std::pair<std::string, u32> cases[] = {
        {WriteTempFile("plain.wav", wave), 1600},
        {WriteTempFile("scrambled.wav", scrambledWave), 1600},
        {WriteTempFile("scrambled.ogg", scrambledOgg), 1600},
        {folder + "/a.wav", 1600},
        {folder + "/b.ogg", 1600},
    };
    for (const auto& [path, bytes] : cases) {
        SoundObject* sound = nullptr;
        CreateSound(&sound, path.c_str());
        ASSERT_NE(sound, nullptr) << path;
        plat::SoundBufferCaps caps = {};
        sound->buffer->GetCaps(&caps);
        EXPECT_EQ(caps.bufferBytes, bytes) << path;
        ReleaseObject(sound);
    }
}

// Without the null-device fixture, both the memory path and the file path give no sound.
TEST(WaveBufferWithoutDevice, NoDeviceGivesNoSound)
{
    Bytes image = CanonicalWave(1, 8000, 16, PCM);
    ASSERT_EQ(g_DirectSound, nullptr);
    EXPECT_EQ(CreateSoundBufferFromMemory(image.data(), static_cast<u32>(image.size())), nullptr);
    std::string path = WriteTempFile("nodevice.wav", image);
    SoundObject* sound = reinterpret_cast<SoundObject*>(1);
    CreateSound(&sound, path.c_str());
    EXPECT_EQ(sound, nullptr);
}

}  // namespace
