// A scenario script through the loader and the runner on the recording device: one script
// per input, every statement reachable; the run steps as clicks would until it ends.
#include <cstring>

#include "core/game_state.h"
#include "core/screen_mode.h"
#include "core/settings.h"
#include "platform/audio/audio.h"
#include "render/frame_ops.h"
#include "scenario/adventure_frame.h"
#include "scenario/scenario_load.h"
#include "scenario/scenario_state.h"
#include "scenario/script_runner.h"
#include "sound/sound_device.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
ScenarioState g_state;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine(true);
    plat::SetSoundDeviceFactory(plat::CreateNullSoundDevice);
    InitSound(nullptr);
    InitScenarioState(g_state);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    std::memset(&g_GameState, 0, sizeof g_GameState);
    std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
    g_SystemBlock.textSpeed = g_SystemBlock.skipSpeed = g_SystemBlock.autoSpeed = g_SystemBlock.autoWait = 0.5f;
    g_SystemBlock.bgmVolume = g_SystemBlock.seVolume = g_SystemBlock.voiceVolume = 1.0f;
    g_SystemBlock.voiceOn = g_SystemBlock.bgmOn = g_SystemBlock.seOn = 1;
    fuzz::Put("TEXT/Fuzz.txt", data, size);
    g_ScreenMode = 1;
    LoadScenario(g_state, "TEXT\\Fuzz.txt");
    for (int step = 0; step < 12 && g_state.scriptText; ++step) {
        g_GameState.waitTimer = 0.0f;
        g_GameState.bmpMenuMode = 0;
        g_state.advanceRequest = 1;
        g_state.revealProgress = REVEAL_COMPLETE;
        const i32 r = TickScript(g_state);
        if (r == SCRIPT_END || r == SCRIPT_QUIT || g_state.scriptPos >= g_state.scriptLength)
            break;
        if (step % 8 == 0)
            DrawAdventureFrame(g_state);
    }
    EndSceneOnce();
    return 0;
}
