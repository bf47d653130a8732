// Damaged sound files: every prefix and random mutations of a valid WAV and Ogg file load
// cleanly or not at all (the sanitizer build watches for overruns and leaks).
#include <gtest/gtest.h>

#include <random>

#include "tests/sound/null_sound_test.h"
#include "tests/sound/sound_fixtures.h"

namespace {

class BadSoundInputTest : public NullSoundTest {
protected:
    // Loads a copy (the loader unscrambles in place); the buffer's size, or 0 for no buffer.
    static u32 LoadedBytes(const Bytes& image)
    {
        Bytes copy = image;
        plat::SoundBuffer* buffer = CreateSoundBufferFromMemory(copy.data(), static_cast<u32>(copy.size()));
        if (!buffer)
            return 0;
        plat::SoundBufferCaps caps = {};
        buffer->GetCaps(&caps);
        buffer->Release();
        return caps.bufferBytes;
    }
    static Bytes Mutate(Bytes image, std::mt19937& random)
    {
        int flips = std::uniform_int_distribution<int>(1, 8)(random);
        for (int i = 0; i < flips; ++i) {
            size_t at = std::uniform_int_distribution<size_t>(0, image.size() - 1)(random);
            image[at] = static_cast<u8>(random());
        }
        return image;
    }
};

TEST_F(BadSoundInputTest, EveryPrefixOfAWaveFile)
{
    Bytes pcm = SinePcm16(1, 8000, 40, 0.5f);
    Bytes wave =
        WaveWriter().Chunk("LIST", {'a', 'b', 'c'}).Chunk("fmt ", FormatBody(1, 8000, 16)).Chunk("data", pcm).Image();
    size_t samplesAt = wave.size() - pcm.size();
    for (size_t n = 0; n <= wave.size(); ++n) {
        // A buffer needs at least the device's 4 bytes of the samples that are present.
        u32 expected = n >= samplesAt + plat::DSBSIZE_MIN ? static_cast<u32>(n - samplesAt) : 0;
        EXPECT_EQ(LoadedBytes(Bytes(wave.begin(), wave.begin() + n)), expected) << n;
    }
}

TEST_F(BadSoundInputTest, EveryPrefixOfAnOggFile)
{
    Bytes ogg = EncodeOgg(1, 8000, 2000, 0.5f);
    u32 full = LoadedBytes(ogg);
    ASSERT_EQ(full, 4000u);
    for (size_t n = 0; n < ogg.size(); ++n)
        EXPECT_LE(LoadedBytes(Bytes(ogg.begin(), ogg.begin() + n)), full) << n;
}

TEST_F(BadSoundInputTest, RandomMutationsOfWaveAndOggFiles)
{
    std::mt19937 random(20240611);
    Bytes wave = CanonicalWave(2, 22050, 16, SinePcm16(2, 22050, 200, 0.5f));
    for (int i = 0; i < 2000; ++i)
        LoadedBytes(Mutate(wave, random));
    Bytes ogg = EncodeOgg(2, 11025, 3000, 0.5f);
    for (int i = 0; i < 300; ++i)
        LoadedBytes(Mutate(ogg, random));
}

}  // namespace
