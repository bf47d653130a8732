// The whole benchmark under Xvfb, driven like a person and heard through OpenAL Soft's wave
// output: OK in the setup dialog, the title menu's benchmark item, a press on the controls guide, the dance in real time, the
// score screen, a press to leave it and yes to the quit prompt that the title script asks
// next. Each run works in a copy of build/Game, so its settings are its own. Screenshots stay
// beside the test in the build folder.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/settings.h"
#include "tests/app/program_driver.h"
#include "tests/bench/sound_recording.h"

namespace {

namespace fs = std::filesystem;
using namespace programtest;
using namespace soundtest;
using Clock = std::chrono::steady_clock;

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

// The dancer's toon colours as the program draws them under a light set: her skin and her
// hair (dark brown in the first costume, blond in the second), taken from screenshots of the
// real program. A pixel counts within `tolerance` of the colour on every channel.
struct Rgb {
    int r, g, b;
};
struct DancerPalette {
    Rgb skin;
    int skinTolerance;
    Rgb hair;
    int hairTolerance;
};
constexpr DancerPalette kDayBackLightFirstCostume = {{190, 178, 165}, 15, {82, 66, 53}, 12};
constexpr DancerPalette kNightSecondCostume = {{85, 76, 112}, 12, {76, 63, 57}, 10};

bool Near(const unsigned char* p, Rgb c, int tolerance)
{
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

// The middle of the layout (x 250..550, y 40..560), where the cameras keep the dancer.
struct Band {
    int left, top, right, bottom;
};
Band Middle(const Geometry& g)
{
    const ScreenPoint a = LayoutPoint(g, 250, 40), b = LayoutPoint(g, 550, 560);
    return {a.x - g.x, a.y - g.y, b.x - g.x, b.y - g.y};
}

struct DancerColours {
    size_t skin, hair, area;
};
DancerColours CountDancer(const Screenshot& shot, const Geometry& g, const DancerPalette& c)
{
    const Band m = Middle(g);
    return {CountPixels(shot, g, m.left, m.top, m.right, m.bottom,
                        [&c](const unsigned char* p) { return Near(p, c.skin, c.skinTolerance); }),
            CountPixels(shot, g, m.left, m.top, m.right, m.bottom,
                        [&c](const unsigned char* p) { return Near(p, c.hair, c.hairTolerance); }),
            static_cast<size_t>(m.right - m.left) * (m.bottom - m.top)};
}

// The score's digits: white cells with dark outlines on the dark panel, in the band of the
// layout from y 220 to 271 around x 210.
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

// On a wide back buffer the layout leaves strips at both sides (85 pixels at 1024 x 640):
// the share of their pixels in the clear colour, mid grey (0x80, 0x80, 0x80).
double GreySides(const Screenshot& shot, const Geometry& g)
{
    const int strip = LayoutPoint(g, 0, 0).x - g.x;
    if (strip < 20)
        return 0.0;
    auto grey = [](const unsigned char* p) {
        return std::abs(p[0] - 0x80) <= 3 && std::abs(p[1] - 0x80) <= 3 && std::abs(p[2] - 0x80) <= 3;
    };
    const size_t n = CountPixels(shot, g, 0, 0, strip - 2, g.height, grey) +
                     CountPixels(shot, g, g.width - strip + 2, 0, g.width, g.height, grey);
    return static_cast<double>(n) / (2.0 * (strip - 2) * g.height);
}

std::string BuildGame() { return (fs::path(ALDERVALE_BUILD_DIR) / "Game").string(); }

bool DancerInGameData()
{
    const fs::path game = fs::path(BuildGame()) / "MDT";
    return fs::exists(game / "Demo" / "Demo.MDT") || fs::exists(game / "Demo.dat");
}

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

class BenchmarkE2E : public ProgramTest {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/bench-e2e-XXXXXX";
        folder_ = mkdtemp(pattern);
        fs::copy(BuildGame(), folder_ / "Game", fs::copy_options::recursive);
        std::error_code ignored;
        fs::remove_all(folder_ / "Game" / "save", ignored);
        recording_ = (folder_ / "sound.wav").string();
        std::ofstream(folder_ / "alsoft.conf") << WaveOutputConfig(recording_);
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The settings the setup dialog then offers: the defaults with the changes made here.
    void WriteSettings(const std::function<void(SystemBlock&)>& change)
    {
        ResetSettings(255);
        change(g_SystemBlock);
        fs::create_directories(folder_ / "Game" / "save");
        std::ofstream(folder_ / "Game" / "save" / "save0.sav", std::ios::binary)
            .write(reinterpret_cast<const char*>(&g_SystemBlock), sizeof g_SystemBlock);
    }

    // The program beside the copy, its sound going to the recording.
    void StartHere()
    {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("ALSOFT_CONF", (folder_ / "alsoft.conf").c_str(), 1);
            setenv("ALSOFT_DRIVERS", "wave", 1);
            setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
            if (chdir(folder_.c_str()) == 0)
                execl(ALDERVALE_PROGRAM, "aldervale", static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // Setup dialog, OK, the guide and a press on it; the main window's geometry; false when
    // either did not come.
    bool ThroughTheGuide(Geometry* g, std::string* main, const std::string& tag)
    {
        StartHere();
        const std::string dialog = WaitForSetupDialog();
        if (dialog.empty())
            return false;
        std::this_thread::sleep_for(1s);
        *main = PressOkAndWaitForMainWindow(dialog);
        if (main->empty())
            return false;
        *g = WindowGeometry(*main);
        // The title's picture menu: its first item starts the benchmark.
        std::this_thread::sleep_for(3s);
        wintest::TakeScreenshot("bench_title_" + tag + ".png");
        PressAt(*g, 640, 275);
        std::this_thread::sleep_for(2s);
        EXPECT_GT(ColoursIn(wintest::TakeScreenshot("bench_guide_" + tag + ".png"), *g), 20u)
            << "the guide shows its picture";
        guidePressed_ = RecordedFrames(recording_);
        PressAt(*g, 400, 300);
        return true;
    }

    // Waits for the dance's frame-rate label; the recording's length then (-1: never).
    long WaitForDance(const Geometry& g, const std::string& png)
    {
        for (auto until = Clock::now() + 120s; Clock::now() < until;) {
            const long frames = RecordedFrames(recording_);
            if (FpsLabelShown(wintest::TakeScreenshot(png), g))
                return frames;
            std::this_thread::sleep_for(300ms);
        }
        return -1;
    }

    // Looks at the dance a few times after its fade-in and keeps the most of each colour: the
    // cameras cut between close shots of her legs, her back and her face.
    DancerColours LookAtDancer(const Geometry& g, const DancerPalette& palette, const std::string& png, int looks)
    {
        DancerColours best{0, 0, 1};
        for (int i = 0; i < looks; ++i) {
            const Screenshot shot = wintest::TakeScreenshot(png + std::to_string(i) + ".png");
            const DancerColours c = CountDancer(shot, g, palette);
            std::printf("dance look %d: skin %zu hair %zu of %zu pixels\n", i, c.skin, c.hair, c.area);
            best = {std::max(best.skin, c.skin), std::max(best.hair, c.hair), c.area};
            std::this_thread::sleep_for(1500ms);
        }
        return best;
    }

    // Waits until the score stands still on the score screen.
    Screenshot WaitForScore(const Geometry& g, const std::string& png, long* recordedThen)
    {
        Screenshot last;
        for (auto until = Clock::now() + 150s; Clock::now() < until;) {
            std::this_thread::sleep_for(1s);
            const long frames = RecordedFrames(recording_);
            Screenshot shot = wintest::TakeScreenshot(png);
            if (DigitPixels(shot, g) > 100 && SameBand(shot, last, g)) {
                *recordedThen = frames;
                return shot;
            }
            last = std::move(shot);
        }
        return {};
    }

    fs::path folder_;
    std::string recording_;
    long guidePressed_ = -1;  // the recording's length when the guide was pressed
};

// The dancer in the middle of the picture: her skin and her hair at their best looks (a black
// or empty stage shows neither).
void ExpectDancer(const DancerColours& c, const char* run)
{
    EXPECT_GT(c.skin, c.area / 1000) << run << ": too little skin colour in the middle of the dance";
    EXPECT_GT(c.hair, c.area / 500) << run << ": too little hair colour in the middle of the dance";
}

// The dialog's defaults (1024 x 640, anti-aliasing x2, HDR and every effect, back light, day,
// confetti), with the sound recorded: the dancer, the music alone from its start time on,
// a close request's prompt that pauses it, the score screen's own music.
TEST_F(BenchmarkE2E, DefaultsDanceInRealTimeWithTheMusicAndTheScoreScreensMusic)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    if (!DancerInGameData())
        GTEST_SKIP() << "no dancer in build/Game: the run would end at once without a score";
    Geometry g;
    std::string main;
    if (!ThroughTheGuide(&g, &main, "defaults"))
        FAIL() << "no setup dialog or no main window after OK";
    const long danceSeen = WaitForDance(g, "bench_dance_defaults.png");
    ASSERT_GE(danceSeen, 0) << "the dance never showed its frame rate";
    const auto danceStart = Clock::now();

    // After the five-second fade-in: the dancer on her stage.
    std::this_thread::sleep_for(5s);
    const DancerColours dancer = LookAtDancer(g, kDayBackLightFirstCostume, "bench_dance_defaults_", 6);
    ExpectDancer(dancer, "defaults");

    // A close request in the middle of the music: the prompt pauses it; no plays it on.
    PressCloseBox(main);
    std::this_thread::sleep_for(2500ms);
    wintest::TakeScreenshot("bench_dance_prompt.png");
    PressAt(g, 505, 306);  // no

    // The real-time dance runs its whole minute; then the score screen.
    long scoreSeen = -1;
    const Screenshot score = WaitForScore(g, "bench_score_defaults.png", &scoreSeen);
    ASSERT_FALSE(score.rgb.empty()) << "no score screen after the dance";
    EXPECT_GT(SecondsSince(danceStart), 40.0) << "the dance ran faster than real time";
    EXPECT_GT(GreySides(score, g), 0.95) << "the sides of the wide score screen show the clear colour";

    // Some seconds of its music, a press to leave, and yes to the quit prompt.
    std::this_thread::sleep_for(4s);
    PressAt(g, 400, 300);
    int code = -1;
    ASSERT_TRUE(AnswerQuitYes(main, &code)) << "the program did not end after the score screen";
    EXPECT_EQ(code, 0);

    // The sound.
    const Pcm rec = ReadWaveFile(recording_);
    ASSERT_EQ(rec.rate, 44100) << "no recording at " << recording_;
    const Pcm music = DecodeOgg(BuildGame() + "/BGM/BGM99.ogg");
    const Pcm sync = Resample(DecodeOgg(BuildGame() + "/BGM/BGM98.ogg"), 44100);
    const Pcm scoreMusic = DecodeOgg(BuildGame() + "/BGM/BGM03.ogg");
    ASSERT_EQ(music.rate, 44100);
    ASSERT_EQ(scoreMusic.rate, 44100);
    ASSERT_GT(sync.samples.size(), 44100u);
    const long second = 44100;
    std::printf("recording %.1f s; guide pressed at %.2f s, dance seen at %.2f s, score at %.2f s\n", rec.Seconds(),
                guidePressed_ / 44100.0, danceSeen / 44100.0, scoreSeen / 44100.0);

    // From the guide on (the title's music and the menu's sounds end with "DEMO"), silence
    // until the music starts, which is not before the guide's fade-out (1.1 s) and the dance's
    // fade-in (the music starts 5.2 s into the dance) have passed, and not long after the
    // dance showed its label (late in the fade-in).
    ASSERT_GE(guidePressed_, 0);
    long start = guidePressed_;
    while (start < static_cast<long>(rec.samples.size()) && std::fabs(rec.samples[start]) < 1e-4f)
        ++start;
    ASSERT_LT(start + 10 * second, static_cast<long>(rec.samples.size())) << "the recording stays silent";
    const Match opening =
        FindInRecording(std::vector<float>(rec.samples.begin() + std::max(0L, start - second),
                                           rec.samples.begin() + start + 4 * second),
                        std::vector<float>(music.samples.begin(), music.samples.begin() + 2 * second));
    const long musicAt = std::max(0L, start - second) + opening.offset;  // the recording's sample of music sample 0
    std::printf("music starts at %.3f s (first sound %.3f s), correlation %.3f\n", musicAt / 44100.0, start / 44100.0,
                opening.score);
    EXPECT_GT(opening.score, 0.9) << "what starts is not the dance's music from its beginning";
    EXPECT_LT(std::abs(musicAt - start), second / 20) << "something sounded before the music";
    EXPECT_GT(musicAt, guidePressed_ + 6 * second) << "the music started before the dance reached its start";
    EXPECT_LT(musicAt, danceSeen + 6 * second) << "the music started long after the dance's start time";

    // The music alone up to the prompt, at the volume the settings give (full); the lip-sync
    // track, which starts with it, is not heard.
    long pause = musicAt + second;
    while (pause < static_cast<long>(rec.samples.size()) && Peak(rec.samples, pause, pause + second / 10) > 1e-5f)
        pause += second / 100;
    ASSERT_GT(pause, musicAt + 3 * second) << "the music broke off early";
    const long heard = std::min<long>(pause - musicAt - second / 10, static_cast<long>(sync.samples.size()));
    const Fit fit = FitTwo(rec.samples.data() + musicAt, music.samples.data(), sync.samples.data(), heard);
    std::printf("music %.3f x, sync track %.4f x over %.1f s\n", fit.a, fit.b, heard / 44100.0);
    EXPECT_GT(fit.a, 0.8);
    EXPECT_LT(std::fabs(fit.b), 0.02) << "the lip-sync track is heard";
    EXPECT_GT(Correlation(rec.samples.data() + musicAt, music.samples.data(), heard), 0.95);

    // The prompt: silence, then the music from where it stopped (a click and a hover blip
    // may sound just before it goes on).
    const long pausedAt = pause - musicAt;  // music sample where it stopped
    long after = pause + second;
    while (after < static_cast<long>(rec.samples.size()) && Peak(rec.samples, after, after + second / 10) < 1e-5f)
        after += second / 100;
    const long probe = after + second;  // past the prompt's own sounds
    ASSERT_LT(probe + 3 * second, static_cast<long>(rec.samples.size()));
    const Match resumed = FindInRecording(
        music.samples, std::vector<float>(rec.samples.begin() + probe, rec.samples.begin() + probe + 3 * second));
    const long gap = (probe - pause) - (resumed.offset - pausedAt);  // recording samples the music was away
    std::printf("paused at music %.3f s, away %.3f s (correlation %.3f)\n", pausedAt / 44100.0, gap / 44100.0,
                resumed.score);
    EXPECT_GT(resumed.score, 0.9) << "no music after the prompt";
    EXPECT_GT(gap, 2 * second) << "the music went on while the prompt was open, or went back";
    EXPECT_LT(Peak(rec.samples, pause + second / 50, pause + gap - 3 * second / 2), 1e-5f)
        << "sound while the prompt was open";
    EXPECT_GT(Correlation(rec.samples.data() + pause + gap, music.samples.data() + pausedAt, 2 * second), 0.9)
        << "the music did not go on where it stopped";

    // The score screen's music, looping from its start while the score shows.
    ASSERT_LT(scoreSeen + 3 * second, static_cast<long>(rec.samples.size()));
    const Match loop =
        FindInRecording(scoreMusic.samples, std::vector<float>(rec.samples.begin() + scoreSeen,
                                                               rec.samples.begin() + scoreSeen + 2 * second));
    std::printf("score music at its %.3f s, correlation %.3f\n", loop.offset / 44100.0, loop.score);
    EXPECT_GT(loop.score, 0.9) << "the score screen's music is not what plays";
}

// Other choices: no anti-aliasing, self shadow, night, rain and the second costume. Esc ends
// the dance once the dancer has been seen; the score screen follows.
TEST_F(BenchmarkE2E, OtherChoicesShowTheDancerToo)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    if (!DancerInGameData())
        GTEST_SKIP() << "no dancer in build/Game: the run would end at once without a score";
    WriteSettings([](SystemBlock& s) {
        s.antiAliasChoice = 0;
        s.selfShadow = 1;
        s.timeOfDay = 2;
        s.weather = 1;
        s.costume = 1;
    });
    Geometry g;
    std::string main;
    if (!ThroughTheGuide(&g, &main, "other"))
        FAIL() << "no setup dialog or no main window after OK";
    ASSERT_GE(WaitForDance(g, "bench_dance_other.png"), 0) << "the dance never showed its frame rate";
    std::this_thread::sleep_for(5s);
    ExpectDancer(LookAtDancer(g, kNightSecondCostume, "bench_dance_other_", 6), "other choices");

    std::system(("xdotool windowfocus " + main + " keydown Escape sleep 1.5 keyup Escape").c_str());
    long scoreSeen = -1;
    const Screenshot score = WaitForScore(g, "bench_score_other.png", &scoreSeen);
    ASSERT_FALSE(score.rgb.empty()) << "no score screen after Esc";
    EXPECT_GT(GreySides(score, g), 0.95) << "the sides of the wide score screen show the clear colour";
    PressAt(g, 400, 300);
    int code = -1;
    ASSERT_TRUE(AnswerQuitYes(main, &code)) << "the program did not end after the score screen";
    EXPECT_EQ(code, 0);
}

}  // namespace
