// Frame loops on the fake window system, counted: a frame's first clock read posts one
// message, which the frame's present pumps, so g_onFrame runs once a frame, between this
// frame's input poll and the next, and a quit can be asked for at a given frame.
#pragma once
#include <functional>

#include "core/screen_mode.h"
#include "platform/time/clock.h"
#include "tests/app/app_fixture.h"

namespace apptest {

constexpr plat::UINT FRAME_DONE = 0x8001;
inline int g_frames = 0;
inline int g_quitAtFrame = 0;  // the frame whose present is refused by a quit request; 0 never
inline bool g_framePosted = false;
inline u32 g_now = 0;
inline u32 g_reads = 0;  // clock readings so far
inline u32 g_readsAtFirstPresent = 0;
inline std::function<void(int)> g_onFrame;  // called at each frame's present, with its number

inline u32 ClockThatCountsFrames()
{
    ++g_reads;
    if (!g_framePosted && g_MainWindow) {
        g_framePosted = true;
        plat::PostMessage(g_MainWindow, FRAME_DONE, 0, 0);
    }
    return g_now += 16;
}

inline void OnFrameDone(plat::UINT)
{
    g_framePosted = false;
    if (++g_frames == 1)
        g_readsAtFirstPresent = g_reads;
    if (g_onFrame)
        g_onFrame(g_frames);
    if (g_frames == g_quitAtFrame)
        g_ScreenMode = -1;
}

inline void StartCountingFrames()
{
    g_frames = g_quitAtFrame = 0;
    g_framePosted = false;
    g_reads = g_readsAtFirstPresent = 0;
    g_onFrame = nullptr;
    g_TestMessageHandler = OnFrameDone;
    plat::SetMillisecondSource(ClockThatCountsFrames);
}

inline void StopCountingFrames()
{
    plat::SetMillisecondSource(nullptr);
    g_TestMessageHandler = nullptr;
    g_onFrame = nullptr;
}

}  // namespace apptest
