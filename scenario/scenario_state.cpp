/*
 * Creates and frees the resources of the live ScenarioState. InitScenarioState zeroes the record,
 * holds a reference on g_LightFrame, creates the glyph sprites, and loads the window images,
 * weather sprites, particle models and interface sounds. It ends with the colour sprite, whose
 * success is its result. ReleaseScenarioState releases all of these together with the scene slots,
 * media, script text and line table that LoadScenario fills. Every slot goes through ReleaseSlot,
 * which empties it, so slots never filled are skipped.
 */
#include "scenario/scenario_state.h"

#include <cstring>

#include "core/memory.h"
#include "platform/gfx/d3d_constants.h"
#include "render/sprite.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/model_load.h"
#include "scene/model_steps.h"
#include "shading/shading_params.h"
#include "sound/bgm_fade.h"
#include "sound/sound_device.h"

namespace {

constexpr u32 GLYPH_SIZE = 48;
constexpr f32 GLYPH_PIVOT_X = 10.0f;
constexpr f32 GLYPH_PIVOT_Y = 20.0f;
constexpr u32 COLOR_SPRITE_SIZE = 32;

// The ".ogg" file is tried only when the ".wav" could not be created.
void LoadSoundWithFallback(SoundObject** out, const char* wav, const char* ogg)
{
    CreateSound(out, wav);
    if (!*out)
        CreateSound(out, ogg);
}

// The image slots from the cursor to the backlog images.
template <class Visit>
void ForEachImageSlot(ScenarioState& state, Visit visit)
{
    // Includes cursorSprite, which stays null and is skipped by ReleaseSlot.
    SpriteObject** slots[] = {&state.cursorSprite,     &state.windowSprite,     &state.systemMenuPanel,
                              &state.choiceRowImage,   &state.choiceHoverImage, &state.promptSprite,
                              &state.choiceDimImage,   &state.systemMenuItems,  &state.countdownDigits,
                              &state.backlogImages[0], &state.backlogImages[1]};
    // Each slot is passed by reference, so the visitor can empty it.
    for (SpriteObject** slot : slots)
        visit(*slot);
}

}  // namespace

int InitScenarioState(ScenarioState& state)
{
    // Zeroing first leaves every pointer null, so a failed load below leaves a slot ReleaseSlot
    // will skip.
    std::memset(&state, 0, sizeof state);
    if (g_LightFrame)
        state.lightFrame = static_cast<FrameObject*>(AddRefObject(g_LightFrame));

    for (SpriteObject*& glyph : state.glyphs) {
        // Each of the 255 glyphs is a 48 x 48 alpha sprite with a fixed pivot, moved 1,000 units
        // left until a message lays it out.
        CreateBlankSprite(&glyph, GLYPH_SIZE, GLYPH_SIZE, g_AlphaTextureFormat, D3DPOOL_MANAGED, 0);
        if (glyph) {
            glyph->pivotX = GLYPH_PIVOT_X;
            glyph->pivotY = GLYPH_PIVOT_Y;
            glyph->posX += GLYPH_OFF_SCREEN;
        }
    }

    LoadSprite(&state.windowSprite, "CHIP\\Wind00.tga");
    LoadSprite(&state.choiceRowImage, "CHIP\\Wind02.tga");
    LoadSprite(&state.choiceHoverImage, "CHIP\\Wind03.tga");
    LoadSprite(&state.promptSprite, "CHIP\\Wind05.tga");
    LoadSprite(&state.choiceDimImage, "CHIP\\Wind06.tga");
    LoadSprite(&state.systemMenuPanel, "CHIP\\Wind07.tga");
    LoadSprite(&state.systemMenuItems, "CHIP\\Wind08.tga");
    LoadSprite(&state.countdownDigits, "CHIP\\figure.tga");
    LoadSprite(&state.backlogImages[0], "CHIP\\Wind01.tga");
    LoadSprite(&state.backlogImages[1], "CHIP\\Wind01B.tga");
    if (state.windowSprite)
        state.windowSprite->alpha = 0.0f;  // the button bar starts hidden

    LoadSprite(&state.rainSprite, "CHIP\\rain.tga");
    LoadSprite(&state.snowSprite, "CHIP\\snow.tga");
    // The weather draws the particle models itself.
    ModelShading shading;
    // Both particle models fill one shading record, applied once after both loads.
    LoadModelFile("CHIP\\p00.MDT", &state.particleModels[0], &shading);
    LoadModelFile("CHIP\\p01.MDT", &state.particleModels[1], &shading);
    ApplyModelShading(shading);
    for (ModelObject* model : state.particleModels)
        if (model)
            HideModelRoot(model);
    LoadSprite(&state.heartSprite, "CHIP\\heart.tga");

    LoadSoundWithFallback(&state.clickSound, "se\\se001.wav", "se\\se001.ogg");
    LoadSoundWithFallback(&state.hoverSound, "se\\se002.wav", "se\\se002.ogg");

    CreateBlankSprite(&state.colorSprite, COLOR_SPRITE_SIZE, COLOR_SPRITE_SIZE, g_OpaqueTextureFormat, D3DPOOL_MANAGED,
                      0);
    // Only the colour sprite decides the result; other failed loads leave null slots.
    return state.colorSprite ? 1 : 0;
}

void ReleaseScenarioState(ScenarioState& state)
{
    // The camera list is cleared only when a stage model is loaded.
    if (state.objects[0])
        ClearCameraList();
    // The music fade is stopped before the sound slots below are released.
    StopBgmFade(&state.fadeThread);

    ReleaseSlot(state.lightFrame);
    for (SpriteObject*& glyph : state.glyphs)
        ReleaseSlot(glyph);
    ForEachImageSlot(state, [](SpriteObject*& slot) { ReleaseSlot(slot); });

    ReleaseSlot(state.rainSprite);
    ReleaseSlot(state.snowSprite);
    for (ModelObject*& model : state.particleModels)
        ReleaseSlot(model);
    ReleaseSlot(state.heartSprite);
    ReleaseSlot(state.clickSound);
    ReleaseSlot(state.hoverSound);
    ReleaseSlot(state.colorSprite);
    ReleaseSlot(state.picture);

    // The scene camera choice in g_GameState is reset along with the objects.
    g_GameState.sceneCameraNumber = 0;
    g_GameState.sceneCameraMode = 0;

    for (ModelObject*& model : state.objects)
        ReleaseSlot(model);
    for (ChipAnimationObject*& chip : state.chips)
        ReleaseSlot(chip);
    ReleaseSlot(state.music);
    for (SoundObject*& se : state.seSounds)
        ReleaseSlot(se);
    ReleaseSlot(state.voice);
    ReleaseSlot(state.grabbedScreen);

    // The pointers are nulled after freeing, so a later free or load finds them empty.
    MemFree(state.scriptText);
    state.scriptText = nullptr;
    state.scriptLength = 0;
    MemFree(state.messageLineStarts);
    state.messageLineStarts = nullptr;
    for (SpriteObject*& image : state.bmpImages)
        ReleaseSlot(image);
}
