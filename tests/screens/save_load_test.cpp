#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/game_state.h"
#include "core/settings.h"
#include "screens/save_files.h"
#include "screens/save_load.h"
#include "tests/screens/screens_fixture.h"

using SaveLoad = ScreensTest;

TEST_F(SaveLoad, SlotAndButtonHitTests)
{
    struct Case {
        i32 x, y;
        int slot;
    } slots[] = {
        {200, 150, -1},  // above the left column's first slot
        {200, 340, 0},  {200, 530, 3}, {600, 140, 4}, {600, 560, 10}, {35, 340, -1},  // on the frame's left edge
        {385, 340, -1},                                                               // on its right edge
        {200, 315, -1},  // on its top edge (row 3: 120 + 195)
        {200, 370, -1},  // on its bottom edge
        {36, 316, 0},
    };
    for (const Case& c : slots)
        EXPECT_EQ(SaveSlotAt(c.x, c.y), c.slot) << c.x << "," << c.y;

    struct Button {
        i32 x, y, wheel;
        int button;
    } buttons[] = {
        {580, 20, 0, 0},   {660, 20, 0, 1},  {540, 20, 0, -1}, {620, 20, 0, -1},
        {300, 300, -1, 0}, {300, 300, 2, 1}, {580, 20, 1, 0},  // over button 0 the wheel does not choose 1
    };
    for (const Button& b : buttons)
        EXPECT_EQ(SwitchButtonAt(b.x, b.y, b.wheel), b.button) << b.x << "," << b.y << " wheel " << b.wheel;

    // Save screen: 0 quick load, 1 load; load screen: 0 save, 1 quick load; the script's load
    // screen switches nowhere; quick load: 0 save, 1 load.
    const int codes[4][2] = {{3, 2}, {1, 3}, {0, 0}, {1, 2}};
    for (int screen = 0; screen < 4; ++screen)
        for (int button = 0; button < 2; ++button)
            EXPECT_EQ(SwitchButtonCode(screen, button), codes[screen][button]) << screen << " " << button;
}

TEST_F(SaveLoad, TheScriptsLoadScreenFadesInAndOutAroundARightClick)
{
    PlayKeyFrames({{1, {400, 300, 0}}, {61, {400, 300, 2}}, {62, {400, 300, 0}}});
    PresentFramesUntilFailure(1000);
    EXPECT_EQ(RunSaveLoadScreen(state, nullptr, SAVE_LOAD_FROM_SCRIPT), SCREEN_CLOSED);
    // In for a second, out for a second at 20 ms a frame.
    EXPECT_GT(Polls(), 60);
    EXPECT_LT(Polls(), 130);
}

TEST_F(SaveLoad, AFailedPresentEndsTheScreens)
{
    PlayFrames({{400, 300, 0}});
    PresentFramesUntilFailure(5);
    EXPECT_EQ(RunSaveLoadScreen(state, nullptr, SAVE_LOAD_LOAD), SCREEN_PRESENT_FAILED);
    PresentFramesUntilFailure(5);
    EXPECT_EQ(RunQuickLoadScreen(state, nullptr), SCREEN_PRESENT_FAILED);
}

TEST_F(SaveLoad, SavingIntoAnEmptySlotKeepsTheScreenOpenOrCloses)
{
    for (u32 closeAfterSave : {0u, 1u}) {
        std::filesystem::remove_all("save");
        std::filesystem::create_directories("save");
        g_SystemBlock.closeAfterSave = closeAfterSave;
        g_SystemBlock.lastSavedSlot = -1;
        std::strcpy(g_GameState.title, "saved");
        // Wait for the fade, click slot 4 (right column, first row), then Esc.
        PlayKeyFrames(
            {{1, {600, 150, 0}}, {81, {600, 150, 1}}, {82, {600, 150, 0}}, {101, {600, 150, 2}}, {102, {600, 150, 0}}});
        PresentFramesUntilFailure(1000);
        const int code = RunSaveLoadScreen(state, nullptr, SAVE_LOAD_SAVE);
        EXPECT_EQ(code, closeAfterSave ? SCREEN_DONE : SCREEN_CLOSED);
        EXPECT_EQ(ReadFile("save\\save5.sav").substr(0, 5), "saved");
        EXPECT_EQ(ReadFile("save\\save5.img").size(), THUMBNAIL_FILE_SIZE);  // black without a capture
        EXPECT_EQ(g_SystemBlock.lastSavedSlot, 4);
    }
}

TEST_F(SaveLoad, TheWheelSwitchesScreensExceptFromTheScript)
{
    struct Case {
        int mode;
        int wheel;
        int code;
    } cases[] = {
        {SAVE_LOAD_LOAD, -1, SCREEN_SAVE},
        {SAVE_LOAD_LOAD, 1, SCREEN_QUICK_LOAD},
        {SAVE_LOAD_SAVE, -1, SCREEN_QUICK_LOAD},
    };
    for (const Case& c : cases) {
        int wheelFrame = 80;
        windows->onCursorRead = nullptr;
        PlayFrames({{300, 300, 0}});
        auto play = windows->onCursorRead;
        windows->onCursorRead = [&, play](int look) {
            play(look);
            if (look == wheelFrame)
                windows->InjectWheel(c.wheel);
        };
        PresentFramesUntilFailure(400);
        EXPECT_EQ(RunSaveLoadScreen(state, nullptr, c.mode), c.code) << c.mode << " " << c.wheel;
    }
    // From the script the wheel only clicks: the screen stays until the presents fail.
    PlayFrames({{300, 300, 0}});
    auto play = windows->onCursorRead;
    windows->onCursorRead = [&, play](int look) {
        play(look);
        if (look == 80)
            windows->InjectWheel(-1);
    };
    PresentFramesUntilFailure(200);
    EXPECT_EQ(RunSaveLoadScreen(state, nullptr, SAVE_LOAD_FROM_SCRIPT), SCREEN_PRESENT_FAILED);
}

TEST_F(SaveLoad, LoadModeStatementLoadsTheClickedSlot)
{
    // A save of another scenario in slot 1; the title script opens the load screen.
    WriteFile("TEXT\\Other.txt", Sjis("[S]\n別の話\n"));
    GameState game{};
    std::strcpy(game.scenarioFile, "TEXT\\Other.txt");
    game.flags[3] = 9;
    WriteFile("save\\save1.sav", std::string(reinterpret_cast<const char*>(&game), sizeof game));
    LoadScript("[LOADMODE]\n済\n");
    // Slot 0 after the fade, then the prompt's yes button (300, 300) a few frames later.
    PlayKeyFrames(
        {{1, {200, 340, 0}}, {81, {200, 340, 1}}, {82, {300, 300, 0}}, {101, {300, 300, 1}}, {102, {300, 300, 0}}});
    PresentFramesUntilFailure(1000);
    Step();
    EXPECT_STREQ(state.scriptPath, "TEXT\\Other.txt");
    EXPECT_EQ(g_GameState.flags[3], 9);
}
