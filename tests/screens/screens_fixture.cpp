/*
 * Implements the screens fixture on top of the script fixture. It adds a fake clock that advances
 * 20 ms on each reading, a mouse that is opened in SetUp and released in TearDown, and
 * frame-by-frame cursor and button playback through the window's cursor-read hook. Key frames are
 * expanded into that per-poll list. File helpers fill a file with patterned bytes or set its
 * modification time.
 */
#include "tests/screens/screens_fixture.h"

#include <sys/time.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "core/input.h"
#include "core/main_window_handle.h"
#include "platform/time/clock.h"
#include "platform/win/window.h"

namespace {

// g_Now is never reset, so only the 20 ms gap between readings is fixed, not the absolute time.
u32 g_Now = 0;
u32 StepClock() { return g_Now += 20; }

}  // namespace

void ScreensTest::SetUp()
{
    ScriptTest::SetUp();
    // UTC makes the mktime call in SetFileTime give the same instant on every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    plat::SetMillisecondSource(StepClock);
    InitMouse();
    std::filesystem::create_directories("save");
}

void ScreensTest::TearDown()
{
    ReleaseMouse();
    ScriptTest::TearDown();
}

void ScreensTest::PlayFrames(std::vector<Frame> frames)
{
    windows->looks = 0;
    windows->onCursorRead = [this, frames](int look) {
        // Polls count from 1. Clamping repeats the last frame after the list runs out: with 3
        // frames, poll 5 reads index 2.
        const Frame& f = frames[std::min<size_t>(look, frames.size()) - 1];
        plat::POINT p{f.x, f.y};
        plat::ClientToScreen(g_MainWindow, &p);
        windows->cursor = p;
        windows->buttons = f.buttons;
    };
}

void ScreensTest::PlayKeyFrames(const std::vector<std::pair<int, Frame>>& keys)
{
    std::vector<Frame> frames;
    for (size_t k = 0; k < keys.size(); ++k) {
        // With keys {1, A}, {61, B}, {62, C}: A fills polls 1 to 60, B fills poll 61, and the last
        // key adds a single frame C that repeats from then on.
        const size_t end = k + 1 < keys.size() ? keys[k + 1].first - 1 : frames.size() + 1;
        frames.resize(std::max(end, frames.size() + 1), keys[k].second);
    }
    PlayFrames(frames);
}

void ScreensTest::WriteBytes(const std::string& path, size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i);
    WriteFile(path, bytes);
}

void ScreensTest::SetFileTime(const std::string& path, int year, int month, int day, int hour, int minute)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = 30;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    std::string local_path = path;
    for (char& c : local_path)
        if (c == '\\')
            c = '/';
    // Access and modification times are both set to the same instant, given at 30 seconds past the
    // minute.
    struct timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimes(local_path.c_str(), times), 0);
}
