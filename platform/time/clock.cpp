/*
 * Gives milliseconds from an injected source when one is set, else from the first steady-clock
 * read. The u32 cast wraps after 2^32 ms, about 49.7 days.
 */
#include "platform/time/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace plat {
namespace {

u32 SteadyMilliseconds()
{
    // The start is fixed on the first call, which therefore returns 0.
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<u32>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::atomic<MillisecondSource> g_source{nullptr};

}  // namespace

u32 TimeGetTime()
{
    MillisecondSource source = g_source.load(std::memory_order_relaxed);
    return source ? source() : SteadyMilliseconds();
}

void SetMillisecondSource(MillisecondSource source) { g_source.store(source); }

void SleepMs(u32 ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace plat
