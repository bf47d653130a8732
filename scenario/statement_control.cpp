// Control, choice, transition, screen-setting, wait, weather, quake, benchmark and light
// statements.
#include <algorithm>
#include <cstring>

#include "bench/benchmark.h"
#include "bench/guide_screens.h"
#include "core/game_state.h"
#include "core/screen_mode.h"
#include "core/settings.h"
#include "platform/time/clock.h"
#include "render/frame_ops.h"
#include "render/sprite.h"
#include "scenario/adventure_frame.h"
#include "scenario/choices.h"
#include "scenario/scenario_load.h"
#include "scenario/scenario_state.h"
#include "scenario/script_runner.h"
#include "scenario/statement_context.h"
#include "scenario/transitions.h"
#include "shading/shading_params.h"
#include "sound/bgm_fade.h"

namespace {

constexpr u32 BLACK = 0x00000000;
constexpr u32 WHITE = 0xFFFFFFFF;
constexpr i32 TITLE_BYTES = 60;

// Each transition helper reads its values from st.args, marks the run SCRIPT_TRANSITION and
// returns the position of the statement's "]". fadeOut 1 fades out and 0 fades in; keepWindow is 1
// for the plain forms and 0 for the "Full" ones.
i32 Fade(Statement& st, int fadeOut, u32 color, int keepWindow)
{
    RunFade(st.state, st.Values().Float(), fadeOut, color, keepWindow);
    *st.result = SCRIPT_TRANSITION;
    return st.End();
}

i32 Wipe(Statement& st, int keepWindow)
{
    // The mask number starts right after the keyword. The rate follows the first "=" within the
    // next ten bytes, and is 1.0 otherwise. Example: "3=0.5]" gives mask 3 and rate 0.5; "3]"
    // gives mask 3 and rate 1.0.
    i32 mask = ParseInt(st.text + st.args);
    f32 rate = 1.0f;
    for (i32 i = 0; i < 10; ++i) {
        char c = st.text[st.args + i];
        if (c == '\0' || c == ']')
            break;
        if (c == '=') {
            rate = ParseFloat(st.text + st.args + i + 1);
            break;
        }
    }
    // RunWipe clamps the mask number to its table.
    RunWipe(st.state, rate, mask, keepWindow);
    *st.result = SCRIPT_TRANSITION;
    return st.End();
}

i32 Fade3(Statement& st, u32 color, int liveScene)
{
    RunFade3(st.state, st.Values().Float(), color, liveScene);
    *st.result = SCRIPT_TRANSITION;
    return st.End();
}

i32 Wall(Statement& st, i32 on, u32 color)
{
    // The wall is written to both GameState and ScenarioState. Turning it off keeps the previous
    // colour.
    g_GameState.wallOn = on;
    st.state.wallOn = on;
    if (on) {
        g_GameState.wallColor = color;
        st.state.wallColor = color;
    }
    return st.End();
}

// Sets or clears a filter bit from the statement's first value; returns the reader after it.
ValueReader SwitchFilter(Statement& st, u32 bit)
{
    ValueReader v = st.Values();
    if (v.Int() != 0)
        g_GameState.screenFilterMask |= bit;
    else
        g_GameState.screenFilterMask &= ~bit;
    return v;
}

i32 Jump(Statement& st, i32 (*jump)(ScenarioState&, const char*))
{
    char label[NAME_LIMIT + 1];
    st.Name(label, sizeof label);
    // The label is read before the position moves, and the search starts from this statement's
    // "]". When no label matches, scriptPos stays on that "]".
    st.state.scriptPos = st.End();
    jump(st.state, label);
    return st.state.scriptPos;
}

void ReleaseAdventureObjects(ScenarioState& state)
{
    ReleaseSlot(state.music);
    for (ModelObject*& model : state.objects)
        ReleaseSlot(model);
    ReleaseSlot(state.voice);
    ReleaseSlot(state.grabbedScreen);
    ReleaseSlot(state.picture);
}

}  // namespace

i32 RunNext(Statement& st)
{
    char name[SCRIPT_PATH_SIZE];
    st.Name(name, sizeof name);
    ScenarioState& state = st.state;
    GameState& game = g_GameState;
    // Every object record, the cue tracks, the camera values, the message start and the resume
    // position are reset before LoadScenario. RUN_AGAIN together with stop ends this run without
    // drawing the frame.
    state.scriptPos = 0;
    for (int o = 0; o < SCENARIO_OBJECTS; ++o) {
        std::memset(game.objectModelFile[o], 0, GAME_NAME_SIZE);
        std::memset(game.objectMotionFile[o], 0, GAME_NAME_SIZE);
        std::fill_n(game.objectPos[o], 3, 0.0f);
        game.objectRotY[o] = 0.0f;
        game.objectMotion[o] = 0;
        game.objectFace[o] = 0;
        game.objectEyeMode[o] = 0;
    }
    ClearCueTracks(game, false);
    std::fill_n(game.cameraPos, 3, 0.0f);
    std::fill_n(game.cameraRot, 2, 0.0f);
    game.sceneCameraMode = 0;
    game.sceneCameraNumber = 0;
    game.messageStart = 0;
    game.resumePos = 0;
    LoadScenario(state, name);
    if (state.glyphs[0])
        state.glyphs[0]->posX += GLYPH_OFF_SCREEN;
    *st.result = SCRIPT_RUN_AGAIN;
    *st.stop = 1;
    // Returns the position as LoadScenario left it.
    return state.scriptPos;
}

i32 RunTitle(Statement& st)
{
    std::memset(g_GameState.title, 0, sizeof g_GameState.title);
    // At most 60 bytes, never half a double-byte character.
    const char* from = st.text + st.args;
    i32 length = 0;
    // Example: 59 single bytes followed by a double-byte character stop at 59, since 61 would pass
    // the cap. The rest of the title stays zero from the memset.
    while (from[length] != '\0' && from[length] != ']') {
        i32 step = IsDoubleByteChar(from + length) ? 2 : 1;
        if (length + step > TITLE_BYTES)
            break;
        length += step;
    }
    std::memcpy(g_GameState.title, from, static_cast<size_t>(length));
    return st.End();
}

i32 RunJump(Statement& st) { return Jump(st, JumpToLabel); }
i32 RunBackJump(Statement& st) { return Jump(st, BackJumpToLabel); }
// Skips the statement without any effect.
i32 RunKeyCheck(Statement& st) { return st.End(); }

i32 RunTimedSelect(Statement& st)
{
    ScenarioState& state = st.state;
    // The number is in seconds, so 5 gives 5000 ms. scriptPos points at the choices' text when
    // LayoutChoices runs, and the clock is stamped after the layout.
    state.choiceTimeLeft = g_GameState.choiceTimeLeft = st.number * 1000;
    state.timedChoice = g_GameState.timedChoice = 1;
    state.scriptPos = st.args;
    LayoutChoices(state);
    state.choiceClockStamp = plat::TimeGetTime();
    *st.stop = 1;
    return st.End();
}

i32 RunSelect(Statement& st)
{
    ScenarioState& state = st.state;
    state.scriptPos = st.args;
    // The untimed form stores -1 as time left and a zero clock stamp.
    state.choiceTimeLeft = g_GameState.choiceTimeLeft = -1;
    state.timedChoice = g_GameState.timedChoice = 0;
    LayoutChoices(state);
    state.choiceClockStamp = 0;
    *st.stop = 1;
    return st.End();
}

i32 RunGrabScreen(Statement& st)
{
    // The adventure frame is drawn into freshly cleared targets and then grabbed. The earlier grab
    // is released first, so only one is kept.
    ClearTargets(CLEAR_TARGET | CLEAR_DEPTH);
    DrawAdventureFrame(st.state);
    ReleaseSlot(st.state.grabbedScreen);
    GrabRenderTarget(&st.state.grabbedScreen);
    return st.End();
}

i32 RunBlackOut(Statement& st) { return Fade(st, 1, BLACK, 1); }
i32 RunBlackIn(Statement& st) { return Fade(st, 0, BLACK, 1); }
i32 RunWhiteOut(Statement& st) { return Fade(st, 1, WHITE, 1); }
i32 RunWhiteIn(Statement& st) { return Fade(st, 0, WHITE, 1); }
i32 RunBlackOutFull(Statement& st) { return Fade(st, 1, BLACK, 0); }
i32 RunBlackInFull(Statement& st) { return Fade(st, 0, BLACK, 0); }
i32 RunWhiteOutFull(Statement& st) { return Fade(st, 1, WHITE, 0); }
i32 RunWhiteInFull(Statement& st) { return Fade(st, 0, WHITE, 0); }

i32 RunCrossFadeStatement(Statement& st)
{
    RunCrossFade(st.state, st.Values().Float());
    *st.result = SCRIPT_TRANSITION;
    return st.End();
}

i32 RunSoftWipeStatement(Statement& st)
{
    RunSoftWipe(st.state, st.Values().Float());
    *st.result = SCRIPT_TRANSITION;
    return st.End();
}

i32 RunWipeKeepWindow(Statement& st) { return Wipe(st, 1); }
i32 RunWipeFull(Statement& st) { return Wipe(st, 0); }
i32 RunBandBlackOut(Statement& st) { return Fade3(st, BLACK, 0); }
i32 RunBandWhiteOut(Statement& st) { return Fade3(st, WHITE, 0); }
// The band forms differ only in colour and liveScene, which only the cross fade sets.
i32 RunBandCrossFade(Statement& st) { return Fade3(st, BLACK, 1); }

i32 RunFadeWait(Statement& st)
{
    ValueReader v = st.Values();
    // The time is in tenths of seconds and the channels run 0-255. Example: "30,255,255,0,0" gives
    // 3.0 s, alpha 1, red 1, green 0, blue 0. The key goes into the first slot whose time is
    // negative, with the channels in blue, green, red order; with no free slot, nothing is stored.
    f32 time = v.Float() / 10.0f;
    f32 alpha = v.NextFloat() / 255.0f;
    f32 red = v.NextFloat() / 255.0f;
    f32 green = v.NextFloat() / 255.0f;
    f32 blue = v.NextFloat() / 255.0f;
    for (FadeKey& key : g_GameState.fadeSchedule) {
        if (key.time < 0.0f) {
            key = {time, alpha, blue, green, red};
            break;
        }
    }
    return st.End();
}

i32 RunMenuOff(Statement& st)
{
    st.state.menuOff = 1;
    return st.End();
}

i32 RunMenuOn(Statement& st)
{
    st.state.menuOff = 0;
    return st.End();
}

i32 RunBlackWall(Statement& st) { return Wall(st, 1, 0xFF000000); }
i32 RunWhiteWall(Statement& st) { return Wall(st, 1, 0xFFFFFFFF); }
i32 RunNoWall(Statement& st) { return Wall(st, 0, 0); }

i32 RunChroma(Statement& st)
{
    SwitchFilter(st, FILTER_CHROMA);
    return st.End();
}

i32 RunOpposite(Statement& st)
{
    SwitchFilter(st, FILTER_OPPOSITE);
    return st.End();
}

i32 RunBlur(Statement& st)
{
    ValueReader v = SwitchFilter(st, FILTER_BLUR);
    // Both blur percentages are kept within 1 to 99, so 0 becomes 1 and 150 becomes 99.
    g_GameState.blurPercentX = std::clamp(v.NextInt(), 1, 99);
    g_GameState.blurPercentY = std::clamp(v.NextInt(), 1, 99);
    return st.End();
}

i32 RunBright(Statement& st)
{
    ValueReader v = SwitchFilter(st, FILTER_BRIGHT);
    g_GameState.brightOverlayLevel = v.NextInt();
    g_GameState.brightFilterLevel = v.NextInt();
    return st.End();
}

i32 RunGamma(Statement& st)
{
    ValueReader v = SwitchFilter(st, FILTER_GAMMA);
    g_GameState.gammaFilterLevel = v.NextInt();
    return st.End();
}

i32 RunColor(Statement& st)
{
    SwitchFilter(st, FILTER_COLOR);
    // The colour's digits follow the first "," and one prefix byte ("#"); the mode
    // follows the next ",".
    const char* text = st.text;
    i32 i = st.args;
    i32 end = st.End();
    i32 comma = i + FindByte(text + i, ',');
    // Example: "1,#FF8000,2]" switches the filter on, parses the hex after "#" and takes mode 2.
    // Without a first comma, colour and mode stay 0; without a second comma, the mode is 0.
    u32 color = 0;
    i32 mode = 0;
    if (comma < end) {
        i32 digits = comma + 1;
        if (digits < end)
            digits += 1;
        color = ParseHex(text + digits);
        i32 next = digits + FindByte(text + digits, ',');
        if (next < end)
            mode = ParseInt(text + next + 1);
    }
    g_GameState.colorFilterColor = color;
    g_GameState.colorFilterMode = mode;
    return st.End();
}

i32 RunRange(Statement& st)
{
    // When switched off, the light level is set to the previous rangeLightTo before the new values
    // replace it. Percentages are divided by 100, so 50 gives 0.5.
    g_GameState.rangeLightPhase = 0.0f;
    ValueReader v = st.Values();
    i32 on = v.Int();
    if (on == 0) {
        g_LightLevel = g_GameState.rangeLightTo;
        g_GameState.screenFilterMask &= ~FILTER_RANGE;
    } else {
        g_GameState.screenFilterMask |= FILTER_RANGE;
    }
    g_GameState.rangeLightFrom = v.NextFieldFloat() / 100.0f;
    g_GameState.rangeLightTo = v.NextFieldFloat() / 100.0f;
    g_GameState.rangeLightSpeed = v.NextFieldFloat();
    return st.End();
}

i32 RunDemo(Statement& st)
{
    ScenarioState& state = st.state;
    // The BGM fade is stopped and every adventure object released before the guide, and the fade
    // is stopped again afterwards. A negative guide result skips the benchmark and its score
    // screen.
    StopBgmFade(&state.fadeThread);
    ReleaseAdventureObjects(state);
    if (ShowControlsGuide(&state) >= 0) {
        const i32 score = RunBenchmarkDemo(&state);
        // A dancer that did not load scores 0, which is shown like any other score.
        if (score >= 0)
            ShowScoreScreen(&state, score);
    }
    StopBgmFade(&state.fadeThread);
    ReleaseSlot(state.grabbedScreen);
    // A quit or restart asked for in the screens ends the run, as after LOADMODE: the
    // script must not go on without frames (an EXIT prompt then answers no at once).
    if (g_ScreenMode < 0) {
        *st.stop = 1;
        *st.result = SCRIPT_QUIT;
    }
    return st.End();
}

i32 RunWait(Statement& st)
{
    // The value is in tenths of seconds, so 15 waits 1.5 s; the run stops here.
    g_GameState.waitTimer = st.Values().Float() / 10.0f;
    *st.stop = 1;
    return st.End();
}

i32 RunWeather(Statement& st)
{
    g_GameState.weatherKind = st.Values().Int();
    return st.End();
}

i32 RunQuakeDefault(Statement& st)
{
    // Without a value the timer is 1.0, the same as a value of 10 in RunQuake.
    g_GameState.quakeTimer = 1.0f;
    g_GameState.quakePhase = 0.0f;
    return st.args - 1;  // the keyword ends with the statement's "]"
}

i32 RunQuake(Statement& st)
{
    // The value is in tenths of seconds, as in RunWait.
    g_GameState.quakeTimer = st.Values().Float() / 10.0f;
    g_GameState.quakePhase = 0.0f;
    return st.End();
}

i32 RunHdrPower(Statement& st)
{
    f32 power = st.Values().Float();
    // The power is set in g_HdrPower and in GameState, so a loaded game keeps it.
    g_HdrPower = power;
    g_GameState.hdrPower = power;
    return st.End();
}

i32 RunDefaultShadow(Statement& st)
{
    // Only the globals change; GameState.shadowParams keeps what RunShadow or LoadStage stored.
    g_ShadowLightFov = 0.35f;
    g_ShadowLightNear = 1.0f;
    g_ShadowLightFar = 400.0f;
    g_ShadowBias = 0.001f;
    return st.End();
}

i32 RunShadow(Statement& st)
{
    ValueReader v = st.Values();
    f32 values[4];
    // The first value is read at args and the other three through NextFieldFloat. All four go to
    // the globals and to GameState.
    values[0] = v.Float();
    for (int i = 1; i < 4; ++i)
        values[i] = v.NextFieldFloat();
    g_ShadowLightFov = values[0];
    g_ShadowLightNear = values[1];
    g_ShadowLightFar = values[2];
    g_ShadowBias = values[3];
    std::copy_n(values, 4, g_GameState.shadowParams);
    return st.End();
}

i32 RunLightPos(Statement& st)
{
    ValueReader v = st.Values();
    g_GameState.lightPos[0] = v.Float();
    g_GameState.lightPos[1] = v.NextFieldFloat();
    g_GameState.lightPos[2] = v.NextFieldFloat();
    return st.End();
}

i32 RunLightRot(Statement& st)
{
    ValueReader v = st.Values();
    g_GameState.lightRot[0] = v.Float();
    g_GameState.lightRot[1] = v.NextFieldFloat();
    return st.End();
}
