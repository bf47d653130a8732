// Calls from the scenario runtime into subsystems that are not built yet. Each lands in
// scenario/pending_entries.cpp and does nothing (or the least that keeps the caller
// going); the owning subsystem replaces it and deletes it there. Tests may watch these
// calls: the sink receives one line per call and answers what the call gives back.
#pragma once
#include "app/screen_mode.h"  // g_ScreenMode and its requests
#include "platform/types.h"

struct ScenarioState;
struct ModelObject;
struct FrameObject;
struct SpriteObject;

using PendingCallSink = i32 (*)(const char* call, i32 fallback);
extern PendingCallSink g_PendingCallSink;

// Reports a call to the sink (when set) and returns its answer, else the fallback.
i32 PendingCall(i32 fallback, const char* format, ...) __attribute__((format(printf, 2, 3)));


