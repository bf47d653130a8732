// The sound, picture and 2D animation statements run from scripts, with sounds on the null
// output and once on OpenAL's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/game_state.h"
#include "core/settings.h"
#include "render/sprite.h"
#include "scenario/chip.h"
#include "sound/bgm_fade.h"
#include "sound/sound_device.h"
#include "sound/sound_object.h"
#include "tests/scenario/script_fixture.h"
#include "tools/chp/chp_writer.h"

namespace {

// Runs script statements through the script fixture and reads a sound buffer's status word.
struct Media : ScriptTest {
    void Run(const std::string& statements)
    {
        // A one-character paragraph is appended after the statements before the script is loaded,
        // and a single Step then runs them.
        LoadScript(statements + "\nあ\n");
        Step();
    }

    static u32 Status(SoundObject* sound)
    {
        // Stays 0 if GetStatus writes nothing; sound must be non-null, since its buffer is used
        // directly.
        u32 status = 0;
        sound->buffer->GetStatus(&status);
        return status;
    }
};

// The written ".mp3" is dropped and three names are tried in order: the bare name, then ".wav",
// then ".ogg". The ".mp3" file itself is never loaded, so the last case loads nothing and records
// an empty name.
TEST_F(Media, MusicDropsTheWrittenExtensionAndTriesWavThenOgg)
{
    struct Case {
        std::vector<std::pair<std::string, u32>> files;  // name and sample bytes
        const char* loaded;
        u32 bytes;
    } cases[] = {
        {{{"BGM\\track", 100}, {"BGM\\track.wav", 200}}, "BGM\\track", 100},
        {{{"BGM\\track.wav", 200}, {"BGM\\track.ogg", 300}}, "BGM\\track.wav", 200},
        {{{"BGM\\track.ogg", 300}, {"BGM\\track.mp3", 400}}, "BGM\\track.ogg", 300},
        {{{"BGM\\track.mp3", 400}}, "", 0},
    };
    // With the settings volume at 0.5, the expected buffer volume is -5000.
    g_SystemBlock.bgmVolume = 0.5f;
    for (const Case& c : cases) {
        // The files from earlier cases are removed by their host path, where the backslash after
        // "BGM" becomes a slash.
        for (const char* old : {"BGM\\track", "BGM\\track.wav", "BGM\\track.ogg", "BGM\\track.mp3"})
            std::remove(std::string(old).replace(3, 1, "/").c_str());
        for (const auto& [name, bytes] : c.files)
            WriteWave(name, bytes);
        Run("[BGM=BGM\\track.mp3]");
        EXPECT_STREQ(g_GameState.bgmFile, c.loaded);
        EXPECT_EQ(SoundBytes(state.music), c.bytes) << c.loaded;
        // Status reads the buffer directly, so playback is checked only when a file loaded.
        if (state.music) {
            EXPECT_EQ(Status(state.music), plat::DSBSTATUS_PLAYING | plat::DSBSTATUS_LOOPING);
            EXPECT_EQ(GetSoundVolume(state.music), -5000);
            // Loading music sets the game state's volume factor back to 1.
            EXPECT_EQ(g_GameState.bgmVolume, 1.0f);
        }
    }
    // The factor is kept; the volume follows the settings alone.
    WriteWave("BGM\\a.wav");
    // With music off, the track loads but does not play, and the factor from BGMVOL is stored
    // without changing the buffer volume.
    g_SystemBlock.bgmOn = 0;
    Run("[BGM=BGM\\a][BGMVOL=0.25]");
    EXPECT_EQ(g_GameState.bgmVolume, 0.25f);
    EXPECT_EQ(GetSoundVolume(state.music), -5000);
    EXPECT_EQ(IsSoundPlaying(state.music), 0);
    // "NULL" releases the music and clears the recorded name.
    Run("[BGM=NULL]");
    EXPECT_EQ(state.music, nullptr);
    EXPECT_STREQ(g_GameState.bgmFile, "");
}

TEST_F(Media, FadeHandsTheMusicOverAtTheSpeedAsked)
{
    WriteWave("BGM\\a.wav", 16000);
    struct Case {
        const char* statement;
        f32 speed;
    } cases[] = {{"[BGMFEAD=50]", 10}, {"[BGMFEAD]", 0.5f}, {"[BGMFEAD=500]", 20}, {"[BGMFEAD=-3]", 0}};
    for (const Case& c : cases) {
        Run(std::string("[BGM=BGM\\a]") + c.statement);
        EXPECT_EQ(g_BgmFadeSpeed.load(), c.speed) << c.statement;
        EXPECT_EQ(state.music, nullptr) << c.statement;  // now the fade thread's
        EXPECT_NE(state.fadeThread, nullptr) << c.statement;
        EXPECT_STREQ(g_GameState.bgmFile, "") << c.statement;
    }
    // The fade thread is stopped and the global speed restored to 1, so later tests do not inherit
    // it.
    StopBgmFade(&state.fadeThread);
    g_BgmFadeSpeed = 1.0f;
}

TEST_F(Media, SoundEffectSlotsLoadPlayAndStop)
{
    // Both "door" and "door.wav" exist, so the 300-byte file shows the written name is tried
    // first.
    WriteWave("se\\door", 300);
    WriteWave("se\\door.wav", 400);
    WriteWave("se\\bell.ogg", 500);
    // A settings volume of 0.75 gives -2500 on the buffer.
    g_SystemBlock.seVolume = 0.75f;
    Run("[SE3=se\\door][SE4=se\\bell][SEPLAY=3][SELOOPPLAY=4]");
    EXPECT_EQ(SoundBytes(state.seSounds[3]), 300u);  // as written first
    EXPECT_STREQ(g_GameState.seFile[3], "se\\door");
    EXPECT_STREQ(g_GameState.seFile[4], "se\\bell.ogg");
    // SEPLAY plays a slot once, and SELOOPPLAY plays it with looping.
    EXPECT_EQ(Status(state.seSounds[3]), plat::DSBSTATUS_PLAYING);
    EXPECT_EQ(Status(state.seSounds[4]), plat::DSBSTATUS_PLAYING | plat::DSBSTATUS_LOOPING);
    EXPECT_EQ(GetSoundVolume(state.seSounds[3]), -2500);

    // A restored game reloads the slots; stopping keeps the place, out-of-range slots do nothing.
    Run("[SELOOPPLAY=3][SESTOP=3][SEPLAY=12][SESTOP=-1][SEPLAY=7]");
    EXPECT_EQ(IsSoundPlaying(state.seSounds[3]), 0);
    // With sound effects off only the volume is set.
    g_SystemBlock.seOn = 0;
    g_SystemBlock.seVolume = 0.5f;
    Run("[SEPLAY=3]");
    EXPECT_EQ(IsSoundPlaying(state.seSounds[3]), 0);
    // The volume still follows the new setting, 0.5 giving -5000.
    EXPECT_EQ(GetSoundVolume(state.seSounds[3]), -5000);
    // "NULL" empties the slot and keeps the name; "PLAY=" loads slot 9 and plays it once.
    g_SystemBlock.seOn = 1;
    Run("[SE3=NULL][PLAY=se\\bell]");
    EXPECT_EQ(state.seSounds[3], nullptr);
    EXPECT_STREQ(g_GameState.seFile[3], "se\\door");
    // ASSERT, because Status dereferences the slot's sound.
    ASSERT_NE(state.seSounds[9], nullptr);
    EXPECT_STREQ(g_GameState.seFile[9], "se\\bell.ogg");
    EXPECT_EQ(Status(state.seSounds[9]), plat::DSBSTATUS_PLAYING);
}

TEST_F(Media, ScheduledSoundEffectsAppend)
{
    // Each entry holds a time and a slot.
    Run("[SEWPLAY=2.5,4][SEWPLAY=1,2]");
    const SeScheduleEntry* e = g_GameState.seSchedule;
    EXPECT_EQ(e[0].time, 2.5f);
    EXPECT_EQ(e[0].slot, 4.0f);
    EXPECT_EQ(e[1].time, 1.0f);
    EXPECT_EQ(e[1].slot, 2.0f);
    // The entry after the last one has slot -1, which marks the end of the schedule.
    EXPECT_EQ(e[2].slot, -1.0f);
    // A slot outside 0..9 is stored like any other (the schedule never plays it) and the
    // last played slot is forgotten.
    g_GameState.lastScheduledSe = 3;
    Run("[SEWPLAY=2.5,10]");
    EXPECT_EQ(e[0].slot, 10.0f);
    EXPECT_EQ(g_GameState.lastScheduledSe, -1);
}

TEST_F(Media, PictureAndAnimationsKeepTheirNamesAsWritten)
{
    // Only the picture file is written, and the chip file written below holds one key.
    WritePicture("CG\\a.tga");
    ChipFile chip;
    chip.root.keys = {MakeChipKey(0, 0, 0)};
    std::vector<u8> bytes = WriteChipFile(chip);
    WriteFile("CHP\\x.chp", std::string(bytes.begin(), bytes.end()));
    Run("[TGA=CG\\a.tga][CHIPPOS2=400,300][CHIP2=CHP\\x.chp][CHIP3=CHP\\none]");
    ASSERT_NE(state.picture, nullptr);
    EXPECT_STREQ(g_GameState.pictureFile, "CG\\a.tga");
    ASSERT_NE(state.chips[2], nullptr);
    EXPECT_STREQ(g_GameState.chipFile[2], "CHP\\x.chp");
    EXPECT_EQ(g_GameState.chipPos[2][0], 400.0f);
    EXPECT_EQ(g_GameState.chipPos[2][1], 300.0f);
    EXPECT_EQ(state.chips[3], nullptr);
    // A missing chip file leaves the slot empty but still records the name.
    EXPECT_STREQ(g_GameState.chipFile[3], "CHP\\none");

    // "CG\" plus 80 letters plus ".tga" is 87 characters; the recorded name keeps the first 62.
    const std::string longName = "CG\\" + std::string(80, 'p') + ".tga";
    Run("[TGA=" + longName + "][CHIP2=NULL]");
    EXPECT_EQ(state.picture, nullptr);
    EXPECT_EQ(std::string(g_GameState.pictureFile), longName.substr(0, 62));
    EXPECT_EQ(state.chips[2], nullptr);
    // Unlike SE and BGM, CHIP2=NULL stores "NULL" itself as the name.
    EXPECT_STREQ(g_GameState.chipFile[2], "NULL");
}

TEST_F(Media, MusicPlaysOnOpenAL)
{
    // The null output is shut down and the factory switched before InitSound, which returns 1 on
    // success. ALSOFT_DRIVERS=null selects OpenAL Soft's null backend, so no audio hardware is
    // needed.
    ShutdownSound();
    setenv("ALSOFT_DRIVERS", "null", 1);
    plat::SetSoundDeviceFactory(plat::CreateOpenALSoundDevice);
    ASSERT_EQ(InitSound(nullptr), 1);
    WriteWave("BGM\\a.wav", 16000);
    WriteWave("se\\a.wav", 16000);
    Run("[BGM=BGM\\a][SE0=se\\a][SEPLAY=0]");
    ASSERT_NE(state.music, nullptr);
    EXPECT_EQ(Status(state.music), plat::DSBSTATUS_PLAYING | plat::DSBSTATUS_LOOPING);
    EXPECT_EQ(IsSoundPlaying(state.seSounds[0]), 1);
    Run("[SESTOP=0][BGM=NULL]");
    EXPECT_EQ(IsSoundPlaying(state.seSounds[0]), 0);
    EXPECT_EQ(state.music, nullptr);
}

}  // namespace
