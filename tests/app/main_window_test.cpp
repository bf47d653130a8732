// The main window's procedure and the frame's, as the program runs them: created through the
// window layer on the fake backends, in a temporary program folder with a Game folder.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/graphics_init.h"
#include "app/main_loop.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/dialogs.h"
#include "app/setup_dialog.h"
#include "core/game_state.h"
#include "core/graphics.h"
#include "core/screen_mode.h"
#include "core/settings.h"
#include "platform/fs/fs.h"
#include "platform/gfx/recording/recording_device.h"
#include "platform/win/dialog.h"
#include "platform/win/fake/fake_backends.h"
#include "platform/win/window.h"
#include "scenario/scenario_state.h"
#include "tests/core/temp_folder.h"

using namespace plat;

namespace {

Direct3D* MakeRecordingD3D() { return CreateRecordingDirect3D(); }

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.MakeFolder("Game");
        fakes = fake::InstallFakeBackends();
        SetDirect3DFactory(MakeRecordingD3D);
        g_ScenarioState.quitPromptRequest = 0;
        g_ScreenMode = g_AppliedScreenMode = SCREEN_MODE_WINDOW;
        g_SetupState = SETUP_IDLE;
    }
    void TearDown() override
    {
        ShutdownGraphics();
        if (g_SetupDialog)
            DestroyWindow(g_SetupDialog);
        g_SetupDialog = nullptr;
        SetDirect3DFactory(nullptr);
        g_MainWindow = g_FrameDialog = nullptr;
        g_ScenarioState.quitPromptRequest = 0;
        win::ResetWindowLayer();
    }
    // The settings file as an earlier run left it.
    void PutSettings(const SystemBlock& block)
    {
        const u8* bytes = reinterpret_cast<const u8*>(&block);
        folder.Put("Game/save/save0.sav", std::vector<u8>(bytes, bytes + SYSTEM_BLOCK_SIZE));
    }
    void Create()
    {
        g_MainWindow = CreateMainWindow(kProgramTitle, MainWndProc, 0);
        ASSERT_NE(g_MainWindow, nullptr);
    }
    // Takes every waiting message off the queue without dispatching it.
    std::vector<MSG> Drain()
    {
        std::vector<MSG> all;
        MSG msg;
        while (PeekMessage(&msg, PM_REMOVE))
            all.push_back(msg);
        return all;
    }

    TempFolder folder;
    fake::FakeBackends fakes{};
};

// WM_CREATE: defaults, then the file over them, the questionnaire request of the earlier run
// cleared, the game record empty, the Game folder current, and graphics start-up posted.
TEST_F(MainWindowTest, CreateReadsTheSettingsAndPostsTheGraphicsStart)
{
    std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
    ResetSettings(255);
    SystemBlock earlier = g_SystemBlock;
    earlier.systemFlags[0] = 1;
    earlier.systemFlags[1] = 7;
    earlier.costume = 3;
    PutSettings(earlier);
    std::memset(&g_SystemBlock, 0x5A, sizeof g_SystemBlock);
    std::memset(&g_GameState, 0x5A, sizeof g_GameState);

    Create();
    EXPECT_EQ(g_SystemBlock.systemFlags[0], 0u);
    EXPECT_EQ(g_SystemBlock.systemFlags[1], 7u);
    EXPECT_EQ(g_SystemBlock.costume, 3u);
    EXPECT_EQ(g_SystemBlock.textSpeed, 0.5f);
    const u8* game = reinterpret_cast<const u8*>(&g_GameState);
    EXPECT_EQ(std::vector<u8>(game, game + GAME_STATE_SIZE), std::vector<u8>(GAME_STATE_SIZE, 0));
    EXPECT_EQ(GetCurrentDirectory(), folder.path + "/Game");
    const std::vector<MSG> posted = Drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, MSG_INIT_GRAPHICS);
    EXPECT_EQ(posted[0].hwnd, g_MainWindow);
}

// A start cancelled in the setup dialog (here by a close request its loop takes) ends with
// the quit message and everything released, and writes no settings.
TEST_F(MainWindowTest, CancelledStartQuitsWithoutWritingTheSettings)
{
    Create();
    Drain();
    PostMessage(g_MainWindow, WM_CLOSE, 0, 0);
    PostMessage(g_MainWindow, MSG_INIT_GRAPHICS, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CLOSE);
    DispatchMessage(&msg);  // no frame yet: nothing happens
    EXPECT_EQ(g_ScenarioState.quitPromptRequest, 0);
    // The close request again, for the setup dialog's loop.
    PostMessage(g_MainWindow, WM_CLOSE, 0, 0);
    ASSERT_TRUE(PeekMessage(&msg, PM_REMOVE));
    ASSERT_EQ(msg.message, MSG_INIT_GRAPHICS);
    DispatchMessage(&msg);

    EXPECT_EQ(g_D3D, nullptr);
    EXPECT_EQ(g_Device, nullptr);
    const std::vector<MSG> after = Drain();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back().message, WM_QUIT);
    EXPECT_FALSE(std::filesystem::exists(folder.Linux("Game/save/save0.sav")));
}

// Once a frame exists, the main window's close goes to it and asks the quit question through
// the running loop's flag; the frame gives the main window the focus back on a cursor or
// command message.
TEST_F(MainWindowTest, CloseReachesTheFrameAsTheQuitQuestion)
{
    Create();
    Drain();
    EXPECT_EQ(SendMessage(g_MainWindow, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(Drain().empty()) << "no frame: nothing posted";

    CreateFrameDialog(SCREEN_MODE_WINDOW);
    ASSERT_NE(g_FrameDialog, nullptr);
    SendMessage(g_MainWindow, WM_CLOSE, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CLOSE);
    EXPECT_EQ(msg.hwnd, g_FrameDialog);
    DispatchMessage(&msg);
    EXPECT_EQ(g_ScenarioState.quitPromptRequest, 1);
    EXPECT_TRUE(IsWindow(g_FrameDialog)) << "nothing closes";
    EXPECT_TRUE(IsWindow(g_MainWindow));

    for (UINT message : {WM_SETCURSOR, WM_COMMAND}) {
        SetFocus(g_FrameDialog);
        ASSERT_NE(GetFocus(), g_MainWindow);
        EXPECT_EQ(SendMessage(g_FrameDialog, message, 0, 0), 0);
        EXPECT_EQ(GetFocus(), g_MainWindow) << message;
    }
}

// WM_DESTROY: the settings are written whatever ended the run, graphics go, the frame is
// hidden, and only a request made during this run opens the questionnaire (whose modal loop
// then serves the messages waiting, here a close of the frame) before the quit message.
TEST_F(MainWindowTest, DestroySavesShutsDownAndRunsTheQuestionnaireWhenAsked)
{
    for (u32 asked : {0u, 1u}) {
        SCOPED_TRACE(asked ? "questionnaire asked for" : "no questionnaire");
        std::filesystem::remove_all(folder.Linux("Game/save"));
        g_SetupState = SETUP_IDLE;
        Create();
        Drain();
        PostMessage(g_MainWindow, MSG_INIT_GRAPHICS, 0, 0);
        g_SetupDialog = CreateDialogParam(SetupDialogTemplate(), g_MainWindow, SetupDlgProc, 0);
        PostMessage(g_SetupDialog, WM_COMMAND, MAKEWPARAM(static_cast<u32>(IDOK), BN_CLICKED), 0);
        MSG msg;
        ASSERT_TRUE(PeekMessage(&msg, PM_REMOVE));
        DispatchMessage(&msg);
        ASSERT_NE(g_Device, nullptr);
        ASSERT_NE(g_FrameDialog, nullptr);
        Drain();

        g_SystemBlock.systemFlags[0] = asked;
        g_SystemBlock.costume = 5;
        g_ScenarioState.quitPromptRequest = 0;
        PostMessage(g_FrameDialog, WM_CLOSE, 0, 0);
        PostQuitMessage(0);  // ends the questionnaire's modal loop, as closing it would
        const HWND frame = g_FrameDialog;
        SendMessage(g_MainWindow, WM_DESTROY, 0, 0);

        const std::vector<u8> saved = ReadBytes(folder.Linux("Game/save/save0.sav"));
        ASSERT_EQ(saved.size(), SYSTEM_BLOCK_SIZE);
        SystemBlock written;
        std::memcpy(&written, saved.data(), SYSTEM_BLOCK_SIZE);
        EXPECT_EQ(written.costume, 5u);
        EXPECT_EQ(written.systemFlags[0], asked);
        EXPECT_EQ(g_Device, nullptr);
        EXPECT_EQ(g_D3D, nullptr);
        EXPECT_FALSE(IsWindowVisible(frame));
        EXPECT_EQ(g_ScenarioState.quitPromptRequest, asked ? 1 : 0) << "the questionnaire's loop pumped";
        const std::vector<MSG> left = Drain();
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(left.back().message, WM_QUIT);
        g_MainWindow = g_FrameDialog = nullptr;
        g_SetupDialog = nullptr;
        win::ResetWindowLayer();
        fakes = fake::InstallFakeBackends();
    }
}

}  // namespace
