/*
 * Drives the main window's life. WM_CREATE loads the settings and posts MSG_INIT_GRAPHICS, so
 * graphics start from the message loop once the window exists; that message runs the setup dialog
 * and device start, then mouse and sound. WM_CLOSE is only passed to the frame dialog, whose
 * procedure asks the running loop for its quit question. WM_DESTROY saves settings, releases the
 * devices, may run the questionnaire and posts the quit message.
 */
#include "app/main_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/graphics_init.h"
#include "app/main_loop.h"
#include "app/questionnaire.h"
#include "core/files.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/settings.h"
#include "platform/time/clock.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "scenario/scenario_state.h"
#include "sound/sound_device.h"

using namespace plat;

// "Aldervale ベンチマーク「AldervaleFennrun」" and the frame caption with the version.
const char* const kProgramTitle = "Aldervale \x83\x78\x83\x93\x83\x60\x83\x7D\x81\x5B\x83\x4E\x81\x75"
                                  "AldervaleFennrun\x81\x76";
static const char* const kFrameCaption = "Aldervale \x83\x78\x83\x93\x83\x60\x83\x7D\x81\x5B\x83\x4E\x81\x75"
                                         "AldervaleFennrun\x81\x76"
                                         "Ver1.00";

// Releases like WM_DESTROY but without saving settings or the questionnaire.
void ShutdownAfterFailedStart()
{
    ShutdownGraphics();
    ShutdownSound();
    ReleaseMouse();
}

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // The whole block starts at zero before defaults and the settings file fill it.
        std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
        ResetSettings(255);
        ClearGameState();
        SetGameDirectory();
        ReadSettingsFile();
        // A questionnaire asked for in an earlier run never carries over.
        g_SystemBlock.systemFlags[0] = 0;
        std::srand(TimeGetTime());
        // Posted rather than called so graphics start after window creation has finished.
        PostMessage(window, MSG_INIT_GRAPHICS, 0, 0);
        return 0;
    case MSG_INIT_GRAPHICS:
        if (InitGraphics(window, &g_SystemBlock.screenSizeIndex, &g_SystemBlock.antiAliasChoice) != 1) {
            // A cancel ends quietly; a start the system refused says why and fails.
            const char* failure = GraphicsStartFailure();
            if (*failure)
                std::fprintf(stderr, "aldervale: %s\n", failure);
            ShutdownAfterFailedStart();
            // Exit code 1 for a start the system refused, 0 for a cancel.
            PostQuitMessage(*failure ? 1 : 0);
            return 0;
        }
        ApplyGraphicsSettings();
        InitMouse();
        InitSound(window);
        RecordDeviceNames();
        return 0;
    case WM_CLOSE:
        // The main window never closes itself here; without a frame dialog the close is dropped.
        if (g_FrameDialog)
            PostMessage(g_FrameDialog, WM_CLOSE, 0, 0);
        return 0;
    case WM_DESTROY:
        WriteSettingsFile();
        ShutdownGraphics();
        ShutdownSound();
        ReleaseMouse();
        ShowWindow(g_FrameDialog ? g_FrameDialog : window, SW_HIDE);
        // Runs only when set during this run, since WM_CREATE cleared the flag.
        if (g_SystemBlock.systemFlags[0] != 0)
            RunQuestionnaire();
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

INT_PTR FrameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // The running loop asks the quit question; nothing closes here.
        g_ScenarioState.quitPromptRequest = 1;
        break;
    case WM_SETCURSOR:
        // Keeps keyboard focus on the main window whenever the pointer moves over the frame
        // dialog.
        if (GetFocus() != g_MainWindow)
            SetFocus(g_MainWindow);
        break;
    case WM_COMMAND:
        SetFocus(g_MainWindow);
        break;
    default:
        break;
    }
    return FALSE;
}

// Modes 0 and 1 replace any existing frame dialog with a new full-screen or windowed one; every
// mode then activates it and gives focus back to the main window.
void CreateFrameDialog(int mode)
{
    if (mode == 0 || mode == 1) {
        if (g_FrameDialog)
            DestroyWindow(g_FrameDialog);
        g_FrameDialog = CreateFrameWindow(g_MainWindow, mode == 0 ? FRAME_FULLSCREEN : FRAME_WINDOW, kFrameCaption,
                                          FrameDlgProc, 0);
    }
    SetActiveWindow(g_FrameDialog);
    SetFocus(g_MainWindow);
}
