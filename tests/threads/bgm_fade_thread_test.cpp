// The music fade thread against the main thread's sound work, under ThreadSanitizer: the
// scenario's own music statements ("BGM=", "BGMFEAD") and the adventure frame's poll, on
// OpenAL Soft's null output over the demo data's Ogg music. While the fade thread lowers the
// outgoing track, the main thread loads and plays a sound effect, polls the fade, and then
// ends the fade each way the program does: a BGM change, a stop, or the fade running out by
// itself and the poll releasing it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/object.h"
#include "core/object_release.h"
#include "core/settings.h"
#include "scenario/media_statements.h"
#include "scenario/scenario_state.h"
#include "sound/bgm_fade.h"
#include "sound/sound_device.h"
#include "sound/sound_object.h"
#include "tests/threads/tsan_game.h"

namespace {

using namespace std::chrono_literals;

class BgmFadeThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game_.Enter());
        ResetSettings(0);
        CreateObjectRegistry();
        ASSERT_EQ(InitSound(nullptr), 1);
    }
    void TearDown() override
    {
        StopBgmFade(&state_.fadeThread);
        ReleaseSlot(state_.music);
        for (SoundObject*& se : state_.seSounds)
            ReleaseSlot(se);
        g_BgmFadeSpeed = 1.0f;
        ShutdownSound();
        DestroyObjectRegistry();
        game_.Leave();
    }

    // Frames of the adventure screen, each polling the fade once.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            PollBgmFade(&state_.fadeThread);
            std::this_thread::sleep_for(10ms);
        }
    }

    // Loads a track and hands it to a fade thread at that speed; the track is kept (one
    // more reference) to look at once the fade has ended.
    SoundObject* StartFadingTrack(const char* track, f32 speed)
    {
        LoadBgm(state_, track);
        SoundObject* music = state_.music;
        EXPECT_NE(music, nullptr) << track;
        if (!music)
            return nullptr;
        EXPECT_EQ(IsSoundPlaying(music), 1);
        AddRefObject(music);
        FadeOutBgm(state_, speed);
        EXPECT_EQ(state_.music, nullptr);  // the fade thread's now
        EXPECT_NE(state_.fadeThread, nullptr);
        return music;
    }

    ScenarioState state_{};
    tsantest::InGameFolder game_;
};

TEST_F(BgmFadeThreadTest, EveryWayAFadeEndsWhileTheMainThreadPlaysSound)
{
    const char* const tracks[] = {"BGM\\BGM03", "BGM\\BGM98"};
    const i32 fullVolume = VolumeFromSetting(g_SystemBlock.bgmVolume);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const int way = round % 3;
        // A slow fade (0.5 dB a step: ten seconds to silence) for a change or a stop; a fast
        // one (20.5 dB a step) for the fade that runs out by itself.
        SoundObject* fading = StartFadingTrack(tracks[round % 2], way == 2 ? 20.0f : 0.0f);
        ASSERT_NE(fading, nullptr);

        // The main thread's own sound work and frames while the fade thread steps, until it
        // has lowered the track at least once (the buffer's volume is read under its lock).
        LoadSoundEffect(state_, 0, "se\\se002");
        PlaySoundEffect(state_, 0, false);
        Frames(1 + round);
        for (int frame = 0; frame < 500 && GetSoundVolume(fading) == fullVolume; ++frame)
            Frames(1);

        switch (way) {
        case 0:  // "BGM=" during the fade: the fade ends and the new track plays
            LoadBgm(state_, tracks[(round + 1) % 2]);
            ASSERT_NE(state_.music, nullptr);
            EXPECT_EQ(IsSoundPlaying(state_.music), 1);
            EXPECT_EQ(GetSoundVolume(state_.music), fullVolume);
            break;
        case 1:  // a jump, a load or the title: the fade is stopped
            StopBgmFade(&state_.fadeThread);
            break;
        case 2:  // the fade falls silent by itself; the frames' polls release it
            for (int frame = 0; frame < 500 && state_.fadeThread; ++frame)
                Frames(1);
            break;
        }
        EXPECT_EQ(state_.fadeThread, nullptr);
        EXPECT_EQ(g_FadingBgm, nullptr);
        // The fade thread lowered the track while the main thread worked, and let it go.
        EXPECT_LT(GetSoundVolume(fading), fullVolume);
        EXPECT_EQ(fading->header.refCount, 1);  // the test's own reference
        ReleaseSound(fading);
    }
}

}  // namespace
