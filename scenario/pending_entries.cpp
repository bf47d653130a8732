// Entries for subsystems that are not built yet (see scenario/pending_entries.h). Each owner
// deletes its entries here when it lands. Objects that "load" are bare records without a
// device resource, made only when a test's sink answers 1.
#include "scenario/pending_entries.h"

#include <cstdarg>
#include <cstdio>

#include "app/memory.h"
#include "app/object.h"
#include "app/object_release.h"
#include "platform/gfx/d3d_constants.h"
#include "render/sprite.h"
#include "scenario/cue_tracks.h"
#include "scenario/game_state.h"
#include "scenario/scenario_state.h"
#include "shading/shading_params.h"

PendingCallSink g_PendingCallSink = nullptr;

i32 PendingCall(i32 fallback, const char* format, ...)
{
    if (!g_PendingCallSink)
        return fallback;
    char line[1200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return g_PendingCallSink(line, fallback);
}

namespace {

// A record of the given size and type with one reference and nothing inside.
template <class T>
T* MakeBareObject(u32 size, u32 type)
{
    void* object = MemAlloc(size);
    InitObjectHeader(object, type);
    return static_cast<T*>(object);
}

}  // namespace
