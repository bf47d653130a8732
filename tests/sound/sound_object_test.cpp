// Sound objects: play, stop, restart, positions, volume, release.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/sound/null_sound_test.h"
#include "tests/sound/sound_fixtures.h"

namespace {

// HalfSecond gives 4000 frames, which is 8000 bytes.
class SoundObjectTest : public NullSoundTest {
protected:
    // 8000 Hz 16-bit mono, half a second: 16 bytes per millisecond.
    SoundObject* HalfSecond() { return SoundFromImage(CanonicalWave(1, 8000, 16, SinePcm16(1, 8000, 4000, 0.5f))); }
};

TEST_F(SoundObjectTest, StopKeepsThePlaceAndRestartBeginsAgain)
{
    SoundObject* s = HalfSecond();
    ASSERT_NE(s, nullptr);
    PlaySound(s, 0);
    EXPECT_EQ(IsSoundPlaying(s), 1);
    Advance(100);
    StopSound(s);
    EXPECT_EQ(IsSoundPlaying(s), 0);
    Advance(1000);
    // Stopped after 100 ms, so 100 * 16 = 1600, and the 1000 ms while stopped do not count.
    EXPECT_EQ(GetSoundPosition(s), 1600u);
    PlaySound(s, 0);
    Advance(50);
    // 1600 + 50 * 16 = 2400.
    EXPECT_EQ(GetSoundPosition(s), 2400u);
    // Restarting goes back to 0, and 10 ms of play then gives 160.
    RestartSound(s, 0);
    EXPECT_EQ(GetSoundPosition(s), 0u);
    Advance(10);
    EXPECT_EQ(GetSoundPosition(s), 160u);
    SetSoundPosition(s, 4000);
    EXPECT_EQ(GetSoundPosition(s), 4000u);
    ReleaseObject(s);
}

TEST_F(SoundObjectTest, OnceEndsAndLoopingGoesOn)
{
    SoundObject* once = HalfSecond();
    SoundObject* loop = HalfSecond();
    PlaySound(once, 0);
    PlaySound(loop, plat::DSBPLAY_LOOPING);
    // 600 ms is past the 500 ms length. The once sound ends at 0, and the loop wraps to 9600 -
    // 8000 = 1600.
    Advance(600);
    EXPECT_EQ(IsSoundPlaying(once), 0);
    EXPECT_EQ(GetSoundPosition(once), 0u);
    EXPECT_EQ(IsSoundPlaying(loop), 1);
    EXPECT_EQ(GetSoundPosition(loop), 1600u);
    ReleaseObject(once);
    ReleaseObject(loop);
}

TEST_F(SoundObjectTest, VolumeIsClampedAndRoundTrips)
{
    SoundObject* s = HalfSecond();
    // Volumes are clamped to the range -10000 to 0, even at the ends of i32.
    const std::pair<i32, i32> cases[] = {
        {0, 0},
        {-1, -1},
        {-2500, -2500},
        {-10000, -10000},
        {5, 0},
        {-10001, -10000},
        {std::numeric_limits<i32>::min(), -10000},
        {std::numeric_limits<i32>::max(), 0},
    };
    for (auto [set, expected] : cases) {
        SetSoundVolume(s, set);
        EXPECT_EQ(GetSoundVolume(s), expected) << set;
    }
    ReleaseObject(s);
}

TEST(SoundVolume, SettingsMapToAttenuation)
{
    // The settings map linearly, as (v - 1) * 10000, so 0.75 gives -2500. Values below 0 and NaN
    // give -10000, and values above 1 give 0.
    const std::pair<f32, i32> cases[] = {
        {1.0f, 0}, {0.0f, -10000},  {0.5f, -5000},           {0.75f, -2500}, {0.25f, -7500},
        {2.0f, 0}, {-1.0f, -10000}, {std::nanf(""), -10000}, {1e30f, 0},     {-1e30f, -10000},
    };
    for (auto [v, expected] : cases)
        EXPECT_EQ(VolumeFromSetting(v), expected) << v;
}

TEST_F(SoundObjectTest, ReleaseDropsOneReferenceAndFreesAtTheLast)
{
    SoundObject* s = HalfSecond();
    AddRefObject(s);
    AddRefObject(s);
    // ReleaseObject returns the references left after the call.
    EXPECT_EQ(ReleaseObject(s), 2u);
    EXPECT_EQ(s->header.refCount, 2);
    EXPECT_EQ(ReleaseObject(s), 1u);
    EXPECT_EQ(ReleaseObject(s), 0u);  // freed: the sanitizer build checks nothing leaks
}

}  // namespace
