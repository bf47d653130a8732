// The built program on the controls guide, driven like a person: a quick click (press and
// release within milliseconds) leaves the guide; full screen on a display larger than the
// back buffer shows the whole picture letterboxed and a click lands on the quit prompt's
// yes, with and without a window manager. Screenshots stay beside the test.
#include <filesystem>

#include "tests/app/program_driver.h"

namespace {

namespace fs = std::filesystem;
using namespace programtest;

bool Dark(const unsigned char* p) { return p[0] < 24 && p[1] < 24 && p[2] < 24; }

size_t Count(const Screenshot& shot, const Geometry& g, bool (*test)(const unsigned char*))
{
    size_t n = 0;
    for (int y = std::max(g.y, 0); y < std::min(g.y + g.height, shot.height); ++y)
        for (int x = std::max(g.x, 0); x < std::min(g.x + g.width, shot.width); ++x)
            n += test(shot.At(x, y));
    return n;
}

// Pixels of the rectangle that differ between two screenshots of the same size.
size_t Changed(const Screenshot& a, const Screenshot& b, const Geometry& g)
{
    if (a.width != b.width || a.height != b.height || a.rgb.empty())
        return 0;
    size_t n = 0;
    for (int y = std::max(g.y, 0); y < std::min(g.y + g.height, a.height); ++y)
        for (int x = std::max(g.x, 0); x < std::min(g.x + g.width, a.width); ++x) {
            const unsigned char *p = a.At(x, y), *q = b.At(x, y);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
        }
    return n;
}

// Where a window's client area really is on the screen. xdotool's geometry is off by the
// frame of a reparenting window manager.
Geometry ScreenGeometry(const std::string& id)
{
    Geometry g;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return g;
    const Window window = static_cast<Window>(std::stoul(id));
    XWindowAttributes a{};
    Window child = 0;
    if (XGetWindowAttributes(display, window, &a) &&
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &g.x, &g.y, &child))
        g.width = a.width, g.height = a.height;
    XCloseDisplay(display);
    return g;
}

void Click(int x, int y)
{
    // xdotool's click: press and release a few milliseconds apart, as a touchpad tap.
    std::system(("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1").c_str());
}

class ScreenTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr);
        // The run saves its choices (full screen among them); the next test must not inherit them.
        settings_ = fs::path(ALDERVALE_BUILD_DIR) / "Game" / "save" / "save0.sav";
        std::error_code ignored;
        hadSettings_ = fs::exists(settings_);
        if (hadSettings_)
            fs::copy_file(settings_, backup_ = settings_.string() + ".screen_e2e", fs::copy_options::overwrite_existing,
                          ignored);
        fs::remove(settings_, ignored);
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        if (wm_ > 0) {
            kill(wm_, SIGTERM);
            waitpid(wm_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove(settings_, ignored);
        if (hadSettings_)
            fs::rename(backup_, settings_, ignored);
    }
    void StartWindowManager()
    {
        wm_ = fork();
        if (wm_ == 0) {
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Managed once it has taken the root window's substructure; a second is plenty on Xvfb.
        std::this_thread::sleep_for(1500ms);
        int status = 0;
        ASSERT_EQ(waitpid(wm_, &status, WNOHANG), 0) << "openbox did not start";
    }
    // The setup dialog, with full screen chosen when asked; skips without a GL adapter.
    std::string StartToMainWindow(bool fullScreen)
    {
        Start();
        const std::string dialog = WaitForSetupDialog();
        if (dialog.empty())
            return {};
        std::this_thread::sleep_for(1s);
        // In the 307 x 263 dialog units: the full-screen radio button at (206, 31), OK at (7, 242).
        const Geometry d = ScreenGeometry(dialog);
        if (fullScreen) {
            Click(d.x + 212 * d.width / 307, d.y + 36 * d.height / 263);
            std::this_thread::sleep_for(500ms);
        }
        Click(d.x + 32 * d.width / 307, d.y + 249 * d.height / 263);
        int code = 0;
        for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
            if (Ended(&code))
                return {};
            for (const std::string& id : VisibleProgramWindows())
                if (id != dialog && ScreenGeometry(id).width >= 640)
                    return id;
            std::this_thread::sleep_for(200ms);
        }
        return {};
    }

    pid_t wm_ = -1;
    fs::path settings_;
    std::string backup_;
    bool hadSettings_ = false;
};

TEST_F(ScreenTest, AQuickClickLeavesTheControlsGuide)
{
    const std::string main = StartToMainWindow(false);
    ASSERT_FALSE(main.empty()) << "no main window after OK";
    std::this_thread::sleep_for(2500ms);
    const Geometry g = ScreenGeometry(main);
    // A quick click on the title menu's benchmark item opens the guide.
    const ScreenPoint item = LayoutPoint(g, 640, 275);
    Click(item.x, item.y);
    std::this_thread::sleep_for(2500ms);  // the guide has faded in
    const Screenshot guide = wintest::TakeScreenshot("quick_click_guide.png");
    ASSERT_GT(ColoursIn(guide, g), 20u) << "the guide shows its picture";

    const ScreenPoint p = LayoutPoint(g, 400, 300);
    Click(p.x, p.y);
    // The guide fades to black and the loading screen follows: most of the picture changes.
    Screenshot after;
    bool left = false;
    for (auto until = std::chrono::steady_clock::now() + 15s; !left && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(500ms);
        after = wintest::TakeScreenshot("quick_click_after.png");
        left = Changed(guide, after, g) > static_cast<size_t>(g.width) * g.height / 2;
    }
    EXPECT_TRUE(left) << "the guide stayed after a quick click";
}

class FullScreenTest : public ScreenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FullScreenTest, FillsTheDisplayLetterboxedAndClicksLand)
{
    const bool withWindowManager = GetParam();
    if (withWindowManager)
        StartWindowManager();
    const std::string name = withWindowManager ? "fullscreen_guide_wm.png" : "fullscreen_guide.png";
    const std::string main = StartToMainWindow(true);
    ASSERT_FALSE(main.empty()) << "no main window after OK";
    std::this_thread::sleep_for(2500ms);

    Screenshot shot = wintest::TakeScreenshot(name);
    ASSERT_FALSE(shot.rgb.empty());
    const Geometry window = ScreenGeometry(main);
    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.width, shot.width);
    EXPECT_EQ(window.height, shot.height);

    // The dialog's default size, 1024 x 640, scaled to the display's width and centred.
    const int pictureH = shot.width * 640 / 1024;
    const Geometry picture{0, (shot.height - pictureH) / 2, shot.width, pictureH};
    ASSERT_GT(picture.y, 8) << "the test wants a display taller than 1024 x 640's aspect";
    const Geometry top{0, 0, shot.width, picture.y - 2}, bottom{0, picture.y + pictureH + 2, shot.width, picture.y - 2};
    EXPECT_EQ(Count(shot, top, Dark), static_cast<size_t>(top.width) * top.height) << "black bar above";
    EXPECT_EQ(Count(shot, bottom, Dark), static_cast<size_t>(bottom.width) * bottom.height) << "black bar below";
    // The whole guide: every quarter of the picture is drawn, not one corner.
    for (int q = 0; q < 4; ++q) {
        const Geometry quarter{(q % 2) * shot.width / 2, picture.y + (q / 2) * pictureH / 2, shot.width / 2,
                               pictureH / 2};
        EXPECT_GT(ColoursIn(shot, quarter), 20u) << "quarter " << q;
        EXPECT_LT(Count(shot, quarter, Dark), static_cast<size_t>(quarter.width) * quarter.height * 9 / 10)
            << "quarter " << q;
    }

    // The quit prompt's yes, at its place in the scaled picture, ends the run.
    PressCloseBox(main);
    std::this_thread::sleep_for(1500ms);
    wintest::TakeScreenshot("fullscreen_prompt" + std::string(withWindowManager ? "_wm" : "") + ".png");
    const ScreenPoint yes = LayoutPoint(picture, 295, 306);
    Click(yes.x, yes.y);
    int code = -1;
    bool ended = false;
    for (auto until = std::chrono::steady_clock::now() + 20s; !ended && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(200ms);
        ended = Ended(&code);
    }
    ASSERT_TRUE(ended) << "the click on yes did not land";
    EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, FullScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Openbox" : "None"; });

}  // namespace
