// Milliseconds since start, as the engine's timer reads them; tests inject their own source.
#pragma once
#include "platform/types.h"

namespace plat {

using MillisecondSource = u32 (*)();

u32 TimeGetTime();
// Replaces the clock (null restores the real one).
void SetMillisecondSource(MillisecondSource source);
void SleepMs(u32 ms);

}  // namespace plat
