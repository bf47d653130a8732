// The music fade: the outgoing music is handed to a thread of its own that lowers its volume
// every 50 ms until it stops playing, would fall silent, or is told to stop. One fade at a time.
#pragma once
#include <atomic>

#include "sound/sound_object.h"

// A running fade's thread (the fade thread field of the scenario state holds one).
struct BgmFadeThread;

// The music the fade thread owns while it runs; only that thread touches it until it ended.
extern SoundObject* g_FadingBgm;
// 1 asks the thread to end.
extern std::atomic<u32> g_BgmFadeStop;
// Volume step per 50 ms = trunc((speed + 0.5) x 100) hundredths of a decibel; 1.0 at start-up.
extern std::atomic<f32> g_BgmFadeSpeed;

// The scenario state's music and fade thread fields are passed by address.
// Ends any running fade, then hands *music to a new fade thread (*music := null). When no
// thread can be made, the music stays in *music, playing.
void StartBgmFade(SoundObject** music, BgmFadeThread** thread);
// Once per frame: when the fade has ended by itself, joins the thread and releases the music.
void PollBgmFade(BgmFadeThread** thread);
// Ends the fade within one step, then releases the music; clears the stop request in any case.
void StopBgmFade(BgmFadeThread** thread);
