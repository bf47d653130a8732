/*
 * Tests the settings record g_SystemBlock. Creating the main window loads it from
 * Game/save/save0.sav below the current folder, or fills in defaults when the file is missing.
 * ResetSettings(255) sets only the fields that have a default. ReadSettingsFile copies the file's
 * bytes over the start of the record, at most SYSTEM_BLOCK_SIZE of them, and WriteSettingsFile
 * writes the whole record and makes the save folder when it is missing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/main_window.h"
#include "core/game_state.h"
#include "core/settings.h"
#include "platform/win/fake/fake_backends.h"
#include "platform/win/window.h"
#include "tests/core/temp_folder.h"

namespace {

// The main window's creation as the program makes it, on a fresh fake window system; it
// reads the settings from the "Game" folder below the current one.
void StartSettings()
{
    // Fresh fake backends on each call, so a second start, as in WrittenWholeAndReadBack, begins
    // from a clean window system.
    plat::fake::InstallFakeBackends();
    g_MainWindow = plat::CreateMainWindow(kProgramTitle, MainWndProc, 0);
    ASSERT_NE(g_MainWindow, nullptr);
    g_MainWindow = nullptr;
}

TEST(Settings, Defaults)
{
    TempFolder t;
    // Filled with 0x5A so that the later check shows the startup itself zeroes all GAME_STATE_SIZE
    // bytes.
    std::memset(&g_GameState, 0x5A, sizeof g_GameState);
    StartSettings();
    const SystemBlock& s = g_SystemBlock;
    for (f32 v : {s.textSpeed, s.skipSpeed, s.autoSpeed, s.autoWait})
        EXPECT_EQ(v, 0.5f);
    for (f32 v : {s.bgmVolume, s.seVolume, s.voiceVolume})
        EXPECT_EQ(v, 1.0f);
    for (f32 v : s.speakerVoiceVolume)
        EXPECT_EQ(v, 1.0f);
    for (u32 v : {s.voiceOn, s.bgmOn, s.seOn, s.messageTabToggle3, s.windowMode, s.hdrOn, s.softFilterOn,
                  s.depthOfFieldOn, s.backHighlightOn, s.lighting, s.blackBars})
        EXPECT_EQ(v, 1u);
    EXPECT_EQ(s.screenSizeIndex, 2);
    EXPECT_EQ(s.antiAliasChoice, 1);
    EXPECT_EQ(s.weather, 5u);
    for (u32 v : {s.skipStopAtChoice, s.skipUnread, s.selfShadow, s.texture16Bit, s.loopMode, s.timeOfDay, s.costume})
        EXPECT_EQ(v, 0u);
    const u8* game = reinterpret_cast<const u8*>(&g_GameState);
    EXPECT_EQ(std::vector<u8>(game, game + GAME_STATE_SIZE), std::vector<u8>(GAME_STATE_SIZE, 0));

    // Fields without a default keep what they hold.
    g_SystemBlock.readBits[100] = 0x42;
    g_SystemBlock.lastSavedSlot = 9;
    g_SystemBlock.weather = 0;
    // The fields set just before show which ones the reset touches: weather returns to 5, while
    // readBits and lastSavedSlot keep the values written.
    ResetSettings(255);
    EXPECT_EQ(g_SystemBlock.readBits[100], 0x42);
    EXPECT_EQ(g_SystemBlock.lastSavedSlot, 9);
    EXPECT_EQ(g_SystemBlock.weather, 5u);
}

TEST(Settings, FilesOfAnyLength)
{
    struct Case {
        size_t fileSize;
        u32 read;
    } cases[] = {{0, 0},
                 {1, 1},
                 {100, 100},
                 {SYSTEM_BLOCK_SIZE - 1, SYSTEM_BLOCK_SIZE - 1},
                 {SYSTEM_BLOCK_SIZE, SYSTEM_BLOCK_SIZE},
                 {SYSTEM_BLOCK_SIZE + 500, SYSTEM_BLOCK_SIZE}};
    for (const Case& c : cases) {
        TempFolder t;
        t.Put("save/save0.sav", std::vector<u8>(c.fileSize, 0xAB));
        // Cleared first, so the defaults below come from ResetSettings alone and serve as the
        // baseline for each byte.
        std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
        ResetSettings(255);
        SystemBlock defaults = g_SystemBlock;
        // The return is the number of bytes taken: a file 500 bytes longer still gives
        // SYSTEM_BLOCK_SIZE, and an empty file gives 0, leaving the defaults in place.
        EXPECT_EQ(ReadSettingsFile(), c.read) << c.fileSize;
        // The file's bytes replace the record from the start; the rest keeps its defaults.
        const u8* bytes = reinterpret_cast<const u8*>(&g_SystemBlock);
        const u8* expected = reinterpret_cast<const u8*>(&defaults);
        for (u32 i = 0; i < SYSTEM_BLOCK_SIZE; ++i)
            ASSERT_EQ(bytes[i], i < c.read ? 0xAB : expected[i]) << c.fileSize << " at " << i;
    }
}

TEST(Settings, WrittenWholeAndReadBack)
{
    TempFolder t;
    // Only "Game" exists, so the write has to make "save" itself.
    t.MakeFolder("Game");  // no "save" folder yet: writing makes it
    StartSettings();
    g_SystemBlock.systemFlags[0] = 1;  // the questionnaire request
    g_SystemBlock.systemFlags[7] = 200;
    g_SystemBlock.readBits[4095] = 0x80;
    g_SystemBlock.messageLine = 1234;
    g_SystemBlock.costume = 3;
    SystemBlock written = g_SystemBlock;
    EXPECT_EQ(WriteSettingsFile(), SYSTEM_BLOCK_SIZE);
    // The file holds exactly SYSTEM_BLOCK_SIZE bytes, with nothing added before or after the
    // record.
    EXPECT_EQ(ReadBytes(t.Linux("Game/save/save0.sav")).size(), SYSTEM_BLOCK_SIZE);

    // A second start reads the file back and must give the written record byte for byte, except
    // systemFlags[0].
    StartSettings();
    written.systemFlags[0] = 0;  // asked again only by the script
    EXPECT_EQ(std::memcmp(&g_SystemBlock, &written, SYSTEM_BLOCK_SIZE), 0);
}

}  // namespace
