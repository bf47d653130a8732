/*
 * Builds and tears down the shared state the scenario tests run against: a temporary working
 * folder, null sound, a zeroed game state with default speeds and volumes, a recording graphics
 * device, a fake window system and a fresh scenario state. The fixture helpers write script, wave,
 * picture and model files into that folder, and others read back the recorded device calls. SetUp
 * must run before any helper. TearDown releases things in roughly the reverse order and restores
 * both working directories before deleting the folder. Presents are set to fail after a chosen
 * count, so frame loops started by a script step come to an end.
 */
#include "tests/scenario/script_fixture.h"
#include "core/screen_mode.h"

#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/graphics.h"
#include "core/main_window_handle.h"
#include "core/settings.h"
#include "platform/audio/audio.h"
#include "platform/fs/fs.h"
#include "platform/time/clock.h"
#include "platform/win/window.h"
#include "render/frame_ops.h"
#include "render/sprite.h"
#include "scenario/scenario_load.h"
#include "scenario/script_runner.h"
#include "scene/frame.h"
#include "sound/sound_device.h"
#include "sound/sound_object.h"
#include "tests/platform/gfx/recording_fixture.h"
#include "tests/platform/image/image_writers.h"
#include "tools/mdt/mdt_writer.h"

namespace {

// Points at the running fixture from SetUp until TearDown.
ScriptTest* g_Current = nullptr;

}  // namespace

std::string Sjis(const std::string& utf8, bool keepNewlines)
{
    // Line endings are rewritten before encoding, so iconv receives the CR LF bytes that are
    // written to the script file.
    std::string text;
    for (char c : utf8) {
        if (c == '\n' && !keepNewlines)
            text += "\r\n";
        else
            text += c;
    }
    iconv_t cd = iconv_open("CP932", "UTF-8");
    // CP932 needs at most two bytes per character and UTF-8 at least one, so twice the input is
    // enough; "あ" is 3 UTF-8 bytes in and 2 bytes out, in a 22-byte buffer.
    std::string out(text.size() * 2 + 16, '\0');
    char* in = text.data();
    size_t inLeft = text.size();
    char* o = out.data();
    size_t outLeft = out.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // On a conversion error the test is marked failed, but whatever was converted before the error
    // is still returned.
    EXPECT_NE(r, static_cast<size_t>(-1)) << "not convertible: " << utf8;
    // Trims the buffer to the bytes iconv actually wrote.
    out.resize(out.size() - outLeft);
    return out;
}

void ScriptTest::SetUp()
{
    g_Current = this;
    // A memory file system where there is one: every scenario load replaces a ".log" file,
    // and the safe replace syncs it to disk.
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/scenario-test-XXXXXX";
    // mkdtemp fills in the XXXXXX of pattern in place, and folder copies the resulting name.
    folder = mkdtemp(pattern.data());
    // There are two current directories, the std::filesystem one and the platform layer's; both
    // are saved here and restored in TearDown.
    oldFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    layerFolder = plat::GetCurrentDirectory();
    plat::SetCurrentDirectory(folder.c_str());
    plat::SetSoundDeviceFactory(plat::CreateNullSoundDevice);
    InitSound(nullptr);
    std::filesystem::create_directories("TEXT");
    // Zeroes the globals left by the previous test before the defaults below are set.
    std::memset(&g_GameState, 0, sizeof g_GameState);
    std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
    g_SystemBlock.textSpeed = g_SystemBlock.skipSpeed = g_SystemBlock.autoSpeed = g_SystemBlock.autoWait = 0.5f;
    g_SystemBlock.bgmVolume = g_SystemBlock.seVolume = g_SystemBlock.voiceVolume = 1.0f;
    for (float& v : g_SystemBlock.speakerVoiceVolume)
        v = 1.0f;
    g_SystemBlock.voiceOn = g_SystemBlock.bgmOn = g_SystemBlock.seOn = 1;
    g_ScreenMode = 1;
    g_FrameDelta = 0.0;
    g_FastForward = 0;
    // The device without the adapter object: a reset is refused at once, so a present that
    // fails twice ends the frame loop that made it.
    g_Device = plat::CreateRecordingDevice(800, 600, &d3d, &g_PresentParams);
    ASSERT_NE(g_Device, nullptr);
    recorder = plat::GetRecorder(g_Device);
    // Zero frames: the first present fails, so no frame loop runs until a test allows presents.
    PresentFramesUntilFailure(0);
    auto system = std::make_unique<ClickingWindowSystem>();
    // Keeps a raw pointer to the window system; ownership moves into the window layer on the next
    // line.
    windows = system.get();
    plat::win::InstallBackends(std::move(system), std::make_unique<plat::fake::FakeToolkit>());
    g_MainWindow = plat::CreateMainWindow("test", plat::DefWindowProc, 0);
    ASSERT_NE(g_MainWindow, nullptr);
    plat::MoveWindow(g_MainWindow, 0, 0, 800, 600);
    plat::SetFocus(g_MainWindow);
    CreateObjectRegistry();
    CreateFixedFrames();
    InitScenarioState(state);
    // Drops the device calls made during set-up, so tests count only their own.
    ClearCalls();
}

void ScriptTest::TearDown()
{
    // The message text leaves its scene open for the frame's later steps.
    EndSceneOnce();
    ReleaseScenarioState(state);
    ReleaseFixedFrames();
    DestroyObjectRegistry();
    plat::SafeRelease(g_Device);
    plat::SafeRelease(d3d);
    g_MainWindow = nullptr;
    plat::win::ResetWindowLayer();
    ShutdownSound();
    plat::SetSoundDeviceFactory(nullptr);
    plat::SetMillisecondSource(nullptr);
    // Both directories are restored before remove_all, because the temporary folder is still the
    // working directory until then.
    plat::SetCurrentDirectory(layerFolder.c_str());
    g_Current = nullptr;
    std::filesystem::current_path(oldFolder);
    std::filesystem::remove_all(folder);
}

void ScriptTest::WriteFile(const std::string& path, const std::string& bytes)
{
    std::string local = path;
    // Scripts name files with backslashes, as in "MDT\\a", so these are turned into '/' for the
    // host file system.
    for (char& c : local)
        if (c == '\\')
            c = '/';
    std::filesystem::path p(local);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the next call.
    std::ofstream(local, std::ios::binary) << bytes;
}

std::string ScriptTest::ReadFile(const std::string& path)
{
    std::string local = path;
    for (char& c : local)
        if (c == '\\')
            c = '/';
    std::ifstream in(local, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void ScriptTest::WriteModel(const std::string& path, bool motionFile, int layers)
{
    MdtFile file;
    file.motionFile = motionFile;
    // The motion track below targets the child "Body" by its name and its id, 2.
    file.root.id = 1;
    file.root.name = "Root";
    MdtFrame body;
    body.id = 2;
    body.name = "Body";
    file.root.children = {body};
    AnimKey key = ANIM_KEY_UNUSED;
    key.time = 0.0f;
    key.hasPosition = key.hasScale = key.hasRotation = 1;
    key.scale = {1, 1, 1};
    file.motion.tracks = {{"Body", 2, {key}}};
    for (int i = 0; i < layers; ++i) {
        MdtLayer layer;
        layer.set.tracks = file.motion.tracks;
        layer.mode = 1;
        layer.maxTime = 1.0f;
        file.layers.push_back(layer);
    }
    // Ten entries named Motion0 to Motion9, or Jump0 to Jump9; after the loop the first one is
    // renamed "Idle" or "Jump".
    for (int i = 0; i < 10; ++i) {
        MotionEntry e{};
        std::snprintf(e.name, sizeof e.name, "%s%d", motionFile ? "Jump" : "Motion", i);
        e.end = 10.0f;
        e.speed = 1.0f;
        file.trailer.motions.push_back(e);
    }
    std::snprintf(file.trailer.motions[0].name, sizeof file.trailer.motions[0].name, motionFile ? "Jump" : "Idle");
    std::vector<u8> bytes;
    // If writing fails, ASSERT_TRUE returns from this function and no file is written.
    ASSERT_TRUE(WriteMdtFile(file, &bytes));
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

void ScriptTest::WriteWave(const std::string& path, u32 sampleBytes)
{
    auto u32le = [](u32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16le = [](u32 v) { return std::string{char(v), char(v >> 8)}; };
    // A 44-byte PCM header: RIFF size is 36 plus the data bytes; format 1, one channel, 8000 Hz,
    // 16000 bytes per second (8000 × 2), block align 2, 16 bits. The default of 64 gives a RIFF
    // size of 100 and a 108-byte file.
    std::string wave = "RIFF" + u32le(36 + sampleBytes) + "WAVEfmt " + u32le(16) + u16le(1) + u16le(1) + u32le(8000) +
                       u32le(16000) + u16le(2) + u16le(16) + "data" + u32le(sampleBytes) +
                       std::string(sampleBytes, '\0');
    WriteFile(path, wave);
}

void ScriptTest::WritePicture(const std::string& path, u32 colour, u32 width, u32 height)
{
    imagetest::TgaLayout tga;
    tga.depth = 32;
    // In TGA terms, 0x28 is 0x20 (top-left origin) plus 8 alpha bits.
    tga.descriptor = 0x28;
    const imagetest::Bytes file = imagetest::WriteTga(tga, {width, height, std::vector<u32>(width * height, colour)});
    WriteFile(path, std::string(file.begin(), file.end()));
}

u32 SoundBytes(SoundObject* sound)
{
    if (!sound)
        return 0;
    plat::SoundBufferCaps caps{};
    sound->buffer->GetCaps(&caps);
    return caps.bufferBytes;
}

void ScriptTest::LoadScript(const std::string& utf8, const std::string& path)
{
    WriteFile(path, Sjis(utf8));
    // A fresh scenario, as "NEXT=" starts one.
    g_GameState.messageStart = g_GameState.resumePos = g_GameState.choiceCount = 0;
    // If the load fails, the assertion returns early and the recorded calls are not cleared.
    ASSERT_EQ(LoadScenario(state, path.c_str()), 1);
    ClearCalls();
}

i32 ScriptTest::Step()
{
    // Sets the same two fields a click would set, so TickScript moves past the current message.
    state.advanceRequest = 1;
    state.revealProgress = REVEAL_COMPLETE;
    return TickScript(state);
}

i32 ScriptTest::PositionOf(const std::string& utf8) const
{
    const char* found = std::strstr(state.scriptText, Sjis(utf8, true).c_str());
    // This is a byte offset into the CP932 text of the first match, or -1 when there is none.
    return found ? static_cast<i32>(found - state.scriptText) : -1;
}

namespace {

u32 g_SteppingNow = 0;
// Each read advances 50 ms, and the first read returns 50; the count carries over from one test to
// the next.
u32 SteppingClock() { return g_SteppingNow += 50; }

}  // namespace

void ScriptTest::AnswerNextPromptYes()
{
    plat::SetMillisecondSource(SteppingClock);
    plat::POINT yes{300, 300};  // over the yes button on an 800 x 600 layout
    plat::ClientToScreen(g_MainWindow, &yes);
    windows->cursor = yes;
    // Setting this to 0 arms the click: the second cursor read raises it to 2, and from then on
    // the left button reads as down.
    windows->cursorReads = 0;
    PresentFramesUntilFailure(40);
}

void ScriptTest::PresentFramesUntilFailure(u32 frames)
{
    recorder->ClearFailures();
    recorder->FailCall("Present", D3DERR_DEVICELOST, ~0u, frames);
}

QuadVertex FirstVertex(const plat::RecordedDraw& draw)
{
    QuadVertex v{};
    // A draw shorter than one vertex yields a zeroed vertex.
    if (draw.vertices.size() >= sizeof v)
        std::memcpy(&v, draw.vertices.data(), sizeof v);
    return v;
}

const plat::RecordedDraw* ScriptTest::DrawAt(f32 x, f32 y) const
{
    for (const plat::RecordedDraw& d : Draws()) {
        const QuadVertex v = FirstVertex(d);
        // The size check stops the zeroed vertex of a short draw from matching (0, 0); positions
        // are compared exactly.
        if (d.vertices.size() >= sizeof v && v.x == x && v.y == y)
            return &d;
    }
    return nullptr;
}

size_t ScriptTest::DrawsWithTexture(const plat::Texture* texture, u32 stage) const
{
    size_t n = 0;
    for (const plat::RecordedDraw& d : Draws())
        n += texture && d.textures[stage] == texture;
    return n;
}

size_t ScriptTest::AdventureFrames() const
{
    size_t n = 0;
    for (const plat::RecordedCall& c : recorder->calls())
        n += c.name == "Clear" && c.args[0] == 2 && c.args[2] == D3DCLEAR_ZBUFFER;
    return n;
}

std::vector<std::pair<float, float>> PlacedGlyphs(const ScenarioState& state, int from, int to)
{
    std::vector<std::pair<float, float>> out;
    for (int g = from; g < to; ++g)
        if (state.glyphs[g] && state.glyphs[g]->posX >= 0.0f)
            out.emplace_back(state.glyphs[g]->posX, state.glyphs[g]->posY);
    return out;
}
