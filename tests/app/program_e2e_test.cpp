// The whole program under Xvfb, driven like a person: the setup dialog appears, OK starts
// the main window, its close box ends the run, and the settings file is written.
#include <filesystem>

#include "tests/app/program_driver.h"

namespace {

namespace fs = std::filesystem;
using namespace programtest;

using programtest::ProgramTest;

TEST_F(ProgramTest, SetupOkRunAndCloseWritesTheSettings)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    const fs::path settings = fs::path(ALDERVALE_BUILD_DIR) / "Game" / "save" / "save0.sav";
    std::error_code ignored;
    fs::remove(settings, ignored);

    Start();
    const std::string dialog = WaitForSetupDialog();
    ASSERT_FALSE(dialog.empty());
    std::this_thread::sleep_for(1s);  // drawn and its preview painted
    const Geometry g = WindowGeometry(dialog);
    ASSERT_GT(g.width, 300);
    EXPECT_GT(ColoursIn(wintest::TakeScreenshot("setup_dialog.png"), g), 20u) << "the dialog shows its controls";

    const std::string main = PressOkAndWaitForMainWindow(dialog);
    ASSERT_FALSE(main.empty()) << "no main window after OK";
    std::this_thread::sleep_for(2s);
    EXPECT_GT(ColoursIn(wintest::TakeScreenshot("main_window.png"), WindowGeometry(main)), 0u);

    // The close box asks whether to quit; yes ends the program.
    PressCloseBox(main);
    int code = -1;
    ASSERT_TRUE(AnswerQuitYes(main, &code)) << "the close box and a yes did not end the program";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::exists(settings));
    EXPECT_EQ(fs::file_size(settings, ignored), 4420u);
}

}  // namespace
