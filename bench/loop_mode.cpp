/*
 * Repeats the benchmark demo, each pass with a random costume, time of day and lighting that
 * differ from the previous pass, and a random weather. RunLoopMode saves the four global settings
 * and writes each pass's choices into them before calling RunBenchmarkDemo. It puts the saved
 * values back once a run returns 0 or less.
 */
#include "bench/loop_mode.h"

#include <cstdlib>

#include "bench/benchmark.h"
#include "core/settings.h"

i32 DrawDifferent(RandomSource random, i32 modulus, i32 current)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const i32 value = random() % modulus;
        if (value != current)
            return value;
    }
    return current;
}

LoopChoices NextLoopChoices(RandomSource random, const LoopChoices& last)
{
    LoopChoices next;
    next.costume = DrawDifferent(random, 2, last.costume);
    next.timeOfDay = DrawDifferent(random, 3, last.timeOfDay);
    next.lighting = DrawDifferent(random, 2, last.lighting);
    // % and * share precedence and group left to right, so this is (random() % 2) * 5, giving 0 or
    // 5 with no check against the last weather.
    next.weather = random() % 2 * 5;
    return next;
}

namespace {

// The mask keeps 15 bits, so every platform's rand() yields 0 to 32767, the range RandomSource
// promises.
i32 StandardRandom() { return std::rand() & 0x7FFF; }

}  // namespace

void RunLoopMode(ScenarioState* state)
{
    SystemBlock& settings = g_SystemBlock;
    const u32 kept[4] = {settings.costume, settings.timeOfDay, settings.lighting, settings.weather};
    // -1 everywhere, so that the first pass's draws always differ.
    LoopChoices choices{-1, -1, -1, static_cast<i32>(settings.weather)};
    for (;;) {
        choices = NextLoopChoices(StandardRandom, choices);
        settings.costume = static_cast<u32>(choices.costume);
        settings.timeOfDay = static_cast<u32>(choices.timeOfDay);
        settings.lighting = static_cast<u32>(choices.lighting);
        settings.weather = static_cast<u32>(choices.weather);
        // 0 comes only from a dancer that did not load: repeating it would load in vain.
        if (RunBenchmarkDemo(state) <= 0)
            break;
    }
    settings.costume = kept[0];
    settings.timeOfDay = kept[1];
    settings.lighting = kept[2];
    settings.weather = kept[3];
}
