// Shared set-up for the scenario tests: scripts written in UTF-8 become Shift-JIS with
// CR LF in a temporary folder, and sprites live on a recording graphics device.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "platform/types.h"
#include "platform/win/fake/fake_backends.h"
#include "scenario/scenario_state.h"

struct SoundObject;

// UTF-8 to Shift-JIS (CP932); "\n" becomes CR LF unless keepNewlines.
std::string Sjis(const std::string& utf8, bool keepNewlines = false);

// The fake window system, whose left button goes down at the second look at the cursor
// once a test asks for a click.
class ClickingWindowSystem : public plat::fake::FakeWindowSystem {
public:
    int cursorReads = -1;  // -1: no click wanted
    // Called at every look at the cursor (once a mouse poll) with the count of looks, to
    // move the cursor and the buttons from frame to frame.
    std::function<void(int)> onCursorRead;
    int looks = 0;
    plat::POINT CursorPos() override
    {
        if (cursorReads >= 0)
            ++cursorReads;
        if (onCursorRead)
            onCursorRead(++looks);
        return FakeWindowSystem::CursorPos();
    }
    u32 MouseButtons() override { return cursorReads >= 2 ? 1u : FakeWindowSystem::MouseButtons(); }
};

struct ScriptTest : ::testing::Test {
    void SetUp() override;
    void TearDown() override;

    // Writes a file below the temporary folder (a path with backslashes).
    void WriteFile(const std::string& path, const std::string& bytes);
    std::string ReadFile(const std::string& path);
    // A small 16-bit mono wave file with that many sample bytes.
    void WriteWave(const std::string& path, u32 sampleBytes = 64);
    // A width x height 32-bit picture file (TGA) of one colour (0xAARRGGBB).
    void WritePicture(const std::string& path, u32 colour = 0xFF336699, u32 width = 8, u32 height = 8);
    // A small model file (a root and one child, a motion set, ten motions), or a motion
    // file whose first motion is named "Jump", written with the model writer.
    // layers: that many animation layers of their own time, each over times 0 to 1.
    void WriteModel(const std::string& path, bool motionFile = false, int layers = 0);
    // Writes the script (UTF-8, converted) and loads it from its start.
    void LoadScript(const std::string& utf8, const std::string& path = "TEXT\\Test.txt");
    // Runs one script step as a click would: the reveal is complete and the run goes on.
    i32 Step();
    // The position of a UTF-8 piece of the loaded script.
    i32 PositionOf(const std::string& utf8) const;

    // Forgets the device calls recorded so far.
    void ClearCalls()
    {
        if (recorder)
            recorder->ClearLog();
    }
    // The next yes/no prompt is answered yes with a click on its yes button, on a clock that
    // steps 50 ms a reading; at most 40 presents later every loop ends.
    void AnswerNextPromptYes();

    // Every frame loop's present succeeds for that many frames, then fails (and the device
    // cannot be reset), which ends the loop; 0 at the start of each test.
    void PresentFramesUntilFailure(u32 frames);
    // The sprite draws the recording device has seen since the last ClearCalls.
    const std::vector<plat::RecordedDraw>& Draws() const { return recorder->draws(); }
    // The first draw from memory whose first vertex lies at (x, y), or null.
    const plat::RecordedDraw* DrawAt(f32 x, f32 y) const;
    size_t DrawsWithTexture(const plat::Texture* texture, u32 stage = 0) const;
    // Adventure frames drawn since the last ClearCalls: each masks the letterbox once.
    size_t AdventureFrames() const;

    ScenarioState state;
    plat::Direct3D* d3d = nullptr;
    ClickingWindowSystem* windows = nullptr;  // the main window is 800 x 600 at the desktop's corner, focused
    plat::Recorder* recorder = nullptr;
    std::string folder;
    std::string oldFolder;
    std::string layerFolder;
};

// A pre-transformed vertex of a sprite or screen quad.
struct QuadVertex {
    f32 x, y, z, rhw;
    u32 diffuse;
    f32 u, v;
};
QuadVertex FirstVertex(const plat::RecordedDraw& draw);

// The bytes of a sound's buffer (0 without a sound).
u32 SoundBytes(SoundObject* sound);

// Places that glyphs were put at: one "x,y" per placed glyph, in slot order.
std::vector<std::pair<float, float>> PlacedGlyphs(const ScenarioState& state, int from = 0, int to = 200);
