/*
 * Fades outgoing music on a worker thread. StartBgmFade publishes the sound in g_FadingBgm and
 * starts BgmFadeThreadProc. PollBgmFade, once the thread reports it has ended, or StopBgmFade,
 * after raising g_BgmFadeStop, joins the thread and releases the sound through EndFade.
 */
#include "sound/bgm_fade.h"

#include <new>
#include <system_error>
#include <thread>

#include "core/object_release.h"
#include "platform/time/clock.h"

struct BgmFadeThread {
    std::thread thread;
    std::atomic<bool> ended{false};
};

SoundObject* g_FadingBgm = nullptr;
std::atomic<u32> g_BgmFadeStop{0};
std::atomic<f32> g_BgmFadeSpeed{1.0f};

namespace {

constexpr u32 FADE_STEP_MS = 50;

// The thread reads g_FadingBgm without a lock: it is written before the thread starts and
// again only after the thread has been joined.
void BgmFadeThreadProc(BgmFadeThread* self)
{
    while (g_FadingBgm && g_BgmFadeStop.load() != 1) {
        if (IsSoundPlaying(g_FadingBgm) != 1)
            break;
        // At speed 1.0 the step is (1.5 x 100) = 150. From full volume, 66 steps reach -9900 and
        // the 67th would pass -10000 and ends the loop, about 3.3 s.
        i32 step = static_cast<i32>((g_BgmFadeSpeed.load() + 0.5f) * 100.0f);
        i32 volume = GetSoundVolume(g_FadingBgm) - step;
        if (volume <= plat::DSBVOLUME_MIN)
            break;
        SetSoundVolume(g_FadingBgm, volume);
        plat::SleepMs(FADE_STEP_MS);
    }
    // ended is set on every exit, so PollBgmFade joins only a thread that has already finished its
    // loop.
    self->ended.store(true);
}

void EndFade(BgmFadeThread** thread)
{
    (*thread)->thread.join();
    // Joining before the delete and the release keeps the thread from touching a freed record or
    // sound.
    delete *thread;
    *thread = nullptr;
    ReleaseSound(g_FadingBgm);
    g_FadingBgm = nullptr;
}

}  // namespace

void StartBgmFade(SoundObject** music, BgmFadeThread** thread)
{
    StopBgmFade(thread);
    if (!*music)
        return;
    g_FadingBgm = *music;
    g_BgmFadeStop.store(0);
    BgmFadeThread* fade = nullptr;
    try {
        fade = new BgmFadeThread;
        fade->thread = std::thread(BgmFadeThreadProc, fade);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    // A failed new or thread start leaves *music untouched and g_FadingBgm null, so PollBgmFade
    // and StopBgmFade do nothing.
    if (!fade || !fade->thread.joinable()) {
        delete fade;
        g_FadingBgm = nullptr;
        return;
    }
    *thread = fade;
    *music = nullptr;
}

void PollBgmFade(BgmFadeThread** thread)
{
    if (g_FadingBgm && *thread && (*thread)->ended.load()) {
        EndFade(thread);
        g_BgmFadeStop.store(0);
    }
}

void StopBgmFade(BgmFadeThread** thread)
{
    // The request is raised before the join, so the loop leaves at its next check, after at most
    // one 50 ms sleep.
    g_BgmFadeStop.store(1);
    if (g_FadingBgm && *thread)
        EndFade(thread);
    g_BgmFadeStop.store(0);
}
