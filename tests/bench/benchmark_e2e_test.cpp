// The whole benchmark under Xvfb, driven like a person: OK in the setup dialog, the title
// menu's benchmark item, a press on the controls guide, the dance fast-forwarded with Ctrl held, the score screen, a press to
// leave it and yes to the quit prompt that the title script asks next. Screenshots of the
// guide, the dance and the score stay beside the test in the build folder.
#include <filesystem>
#include <functional>

#include "appframe/program_driver.h"

namespace {

namespace fs = std::filesystem;
using namespace programtest;

// Pixels of the window's rectangle (in its own pixels, clipped to the screen) that pass.
size_t CountPixels(const Screenshot& shot, const Geometry& window, int left, int top, int right, int bottom,
                   const std::function<bool(const unsigned char*)>& test)
{
    size_t n = 0;
    for (int y = std::max(window.y + top, 0); y < std::min(window.y + bottom, shot.height); ++y)
        for (int x = std::max(window.x + left, 0); x < std::min(window.x + right, shot.width); ++x)
            n += test(shot.At(x, y));
    return n;
}

bool Amber(const unsigned char* p) { return p[0] > 180 && p[1] > 110 && p[1] < 210 && p[2] < 120; }
bool NearWhite(const unsigned char* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; }
bool Dark(const unsigned char* p) { return p[0] < 90 && p[1] < 90 && p[2] < 120; }

// The dance draws the frame-rate label (an amber "FPS") at back-buffer pixels (0, 71)-(102, 122).
bool FpsLabelShown(const Screenshot& shot, const Geometry& g)
{
    return CountPixels(shot, g, 0, 71, 102, 122, Amber) > 30;
}

// The score's digits: white cells with dark outlines on the dark panel, in the band of the
// layout from y 220 to 271 around x 210.
struct Band {
    int left, top, right, bottom;
};
Band DigitBand(const Geometry& g)
{
    const ScreenPoint a = LayoutPoint(g, 100, 222), b = LayoutPoint(g, 330, 269);
    return {a.x - g.x, a.y - g.y, b.x - g.x, b.y - g.y};
}

size_t DigitPixels(const Screenshot& shot, const Geometry& g)
{
    const Band band = DigitBand(g);
    const size_t white = CountPixels(shot, g, band.left, band.top, band.right, band.bottom, NearWhite);
    const size_t dark = CountPixels(shot, g, band.left, band.top, band.right, band.bottom, Dark);
    return dark > 200 ? white : 0;  // a white screen is no score
}

bool SameBand(const Screenshot& a, const Screenshot& b, const Geometry& g)
{
    if (a.width != b.width || a.height != b.height || a.rgb.empty())
        return false;
    const Band band = DigitBand(g);
    for (int y = band.top; y < band.bottom; ++y)
        for (int x = band.left; x < band.right; ++x)
            if (std::memcmp(a.At(g.x + x, g.y + y), b.At(g.x + x, g.y + y), 3) != 0)
                return false;
    return true;
}

bool DancerInGameData()
{
    const fs::path game = fs::path(ALDERVALE_BUILD_DIR) / "Game" / "MDT";
    return fs::exists(game / "Demo" / "Demo.MDT") || fs::exists(game / "Demo.dat");
}

using programtest::ProgramTest;

TEST_F(ProgramTest, GuideDanceScoreAndExit)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    if (!DancerInGameData())
        GTEST_SKIP() << "no dancer in build/Game: the run would end at once without a score";
    Start();
    const std::string dialog = WaitForSetupDialog();
    if (skipped_)
        GTEST_SKIP() << "the program ended before its setup dialog: no GL 3.3 core adapter in this build";
    ASSERT_FALSE(dialog.empty()) << "no setup dialog";
    std::this_thread::sleep_for(1s);
    const std::string main = PressOkAndWaitForMainWindow(dialog);
    ASSERT_FALSE(main.empty()) << "no main window after OK";
    const Geometry g = WindowGeometry(main);

    // The title's picture menu: its first item starts the benchmark.
    std::this_thread::sleep_for(3s);
    PressAt(g, 640, 275);

    // The guide has faded in after a second.
    std::this_thread::sleep_for(2s);
    EXPECT_GT(ColoursIn(wintest::TakeScreenshot("bench_guide.png"), g), 20u) << "the guide shows its picture";
    PressAt(g, 400, 300);

    // The dance: loading, then a fade from black until the frame-rate label shows.
    Screenshot dance;
    for (auto until = std::chrono::steady_clock::now() + 120s; std::chrono::steady_clock::now() < until;) {
        Screenshot shot = wintest::TakeScreenshot("bench_dance.png");
        if (FpsLabelShown(shot, g)) {
            dance = std::move(shot);
            break;
        }
        std::this_thread::sleep_for(500ms);
    }
    ASSERT_FALSE(dance.rgb.empty()) << "the dance never showed its frame rate";
    EXPECT_GT(ColoursIn(dance, g), 100u) << "the dance is drawn, not one flat colour";

    // Ctrl fast-forwards the rest of the dance; the score screen stands still once counted.
    std::system(("xdotool windowfocus " + main + " keydown ctrl").c_str());
    Screenshot last, score;
    for (auto until = std::chrono::steady_clock::now() + 300s; std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(1s);
        Screenshot shot = wintest::TakeScreenshot("bench_score.png");
        if (DigitPixels(shot, g) > 100 && SameBand(shot, last, g)) {
            score = std::move(shot);
            break;
        }
        last = std::move(shot);
    }
    std::system("xdotool keyup ctrl");
    ASSERT_FALSE(score.rgb.empty()) << "no score screen after the dance";
    EXPECT_GT(ColoursIn(score, g), 20u);

    // A press leaves the score screen; the title script then asks whether to quit.
    PressAt(g, 400, 300);
    int code = -1;
    ASSERT_TRUE(AnswerQuitYes(main, &code)) << "the program did not end after the score screen";
    EXPECT_EQ(code, 0);
}

}  // namespace
