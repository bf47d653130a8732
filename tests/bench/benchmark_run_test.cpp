// Whole benchmark runs on the recording device, with a dancer and a stage written by the
// model writer, a captions file and a clock that steps 20 ms a reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "app/setup_dialog.h"
#include "bench/benchmark.h"
#include "bench/demo_scene.h"
#include "bench/fps_counter.h"
#include "bench/guide_screens.h"
#include "core/frame_clock.h"
#include "core/graphics.h"
#include "core/settings.h"
#include "platform/fx/effect.h"
#include "platform/gfx/d3d_constants.h"
#include "platform/time/clock.h"
#include "platform/win/win_types.h"
#include "render/effects.h"
#include "render/render_targets.h"
#include "render/sprite.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/light.h"
#include "scene/mesh.h"
#include "scene/morph.h"
#include "shading/shading_params.h"
#include "sound/sound_object.h"
#include "tests/bench/sound_spy.h"
#include "tests/scenario/script_fixture.h"
#include "tests/scene/mdt_fixtures.h"

namespace {

u32 g_Now = 0;
u32 SteppingClock() { return g_Now += 20; }

struct BenchmarkRun : ScriptTest {
    void SetUp() override
    {
        ScriptTest::SetUp();
        // The dancer: the sample model dancing from time 0 to 400 at 100 units a second.
        MdtFile dancer = SampleModel();
        dancer.trailer.motions = {MakeMotion("Dance", 0, 400, 100)};
        const std::vector<u8> bytes = WriteOrDie(dancer);
        WriteFile("MDT\\Demo\\Demo.MDT", std::string(bytes.begin(), bytes.end()));
        WriteModel("MDT\\bg\\BG_03.mdt");
        WriteFile("Song.txt", Sjis("100:踊ろう\n"));
        g_SystemBlock.lighting = 1;
        g_SystemBlock.timeOfDay = 2;
        g_SystemBlock.blackBars = 1;
        g_UseDefaultStage = 1;
        plat::SetMillisecondSource(SteppingClock);
        PresentFramesUntilFailure(100000);
    }
    // The run's result and the frames it presented.
    std::pair<int, size_t> Run()
    {
        recorder->ClearLog();
        const int result = RunBenchmarkDemo(&state);
        return {result, recorder->CountCalls("Present")};
    }
};

TEST_F(BenchmarkRun, DancesToTheEndScoresAndLeavesTheSceneAsItWas)
{
    const i32 sceneChildren = GetChildCount(g_SceneRoot);
    const auto [score, frames] = Run();
    // Five seconds of fade-in, then two of fade-out to white, at three clock readings (60 ms)
    // a frame: 119 frames. The counter reports every 17 frames (1,020 ms), so seven reports
    // of 17 fold the starting 1 into 17 - 16 / 2^7 = 16.875, truncated to 16.
    EXPECT_EQ(frames, 119u);
    EXPECT_EQ(score, 16);
    EXPECT_STREQ(g_FpsText, "17");

    // Every frame's black bars: colour 0 and depth 0 over the top and bottom 50 rows.
    size_t bars = 0;
    for (const plat::RecordedCall& c : recorder->calls())
        bars += c.name == "Clear" && c.args[0] == 1 && c.args[2] == (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER) &&
                c.args[3] == 0 && c.args[4] == 0;
    EXPECT_EQ(bars, 2 * frames);

    // Stage, dancer, cameras and light set are gone; the glow keeps the light set's power.
    EXPECT_EQ(GetChildCount(g_SceneRoot), sceneChildren);
    EXPECT_EQ(g_CameraList.cameras[1], nullptr);
    EXPECT_EQ(g_LightSetIndex, 0);
    EXPECT_FLOAT_EQ(g_HdrPower, 0.51f);
    for (SpriteObject* glyph : state.glyphs) {
        if (glyph) {
            EXPECT_EQ(glyph->posX, -1000.0f);
        }
    }
}

// With rain, the glow and the soft filter on, every frame draws the rain, then builds the
// glow from the finished frame, then softens it: the glow's source pass comes after the
// frame's last rain drop and before its first blur pass.
TEST_F(BenchmarkRun, EachFrameDrawsTheWeatherThenTheGlowThenTheSoftFilter)
{
    for (const char* name : {"EF01.ef", "EF02.ef", "EF03.ef", "EF04.ef", "EF05.ef"}) {
        std::ifstream in(std::string(ALDERVALE_SOURCE_DIR "/data/Ef/") + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        WriteFile(std::string("Ef\\") + name, text.str());
    }
    ASSERT_EQ(LoadEffects(), 1);
    ASSERT_NE(g_PostEffect, nullptr);
    g_SystemBlock.hdrOn = g_SystemBlock.softFilterOn = 1;
    g_SystemBlock.depthOfFieldOn = 0;
    CreateRenderTargets();
    g_HdrOn = g_SoftFilterOn = 1;
    g_SystemBlock.weather = 1;  // rain
    SpriteObject* rain = nullptr;
    ASSERT_EQ(CreateBlankSprite(&rain, 8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0), 1);
    state.rainSprite = rain;

    plat::Surface* backBuffer = nullptr;
    ASSERT_EQ(g_Device->GetRenderTarget(0, &backBuffer), S_OK);
    const plat::Image* screen = &backBuffer->image();
    backBuffer->Release();
    struct Cleanup {
        ScenarioState& state;
        SpriteObject* rain;
        ~Cleanup()
        {
            state.rainSprite = nullptr;
            ReleaseObject(rain);
            ReleaseRenderTargets();
            ReleaseEffects();
            g_HdrOn = g_SoftFilterOn = 0;
        }
    } cleanup{state, rain};

    const auto [score, frames] = Run();
    ASSERT_GT(frames, 10u);
    // The draws that matter, in order, runs of one kind counted once: R rain, G the glow's
    // source, B the blur. Every frame gives R G B.
    std::string order;
    for (const plat::RecordedDraw& draw : recorder->draws()) {
        // The glow's source pass reads the frame's copy and the bright image; the blur reads
        // the frame's copy into the back buffer; the rain draws its drop sprite.
        char kind = 0;
        if (draw.textures[0] == g_HdrSourceTexture && draw.textures[1] == g_ScreenWorkTexture2)
            kind = 'G';
        else if (draw.textures[0] == g_ScreenWorkTexture1 && draw.renderTarget == screen)
            kind = 'B';
        else if (draw.textures[0] == rain->texture)
            kind = 'R';
        if (kind && (order.empty() || order.back() != kind))
            order += kind;
    }
    std::string expected;
    for (size_t f = 0; f < frames; ++f)
        expected += "RGB";
    EXPECT_EQ(order, expected);
}

TEST_F(BenchmarkRun, CtrlLeavesTheDanceInRealTimeAndEscEndsIt)
{
    const size_t frames = Run().second;
    // No key of the dance sets fast-forward: Ctrl changes nothing.
    windows->keysDown = {plat::VK_CONTROL};
    EXPECT_EQ(Run().second, frames);

    windows->keysDown = {plat::VK_ESCAPE};
    const auto [escScore, escFrames] = Run();
    EXPECT_EQ(escFrames, 0u);
    EXPECT_EQ(escScore, 1);  // nothing folded into the starting score

    // Without the focus the keys do nothing.
    windows->focused = false;
    EXPECT_EQ(Run().second, frames);
}

TEST_F(BenchmarkRun, TheFrameCounterRunsOnFromTheLastRun)
{
    Run();
    FpsCounter before = g_FpsCounter;
    // The second run's set-up polls the mouse once, and its first frame polls it before it
    // counts: at that second look the counter is as the last run left it, loading and all.
    bool checked = false;
    int looks = 0;
    windows->onCursorRead = [&](int) {
        if (checked || ++looks < 2)
            return;
        checked = true;
        EXPECT_EQ(g_FpsCounter.lastReport, before.lastReport);
        EXPECT_EQ(g_FpsCounter.frames, before.frames);
    };
    Run();
    EXPECT_TRUE(checked);
}

}  // namespace

namespace {

// A 16-bit wave file of 8000 samples a second (a RIFF image; the loader goes by the content,
// so it may carry an ".ogg" name).
std::string Wave(u16 channels, const std::vector<i16>& samples)
{
    auto u32le = [](u32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16le = [](u32 v) { return std::string{char(v), char(v >> 8)}; };
    const u32 bytes = static_cast<u32>(samples.size() * 2);
    std::string data(reinterpret_cast<const char*>(samples.data()), bytes);
    return "RIFF" + u32le(36 + bytes) + "WAVEfmt " + u32le(16) + u16le(1) + u16le(channels) + u32le(8000) +
           u32le(8000 * 2 * channels) + u16le(2 * channels) + u16le(16) + "data" + u32le(bytes) + data;
}

constexpr u32 BLOCK_BYTES = 8000;  // half a second of the mono sync track
constexpr u32 SYNC_BYTES = 8 * BLOCK_BYTES;
constexpr u32 MUSIC_BYTES = 3 * 32000;  // three seconds of stereo
constexpr u32 SCORE_MUSIC_BYTES = 32000;

// The sync track: half-second blocks, silent and full-scale in turn (a level of 1 and 0).
std::vector<i16> SyncSamples()
{
    std::vector<i16> s(SYNC_BYTES / 2, 0);
    for (size_t i = 0; i < s.size(); ++i)
        if (i * 2 / BLOCK_BYTES % 2 == 1)
            s[i] = i % 2 ? 32767 : -32767;
    return s;
}

bool LoudBlock(u32 position) { return position / BLOCK_BYTES % 2 == 1; }

// A Stop, then a Play: a sound paused and played on.
bool ResumedAfterStop(const std::vector<SoundEvent>& e)
{
    bool stopped = false;
    for (const SoundEvent& x : e) {
        if (stopped && x.what == "Play")
            return true;
        stopped |= x.what == "Stop";
    }
    return false;
}

struct BenchmarkSound : BenchmarkRun {
    void SetUp() override
    {
        BenchmarkRun::SetUp();
        // A dance long enough not to come round to the music's start a second time.
        MdtFile dancer = SampleModel();
        dancer.trailer.motions = {MakeMotion("Dance", 0, 900, 100)};
        const std::vector<u8> bytes = WriteOrDie(dancer);
        WriteFile("MDT\\Demo\\Demo.MDT", std::string(bytes.begin(), bytes.end()));
        spy = std::make_unique<SoundSpy>();
        WriteFile("BGM\\BGM98.ogg", Wave(1, SyncSamples()));
        WriteFile("BGM\\BGM99.ogg", Wave(2, std::vector<i16>(MUSIC_BYTES / 2, 1000)));
        WriteFile("BGM\\BGM03.ogg", Wave(2, std::vector<i16>(SCORE_MUSIC_BYTES / 2, 1000)));
        g_SystemBlock.bgmVolume = 0.75f;
        // Time stands still within a frame and moves 50 ms at each look at the mouse (one a
        // frame, in the prompt too), so positions read in one frame agree exactly.
        plat::SetMillisecondSource([] { return g_Now; });
        windows->onCursorRead = [this](int) {
            g_Now += 50;
            if (eachLook)
                eachLook();
        };
    }
    void TearDown() override
    {
        spy.reset();
        BenchmarkRun::TearDown();
    }
    // The dancer's lip-sync morph set (the sample model's "Mouth"), null when none lives.
    static MorphSetObject* Mouth()
    {
        auto* set = FindObject<MorphSetObject>("Mouth", OBJ_MORPH_SET);
        if (set)
            ReleaseObject(set);  // the dancer holds it
        return set;
    }
    static f32 MouthY(const MorphSetObject* set)
    {
        return reinterpret_cast<const MeshVertex*>(set->mesh->systemVertices)[0].position.y;
    }
    std::unique_ptr<SoundSpy> spy;
    std::function<void()> eachLook;
};

TEST_F(BenchmarkSound, TheMusicStartsWithASilentSyncTrackThatMovesTheMouth)
{
    struct Look {
        bool attached, playing;
        u32 position;
        f32 mouth;
        i32 volume;
    };
    std::vector<Look> looks;
    eachLook = [&] {
        MorphSetObject* set = Mouth();
        if (!set)
            return;
        Look l{set->sound != nullptr, false, 0, MouthY(set), 0};
        if (set->sound) {
            l.playing = IsSoundPlaying(set->sound) != 0;
            l.position = GetSoundPosition(set->sound);
            l.volume = GetSoundVolume(set->sound);
        }
        looks.push_back(l);
    };
    const auto [score, frames] = Run();
    ASSERT_GT(frames, 50u);

    // The sync track is silenced before it ever plays; the music plays at the set volume;
    // both start together, once, not looping (a frame that lands on the start time exactly
    // and the next one both ask, as the start test lets them).
    for (const auto& [bytes, volume] : {std::pair{SYNC_BYTES, -10000}, {MUSIC_BYTES, VolumeFromSetting(0.75f)}}) {
        const std::vector<SoundEvent> e = spy->Of(bytes);
        ASSERT_GE(e.size(), 2u) << bytes;
        EXPECT_EQ(e[0].what, "SetVolume") << bytes;
        EXPECT_EQ(e[0].value, volume) << bytes;
        for (size_t i = 1; i < e.size(); ++i) {
            EXPECT_EQ(e[i].what, "Play") << bytes;
            EXPECT_EQ(e[i].value, 0) << bytes;
        }
    }
    size_t firstPlay = spy->events.size();
    for (size_t i = 0; i < spy->events.size() && firstPlay == spy->events.size(); ++i)
        if (spy->events[i].what == "Play")
            firstPlay = i;
    ASSERT_LT(firstPlay + 1, spy->events.size());
    EXPECT_EQ(spy->events[firstPlay].bytes, MUSIC_BYTES);
    EXPECT_EQ(spy->events[firstPlay + 1].bytes, SYNC_BYTES) << "the sync track starts in the music's frame";
    EXPECT_EQ(spy->events[firstPlay + 1].what, "Play");

    // The mouth is attached to the track the whole run and, once it plays, follows its
    // level: shut on its silent blocks, half open on the loud ones (a full-scale track
    // measures 0.5, and the pose's gain is 100 %). The mouth eases toward the level, so
    // each block is judged on its second half.
    ASSERT_GT(looks.size(), 10u);
    const f32 closed = looks.front().mouth;
    size_t loud = 0, quiet = 0, wrong = 0;
    for (const Look& look : looks) {
        EXPECT_TRUE(look.attached);
        if (!look.playing)
            continue;
        EXPECT_EQ(look.volume, -10000);
        const u32 inBlock = look.position % BLOCK_BYTES;
        if (inBlock < BLOCK_BYTES * 2 / 5 || inBlock > BLOCK_BYTES * 19 / 20)
            continue;
        if (LoudBlock(look.position)) {
            ++loud;
            wrong += look.mouth > closed - 0.15f;
        } else {
            ++quiet;
            wrong += look.mouth < closed - 0.05f;
        }
    }
    EXPECT_GE(loud, 8u);
    EXPECT_GE(quiet, 8u);
    EXPECT_EQ(wrong, 0u);
    (void)score;
}

TEST_F(BenchmarkSound, APromptPausesBothSoundsAndTheyGoOnWhereTheyStopped)
{
    int looks = 0, promptLook = 0;
    eachLook = [&] {
        ++looks;
        MorphSetObject* set = Mouth();
        // Well after the music started: a close request.
        if (!promptLook && set && set->sound && GetSoundPosition(set->sound) > 2 * BLOCK_BYTES) {
            state.quitPromptRequest = 1;
            promptLook = looks;
        } else if (promptLook && looks == promptLook + 1) {
            windows->cursor = {505, 306};  // the prompt's no
        } else if (promptLook && looks == promptLook + 3) {
            windows->buttons = 1;
        }
    };
    // The first look after the prompt: the frame counter goes on from the frame before it.
    FpsCounter before{};
    bool checked = false;
    eachLook = [&, hook = eachLook] {
        if (looks == promptLook && promptLook)
            before = g_FpsCounter;
        hook();
        if (!checked && promptLook && ResumedAfterStop(spy->Of(MUSIC_BYTES))) {
            checked = true;
            EXPECT_EQ(g_FpsCounter.lastReport, before.lastReport);
            EXPECT_EQ(g_FpsCounter.frames, before.frames);
        }
    };
    Run();
    ASSERT_GT(promptLook, 0);
    EXPECT_TRUE(checked);
    for (const u32 bytes : {SYNC_BYTES, MUSIC_BYTES}) {
        const std::vector<SoundEvent> e = spy->Of(bytes);
        size_t stop = 0;
        while (stop < e.size() && e[stop].what != "Stop")
            ++stop;
        ASSERT_LT(stop + 2, e.size()) << bytes;
        EXPECT_GT(e[stop].position, 0u);
        EXPECT_EQ(e[stop + 1].what, "SetCurrentPosition");
        EXPECT_EQ(static_cast<u32>(e[stop + 1].value), e[stop].position) << "back to where it stopped";
        EXPECT_EQ(e[stop + 2].what, "Play");
        EXPECT_EQ(e[stop + 2].value, 0);
        EXPECT_EQ(e.size(), stop + 3) << "stopped once, played on once";
    }
}

TEST_F(BenchmarkSound, TheScoreScreenPlaysItsMusicLoopingAndClearsEachFrame)
{
    size_t playingLooks = 0;
    eachLook = [&] { playingLooks += state.music && IsSoundPlaying(state.music); };
    PresentFramesUntilFailure(10);
    recorder->ClearLog();
    EXPECT_EQ(ShowScoreScreen(&state, 57), -1);  // ended by the failing present
    const std::vector<SoundEvent> e = spy->Of(SCORE_MUSIC_BYTES);
    ASSERT_GE(e.size(), 2u);
    EXPECT_EQ(e[0].what, "SetVolume");
    EXPECT_EQ(e[0].value, VolumeFromSetting(0.75f));
    EXPECT_EQ(e[1].what, "Play");
    EXPECT_EQ(e[1].value, static_cast<i32>(plat::DSBPLAY_LOOPING));
    EXPECT_GE(playingLooks, 10u);
    EXPECT_EQ(state.music, nullptr) << "released at the end";

    // Every frame clears the whole target to the clear colour before the pictures, so the
    // sides of a wide screen never keep what the dance left there.
    size_t clears = 0;
    for (const plat::RecordedCall& c : recorder->calls())
        clears += c.name == "Clear" && c.args[0] == 0 && (c.args[2] & D3DCLEAR_TARGET) && c.args[3] == 0x00808080;
    EXPECT_EQ(clears, 11u);  // ten frames presented and the one whose present failed
}

}  // namespace

namespace {

using StagePicture = ScriptTest;

TEST_F(StagePicture, TheUsersPictureBecomesTheStagesTexture)
{
    SpriteObject* stage = nullptr;
    ASSERT_EQ(CreateBlankSprite(&stage, 4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0), 1);
    SetObjectName(stage, "bg04.bmp");
    WritePicture("user.tga", 0xFF00FF00, 16, 8);
    ReplaceStagePicture("user.tga");
    D3DSURFACE_DESC desc{};
    ASSERT_NE(stage->texture, nullptr);
    stage->texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 8u);
    EXPECT_EQ(FindObjectByName("user.tga", OBJ_SPRITE), nullptr);  // the emptied picture is gone
    EXPECT_EQ(stage->header.refCount, 1);                          // the lookup's reference was given back

    // A picture that does not load leaves the stage's own.
    plat::Texture* own = stage->texture;
    ReplaceStagePicture("missing.tga");
    EXPECT_EQ(stage->texture, own);
    ReleaseObject(stage);
}

}  // namespace

namespace {

// The dancer, the stage and the sounds as a broken download or a bad disk leaves them.
std::string Truncated(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }
std::string RandomBytes(size_t n, u32 seed)
{
    std::string s(n, '\0');
    for (char& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return s;
}

TEST_F(BenchmarkSound, ADamagedDancerEndsTheRunWithNothingLeft)
{
    const std::string dancer = ReadFile("MDT\\Demo\\Demo.MDT");
    const i32 sceneChildren = GetChildCount(g_SceneRoot);
    std::vector<i32> registered(g_RegistryCount, g_RegistryCount + OBJECT_TYPE_SLOTS);
    const int liveSounds = spy->live;
    for (const std::string& damaged : {Truncated(dancer), RandomBytes(dancer.size(), 7), dancer.substr(0, 8)}) {
        WriteFile("MDT\\Demo\\Demo.MDT", damaged);
        const auto [score, frames] = Run();
        EXPECT_EQ(score, 0);
        EXPECT_EQ(frames, 0u);
        EXPECT_EQ(GetChildCount(g_SceneRoot), sceneChildren);
        EXPECT_EQ(std::vector<i32>(g_RegistryCount, g_RegistryCount + OBJECT_TYPE_SLOTS), registered);
        EXPECT_EQ(spy->live, liveSounds);
        EXPECT_EQ(g_LightSetIndex, 0);
        EXPECT_EQ(g_FastForwardAllowed, 1u);
    }
}

TEST_F(BenchmarkSound, ADamagedStageOrSoundOnlyDropsThatPart)
{
    const std::string stage = ReadFile("MDT\\bg\\BG_03.mdt");
    const std::string sync = ReadFile("BGM\\BGM98.ogg");
    const std::string music = ReadFile("BGM\\BGM99.ogg");
    struct Case {
        const char* path;
        std::string bytes;
        u32 silentBytes;  // the sound that must not play, 0 for none
    } cases[] = {
        {"MDT\\bg\\BG_03.mdt", Truncated(stage), 0},
        {"MDT\\bg\\BG_03.mdt", RandomBytes(stage.size(), 3), 0},
        {"BGM\\BGM98.ogg", "OggS" + RandomBytes(4000, 5), SYNC_BYTES},
        {"BGM\\BGM98.ogg", Truncated(sync).substr(0, 40), SYNC_BYTES},
        {"BGM\\BGM99.ogg", "OggS" + RandomBytes(4000, 9), MUSIC_BYTES},
    };
    for (const Case& c : cases) {
        WriteFile("MDT\\bg\\BG_03.mdt", stage);
        WriteFile("BGM\\BGM98.ogg", sync);
        WriteFile("BGM\\BGM99.ogg", music);
        WriteFile(c.path, c.bytes);
        spy->events.clear();
        const auto [score, frames] = Run();
        EXPECT_GT(frames, 100u) << c.path;
        EXPECT_GE(score, 12) << c.path;
        for (const u32 bytes : {SYNC_BYTES, MUSIC_BYTES}) {
            bool played = false;
            for (const SoundEvent& e : spy->Of(bytes))
                played |= e.what == "Play";
            EXPECT_EQ(played, bytes != c.silentBytes) << c.path << " " << bytes;
        }
    }
}

}  // namespace
