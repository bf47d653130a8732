// A scenario script through the loader and the runner on the recording device: one script
// per input, every statement reachable; the run steps as clicks would until it ends.
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "core/memory.h"
#include "core/screen_mode.h"
#include "core/settings.h"
#include "platform/audio/audio.h"
#include "render/frame_ops.h"
#include "render/sprite.h"
#include "scenario/adventure_frame.h"
#include "scenario/scenario_load.h"
#include "scenario/scenario_state.h"
#include "scenario/script_runner.h"
#include "scene/camera.h"
#include "sound/bgm_fade.h"
#include "sound/sound_device.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

ScenarioState g_state;
// The record as InitScenarioState left it, and the sprites it made as they were then: each
// input starts from these instead of making the 255 glyph sprites again (most of a short
// input's time).
ScenarioState g_fresh;
std::vector<std::pair<SpriteObject*, SpriteObject>> g_freshSprites;

// What sits in the slots InitScenarioState fills, which stay from input to input.
std::vector<const void*> LastingSlots(const ScenarioState& state)
{
    std::vector<const void*> slots = {
        state.cursorSprite,     state.windowSprite,     state.systemMenuPanel,   state.choiceRowImage,
        state.choiceHoverImage, state.promptSprite,     state.choiceDimImage,    state.systemMenuItems,
        state.countdownDigits,  state.backlogImages[0], state.backlogImages[1],  state.colorSprite,
        state.rainSprite,       state.snowSprite,       state.particleModels[0], state.particleModels[1],
        state.heartSprite,      state.clickSound,       state.hoverSound,        state.lightFrame};
    slots.insert(slots.end(), std::begin(state.glyphs), std::end(state.glyphs));
    return slots;
}

// The fields of a sprite after its header and texture: what a script may change.
constexpr size_t SPRITE_FIELDS = offsetof(SpriteObject, fileName);

void MakeFresh()
{
    InitScenarioState(g_state);
    g_fresh = g_state;
    g_freshSprites.clear();
    auto keep = [](SpriteObject* sprite) {
        if (sprite)
            g_freshSprites.push_back({sprite, *sprite});
    };
    for (SpriteObject* glyph : g_state.glyphs)
        keep(glyph);
    keep(g_state.colorSprite);
}

// Releases what the input's script loaded (as ReleaseScenarioState does) and puts the
// record and its lasting sprites back as they were. A script that replaced a lasting slot
// gets the whole record released and made again.
void ResetState()
{
    if (LastingSlots(g_state) != LastingSlots(g_fresh)) {
        ReleaseScenarioState(g_state);
        MakeFresh();
        return;
    }
    if (g_state.objects[0])
        ClearCameraList();
    StopBgmFade(&g_state.fadeThread);
    for (ModelObject*& model : g_state.objects)
        ReleaseSlot(model);
    for (ChipAnimationObject*& chip : g_state.chips)
        ReleaseSlot(chip);
    ReleaseSlot(g_state.music);
    for (SoundObject*& se : g_state.seSounds)
        ReleaseSlot(se);
    ReleaseSlot(g_state.voice);
    ReleaseSlot(g_state.grabbedScreen);
    ReleaseSlot(g_state.picture);
    for (SpriteObject*& image : g_state.bmpImages)
        ReleaseSlot(image);
    MemFree(g_state.scriptText);
    MemFree(g_state.messageLineStarts);
    g_state = g_fresh;
    for (auto& [sprite, saved] : g_freshSprites)
        std::memcpy(reinterpret_cast<u8*>(sprite) + SPRITE_FIELDS, reinterpret_cast<const u8*>(&saved) + SPRITE_FIELDS,
                    sizeof(SpriteObject) - SPRITE_FIELDS);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine(true);
    plat::SetSoundDeviceFactory(plat::CreateNullSoundDevice);
    InitSound(nullptr);
    MakeFresh();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    std::memset(&g_GameState, 0, sizeof g_GameState);
    std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
    g_SystemBlock.textSpeed = g_SystemBlock.skipSpeed = g_SystemBlock.autoSpeed = g_SystemBlock.autoWait = 0.5f;
    g_SystemBlock.bgmVolume = g_SystemBlock.seVolume = g_SystemBlock.voiceVolume = 1.0f;
    g_SystemBlock.voiceOn = g_SystemBlock.bgmOn = g_SystemBlock.seOn = 1;
    fuzz::ClearScratch();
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
        // The run gave up on a loop (it asks to go on without asking to run again): more
        // steps would only go round the same loop.
        if (g_state.advanceRequest == 1 && r != SCRIPT_RUN_AGAIN)
            break;
        if (step % 8 == 0)
            DrawAdventureFrame(g_state);
    }
    EndSceneOnce();
    ResetState();
    fuzz::EndInput();
    return 0;
}
