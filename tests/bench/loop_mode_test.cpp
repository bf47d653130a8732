/*
 * These tests cover the loop mode's random choices and how it ends. A scripted source fixes
 * exactly what DrawDifferent draws, and a seeded rand source drives NextLoopChoices over many
 * passes. A full RunLoopMode run on a fresh scenario state is then checked through the recorded
 * screen calls and the settings block.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/loop_mode.h"
#include "core/settings.h"
#include "scenario/scenario_state.h"
#include "tests/bench/bench_fixture.h"

namespace {

// Scripted returns the script entries in order, wrapping modulo the script's length. g_Next counts
// the draws so a test can check how many were taken. Each test fills g_Script and resets g_Next
// before drawing.
std::vector<i32> g_Script;
size_t g_Next = 0;
i32 Scripted() { return g_Script[g_Next++ % g_Script.size()]; }
// Masking to 15 bits keeps every draw within 0..32767 whatever RAND_MAX is.
i32 Seeded() { return std::rand() & 0x7FFF; }

}  // namespace

TEST(LoopMode, DrawsUntilTheValueDiffers)
{
    // The current value is 0, so the first two draws repeat it and the third is the first to
    // differ.
    g_Script = {4, 6, 7};  // mod 2: 0, 0, 1
    g_Next = 0;
    EXPECT_EQ(DrawDifferent(Scripted, 2, 0), 1);
    EXPECT_EQ(g_Next, 3u);
    g_Script = {2};  // every draw repeats the current value: it stays after 100 draws
    g_Next = 0;
    // With a value that never differs, the test expects the current value back after exactly 100
    // draws.
    EXPECT_EQ(DrawDifferent(Scripted, 2, 0), 0);
    EXPECT_EQ(g_Next, 100u);
}

TEST(LoopMode, PassesNeverRepeatTheLastChoices)
{
    // A fixed seed makes the 300 passes the same on every run.
    std::srand(1234);
    // The −1 starting choices match no real value, so the first pass is free to pick anything.
    LoopChoices last{-1, -1, -1, 0};
    bool confetti = false, clear = false;
    for (int pass = 0; pass < 300; ++pass) {
        const LoopChoices next = NextLoopChoices(Seeded, last);
        EXPECT_NE(next.costume, last.costume);
        EXPECT_NE(next.timeOfDay, last.timeOfDay);
        EXPECT_NE(next.lighting, last.lighting);
        EXPECT_TRUE(next.costume >= 0 && next.costume <= 1);
        EXPECT_TRUE(next.timeOfDay >= 0 && next.timeOfDay <= 2);
        EXPECT_TRUE(next.weather == 0 || next.weather == 5);
        // Both flags must be set by the end, so 300 passes have to produce clear weather as well
        // as confetti.
        confetti |= next.weather == 5;
        clear |= next.weather == 0;
        last = next;
    }
    EXPECT_TRUE(confetti && clear);
}

TEST(LoopMode, AMissingDancerEndsTheLoopAndTheSettingsComeBack)
{
    RecordingScreen screen;
    auto state = std::make_unique<ScenarioState>();
    // These settings differ from anything a pass is expected to pick, so the checks below show
    // they were put back.
    g_SystemBlock.costume = 3;
    g_SystemBlock.timeOfDay = 2;
    g_SystemBlock.lighting = 1;
    g_SystemBlock.weather = 4;
    RunLoopMode(state.get());
    // One pass, not a pass after pass: the loading screen cleared the screen to black once.
    size_t blackClears = 0;
    for (const plat::RecordedCall& c : screen.recorder->calls())
        blackClears += c.name == "Clear" && c.args[2] == D3DCLEAR_TARGET && c.args[3] == 0;
    EXPECT_EQ(blackClears, 1u);
    EXPECT_EQ(g_SystemBlock.costume, 3u);
    EXPECT_EQ(g_SystemBlock.timeOfDay, 2u);
    EXPECT_EQ(g_SystemBlock.lighting, 1u);
    EXPECT_EQ(g_SystemBlock.weather, 4u);
}
