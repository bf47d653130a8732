// Loading and running a 1 MB scenario script of messages and flag statements with drawing
// off. Prints what loading costs (reading the file, numbering the message lines, the
// already-read bits) and how many statements and messages a second the runner gets through.
// Target: loading a 1 MB script in under 10 ms.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/memory.h"
#include "platform/fs/fs.h"
#include "render/sprite.h"
#include "scenario/read_bits.h"
#include "scenario/scenario_load.h"
#include "scenario/scenario_state.h"
#include "scenario/script_runner.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Shift-JIS: a speaker's name and a line of 24 double-byte characters.
const char* const NAME = "\x83\x47\x83\x7D";
const char* const LINE = "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB\x82\xAD\x82\xAF\x82\xB1"
                         "\x82\xB3\x82\xB5\x82\xB7\x82\xB9\x82\xBB\x82\xBD\x82\xBF\x82\xC2\x82\xC4\x82\xC6"
                         "\x82\xC8\x82\xC9\x82\xCA\x82\xCB";

// The generated script with its own tallies: five bracketed statements and one message per block.
struct Script {
    std::string text;
    long statements = 0;
    long messages = 0;
};

Script MakeScript(size_t bytes)
{
    Script s;
    s.text = "// perf\r\n";
    // Whole blocks are appended until the size reaches bytes, so the text can overshoot by up to
    // one block.
    while (s.text.size() < bytes) {
        s.text += "[FLG1+=1][FLG2=FLG1]\r\n[IF(FLG3>0)Nowhere]\r\n[CFLG5+=1][FEADWAIT=10,255,0,0,255]\r\n\r\n";
        s.text += NAME;
        s.text += ",";
        s.text += LINE;
        s.text += "\r\n\r\n";
        s.statements += 5;
        s.messages += 1;
    }
    return s;
}

// v is taken by copy, so sorting leaves the caller's order; v must not be empty, and with an even
// count the upper middle is returned.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main()
{
    // /dev/shm is memory-backed on Linux, so the timed reads do not wait on a disk.
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/scenario-perf-XXXXXX";
    std::string folder = mkdtemp(pattern.data());
    // LoadScenario's relative path below resolves against this folder, so the script is written
    // into its TEXT subfolder.
    plat::SetCurrentDirectory(folder.c_str());
    std::filesystem::create_directories(folder + "/TEXT");

    Script script = MakeScript(1 << 20);
    // The file is opened in binary mode so the \r\n endings are written as generated.
    std::ofstream(folder + "/TEXT/Perf.txt", std::ios::binary) << script.text;

    static ScenarioState state;
    InitScenarioState(state);
    // Glyph records without textures: the layout runs, nothing is drawn.
    for (SpriteObject*& glyph : state.glyphs) {
        glyph = MemAllocRecord<SpriteObject>();
        InitObjectHeader(glyph, OBJ_SPRITE);
        glyph->posX = GLYPH_OFF_SCREEN;
    }

    std::vector<double> load, count, collect;
    // There are 21 runs, an odd count, so Median returns a measured run; each load goes into the
    // same state.
    for (int i = 0; i < 21; ++i) {
        auto t0 = Clock::now();
        LoadScenario(state, "TEXT\\Perf.txt");
        auto t1 = Clock::now();
        // The count and collect steps run again after the load so each has its own time; the
        // collected lines are freed at once.
        i32 n = CountMessageLines(state.scriptText);
        auto t2 = Clock::now();
        MemFree(CollectMessageLines(state.scriptText, n));
        auto t3 = Clock::now();
        load.push_back(Milliseconds(t1 - t0));
        count.push_back(Milliseconds(t2 - t1));
        collect.push_back(Milliseconds(t3 - t2));
    }
    std::printf("script: %zu bytes, %ld statements, %d message lines\n", script.text.size(), script.statements,
                state.messageLineCount);
    std::printf("LoadScenario (read, count, number, read bits, restore): median %.2f ms, best %.2f ms\n", Median(load),
                *std::min_element(load.begin(), load.end()));
    std::printf("  CountMessageLines: median %.2f ms; CollectMessageLines: median %.2f ms\n", Median(count),
                Median(collect));

    // The run restarts at the script's beginning and stops once the text is gone or the position
    // reaches its length.
    state.scriptPos = 0;
    long steps = 0;
    auto t0 = Clock::now();
    while (state.scriptText && state.scriptPos < state.scriptLength) {
        // Both are set before every tick, so each tick starts with the advance requested and the
        // reveal complete, not with whatever the last tick left.
        state.advanceRequest = 1;
        state.revealProgress = REVEAL_COMPLETE;
        TickScript(state);
        ++steps;
    }
    double seconds = Milliseconds(Clock::now() - t0) / 1000.0;
    // The rates divide the generated tallies, not counts taken by the runner.
    std::printf("run: %ld steps in %.3f s: %.0f statements/s, %.0f messages/s\n", steps, seconds,
                script.statements / seconds, script.messages / seconds);

    ReleaseScenarioState(state);
    // The process leaves the folder before removing it.
    plat::SetCurrentDirectory("/");
    std::filesystem::remove_all(folder);
    return 0;
}
