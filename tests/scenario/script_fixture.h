// Shared set-up for the scenario tests: scripts written in UTF-8 become Shift-JIS with
// CR LF in a temporary folder, and the calls into subsystems that are not built yet are
// recorded (and answered) through the pending-call sink.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/types.h"
#include "scenario/scenario_state.h"

struct SoundObject;

// UTF-8 to Shift-JIS (CP932); "\n" becomes CR LF unless keepNewlines.
std::string Sjis(const std::string& utf8, bool keepNewlines = false);

struct ScriptTest : ::testing::Test {
    void SetUp() override;
    void TearDown() override;

    // Writes a file below the temporary folder (a path with backslashes).
    void WriteFile(const std::string& path, const std::string& bytes);
    std::string ReadFile(const std::string& path);
    // A small 16-bit mono wave file with that many sample bytes.
    void WriteWave(const std::string& path, u32 sampleBytes = 64);
    // A small model file (a root and one child, a motion set, ten motions), or a motion
    // file whose first motion is named "Jump", written with the model writer.
    void WriteModel(const std::string& path, bool motionFile = false);
    // Writes the script (UTF-8, converted) and loads it from its start.
    void LoadScript(const std::string& utf8, const std::string& path = "TEXT\\Test.txt");
    // Runs one script step as a click would: the reveal is complete and the run goes on.
    i32 Step();
    // The position of a UTF-8 piece of the loaded script.
    i32 PositionOf(const std::string& utf8) const;

    // Recorded calls whose text begins with prefix.
    std::vector<std::string> Calls(const std::string& prefix = "") const;
    bool Called(const std::string& call) const;
    void ClearCalls() { calls.clear(); }
    // Calls beginning with prefix answer value.
    void Answer(const std::string& prefix, i32 value) { answers[prefix] = value; }

    ScenarioState state;
    std::vector<std::string> calls;
    std::map<std::string, i32> answers;
    std::string folder;
    std::string oldFolder;
    std::string layerFolder;
};

// The bytes of a sound's buffer (0 without a sound).
u32 SoundBytes(SoundObject* sound);

// Places that glyphs were put at: one "x,y" per placed glyph, in slot order.
std::vector<std::pair<float, float>> PlacedGlyphs(const ScenarioState& state, int from = 0, int to = 200);
