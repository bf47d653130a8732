// The benchmark's set-up as the program runs it (RunBenchmarkDemo on build/Game, 800 x 600,
// every effect on, an offscreen GL context on llvmpipe, OpenAL Soft's null output), timed
// from the call to its first counted frame, beside a floor: the same files read and decoded
// by the libraries alone (benchmark_load_floor.h).
//
// Ours is timed in parts, through functions the link wraps. The loading runs from the call
// to the end of the loading screen; the first frame from there to the end of its
// PresentFrame, which waits for the frame's GL work. Managed textures reach GL at their
// first draw, so the first frame also holds uploads (the time inside glTexImage2D and
// glTexSubImage2D, hooked); the rest of it is a frame like the second, which is timed too,
// and then the run ends. The loading plus those uploads is what the floor is set against.
//
// Ours and the floor take turns for a number of rounds. Printed: the best and the median
// of each part, the ratio of the best and of the medians, the median of each round's own
// ratio (the two halves of a round share the machine's load of the moment), the ratio of
// the working threads' processor times, the ratio with the device layer's making of
// textures from pictures (and the floor's uploads) left out on both sides, and the one with
// the Ogg decodes left out (libvorbisfile's work, nine tenths of both and of their spread).
//
// Usage: benchmark_load_perf [rounds]   (default 7)
// LOAD_TRACE=1 prints each picture's size and the time its texture took on stderr.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchmark.h"
#include "core/graphics.h"
#include "core/input.h"
#include "platform/fs/fs.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture_file.h"
#include "platform/image/image.h"
#include "scenario/scenario_state.h"
#include "scene/model_load.h"
#include "sound/sound_device.h"
#include "tests/perf/benchmark_load_floor.h"
#include "tests/perf/gl_hooks.h"
#include "tests/perf/program_graphics.h"

// The engine functions the link wraps (mangled names), to time the parts of the set-up.
extern "C" int __real__Z12PresentFramev();
extern "C" void __real__Z18StartLoadingScreenv();
extern "C" void __real__Z17StopLoadingScreenv();
extern "C" int __real__Z10LoadSpritePP12SpriteObjectPKc(SpriteObject**, const char*);
extern "C" int __real__Z13LoadModelFilePKcPP11ModelObjectP12ModelShading(const char*, ModelObject**, ModelShading*);
extern "C" int __real__Z11CreateSoundPP11SoundObjectPKc(SoundObject**, const char*);
extern "C" HRESULT
__real__ZN4plat31CreateTextureFromFileInMemoryExEPNS_6DeviceEPKvmjjjjjjjjjPNS_9ImageInfoEPPNS_7TextureE(
    plat::Device*, const void*, size_t, u32, u32, u32, u32, u32, u32, u32, u32, D3DCOLOR, plat::ImageInfo*,
    plat::Texture**);
extern "C" bool __real__ZN4plat21DecodeImageFromMemoryEPKvmPNS_12DecodedImageE(const void*, size_t,
                                                                               plat::DecodedImage*);
extern "C" int __real__Z15DecodeOggToWavePKhjPPhPj(const u8*, u32, u8**, u32*);

namespace {

using Clock = std::chrono::steady_clock;
using namespace glhooks;

constexpr u32 WIDTH = 800, HEIGHT = 600;

// Only the texture uploads are hooked: g_glSeconds is their time.
void InstallUploadHooks()
{
    g_callCounts.clear();
    HOOK(glTexImage2D);
    HOOK(glTexSubImage2D);
}

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// One set-up of ours, in seconds.
struct Ours {
    double total = 0;  // from the call to the end of the first frame
    double loading = 0, firstFrame = 0, uploads = 0, secondFrame = 0;
    double loadingScreen = 0, sprites = 0, models = 0, sounds = 0, stopWait = 0;
    double textures = 0, decodes = 0;  // every picture: the device's texture from the file, its decode
    double oggDecodes = 0;             // DecodeOggToWave, library load included
    double loadingCpu = 0;             // the main thread's processor time in the loading
    double comparable() const { return loading + uploads; }
};

struct Run {
    Clock::time_point start;
    double startCpu = 0;
    Ours ours;
    bool inLoadingScreen = false;
    bool loaded = false;
    int frames = 0;
};
Run g_Run;

programgraphics::Graphics g_Graphics;

// Settings with every effect on, the device, registry, fixed scene, effects, targets and
// the sound device, as start-up leaves them. False when something essential is missing.
bool StartUp()
{
    programgraphics::ChooseSettings(true);
    if (!programgraphics::Start(&g_Graphics, WIDTH, HEIGHT, 0, true))
        return false;
    if (!g_Graphics.effectsLoaded)
        std::fprintf(stderr, "note: not every effect file loaded\n");
    if (!InitSound(nullptr))
        std::fprintf(stderr, "note: no sound device: the music is not decoded\n");
    return true;
}

void ShutDown()
{
    programgraphics::Stop(&g_Graphics);
    ShutdownSound();
}

// Adds the time of a wrapped call to a part.
template <class F>
auto Timed(double* part, F call)
{
    const Clock::time_point t = Clock::now();
    auto result = call();
    *part += Since(t);
    return result;
}

Ours TimeOurs(ScenarioState* state)
{
    g_Run.ours = {};
    g_Run.loaded = false;
    g_Run.frames = 0;
    g_Run.start = Clock::now();
    g_Run.startCpu = loadfloor::ThreadCpuSeconds();
    RunBenchmarkDemo(state);
    g_counting = false;
    return g_Run.ours;
}

}  // namespace

extern "C" void __wrap__Z18StartLoadingScreenv()
{
    g_Run.inLoadingScreen = true;
    const Clock::time_point t = Clock::now();
    __real__Z18StartLoadingScreenv();
    g_Run.ours.loadingScreen += Since(t);
    g_Run.inLoadingScreen = false;
}

extern "C" void __wrap__Z17StopLoadingScreenv()
{
    const Clock::time_point t = Clock::now();
    __real__Z17StopLoadingScreenv();
    g_Run.ours.stopWait += Since(t);
    if (!g_Run.loaded) {
        g_Run.loaded = true;
        g_Run.ours.loading = Since(g_Run.start);
        g_Run.ours.loadingCpu = loadfloor::ThreadCpuSeconds() - g_Run.startCpu;
        // The first frame's uploads: the time inside the texture calls.
        g_glSeconds = 0;
        ResetCounts();
        g_counting = true;
    }
}

extern "C" int __wrap__Z10LoadSpritePP12SpriteObjectPKc(SpriteObject** out, const char* path)
{
    if (g_Run.inLoadingScreen)
        return __real__Z10LoadSpritePP12SpriteObjectPKc(out, path);
    return Timed(&g_Run.ours.sprites, [&] { return __real__Z10LoadSpritePP12SpriteObjectPKc(out, path); });
}

extern "C" int __wrap__Z13LoadModelFilePKcPP11ModelObjectP12ModelShading(const char* path, ModelObject** out,
                                                                         ModelShading* shading)
{
    return Timed(&g_Run.ours.models,
                 [&] { return __real__Z13LoadModelFilePKcPP11ModelObjectP12ModelShading(path, out, shading); });
}

extern "C" int __wrap__Z11CreateSoundPP11SoundObjectPKc(SoundObject** out, const char* path)
{
    return Timed(&g_Run.ours.sounds, [&] { return __real__Z11CreateSoundPP11SoundObjectPKc(out, path); });
}

extern "C" HRESULT
__wrap__ZN4plat31CreateTextureFromFileInMemoryExEPNS_6DeviceEPKvmjjjjjjjjjPNS_9ImageInfoEPPNS_7TextureE(
    plat::Device* device, const void* data, size_t size, u32 width, u32 height, u32 mipLevels, u32 usage, u32 format,
    u32 pool, u32 filter, u32 mipFilter, D3DCOLOR colorKey, plat::ImageInfo* info, plat::Texture** texture)
{
    const double before = g_Run.ours.textures;
    const HRESULT hr = Timed(&g_Run.ours.textures, [&] {
        return __real__ZN4plat31CreateTextureFromFileInMemoryExEPNS_6DeviceEPKvmjjjjjjjjjPNS_9ImageInfoEPPNS_7TextureE(
            device, data, size, width, height, mipLevels, usage, format, pool, filter, mipFilter, colorKey, info,
            texture);
    });
    // LOAD_TRACE=1: each picture's size and the time its texture took, on stderr.
    static const bool trace = std::getenv("LOAD_TRACE") != nullptr;
    if (trace && info && SUCCEEDED(hr))
        std::fprintf(stderr, "texture from a %u x %u picture: %.2f ms\n", info->width, info->height,
                     (g_Run.ours.textures - before) * 1e3);
    return hr;
}

extern "C" bool __wrap__ZN4plat21DecodeImageFromMemoryEPKvmPNS_12DecodedImageE(const void* data, size_t size,
                                                                               plat::DecodedImage* out)
{
    return Timed(&g_Run.ours.decodes,
                 [&] { return __real__ZN4plat21DecodeImageFromMemoryEPKvmPNS_12DecodedImageE(data, size, out); });
}

extern "C" int __wrap__Z15DecodeOggToWavePKhjPPhPj(const u8* data, u32 size, u8** image, u32* imageSize)
{
    return Timed(&g_Run.ours.oggDecodes,
                 [&] { return __real__Z15DecodeOggToWavePKhjPPhPj(data, size, image, imageSize); });
}

// The end of a frame, its GL work finished. The run ends after the second, which shows
// what a frame costs once the first has passed.
extern "C" int __wrap__Z12PresentFramev()
{
    Run& r = g_Run;
    g_Device->GetRenderTargetData(g_Graphics.backBuffer, g_Graphics.readBack);
    if (++r.frames == 1) {
        r.ours.uploads = g_glSeconds;
        g_counting = false;
        const int result = __real__Z12PresentFramev();
        r.ours.total = Since(r.start);
        r.ours.firstFrame = r.ours.total - r.ours.loading;
        return result;
    }
    r.ours.secondFrame = Since(r.start) - r.ours.total;
    return -1;
}

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Best(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

template <class T, class F>
std::vector<double> Column(const std::vector<T>& rows, F field)
{
    std::vector<double> out;
    for (const T& r : rows)
        out.push_back(field(r) * 1e3);
    return out;
}

template <class T, class F>
void PrintRow(const char* label, const std::vector<T>& rows, F field)
{
    const std::vector<double> v = Column(rows, field);
    std::printf("  %-40s %9.1f %9.1f\n", label, Best(v), Median(v));
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100) : 7;
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (!plat::SetCurrentDirectory(ALDERVALE_BUILD_DIR "/Game")) {
        std::fprintf(stderr, "no build/Game: build the game_data target first\n");
        return 1;
    }
    if (!StartUp()) {
        std::fprintf(stderr, "no GL device\n");
        ShutDown();
        return 1;
    }
    InstallUploadHooks();
    auto state = std::make_unique<ScenarioState>();
    InitScenarioState(*state);
    // The program has its window system long before DEMO; here the set-up's poll of the
    // mouse would start it in the first round.
    i32 x = 0, y = 0, wheel = 0;
    PollMouse(&x, &y, &wheel);

    loadfloor::Floor* floor = loadfloor::CreateFloor(ALDERVALE_BUILD_DIR "/Game");
    std::vector<Ours> ours;
    std::vector<loadfloor::Times> floors;
    // Ours and the floor take turns, so that a shared machine's load falls on both.
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(TimeOurs(state.get()));
        if (!g_Run.loaded || ours.back().total == 0) {
            std::fprintf(stderr, "the dance did not start (no dancer in build/Game?)\n");
            return 1;
        }
        loadfloor::Times times;
        if (floor && loadfloor::RunFloor(floor, &times))
            floors.push_back(times);
    }
    loadfloor::DestroyFloor(floor);
    RemoveHooks();
    ReleaseScenarioState(*state);
    ShutDown();

    std::printf("benchmark set-up: %u x %u, every effect on, %d rounds        best    median (ms)\n", WIDTH, HEIGHT,
                rounds);
    PrintRow("ours, DEMO to the first counted frame", ours, [](const Ours& o) { return o.total; });
    PrintRow("  loading (DEMO to the loading's end)", ours, [](const Ours& o) { return o.loading; });
    PrintRow("    loading screen start", ours, [](const Ours& o) { return o.loadingScreen; });
    PrintRow("    sprites", ours, [](const Ours& o) { return o.sprites; });
    PrintRow("    models and their textures", ours, [](const Ours& o) { return o.models; });
    PrintRow("    sounds", ours, [](const Ours& o) { return o.sounds; });
    PrintRow("    (  of which decoding the Ogg files)", ours, [](const Ours& o) { return o.oggDecodes; });
    PrintRow("    loading screen stop", ours, [](const Ours& o) { return o.stopWait; });
    PrintRow("    (in all: textures from pictures)", ours, [](const Ours& o) { return o.textures; });
    PrintRow("    (  of which decoding the pictures)", ours, [](const Ours& o) { return o.decodes; });
    PrintRow("  first frame", ours, [](const Ours& o) { return o.firstFrame; });
    PrintRow("    texture uploads in it", ours, [](const Ours& o) { return o.uploads; });
    PrintRow("  (the second frame)", ours, [](const Ours& o) { return o.secondFrame; });
    PrintRow("ours: loading + uploads", ours, [](const Ours& o) { return o.comparable(); });
    if (floors.empty()) {
        std::printf("no floor (see stderr)\n");
        return 0;
    }
    using loadfloor::Times;
    PrintRow("floor: libraries alone", floors, [](const Times& f) { return f.total; });
    PrintRow("  reading files", floors, [](const Times& f) { return f.files; });
    PrintRow("  decoding pictures (stb_image)", floors, [](const Times& f) { return f.pictures; });
    PrintRow("  uploading them (glTexImage2D)", floors, [](const Times& f) { return f.uploads; });
    PrintRow("  parsing models (MDT reader)", floors, [](const Times& f) { return f.models; });
    PrintRow("  decoding sounds (libvorbisfile)", floors, [](const Times& f) { return f.sounds; });
    PrintRow("  (  of which the decode, to OpenAL's hand)", floors, [](const Times& f) { return f.oggDecodes; });
    const double oursBest = Best(Column(ours, [](const Ours& o) { return o.comparable(); }));
    const double oursMedian = Median(Column(ours, [](const Ours& o) { return o.comparable(); }));
    const double floorBest = Best(Column(floors, [](const Times& f) { return f.total; }));
    const double floorMedian = Median(Column(floors, [](const Times& f) { return f.total; }));
    std::printf("ratio ours / floor                         %9.2f %9.2f   (target 1.3)\n", oursBest / floorBest,
                oursMedian / floorMedian);
    std::vector<double> paired, withoutTextures, withoutOgg;
    for (size_t i = 0; i < ours.size() && i < floors.size(); ++i) {
        paired.push_back(ours[i].comparable() / floors[i].total);
        withoutOgg.push_back((ours[i].comparable() - ours[i].oggDecodes) / (floors[i].total - floors[i].oggDecodes));
        withoutTextures.push_back((ours[i].comparable() - (ours[i].textures - ours[i].decodes)) /
                                  (floors[i].total - floors[i].uploads));
    }
    std::printf("  median of the rounds' own ratios                   %9.2f\n", Median(paired));
    // What the working thread itself spent: a thread waiting for a core adds nothing to it.
    const double oursCpu = Median(Column(ours, [](const Ours& o) { return o.loadingCpu; }));
    const double floorCpu = Median(Column(floors, [](const Times& f) { return f.cpu; }));
    std::printf("  processor times (medians, ms): ours %.1f, floor %.1f  %9.2f\n", oursCpu, floorCpu,
                oursCpu / floorCpu);
    std::printf("  without the device's textures from pictures      %9.2f   (median of the rounds)\n",
                Median(withoutTextures));
    // Most of both is libvorbisfile's own work, and most of the rounds' spread: the rest is
    // what the engine adds around the same files.
    const double oursRest = Median(Column(ours, [](const Ours& o) { return o.comparable() - o.oggDecodes; }));
    const double floorRest = Median(Column(floors, [](const Times& f) { return f.total - f.oggDecodes; }));
    std::printf("  without the Ogg decodes: ours %.1f, floor %.1f ms  %9.2f   (median of the rounds %.2f)\n", oursRest,
                floorRest, oursRest / floorRest, Median(withoutOgg));
    return 0;
}
