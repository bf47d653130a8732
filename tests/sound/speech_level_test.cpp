// The level meter for lip sync, on known PCM.
#include <gtest/gtest.h>

#include "sound/speech_level.h"
#include "tests/sound/null_sound_test.h"
#include "tests/sound/sound_fixtures.h"

namespace {

// 8000 Hz mono: the window is 8 x 2 x 1 x 32 = 512 bytes of 16-bit sound, 256 of 8-bit.
constexpr u32 RATE = 8000;

Bytes Repeat16(std::initializer_list<i16> pattern, u32 frames)
{
    std::vector<i16> samples;
    while (samples.size() < frames)
        samples.insert(samples.end(), pattern);
    samples.resize(frames);
    return Pcm16(samples);
}

Bytes Repeat8(std::initializer_list<u8> pattern, u32 frames)
{
    Bytes samples;
    while (samples.size() < frames)
        samples.insert(samples.end(), pattern);
    samples.resize(frames);
    return samples;
}

class SpeechLevelTest : public NullSoundTest {
protected:
    // Plays the sound from its start (the clock stands) and measures.
    static int Measure(const Bytes& image, float* level)
    {
        SoundObject* s = SoundFromImage(image);
        if (!s)
            return -1;
        PlaySound(s, 0);
        *level = -1.0f;
        int result = GetSpeechLevel(s, level);
        ReleaseObject(s);
        return result;
    }
};

TEST_F(SpeechLevelTest, KnownPcmMeasuresItsMeanLevelPerByte)
{
    struct Case {
        const char* what;
        Bytes image;
        float level;
    };
    const Case cases[] = {
        {"16-bit full scale", CanonicalWave(1, RATE, 16, Repeat16({32767, -32767}, 4000)), 0.5f},
        {"16-bit half scale", CanonicalWave(1, RATE, 16, Repeat16({16384, -16384}, 4000)), 16384.0f / 32767 / 2},
        {"16-bit silence", CanonicalWave(1, RATE, 16, Repeat16({0}, 4000)), 0.0f},
        {"16-bit stereo, one side loud", CanonicalWave(2, RATE, 16, Repeat16({32767, 0}, 8000)), 0.25f},
        {"8-bit silence", CanonicalWave(1, RATE, 8, Repeat8({128}, 4000)), 0.0f},
        {"8-bit full scale", CanonicalWave(1, RATE, 8, Repeat8({1, 255}, 4000)), 1.0f},
    };
    for (const Case& c : cases) {
        float level;
        EXPECT_EQ(Measure(c.image, &level), 1) << c.what;
        EXPECT_NEAR(level, c.level, 1e-4) << c.what;
    }
}

TEST_F(SpeechLevelTest, TheWindowStartsAtTheWriteCursor)
{
    // Loud only in the 10 ms the write cursor runs ahead: nothing of it is measured.
    std::vector<i16> samples(4000, 0);
    for (int i = 0; i < 80; ++i)
        samples[i] = 32767;
    float level;
    EXPECT_EQ(Measure(CanonicalWave(1, RATE, 16, Pcm16(samples)), &level), 1);
    EXPECT_EQ(level, 0.0f);
}

TEST_F(SpeechLevelTest, StoppedSoundsAndWindowsPastTheEndMeasureNothing)
{
    Bytes loud = Repeat16({32767, -32767}, 4000);  // 8000 bytes
    SoundObject* s = SoundFromImage(CanonicalWave(1, RATE, 16, loud));
    float level = -1.0f;
    EXPECT_EQ(GetSpeechLevel(s, &level), 0);
    EXPECT_EQ(level, 0.0f);

    PlaySound(s, plat::DSBPLAY_LOOPING);
    SetSoundPosition(s, 8000 - 512);
    EXPECT_EQ(GetSpeechLevel(s, &level), 1);
    SetSoundPosition(s, 8000 - 510);
    level = -1.0f;
    EXPECT_EQ(GetSpeechLevel(s, &level), 0);  // no window across the end, looping or not
    EXPECT_EQ(level, 0.0f);
    ReleaseObject(s);

    // Shorter than the window.
    EXPECT_EQ(Measure(CanonicalWave(1, RATE, 16, Repeat16({32767}, 200)), &level), 0);
    EXPECT_EQ(level, 0.0f);
    // A rate below 1000 Hz has a window of no bytes.
    EXPECT_EQ(Measure(CanonicalWave(1, 500, 16, Repeat16({32767}, 2000)), &level), 0);
}

TEST(SpeechLevelWithoutDevice, MeasuresNothing)
{
    ASSERT_EQ(g_DirectSound, nullptr);
    SoundObject sound = {};
    float level = -1.0f;
    EXPECT_EQ(GetSpeechLevel(&sound, &level), 0);
    EXPECT_EQ(level, 0.0f);
}

}  // namespace
