// The benchmark's dance as the program runs it (RunBenchmarkDemo on build/Game), without the
// guide and the score screen, for a fixed time at 800 x 600 on an offscreen GL context
// (llvmpipe) with every effect on. Prints frames per second, the engine's CPU time per
// frame outside the GL driver (target under 0.6 ms) and the allocations the main thread
// makes per frame (target none).
//
// The frame loop is timed at its end, PresentFrame, which the link wraps: each frame waits
// there for the GL work to finish (a read-back, as a window's present would), and the
// run ends after the time asked for. The first half measures frames per second as drawn;
// in the second half the GL calls are hooked, the draws left out, and the time inside GL
// is taken away from each frame's, and so is the hooks' own cost around each call
// (measured on an empty call). The mean and the median of those frames are printed: on a
// busy machine the median is the steadier figure.
//
// The same run then draws the benchmark frame's GPU work in plain GL (gl_floor.h: the
// dancer and the stage from the same files, the same targets and passes) and prints our
// frame time against the floor's.
//
// BENCH_PROFILE=1: the second half also leaves out the clears, copies and read-backs, for
// a profiler (perf record) to see the engine's own work over many frames.
//
// Usage: benchmark_run_perf [seconds [width height [defaults]]]   (default 20, 800 x 600, every
// effect with self shadow and no multisampling; "defaults": the setup dialog's own choices,
// anti-aliasing x2 and no self shadow among them)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/setup_dialog.h"
#include "bench/benchmark.h"
#include "core/graphics.h"
#include "core/settings.h"
#include "platform/fs/fs.h"
#include "platform/gfx/backend.h"
#include "platform/gfx/device.h"
#include "scenario/scenario_state.h"
#include "tests/perf/allocation_count.h"
#include "tests/perf/gl_floor.h"
#include "tests/perf/gl_hooks.h"
#include "tests/perf/program_graphics.h"

// The engine's PresentFrame (mangled name) and its wrapper, as the linker names them.
extern "C" int __real__Z12PresentFramev();

namespace {

using Clock = std::chrono::steady_clock;
using namespace glhooks;

u32 WIDTH = 800, HEIGHT = 600;  // or as given on the command line
bool DIALOG_DEFAULTS = false;

struct Timing {
    double seconds = 20;
    Clock::time_point start, last;
    bool started = false, hooked = false;
    int drawnFrames = 0;
    double drawnSeconds = 0;
    double cpuStart = 0, drawnCpu = 0;  // processor time of every thread
    int engineFrames = 0;
    double engineSeconds = 0, glSeconds = 0;
    std::vector<double> engineFrameSeconds;  // reserved before the run
    long allocationsAtLast = 0;              // the main thread's, at the last frame's end
    long countedAllocations = 0, mostAllocations = 0;
};
Timing g_Timing;

programgraphics::Graphics g_Graphics;

// BENCH_DEVICE_CALLS=1: the device calls of the measured frames, by name.
struct CallCounter final : plat::CallTracer {
    std::vector<std::pair<const char*, long>> counts;
    bool on = false;
    HRESULT Trace(const char* call, std::initializer_list<u64>) override
    {
        if (!on)
            return S_OK;
        for (auto& c : counts)
            if (c.first == call) {
                ++c.second;
                return S_OK;
            }
        counts.push_back({call, 1});
        return S_OK;
    }
};
CallCounter g_deviceCalls;

}  // namespace

// The end of every frame of the run.
extern "C" int __wrap__Z12PresentFramev()
{
    Timing& t = g_Timing;
    programgraphics::ReadBackFrame(&g_Graphics);
    const Clock::time_point now = Clock::now();
    if (!t.started) {
        t.started = true;
        t.start = t.last = now;
        t.cpuStart = glfloor::ProcessCpuSeconds();
        g_glSeconds = 0;
        return __real__Z12PresentFramev();
    }
    const double frame = std::chrono::duration<double>(now - t.last).count();
    const double elapsed = std::chrono::duration<double>(now - t.start).count();
    t.last = now;
    if (!t.hooked) {
        ++t.drawnFrames;
        t.drawnSeconds += frame;
        if (elapsed >= t.seconds / 2) {
            t.drawnCpu = glfloor::ProcessCpuSeconds() - t.cpuStart;
            InstallHooks();
            ResetCounts();
            g_counting = true;
            g_skipDraws = true;
            g_skipAllWork = std::getenv("BENCH_PROFILE") != nullptr;
            g_deviceCalls.on = true;
            t.hooked = true;
            g_glSeconds = 0;
        }
    } else {
        ++t.engineFrames;
        // BENCH_TRACE=1: the GL calls of one frame on stderr.
        g_trace = t.engineFrames == 2 && std::getenv("BENCH_TRACE");
        t.engineSeconds += frame;
        t.glSeconds += g_glSeconds;
        if (t.engineFrameSeconds.size() < t.engineFrameSeconds.capacity())
            t.engineFrameSeconds.push_back(frame - g_glSeconds);
        g_glSeconds = 0;
        const long allocations = t_allocations - t.allocationsAtLast;
        t.countedAllocations += allocations;
        t.mostAllocations = std::max(t.mostAllocations, allocations);
    }
    t.allocationsAtLast = t_allocations;
    if (elapsed >= t.seconds)
        return -1;
    return __real__Z12PresentFramev();
}

int main(int argc, char** argv)
{
    if (argc > 1)
        g_Timing.seconds = std::max(2.0, std::atof(argv[1]));
    if (argc > 3) {
        WIDTH = static_cast<u32>(std::clamp(std::atoi(argv[2]), 320, 4096));
        HEIGHT = static_cast<u32>(std::clamp(std::atoi(argv[3]), 240, 4096));
    }
    if (argc > 4)
        DIALOG_DEFAULTS = std::strcmp(argv[4], "defaults") == 0;
    if (!plat::SetCurrentDirectory(ALDERVALE_BUILD_DIR "/Game")) {
        std::fprintf(stderr, "no build/Game: build the game_data target first\n");
        return 1;
    }
    // What start-up would set up; the dialog's defaults bring anti-aliasing x2.
    programgraphics::ChooseSettings(!DIALOG_DEFAULTS);
    if (!programgraphics::Start(&g_Graphics, WIDTH, HEIGHT, DIALOG_DEFAULTS ? 2 : 0, true)) {
        std::fprintf(stderr, "no GL device\n");
        programgraphics::Stop(&g_Graphics);
        return 1;
    }
    if (!g_Graphics.effectsLoaded)
        std::fprintf(stderr, "note: not every effect file loaded\n");
    g_Timing.engineFrameSeconds.reserve(1 << 16);
    if (std::getenv("BENCH_DEVICE_CALLS")) {
        g_deviceCalls.counts.reserve(256);
        g_Device->core().shared->tracer = &g_deviceCalls;
    }
    auto state = std::make_unique<ScenarioState>();
    InitScenarioState(*state);
    const int result = RunBenchmarkDemo(state.get());
    const long glCalls = CountedCalls();
    g_counting = false;
    RemoveHooks();
    g_skipDraws = false;
    g_skipAllWork = false;
    ReleaseScenarioState(*state);
    programgraphics::Stop(&g_Graphics);

    const Timing& t = g_Timing;
    if (result == 0 || t.drawnFrames == 0) {
        std::fprintf(stderr, "the dance did not run (no dancer in build/Game?)\n");
        return 1;
    }
    std::printf("benchmark dance: %u x %u, %s, confetti, %.0f s\n", WIDTH, HEIGHT,
                DIALOG_DEFAULTS ? "the setup dialog's defaults (anti-aliasing x2)" : "every effect on", t.seconds);
    std::printf("  frames per second                 %8.2f\n", t.drawnFrames / t.drawnSeconds);
    if (t.engineFrames > 0) {
        // The hooks' own clock reads, outside the GL calls' windows, are not the engine's.
        const double hookSeconds = HookOverheadSeconds() * static_cast<double>(glCalls) / t.engineFrames;
        std::vector<double> sorted = t.engineFrameSeconds;
        std::sort(sorted.begin(), sorted.end());
        std::printf("  engine CPU per frame (ms)         %8.3f   (target < 0.6; GL driver time excluded)\n",
                    ((t.engineSeconds - t.glSeconds) / t.engineFrames - hookSeconds) * 1e3);
        std::printf("  engine CPU per frame, median (ms) %8.3f   (over %d frames)\n",
                    (sorted[sorted.size() / 2] - hookSeconds) * 1e3, t.engineFrames);
        std::printf("  hook overhead taken off (ms)      %8.3f   (%.0f hooked GL calls a frame)\n", hookSeconds * 1e3,
                    static_cast<double>(glCalls) / t.engineFrames);
        std::printf("  allocations per frame             %8.2f   (target 0; at most %ld in a frame)\n",
                    static_cast<double>(t.countedAllocations) / t.engineFrames, t.mostAllocations);
        std::printf("  GL driver time per frame (ms)     %8.3f   (draws left out)\n",
                    t.glSeconds / t.engineFrames * 1e3);
        PrintCounts(t.engineFrames);
        if (!g_deviceCalls.counts.empty()) {
            std::sort(g_deviceCalls.counts.begin(), g_deviceCalls.counts.end(),
                      [](const auto& a, const auto& b) { return a.second > b.second; });
            long total = 0;
            for (const auto& c : g_deviceCalls.counts)
                total += c.second;
            std::printf("  device calls per frame %8.1f\n", static_cast<double>(total) / t.engineFrames);
            for (const auto& c : g_deviceCalls.counts)
                std::printf("    %-28s %8.1f\n", c.first, static_cast<double>(c.second) / t.engineFrames);
        }
    }

    // The floor: the effects and the multisampling of the run's settings, then with the
    // screen filters too.
    glfloor::Scene scene;
    glfloor::Effects chain = glfloor::MODES[glfloor::MODE_COUNT - 2].effects;
    chain.highlight = g_SystemBlock.backHighlightOn == 1;
    chain.selfShadow = g_SystemBlock.selfShadow == 1;
    chain.glow = g_SystemBlock.hdrOn == 1;
    chain.softFilter = g_SystemBlock.softFilterOn == 1;
    chain.depthOfField = g_SystemBlock.depthOfFieldOn == 1;
    glfloor::Effects withFilters = chain;
    withFilters.screenFilters = true;
    const u32 samples = g_PresentParams.MultiSampleType;
    if (glfloor::LoadBenchmarkScene(ALDERVALE_BUILD_DIR "/Game", WIDTH, HEIGHT, &scene)) {
        if (glfloor::Floor* floor =
                glfloor::CreateFloor(WIDTH, HEIGHT, ALDERVALE_BUILD_DIR "/Game/Ef", scene, samples)) {
            const double ours = t.drawnSeconds / t.drawnFrames * 1e3;
            const double oursCpu = t.drawnCpu / t.drawnFrames * 1e3;
            double chainCpu = 0;
            const double chainMs = glfloor::TimeFrames(floor, chain, 3, 5, &chainCpu);
            const double all = glfloor::TimeFrames(floor, withFilters, 3, 5);
            glfloor::Parts parts;
            for (int i = 0; i < 5; ++i)
                glfloor::DrawFrame(floor, chain, &parts);
            glfloor::DestroyFloor(floor);
            std::printf("  plain-GL floor (gl_floor.cpp), dancer and stage at rest, no confetti or captions,\n"
                        "  the same effects%s:\n",
                        samples > 1 ? " and multisampling" : "");
            std::printf("    floor frame, benchmark chain (ms) %8.2f   ours %.2f   ratio %.2f x   (target 1.15)\n",
                        chainMs, ours, ours / chainMs);
            std::printf("    processor time, all threads (ms)  %8.2f   ours %.2f   ratio %.2f x\n", chainCpu, oursCpu,
                        oursCpu / chainCpu);
            std::printf("    floor frame, with the six filters %8.2f\n", all);
            std::printf("    floor parts (processor ms): shadow map %.2f  scene %.2f  glow %.2f  soft filter %.2f  "
                        "depth of field %.2f\n",
                        parts.shadowMap * 200, parts.scene * 200, parts.glow * 200, parts.softFilter * 200,
                        parts.depthOfField * 200);
        }
    }
    return 0;
}
