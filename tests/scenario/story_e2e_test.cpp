// The demo story played through by a person under Xvfb: the title's picture menu, messages
// advanced by click, Enter and wheel, both branches of the first choice (one run each), the
// timed choice left to run out, the backlog with a voice replayed, the system menu, the
// option screen's text speed kept across a restart, and the quit prompt from the system
// menu answered no, then yes. Every step's screenshot stays in the build folder and is
// checked for what it must show; the sound goes to OpenAL Soft's wave output and is checked
// for the title music and a voice.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "tests/app/program_driver.h"

namespace {

namespace fs = std::filesystem;
using namespace programtest;

// Pixels in a layout rectangle of the window that pass a test.
size_t CountIn(const Screenshot& shot, const Geometry& g, double left, double top, double right, double bottom,
               const std::function<bool(const unsigned char*)>& test)
{
    const ScreenPoint a = LayoutPoint(g, left, top), b = LayoutPoint(g, right, bottom);
    size_t n = 0;
    for (int y = std::max(a.y, 0); y < std::min(b.y, shot.height); ++y)
        for (int x = std::max(a.x, 0); x < std::min(b.x, shot.width); ++x)
            n += test(shot.At(x, y));
    return n;
}

// Message glyphs: white when unread.
bool White(const unsigned char* p) { return p[0] > 200 && p[1] > 180 && p[2] > 90; }
// Dark slate blue: the plates and panels, not the bright sky of a stage behind them.
bool PlateBlue(const unsigned char* p) { return p[2] > 70 && p[2] > p[0] + 25 && p[1] > 35 && p[0] < 130; }
bool Lit(const unsigned char* p) { return p[0] + p[1] + p[2] > 90; }

// The message text: white glyphs with their shadow over the bottom letterbox bar.
size_t MessagePixels(const Screenshot& shot, const Geometry& g) { return CountIn(shot, g, 30, 505, 770, 598, White); }

void Key(const std::string& window, const std::string& key)
{
    // Held over a few frames: the program polls the key state once a frame.
    std::system(("xdotool windowfocus " + window + " keydown " + key + " sleep 0.3 keyup " + key).c_str());
}

void MoveTo(const Geometry& g, double x, double y)
{
    const ScreenPoint p = LayoutPoint(g, x, y);
    std::system(("xdotool mousemove " + std::to_string(p.x - 3) + " " + std::to_string(p.y - 3) +
                 " sleep 0.2 mousemove " + std::to_string(p.x) + " " + std::to_string(p.y))
                    .c_str());
}

void RightClickAt(const Geometry& g, double x, double y)
{
    const ScreenPoint p = LayoutPoint(g, x, y);
    std::system(("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) +
                 " sleep 0.3 mousedown 3 sleep 0.3 mouseup 3")
                    .c_str());
}

// One wheel step towards the user (button 5) or away (button 4) at the window's middle.
void Wheel(const Geometry& g, int button)
{
    MoveTo(g, 400, 300);
    std::system(("xdotool sleep 0.2 click " + std::to_string(button)).c_str());
}

// A little over the given time, so that a frame loop has seen what was done.
void Settle(double seconds) { std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000))); }

// Takes screenshots until the test holds (at most the given seconds); the last one is kept.
Screenshot WaitFor(const std::string& name, double seconds, const std::function<bool(const Screenshot&)>& test)
{
    Screenshot shot;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));;) {
        shot = wintest::TakeScreenshot(name);
        if (test(shot) || std::chrono::steady_clock::now() > until)
            return shot;
        std::this_thread::sleep_for(250ms);
    }
}

// The four bytes of the settings file that hold the text speed (a float at offset 0 of the
// system block at the start of "save\save0.sav").
float SavedTextSpeed()
{
    std::ifstream in(fs::path(ALDERVALE_BUILD_DIR) / "Game" / "save" / "save0.sav", std::ios::binary);
    float v = -1.0f;
    in.read(reinterpret_cast<char*>(&v), sizeof v);
    return in ? v : -1.0f;
}

// A 16-bit PCM wave file's samples, mixed to mono.
struct Recording {
    int rate = 0;
    std::vector<float> mono;
};
Recording ReadWave(const fs::path& path)
{
    Recording r;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0)
        return r;
    int channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const unsigned size = b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | unsigned(b[at + 7]) << 24;
        if (std::memcmp(&b[at], "fmt ", 4) == 0 && at + 24 <= b.size()) {
            channels = b[at + 10] | b[at + 11] << 8;
            r.rate = int(b[at + 12] | b[at + 13] << 8 | b[at + 14] << 16 | unsigned(b[at + 15]) << 24);
            bits = b[at + 22] | b[at + 23] << 8;
        } else if (std::memcmp(&b[at], "data", 4) == 0 && channels > 0 && (bits == 16 || bits == 32)) {
            const size_t end = std::min<size_t>(b.size(), at + 8 + size);
            const size_t frame = size_t(channels) * (bits / 8);
            for (size_t i = at + 8; i + frame <= end; i += frame) {
                float sum = 0;
                for (int c = 0; c < channels; ++c) {
                    const unsigned char* s = &b[i + size_t(c) * (bits / 8)];
                    if (bits == 16)
                        sum += float(int16_t(s[0] | s[1] << 8)) / 32768.0f;
                    else {
                        float f;
                        std::memcpy(&f, s, 4);
                        sum += f;
                    }
                }
                r.mono.push_back(sum / float(channels));
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return r;
}

// Root mean square of 20 ms windows.
std::vector<float> Envelope(const Recording& r)
{
    std::vector<float> out;
    const size_t window = size_t(std::max(1, r.rate / 50));
    for (size_t i = 0; i + window <= r.mono.size(); i += window) {
        double sum = 0;
        for (size_t k = 0; k < window; ++k)
            sum += double(r.mono[i + k]) * r.mono[i + k];
        out.push_back(float(std::sqrt(sum / double(window))));
    }
    return out;
}

// How well the voice's syllable rhythm shows somewhere in the recording: the best normalised
// correlation of the two envelopes' changes (1 is a perfect match).
float VoiceMatch(const std::vector<float>& recording, const std::vector<float>& voice)
{
    auto changes = [](const std::vector<float>& e) {
        std::vector<float> d;
        for (size_t i = 1; i < e.size(); ++i)
            d.push_back(e[i] - e[i - 1]);
        return d;
    };
    const std::vector<float> a = changes(recording), v = changes(voice);
    if (a.size() < v.size() || v.empty())
        return 0;
    double vv = 0;
    for (float x : v)
        vv += double(x) * x;
    float best = 0;
    for (size_t at = 0; at + v.size() <= a.size(); ++at) {
        double av = 0, aa = 0;
        for (size_t k = 0; k < v.size(); ++k) {
            av += double(a[at + k]) * v[k];
            aa += double(a[at + k]) * a[at + k];
        }
        if (aa > 0 && vv > 0)
            best = std::max(best, float(av / std::sqrt(aa * vv)));
    }
    return best;
}

class StoryTest : public ProgramTest {
protected:
    // Starts the program with its sound going to a wave file; true once its main window is up
    // (a failure says why when it is not).
    bool Open(const std::string& sound)
    {
        const fs::path conf = fs::absolute(sound + ".conf");
        soundFile_ = fs::absolute(sound + ".wav");
        std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << soundFile_.string() << "\n";
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        Start();
        const std::string dialog = WaitForSetupDialog();
        if (dialog.empty())
            return false;
        Settle(1);
        main_ = PressOkAndWaitForMainWindow(dialog);
        EXPECT_FALSE(main_.empty()) << "no main window after OK";
        g_ = WindowGeometry(main_);
        return !main_.empty();
    }

    // The title menu: its picture and five plates, the hovered one amber.
    void ExpectTitle(const std::string& name)
    {
        const Screenshot title = WaitFor(
            name, 15, [&](const Screenshot& s) { return CountIn(s, g_, 520, 250, 760, 524, PlateBlue) > 3000; });
        EXPECT_GT(CountIn(title, g_, 520, 250, 760, 524, PlateBlue), 3000u) << "the five menu plates";
        EXPECT_GT(ColoursIn(title, g_), 50u) << "the title picture";
    }

    // From the title into the story: click its plate and wait for the first message. The title
    // script may still be loading its pictures when the plates first show (after coming back
    // to it), and a click before its menu waits is not a menu click: then click again.
    void StartStory(const std::string& prefix)
    {
        Screenshot first;
        for (int attempt = 0; attempt < 3 && MessagePixels(first, g_) <= 400; ++attempt) {
            PressAt(g_, 640, 331);
            first =
                WaitFor(prefix + "_message1.png", 6, [&](const Screenshot& s) { return MessagePixels(s, g_) > 400; });
        }
        EXPECT_GT(MessagePixels(first, g_), 400u) << "the first message's text";
        EXPECT_GT(CountIn(first, g_, 0, 60, 800, 490, Lit), 100000u) << "the hill picture between the bars";
    }

    // Waits for the message to change after an input: the text region differs from before.
    Screenshot NextMessage(const std::string& name, const Screenshot& before)
    {
        return WaitFor(name, 8, [&](const Screenshot& s) {
            if (s.rgb.size() != before.rgb.size())
                return false;
            size_t differ = 0;
            const ScreenPoint a = LayoutPoint(g_, 30, 505), b = LayoutPoint(g_, 770, 598);
            for (int y = a.y; y < b.y; ++y)
                for (int x = a.x; x < b.x; ++x)
                    differ += std::memcmp(s.At(x, y), before.At(x, y), 3) != 0;
            return differ > 300 && MessagePixels(s, g_) > 300;
        });
    }

    // The two choice plates of the first choice (rows at y 180 and 240). The plates and their
    // text fade in together over half a second: the shot waits for the text, not only the plates.
    Screenshot WaitForChoice(const std::string& name)
    {
        const Screenshot shot = WaitFor(name, 8, [&](const Screenshot& s) {
            // The text fades in after the plates: wait for it too, so a slow machine is not
            // caught halfway.
            return CountIn(s, g_, 180, 182, 620, 226, PlateBlue) > 4000 &&
                   CountIn(s, g_, 180, 242, 620, 286, PlateBlue) > 4000 &&
                   CountIn(s, g_, 195, 190, 300, 220, White) > 50;
        });
        EXPECT_GT(CountIn(shot, g_, 180, 182, 620, 226, PlateBlue), 4000u) << "the first choice plate";
        EXPECT_GT(CountIn(shot, g_, 180, 242, 620, 286, PlateBlue), 4000u) << "the second choice plate";
        EXPECT_GT(CountIn(shot, g_, 195, 190, 300, 220, White), 50u) << "the first row's text";
        return shot;
    }

    // Esc opens the system menu; its quit item asks; no keeps the game, yes ends it.
    void QuitThroughTheSystemMenu(const std::string& prefix)
    {
        Key(main_, "Escape");
        const Screenshot menu = WaitFor(prefix + "_system_menu.png", 6, [&](const Screenshot& s) {
            return CountIn(s, g_, 580, 80, 770, 470, PlateBlue) > 15000;
        });
        EXPECT_GT(CountIn(menu, g_, 580, 80, 770, 470, PlateBlue), 15000u) << "the system menu's items";
        PressAt(g_, 660, 445);  // quit
        Settle(1.5);
        wintest::TakeScreenshot(prefix + "_quit_prompt.png");
        PressAt(g_, 505, 306);  // no
        Settle(1.5);
        int code = -1;
        EXPECT_FALSE(Ended(&code)) << "no to the quit prompt ended the program";
        const Screenshot still = wintest::TakeScreenshot(prefix + "_after_no.png");
        EXPECT_GT(CountIn(still, g_, 580, 80, 770, 470, PlateBlue), 15000u) << "the menu is still there";
        PressAt(g_, 660, 445);
        ASSERT_TRUE(AnswerQuitYes(main_, &code)) << "yes to the quit prompt did not end the program";
        EXPECT_EQ(code, 0);
    }

    std::string main_;
    Geometry g_;
    fs::path soundFile_;
};

TEST_F(StoryTest, FirstBranchBacklogVoiceSystemMenuAndQuit)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    ASSERT_TRUE(Open("story_run1"));
    ExpectTitle("story1_title.png");
    Settle(1.5);  // the title music plays a while before the story starts
    StartStory("story1");

    // Click, Enter and a wheel step towards the user each bring the next message.
    Screenshot shot = wintest::TakeScreenshot("story1_message1.png");
    PressAt(g_, 400, 350);
    shot = NextMessage("story1_message2_click.png", shot);
    EXPECT_GT(MessagePixels(shot, g_), 300u);
    Key(main_, "Return");
    shot = NextMessage("story1_message3_enter.png", shot);
    EXPECT_GT(MessagePixels(shot, g_), 300u);
    Settle(2.5);  // the voice of this message plays out before the choice

    Wheel(g_, 5);
    WaitForChoice("story1_choice.png");
    PressAt(g_, 400, 205);  // the right path
    shot = WaitFor("story1_branch_right.png", 8, [&](const Screenshot& s) { return MessagePixels(s, g_) > 300; });
    EXPECT_GT(MessagePixels(shot, g_), 300u) << "the right path's message";

    // The backlog (F5): its rows hold the earlier messages.
    Key(main_, "F5");
    const Screenshot backlog = WaitFor(
        "story1_backlog.png", 6, [&](const Screenshot& s) { return CountIn(s, g_, 17, 40, 687, 560, White) > 1500; });
    EXPECT_GT(CountIn(backlog, g_, 17, 40, 687, 560, White), 1500u) << "the backlog's lines";
    EXPECT_GT(CountIn(backlog, g_, 735, 0, 790, 540, PlateBlue), 500u) << "the backlog's scroll bar";
    // Replay the voice of a row that has one: the speaker mark left of the row.
    bool replayed = false;
    for (double y = 40; y < 540 && !replayed; y += 5) {
        if (CountIn(backlog, g_, 12, y, 70, y + 30, PlateBlue) > 600) {
            PressAt(g_, 41, y + 15);
            replayed = true;
        }
    }
    EXPECT_TRUE(replayed) << "no row of the backlog shows a voice mark";
    Settle(2.5);
    RightClickAt(g_, 400, 300);
    Settle(1.5);
    shot = wintest::TakeScreenshot("story1_backlog_closed.png");
    EXPECT_GT(MessagePixels(shot, g_), 300u) << "back at the message";

    QuitThroughTheSystemMenu("story1");

    // The recording: the title music from the start, and the first voice line.
    const Recording sound = ReadWave(soundFile_);
    ASSERT_GT(sound.rate, 0) << "no wave output at " << soundFile_;
    const std::vector<float> env = Envelope(sound);
    ASSERT_GT(env.size(), 100u);
    float titleLevel = 0;
    for (size_t i = 50; i < std::min<size_t>(env.size(), 150); ++i)
        titleLevel = std::max(titleLevel, env[i]);
    EXPECT_GT(titleLevel, 0.01f) << "the title music is silent";
    const Recording voice = ReadWave(fs::path(ALDERVALE_BUILD_DIR) / "Game" / "voice" / "e01.wav");
    ASSERT_GT(voice.rate, 0);
    const float match = VoiceMatch(env, Envelope(voice));
    std::printf("voice e01 envelope match %.3f\n", match);
    EXPECT_GT(match, 0.5f) << "the first voice line is not in the recording";
}

// Countdown digits of a timed choice: the digit's disc at layout (744, 310) for two rows, lit
// over the dark veil (the digits fade and grow as each second passes).
size_t CountdownPixels(const Screenshot& s, const Geometry& g) { return CountIn(s, g, 720, 286, 768, 334, Lit); }

TEST_F(StoryTest, OptionKeptSecondBranchAndTimedChoiceRunsOut)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    ASSERT_TRUE(Open("story_run2"));
    ExpectTitle("story2_title.png");

    // Options from the title: a click near the left end of the text-speed track.
    Settle(1.5);
    PressAt(g_, 640, 443);
    const Screenshot options = WaitFor(
        "story2_options.png", 8, [&](const Screenshot& s) { return CountIn(s, g_, 712, 8, 768, 46, PlateBlue) > 400; });
    EXPECT_GT(CountIn(options, g_, 712, 8, 768, 46, PlateBlue), 400u) << "the option screen's back button";
    PressAt(g_, 598, 126);
    Settle(1);
    wintest::TakeScreenshot("story2_options_slow.png");
    RightClickAt(g_, 400, 300);
    ExpectTitle("story2_title_again.png");

    StartStory("story2");
    // Enter through the messages up to the first choice; take the left path.
    for (int i = 0; i < 6; ++i) {
        Key(main_, "Return");
        Settle(1.2);
        if (CountIn(wintest::TakeScreenshot("story2_to_choice.png"), g_, 180, 242, 620, 286, PlateBlue) > 4000)
            break;
    }
    WaitForChoice("story2_choice.png");
    PressAt(g_, 400, 265);
    Screenshot shot =
        WaitFor("story2_branch_left.png", 8, [&](const Screenshot& s) { return MessagePixels(s, g_) > 300; });
    EXPECT_GT(MessagePixels(shot, g_), 300u) << "the left path's message";

    // On through the transitions and the stage to the timed choice, Ctrl held to hurry the
    // transitions; its countdown shows. The pointer stays clear of the choice rows (a click
    // puts it there: under Xvfb the program sees the pointer move only with a button).
    PressAt(g_, 400, 420);
    std::system(("xdotool windowfocus " + main_ + " keydown ctrl").c_str());
    Screenshot timed;
    for (int i = 0; i < 40 && timed.rgb.empty(); ++i) {
        Key(main_, "Return");
        Settle(0.3);
        const std::string name = "story2_step" + std::to_string(100 + i).substr(1) + ".png";
        Screenshot s = wintest::TakeScreenshot(name);
        if (CountdownPixels(s, g_) > 200 && CountIn(s, g_, 180, 182, 620, 226, PlateBlue) > 4000) {
            timed = s;
            fs::copy_file(name, "story2_timed_choice.png", fs::copy_options::overwrite_existing);
        }
    }
    std::system("xdotool keyup ctrl");
    ASSERT_FALSE(timed.rgb.empty()) << "no timed choice with its countdown";
    // Left alone it runs out after three seconds: the plates go and the time-out message comes.
    // (The stage's sky shows through where the plates were, so "gone" is against the plates.)
    const size_t plates = CountIn(timed, g_, 180, 182, 620, 226, PlateBlue);
    Settle(4.5);
    shot = WaitFor("story2_timed_out.png", 6, [&](const Screenshot& s) {
        return CountIn(s, g_, 180, 182, 620, 226, PlateBlue) < plates / 2 && MessagePixels(s, g_) > 300;
    });
    EXPECT_LT(CountIn(shot, g_, 180, 182, 620, 226, PlateBlue), plates / 2) << "the timed choice's plates are gone";
    EXPECT_GT(MessagePixels(shot, g_), 300u) << "the time-out message";

    QuitThroughTheSystemMenu("story2");
    const float kept = SavedTextSpeed();
    EXPECT_NEAR(kept, (598.0f - 270.0f) / 386.0f, 0.03f) << "the text speed set on the option screen";

    // A second start reads the settings back and writes them again on the way out.
    ASSERT_TRUE(Open("story_run3"));
    ExpectTitle("story3_title.png");
    PressCloseBox(main_);
    int code = -1;
    ASSERT_TRUE(AnswerQuitYes(main_, &code));
    EXPECT_FLOAT_EQ(SavedTextSpeed(), kept) << "the text speed after a restart";
}

}  // namespace
