// Hostile title scripts run by the story's own frame loop: each one either ends or keeps
// presenting frames, and a quit request (what the close box's question gives) ends the
// run. The left button clicks every other frame, so the run walks past every message.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "app/main_loop.h"
#include "core/graphics.h"
#include "platform/time/clock.h"
#include "scene/frame.h"
#include "tests/app/app_fixture.h"
#include "tests/app/frame_counter.h"
#include "tests/core/temp_folder.h"
#include "tests/platform/gfx/recording_fixture.h"

namespace {

using apptest::g_framePosted;
using apptest::g_frames;
// Frame whose present carries the quit request. Every case expects exactly this many frames, and
// with the button toggled each frame that makes 20 separate left presses (frames 1, 3, …, 39)
// before the run ends.
constexpr int QUIT_AT_FRAME = 40;

const std::string A = "\x82\xa0";  // a double-byte character: a message line

// Concatenates piece `times` times into one string, reserving the full length first. Repeat(A,
// 50000) with the two-byte A gives the 100000-byte message line, and zero times gives an empty
// string.
std::string Repeat(const std::string& piece, size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Makes 4096 pseudo-random bytes. The generator is seeded with a fixed 7, so every run feeds the
// same bytes and a failing case repeats. Each 32-bit draw is narrowed to a char.
std::string Binary()
{
    std::mt19937 random(7);
    std::string bytes(4096, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

class HostileScripts : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // StartCountingFrames zeroes g_quitAtFrame and g_onFrame, so both are set only after it.
        apptest::StartCountingFrames();
        apptest::g_quitAtFrame = QUIT_AT_FRAME;
        // A new left press every other frame.
        apptest::g_onFrame = [this](int frame) { sys().buttons = frame % 2; };
        g_Device = plat::CreateRecordingDevice(800, 600, &d3d, &g_PresentParams);
        ASSERT_NE(g_Device, nullptr);
        CreateObjectRegistry();
        CreateFixedFrames();
        // Zeroed before ResetSettings(255) so no settings from an earlier test reach this one.
        std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
        ResetSettings(255);
    }
    void TearDown() override
    {
        // Counting stops first, so the clock source and message handler no longer point at the
        // test's hooks while the frames, registry and device are released. The device goes before
        // d3d, the reverse of creation.
        apptest::StopCountingFrames();
        ReleaseFixedFrames();
        DestroyObjectRegistry();
        plat::SafeRelease(g_Device);
        plat::SafeRelease(d3d);
        AppTest::TearDown();
    }
    TempFolder folder;
    plat::Direct3D* d3d = nullptr;
};

// A run that stops presenting frames never reaches its quit: the test ends the process
// rather than hang until the suite's time-out.
struct Watchdog {
    // The thread starts in the initializer list and is declared last, so name, mutex, wake and
    // done already exist when Watch runs.
    explicit Watchdog(const char* name) : name(name), thread([this] { Watch(); }) {}
    ~Watchdog()
    {
        {
            // done is set under the lock so Watch cannot check its predicate and then start
            // waiting between the store and the notify.
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_one();
        thread.join();
    }
    void Watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Returns false only when 120 seconds pass with done still false; any wake-up before that
        // re-checks done.
        if (!wake.wait_for(lock, std::chrono::seconds(120), [this] { return done; })) {
            std::fprintf(stderr, "The script \"%s\" stopped the frame loop.\n", name);
            // _Exit ends the process at once with status 3 and runs no destructors, since the test
            // thread is still inside RunGame and cannot be unwound.
            std::_Exit(3);
        }
    }
    const char* name;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread thread;
};

}  // namespace

TEST_F(HostileScripts, EachEndsOrKeepsTheFrameLoopRunningUntilQuit)
{
    struct Case {
        const char* name;
        std::string script;
    } cases[] = {
        {"unterminated bracket", "[TITLE=Open\r\n" + A + "\r\n[SE=0,Pop.wav"},
        {"a bracket left open at the end", A + "\r\n["},
        {"a single 100 KB message line", "[L]\r\n" + Repeat(A, 50000) + "\r\n"},
        {"a single 100 KB statement", "[TITLE=" + std::string(100000, 'T') + "]\r\n" + A + "\r\n"},
        {"a 100 KB name in a statement", "[BGM=" + std::string(100000, 'b') + ".ogg]\r\n" + A + "\r\n"},
        {"unknown keywords", "[FOO=1][BAR][=][][[[]]]\r\n[SELECT]\r\n[OBJ]\r\n" + A + "\r\n[ZZZ=" + A + "]\r\n"},
        {"numbers out of range and negative",
         "[WAIT=-5][WAIT=99999999999999999999][SE=-1,a.wav][SE=99999999999999,a.wav][FLG-3=1][FLG99999=2]"
         "[CFLG-1=1,L][OBJ-1=x.mdt][OBJ10=x.mdt][BLUR=-50,999999][EF=-3][EF=2147483647][BGMVOL=-1e38]"
         "[CAMERASPEED=1e39][QUEAK=-100][BLPOW-1=0,2][BLTIME99=0,1][CHIP-1=a.chp][CHIPPOS12=5,5]"
         "[BMPRECT-1=0,0,0,0,0,0,0,0,0][BRIGHT=-2147483648][GAMMA=2147483647][COLOR=-1,-1]\r\n" +
             A + "\r\n[SELECT=-7," + A + "," + A + "]\r\n[L]\r\n" + A + "\r\n"},
        {"a jump to a missing label", "[L]\r\n[JUMP=Nowhere]\r\n" + A + "\r\n[BACKJUMP=Nowhere]\r\n" + A + "\r\n"},
        {"NEXT= to a missing file", A + "\r\n[NEXT=TEXT\\Gone.txt]\r\n" + A + "\r\n"},
        {"a lead byte at the end", A + "\r\n" + A + "\x82"},
        {"a lead byte before a line end", A + "\x82\r\n\x82"},
        {"an empty file", ""},
        {"a binary file", Binary()},
        {"a label loop that never stops", "[L]\r\n[JUMP=L]\r\n"},
        {"a backward label loop", "[L]\r\n[FLG1=1]\r\n[BACKJUMP=L]\r\n"},
        {"a loop through two scripts", "[NEXT=TEXT\\Title.txt]\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Put("TEXT/Title.txt", c.script);
        // SetUp reset the counters only once. A g_framePosted left true would stop the first clock
        // read from posting FRAME_DONE, and no frame of this case would be counted.
        g_frames = 0;
        g_framePosted = false;
        // The previous case ended with g_ScreenMode at -1. Without this the next run would start
        // with the quit already standing.
        g_ScreenMode = g_AppliedScreenMode = SCREEN_MODE_WINDOW;
        {
            // Scoped to one run: its destructor stops the watch as soon as RunGame returns, so
            // each case gets its own 120 seconds.
            Watchdog watch(c.name);
            RunGame();
        }
        EXPECT_EQ(g_frames, QUIT_AT_FRAME);  // frames went on until the quit request
        EXPECT_EQ(g_ScreenMode, -1);
    }
}
