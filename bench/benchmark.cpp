/*
 * Runs the dance benchmark and returns its truncated score. SetUpRun loads the stage, dancer,
 * sprites and sounds. RunFrame then repeats until it returns false, and ReleaseRun frees every
 * slot. Each frame advances the models, starts the music once, serves keys, and applies the
 * caption and camera cues between the previous and current motion time. It draws the scene,
 * effects, captions, icon, cross-fade and credits under a FrameDrawingHold. It may then run the
 * close prompt before the cursor, fade overlay and present. The run ends on Esc outside loop mode,
 * when the fade to white finishes, or when present fails.
 */
#include "bench/benchmark.h"
#include "core/screen_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "bench/bench_draw.h"
#include "bench/bench_timeline.h"
#include "bench/demo_camera.h"
#include "bench/demo_scene.h"
#include "bench/fps_counter.h"
#include "bench/guide_screens.h"
#include "bench/song_captions.h"
#include "core/frame_clock.h"
#include "core/graphics.h"
#include "core/input.h"
#include "core/main_window_handle.h"
#include "core/settings.h"
#include "platform/audio/audio.h"
#include "platform/gfx/d3d_constants.h"
#include "platform/time/clock.h"
#include "platform/win/win_types.h"
#include "platform/win/window.h"
#include "render/device_states.h"
#include "render/frame_ops.h"
#include "render/layout.h"
#include "render/loading_screen.h"
#include "render/sprite.h"
#include "scenario/message_layout.h"
#include "scenario/scenario_state.h"
#include "scenario/weather.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/model.h"
#include "scene/model_load.h"
#include "scene/model_steps.h"
#include "shading/shading_params.h"
#include "sound/sound_device.h"
#include "sound/sound_object.h"

namespace {

constexpr i32 CAPTION_GLYPHS = 100;
constexpr u32 BLACK = 0x00000000;
constexpr u32 WHITE = 0x00FFFFFF;

// Slots 0..5 are the credit panels, 6 the banner, and 7 and 8 the loop-mode logos, in the order
// DrawDemoCredits reads them.
const char* const kCreditFiles[9] = {
    "CHIP\\back_a.tga", "CHIP\\back_b.tga", "CHIP\\back_c.tga", "CHIP\\Tirrowen.tga", "CHIP\\name.tga",
    "CHIP\\song.tga",   "CHIP\\Up.tga",     "CHIP\\svlogo.tga", "CHIP\\avlogo.tga",
};

// What PauseSound saves so that ResumeSound can restart the sound where it stopped.
struct SavedSound {
    SoundObject* sound;
    u32 position;  // bytes
    bool stopped;
};

// Everything one run owns. RunBenchmarkDemo value-initialises it, so every slot starts null and
// ReleaseRun can be called at any point of the setup.
struct BenchmarkRun {
    ModelObject* stage;
    ModelObject* dancer;
    SavedSound sync, music;
    SpriteObject* cameraIcons;
    SpriteObject* digits;
    SpriteObject* dayLight;
    SpriteObject* fadeOverlay;
    SpriteObject* credits[CREDIT_SLOTS];
    f32 score;
    i32 fadePhase;
    f32 fadeAlpha;
    DemoCameras cameras;
    // Set while Alt+Enter is held, so holding the keys toggles the screen mode only once.
    u32 altEnterLatch;
    u32 escLatch;  // loop mode: one prompt per Esc press
    // Negative after a failed present, in which case RunBenchmarkDemo returns -1 instead of the
    // score.
    i32 result;
};

// Bit 15 of GetAsyncKeyState is set while the key is down.
bool Held(int virtualKey) { return (plat::GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

// The benchmark's keys act while the main window or its frame dialog has the focus.
bool BenchmarkHasFocus()
{
    const plat::HWND focus = plat::GetFocus();
    return focus && (focus == g_MainWindow || focus == g_FrameDialog);
}

void HideCaptionGlyphs(ScenarioState& state, i32 from)
{
    // Null slots are skipped.
    for (i32 g = from; g < CAPTION_GLYPHS; ++g)
        if (state.glyphs[g])
            state.glyphs[g]->posX = GLYPH_OFF_SCREEN;
}

// The stage is returned to the scene and the dancer's voice detached before their slots are
// released. After that, the scenario's objects, glyphs and camera list are cleared and the light
// set is reset.
void ReleaseRun(ScenarioState& state, BenchmarkRun& run)
{
    for (SpriteObject*& credit : run.credits)
        ReleaseSlot(credit);
    ReleaseSlot(run.cameraIcons);
    ReleaseSlot(run.dayLight);
    ReleaseSlot(run.fadeOverlay);
    ReleaseSlot(run.digits);
    if (run.stage) {
        ReturnStageToScene(run.stage);
        ReleaseSlot(run.stage);
    }
    if (run.dancer) {
        DetachModelVoice(run.dancer);
        ReleaseSlot(run.dancer);
    }
    ReleaseSlot(run.music.sound);
    ReleaseSlot(run.sync.sound);
    ResetCameraList();
    for (ModelObject*& object : state.objects)
        ReleaseSlot(object);
    HideCaptionGlyphs(state, 0);
    ClearCameraList();
    g_LightSetIndex = 0;
}

// The user's music is tried only when the default is off and a path is set. If no sound results,
// the built-in track is used instead.
void LoadMusic(BenchmarkRun& run)
{
    if (!g_UseDefaultMusic && g_UserMusicPath[0])
        CreateSound(&run.music.sound, g_UserMusicPath);
    if (!run.music.sound)
        CreateSound(&run.music.sound, "BGM\\BGM99.ogg");
    if (run.music.sound)
        SetSoundVolume(run.music.sound, VolumeFromSetting(g_SystemBlock.bgmVolume));
}

// Loads everything the run shows; false when the dancer is missing (all released then).
bool SetUpRun(ScenarioState& state, BenchmarkRun& run)
{
    ClearCameraList();
    TickFrameClock();
    TickFrameClock();
    StartDemoCameras(run.cameras);
    g_LightSetIndex =
        LightSetIndex(static_cast<i32>(g_SystemBlock.lighting), static_cast<i32>(g_SystemBlock.timeOfDay));
    StartLoadingScreen();

    // The overlay starts black for the fade-in. Without it, the run ends on the frame the fade to
    // white would begin.
    if (CreateBlankSprite(&run.fadeOverlay, 32, 32, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0))
        run.fadeOverlay->color = BLACK;
    // The scenario's own objects are released before the run loads its models.
    for (ModelObject*& object : state.objects)
        ReleaseSlot(object);
    LoadSprite(&run.cameraIcons, "CHIP\\camera.TGA");
    LoadSprite(&run.digits, "CHIP\\FPS.tga");
    if (UsesDayLightOverlay(g_LightSetIndex))
        LoadSprite(&run.dayLight, "CHIP\\Light2.tga");
    for (i32 i = 0; i < 9; ++i)
        LoadSprite(&run.credits[i], kCreditFiles[i]);

    const char* stagePath = StageFileName(g_UseDefaultStage != 0, static_cast<i32>(g_SystemBlock.timeOfDay));
    // The result only says the file was read: the model is what tells a stage was made.
    ModelShading shading;
    LoadModelFile(stagePath, &run.stage, &shading);
    // The user's picture goes onto the stage only on the picture stage, and only once that stage
    // has been made.
    if (run.stage && !g_UseDefaultStage)
        ReplaceStagePicture(g_UserStagePath);

    char dancerPath[64];
    std::snprintf(dancerPath, sizeof dancerPath, "MDT\\Demo\\%s",
                  DancerFileName(static_cast<i32>(g_SystemBlock.costume)));
    // The same shading struct receives both loads. It is applied once, after the dancer has
    // loaded.
    LoadModelFile(dancerPath, &run.dancer, &shading);
    ApplyModelShading(shading);
    // Without a dancer nothing can run, so everything loaded so far is released and the loading
    // screen stopped before returning.
    if (!run.dancer) {
        ReleaseRun(state, run);
        StopLoadingScreen();
        return false;
    }
    if (run.dancer->rootFrame)
        BuildCameraList(run.dancer);
    LoadSongCaptions(run.dancer, "Song.txt");
    g_HdrPower = HdrPowerForLightSet(g_LightSetIndex);
    if (run.stage)
        HangStageUnderDancer(run.stage, run.dancer);

    CreateSound(&run.sync.sound, "BGM\\BGM98.ogg");  // always 0: the object tells
    if (run.sync.sound) {
        // The sync track is attached as the dancer's voice at volume -10000, separate from the
        // music track.
        SetSoundVolume(run.sync.sound, -10000);
        AttachModelVoice(run.dancer, run.sync.sound);
    }
    LoadMusic(run);
    HideCaptionGlyphs(state, 0);

    StopLoadingScreen();
    // Keys act only while the main window or its frame dialog has focus, so the main window gets
    // the focus after loading.
    plat::SetFocus(g_MainWindow);
    ResetFrameClock();
    i32 wheel = 0;
    // Polling once here fills state.buttons, so the first frame's prevButtons starts from the real
    // mouse state.
    state.buttons = PollMouse(&state.mouseX, &state.mouseY, &wheel);
    ClearTargets(CLEAR_TARGET | CLEAR_DEPTH | CLEAR_STENCIL);
    return true;
}

// Keys act only with the focus on the main window or its frame. false when Esc ends the run.
bool ServeKeys(BenchmarkRun& run, f32 dt)
{
    if (!BenchmarkHasFocus())
        return true;
    // In loop mode Esc does not end the run here. ServeCloseRequests turns it into the prompt
    // instead.
    if (Held(plat::VK_ESCAPE) && !g_SystemBlock.loopMode)
        return false;
    if (Held(plat::VK_MENU) && Held(plat::VK_RETURN)) {
        // A pending quit or restart (negative) stays.
        if (!run.altEnterLatch && g_ScreenMode >= 0)
            g_ScreenMode = g_ScreenMode == 1 ? 0 : 1;
        run.altEnterLatch = 1;
    } else {
        run.altEnterLatch = 0;
    }
    bool numpad[10];
    for (int k = 0; k < 10; ++k)
        numpad[k] = Held(plat::VK_NUMPAD0 + k);
    // With no numpad key held, the key is -1 and the cameras stay as they are.
    PressCameraKey(run.cameras, FirstHeldCameraKey(numpad));
    // Arrow keys and numpad plus and minus move the manual offset by 50 units per unit of dt.
    const f32 step = 50.0f * dt;
    f32* offset = run.cameras.offset;
    offset[1] += (Held(plat::VK_UP) ? step : 0.0f) - (Held(plat::VK_DOWN) ? step : 0.0f);
    offset[0] += (Held(plat::VK_RIGHT) ? step : 0.0f) - (Held(plat::VK_LEFT) ? step : 0.0f);
    offset[2] += (Held(plat::VK_ADD) ? step : 0.0f) - (Held(plat::VK_SUBTRACT) ? step : 0.0f);
    return true;
}

void LayOutCaption(ScenarioState& state, const CaptionEntry& caption)
{
    // All glyphs are hidden first, so a longer previous caption leaves nothing behind.
    HideCaptionGlyphs(state, 0);
    char voice[MESSAGE_FIELD_SIZE];
    char name[MESSAGE_FIELD_SIZE];
    LayoutMessage(GlyphTarget{state.glyphs, nullptr, CAPTION_GLYPHS}, caption.text, 0, voice, name,
                  UNREAD_MESSAGE_COLOR, 0, state.heartSprite);
    // strnlen keeps the length within the caption buffer even when no terminator is present.
    const i32 length = static_cast<i32>(::strnlen(caption.text, sizeof caption.text));
    const f32 height = static_cast<f32>(g_PresentParams.BackBufferHeight);
    const f32 wideShift = LayoutToScreenXf(0.0f);
    i32 k = 0;
    // Only the slots the layout placed are moved: a single-byte character leaves its slot
    // unplaced, and a stale position must not show.
    for (; k < length / 2 && k < CAPTION_GLYPHS; ++k) {
        SpriteObject* glyph = state.glyphs[k];
        if (glyph && glyph->posX >= 0.0f)
            CaptionGlyphPosition(k, length, height, wideShift, &glyph->posX, &glyph->posY);
    }
    // Every slot from the first one not repositioned onward is moved off screen.
    HideCaptionGlyphs(state, k);
}

void DrawCaptions(ScenarioState& state)
{
    FrameGuard guard(g_FrameMutex);  // once for the glyphs, each of which takes it again
    SetDepthTestAndWrite(false);
    for (i32 g = 0; g < CAPTION_GLYPHS; ++g) {
        SpriteObject* glyph = state.glyphs[g];
        // The loop stops at the first missing glyph or the first one not at a positive x. Only a
        // leading run of placed glyphs is drawn.
        if (!glyph || glyph->posX <= 0.0f)
            break;
        glyph->alpha = 1.0f;
        const u32 color = glyph->color;
        // A black copy is drawn one pixel down and right as a shadow, and then the glyph in its
        // own colour.
        glyph->color = BLACK;
        DrawSpriteRotated(glyph, glyph->posX + 1.0f, glyph->posY + 1.0f);
        glyph->color = color;
        DrawSpriteRotated(glyph, glyph->posX, glyph->posY);
    }
    SetDepthTestAndWrite(true);
}

void DrawCameraIcon(BenchmarkRun& run, f32 dt)
{
    // The timer steps only while it runs. It keeps stepping even when the icon sheet failed to
    // load.
    if (run.cameras.iconTimer <= 0.0f)
        return;
    const f32 alpha = StepCameraIconTimer(run.cameras.iconTimer, dt);
    if (!run.cameraIcons)
        return;
    run.cameraIcons->alpha = alpha;
    // The icon fills the layout rectangle (5, 564)-(133, 596), the same 128 × 32 as a sheet cell.
    DrawSheetCellF(run.cameraIcons, CameraIconCell(run.cameras.manual != 0, run.cameras.current),
                   LayoutToScreenXf(5.0f), LayoutToScreenY(564.0f), LayoutToScreenXf(133.0f), LayoutToScreenY(596.0f));
}

void ServeCameraChange(BenchmarkRun& run, f32 dt)
{
    g_DepthOfFieldOn = ApplyCameraChange(run.cameras, DemoCameraFlags(run.cameras.current)) ? 1 : 0;
    // A crossFade of exactly 1 asks for a capture. On success it becomes 0.999, so no second
    // capture is taken next frame. On failure the fade is dropped.
    if (run.cameras.crossFade == 1.0f) {
        run.cameras.crossFade = CaptureCrossFade() ? 0.999f : 0.0f;
    }
    if (run.cameras.crossFade > 0.0f) {
        DrawCrossFade(run.cameras.crossFade);
        // The old picture fades by 1 per unit of dt, so from 0.999 it is gone after about one
        // unit.
        run.cameras.crossFade -= dt;
    }
}

void PauseSound(SavedSound& s)
{
    // stopped records whether the sound was playing, so ResumeSound never starts a sound that was
    // silent before.
    s.stopped = s.sound && IsSoundPlaying(s.sound);
    if (s.stopped) {
        s.position = GetSoundPosition(s.sound);
        StopSound(s.sound);
    }
}

void ResumeSound(SavedSound& s)
{
    if (!s.stopped)
        return;
    SetSoundPosition(s.sound, s.position);
    PlaySound(s.sound, 0);
    s.stopped = false;
}

// A close request or, in loop mode, an Esc press: the prompt over paused sounds. True when
// it ran (the frame then ends unpresented).
bool ServeCloseRequests(ScenarioState& state, BenchmarkRun& run)
{
    // escLatch turns a held Esc into a single press: the prompt opens only on the frame Esc goes
    // down.
    const bool esc = g_SystemBlock.loopMode && Held(plat::VK_ESCAPE);
    const bool escPress = esc && !run.escLatch;
    run.escLatch = esc;
    if (!state.titlePromptRequest && !state.quitPromptRequest && !escPress)
        return false;
    PauseSound(run.music);
    PauseSound(run.sync);
    // The prompt runs with both sounds stopped. Each sound that was playing then continues from
    // its saved position.
    AnswerClosePrompt(state);
    ResumeSound(run.music);
    ResumeSound(run.sync);
    return true;
}

void DrawBlackBars()
{
    const i32 width = static_cast<i32>(g_PresentParams.BackBufferWidth);
    const i32 height = static_cast<i32>(g_PresentParams.BackBufferHeight);
    // Each bar is 50/600 of the height, for example 60 pixels at a height of 720.
    const i32 bar = height * 50 / 600;
    ClearRectBlack(0, 0, width, bar);
    ClearRectBlack(0, height - bar, width, height);
}

// One frame; false when the run ends.
bool RunFrame(ScenarioState& state, BenchmarkRun& run)
{
    // No key of the dance sets fast-forward: it plays in real time, Ctrl or not.
    TickFrameClock();
    const f32 dt = GetFrameDelta();
    i32 wheel = 0;
    state.prevButtons = state.buttons;
    state.buttons = PollMouse(&state.mouseX, &state.mouseY, &wheel);

    UpdateModel(run.dancer, dt);
    if (run.stage)
        UpdateModel(run.stage, dt);
    // The times are read after the update, so [prevTime, time] is the span this frame covered. The
    // music start and the cue windows test against it.
    const f32 time = run.dancer->time;
    const f32 prevTime = run.dancer->previousTime;
    // The fade to white starts END_FADE_LEAD before motion parameter 2. Because it is entered only
    // from the running phase, it starts once.
    if (time >= GetCurrentMotionParam(run.dancer, 2) - END_FADE_LEAD && run.fadePhase == FADE_RUNNING) {
        run.fadePhase = FADE_OUT;
        if (!run.fadeOverlay)
            return false;
    }

    PlaceDemoCamera(run.cameras);

    // The music starts on the frame whose span reaches MUSIC_START_TIME. The sync track starts on
    // the same frame.
    if (time >= MUSIC_START_TIME && prevTime <= MUSIC_START_TIME) {
        if (run.music.sound)
            PlaySound(run.music.sound, 0);
        if (run.sync.sound)
            PlaySound(run.sync.sound, 0);
    }
    if (!ServeKeys(run, dt))
        return false;

    const ModelObject& dancer = *run.dancer;
    if (const CaptionEntry* caption = LastCueInWindow(dancer.captions, dancer.captionCount, prevTime, time))
        LayOutCaption(state, *caption);
    // Camera cues are ignored while a numpad camera is chosen. The latest cue in the window wins.
    if (!run.cameras.manual) {
        if (const CameraCue* cue = LastCueInWindow(dancer.cameraCues, dancer.cameraCueCount, prevTime, time))
            run.cameras.current = cue->camera;
    }
    UpdateDemoScene(run.dancer);

    // The hold covers the scene drawing and is released by reset before the close prompt runs.
    std::optional<FrameDrawingHold> hold(std::in_place);
    ClearTargets(CLEAR_TARGET | CLEAR_DEPTH | CLEAR_STENCIL);
    BeginSceneOnce();
    DrawDemoScene();
    if (g_SystemBlock.weather >= 1)
        DrawWeather(state, static_cast<i32>(g_SystemBlock.weather) - 1);
    // Depth is off for the day-light overlay across the whole layout, and blending is turned off
    // again before the post effects.
    SetDeviceRenderState(D3DRS_ZENABLE, 0);
    EnableAlphaBlending();
    DrawOverLayout(run.dayLight, 0.0f, 0.0f, 800.0f, 600.0f);
    SetDeviceRenderState(D3DRS_ALPHABLENDENABLE, 0);
    RenderDemoPostEffects();
    if (g_SystemBlock.blackBars == 1)
        DrawBlackBars();

    EnableAlphaBlending();
    // A negative value means no new fps report this frame. Otherwise the report is folded into the
    // score.
    const i32 fps = TickFpsCounter(run.digits);
    if (fps >= 0)
        run.score = FoldScore(run.score, fps);
    DrawCaptions(state);
    DrawCameraIcon(run, dt);
    ServeCameraChange(run, dt);
    DrawDemoCredits(run.dancer, run.credits);
    EndSceneOnce();
    hold.reset();

    // After the prompt, the frame ends without the cursor, fade overlay or present.
    if (ServeCloseRequests(state, run))
        return true;
    BeginSceneOnce();
    if (state.cursorSprite)
        DrawSpriteRotated(state.cursorSprite, static_cast<f32>(state.mouseX), static_cast<f32>(state.mouseY));
    StepFadeOverlay(run.fadePhase, run.fadeAlpha, dt);
    // The overlay is black through the fade-in and running phases, and white from the fade-out on.
    DrawOverlay(run.fadeOverlay, run.fadePhase <= FADE_RUNNING ? BLACK : WHITE, run.fadeAlpha, 1281.0f, 601.0f);
    EndSceneOnce();
    if (PresentFrame() < 0) {
        run.result = -1;
        return false;
    }
    // The run ends after the frame on which the fade to white completes.
    return run.fadePhase != FADE_DONE;
}

}  // namespace

void DrawDemoCredits(ModelObject* dancer, SpriteObject* const credits[CREDIT_SLOTS])
{
    // Without a dancer T is 0. The panels, banner and maker logo then stay hidden, and only loop
    // mode's last logo can show.
    const f32 t = dancer ? dancer->time : 0.0f;
    const f32 progress = CreditProgress(t);
    const f32 alpha = CreditPanelAlpha(t, credits[0] != nullptr);
    const f32 unit = static_cast<f32>(g_PresentParams.BackBufferHeight) / 600.0f;
    const f32 width1280 = ScaleX1280(1.0f);
    SetDepthTestAndWrite(false);
    // Panels are drawn at 0.9 of the height-scaled size, each around the shared anchor plus its
    // own offsets. A panel with no key span at this progress is skipped.
    if (progress >= 0.0f && alpha > 0.0f) {
        for (int i = 0; i < 6; ++i) {
            f32 x = 0.0f;
            SpriteObject* panel = credits[i];
            if (!panel || !CreditPanelOffsetX(i, progress, &x))
                continue;
            panel->alpha = alpha;
            panel->scale = 0.9f * unit;
            DrawSpriteRotated(panel, LayoutToScreenXf(191.5625f + x),
                              LayoutToScreenY(424.375f + CreditPanelOffsetY(i)));
        }
    }
    const f32 banner = BannerAlpha(t);
    if (credits[6] && banner > 0.0f) {
        credits[6]->alpha = banner;
        credits[6]->scale = width1280;
        DrawSpriteRotated(credits[6], LayoutToScreenXf(10.0f), LayoutToScreenY(5.0f));
    }
    // The two logos appear only in loop mode. The last one is always at full alpha, placed back
    // from the bottom-right by its scaled size.
    if (g_SystemBlock.loopMode) {
        const f32 maker = MakerLogoAlpha(t);
        if (credits[7] && maker > 0.0f) {
            credits[7]->alpha = maker;
            credits[7]->scale = width1280;
            DrawSpriteRotated(credits[7], LayoutToScreenXf(780.0f) - 197.0f * width1280, LayoutToScreenY(8.0f));
        }
        if (credits[8]) {
            credits[8]->alpha = 1.0f;
            credits[8]->scale = width1280;
            DrawSpriteRotated(credits[8], LayoutToScreenXf(765.0f) - 187.0f * width1280,
                              LayoutToScreenY(585.0f) - 133.0f * width1280);
        }
    }
    SetDepthTestAndWrite(true);
}

int RunBenchmarkDemo(ScenarioState* statePtr)
{
    ScenarioState& state = *statePtr;
    BenchmarkRun run{};
    // The score starts at 1 and FoldScore combines each fps report into it. The fade starts fully
    // black.
    run.score = 1.0f;
    run.fadePhase = FADE_IN;
    run.fadeAlpha = 1.0f;
    // A failed setup has already released everything, so it just returns 0.
    if (!SetUpRun(state, run))
        return 0;
    // The frame counter runs on from the last run and the loading: its first report may
    // reach back into them.
    while (RunFrame(state, run)) {
    }
    ReleaseRun(state, run);
    return run.result < 0 ? -1 : static_cast<i32>(std::trunc(run.score));
}
