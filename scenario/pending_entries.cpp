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
#include "scenario/adventure_frame.h"
#include "scenario/adventure_window.h"
#include "scenario/choices.h"
#include "scenario/cue_tracks.h"
#include "scenario/game_state.h"
#include "scenario/scenario_state.h"
#include "scenario/transitions.h"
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



// ---- Later scenario Parts ----
i32 LayoutChoices(ScenarioState& state) { return PendingCall(state.scriptPos, "LayoutChoices %d", state.scriptPos); }
void DrawChoices(ScenarioState& state) { PendingCall(0, "DrawChoices"); }
void FadeButtonBar(ScenarioState& state) { PendingCall(0, "FadeButtonBar"); }
void RunFade(ScenarioState& state, f32 rate, int fadeOut, u32 color, int keepWindow)
{
    PendingCall(0, "RunFade %g %d %08X %d", rate, fadeOut, color, keepWindow);
}
void RunCrossFade(ScenarioState& state, f32 rate) { PendingCall(0, "RunCrossFade %g", rate); }
void RunSoftWipe(ScenarioState& state, f32 rate) { PendingCall(0, "RunSoftWipe %g", rate); }
void RunWipe(ScenarioState& state, f32 rate, int mask, int keepWindow)
{
    PendingCall(0, "RunWipe %g %d %d", rate, mask, keepWindow);
}
void RunFade3(ScenarioState& state, f32 rate, u32 color, int liveScene)
{
    PendingCall(0, "RunFade3 %g %08X %d", rate, color, liveScene);
}
void DrawAdventureFrame(ScenarioState& state) { PendingCall(0, "DrawAdventureFrame"); }

// ---- Morph code ----
void AttachSoundByFrameName(ModelObject* model, const char* text, SoundObject* sound)
{
    PendingCall(0, "AttachSoundByFrameName %s", text);
}
