/*
 * Shows the script's messages and reveals them over time. ShowNextMessage lays out the message at
 * state.scriptPos into the glyph sprites, colours it by whether the line was read before, marks it
 * read and starts its voice. Each frame, DrawMessageText runs UpdateMessageText, which moves
 * revealProgress forward and, in skip or auto mode, sets advanceRequest. It then draws every glyph
 * whose weighted place the reveal has passed, and the choice rows after them. revealProgress,
 * glyphWeights and skipAutoTimer in ScenarioState carry the reveal from one frame to the next.
 */
#include "scenario/message.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/frame_clock.h"
#include "core/settings.h"
#include "render/device_states.h"
#include "render/frame_ops.h"
#include "render/sprite.h"
#include "scenario/adventure_window.h"
#include "scenario/choices.h"
#include "scenario/cue_tracks.h"
#include "scenario/message_layout.h"
#include "scenario/read_bits.h"
#include "scenario/scenario_state.h"
#include "scenario/sjis.h"
#include "scenario/statement_parse.h"
#include "scene/model_steps.h"
#include "sound/bgm_fade.h"
#include "sound/sound_device.h"

// エマ, リオ, ナギ, ユウ, ミナ, ソラ
const char* const g_SpeakerNames[SPEAKERS] = {
    "\x83\x47\x83\x7D", "\x83\x8A\x83\x49", "\x83\x69\x83\x4D",
    "\x83\x86\x83\x45", "\x83\x7E\x83\x69", "\x83\x5C\x83\x89",
};

namespace {

// Each glyph is first drawn with colour 0 at this offset right and down, then in its own colour.
constexpr f32 SHADOW_OFFSET = 1.0f;

void PlayVoice(ScenarioState& state, const char* voice, const char* name)
{
    static const char* const EXTENSIONS[] = {"", ".wav", ".ogg"};
    char path[MESSAGE_FIELD_SIZE + 8];
    for (const char* extension : EXTENSIONS) {
        std::snprintf(path, sizeof path, "%s%s", voice, extension);
        CreateSound(&state.voice, path);
        if (state.voice)
            break;
    }
    if (!state.voice)
        return;
    int speaker = FindSpeaker(name);
    // Worked example: voiceVolume 0.8 and a speaker volume of 0.9 give 0.2 + 0.1 = 0.3, so the
    // volume is set to -3000; an unknown speaker gets only the first part.
    f32 attenuation = 1.0f - g_SystemBlock.voiceVolume;
    if (speaker >= 0) {
        // The voice is attached to the speaker's frames before it starts playing.
        AttachVoiceToSpeaker(state, speaker, state.voice);
        attenuation += 1.0f - g_SystemBlock.speakerVoiceVolume[speaker];
    }
    SetSoundVolume(state.voice, TruncToInt(attenuation * -10000.0f));
    if (g_SystemBlock.voiceOn == 1)
        PlaySound(state.voice, 0);
}

}  // namespace

int FindSpeaker(const char* name)
{
    const char* key = name;
    // Stepping by CharLength keeps a Shift-JIS trail byte of 0x40 from being taken for '@'; the
    // key is whatever follows the last at sign, single- or double-byte.
    for (const char* p = name; *p; p += CharLength(p)) {
        if (*p == '@')
            key = p + 1;
        else if (DoubleByteCode(p) == SJIS_AT)
            key = p + 2;
    }
    for (int s = 0; s < SPEAKERS; ++s)
        if (std::strncmp(key, g_SpeakerNames[s], std::strlen(g_SpeakerNames[s])) == 0)
            return s;
    return -1;
}

i32 ShowNextMessage(ScenarioState& state)
{
    const char* text = state.scriptText;
    if (!text)
        return 0;
    i32 start = std::clamp(state.scriptPos, 0, state.scriptLength);
    // The line number picks the read bit and is also stored in the settings block.
    i32 n = FindMessageLineNumber(state.messageLineStarts, state.messageLineCount, start);
    g_SystemBlock.messageLine = n;

    u32 color = READ_MESSAGE_COLOR;
    if (!IsMessageRead(n)) {
        color = UNREAD_MESSAGE_COLOR;
        // Unread text stops skipping unless the skipUnread setting is 1.
        if (g_SystemBlock.skipUnread != 1)
            state.skipMode = 0;
    }

    // All glyphs are moved off first, so a shorter message leaves no glyphs from the one before in
    // place.
    for (int g = 0; g < MESSAGE_GLYPHS; ++g) {
        if (SpriteObject* glyph = state.glyphs[g]) {
            glyph->posX = GLYPH_OFF_SCREEN;
            glyph->posY = GLYPH_OFF_SCREEN;
        }
    }
    char voice[MESSAGE_FIELD_SIZE];
    char name[MESSAGE_FIELD_SIZE];
    GlyphTarget target{state.glyphs, state.glyphWeights, MESSAGE_GLYPHS};
    state.scriptPos =
        LayoutMessage(target, text, start, voice, name, color, 1, state.heartSprite, !IsLineStart(text, start));
    // The line is marked read only when the layout placed at least one glyph.
    if (state.glyphs[0] && state.glyphs[0]->posX >= 0.0f)
        MarkMessageRead(n);
    state.revealProgress = 0.0f;

    // The old voice is detached from every model before its sound is released.
    for (ModelObject* model : state.objects)
        if (model)
            DetachModelVoice(model);
    ReleaseSlot(state.voice);
    if (voice[0])
        PlayVoice(state, voice, name);
    return state.scriptPos;
}

void UpdateMessageText(ScenarioState& state)
{
    FadeButtonBar(state);
    f32 dt = GetFrameDelta();
    const SystemBlock& settings = g_SystemBlock;
    // Worked example: textSpeed 0.2 and dt 0.016 add (1 + 1) * 0.016 * 10 = 0.32 a frame, up to
    // REVEAL_COMPLETE.
    state.revealProgress =
        std::min(state.revealProgress + (settings.textSpeed * 5.0f + 1.0f) * dt * 10.0f, REVEAL_COMPLETE);

    // Skip and auto advance only while no choice rows are up.
    if (state.choiceCount == 0) {
        if (state.skipMode) {
            // The skip timer runs only once the text is whole; later steps force the text whole,
            // so a skipped message spends a single frame unrevealed.
            if (state.revealProgress >= REVEAL_COMPLETE) {
                state.skipAutoTimer += (settings.skipSpeed * 5.0f + 1.0f) * dt;
                if (state.skipAutoTimer > 1.0f) {
                    state.skipAutoTimer = 0.0f;
                    state.advanceRequest = 1;
                }
            }
            state.revealProgress = REVEAL_COMPLETE;
        }
        if (state.autoMode && state.revealProgress >= REVEAL_COMPLETE) {
            state.skipAutoTimer += (settings.autoSpeed * 5.0f + 1.0f) * dt;
            // Skip and auto share skipAutoTimer; with autoSpeed 0 and autoWait 0.5 the timer grows
            // by dt and must pass 25.
            if (state.skipAutoTimer > settings.autoWait * 50.0f) {
                state.skipAutoTimer = 0.0f;
                state.advanceRequest = 1;
            }
        }
    }

    // The text is whole once the reveal has passed every glyph up to the text's end.
    f32 sum = 0.0f;
    for (int g = 0; g < MESSAGE_GLYPHS; ++g) {
        SpriteObject* glyph = state.glyphs[g];
        // Reaching a missing or hidden glyph means every glyph is revealed, so the text counts as
        // whole.
        if (!glyph || glyph->posX < 0.0f) {
            state.revealProgress = REVEAL_COMPLETE;
            break;
        }
        sum += static_cast<f32>(state.glyphWeights[g]) / 5.0f + 1.0f;
        if (sum > state.revealProgress)
            break;
    }
    // The music fade is polled here, so it moves only while the message text is updated.
    PollBgmFade(&state.fadeThread);
}

void DrawMessageText(ScenarioState& state)
{
    // While a picture menu is up or the menu is off, neither the update nor the drawing runs, so
    // the reveal, skip and auto all pause.
    if (g_GameState.bmpMenuMode != 0 || state.menuOff == 1)
        return;
    UpdateMessageText(state);
    EnableAlphaBlending();
    BeginSceneOnce();

    // Each glyph weighs w / 5 + 1 of the reveal, w being the [spd] weight it was laid out with.
    f32 sum = 0.0f;
    for (int g = 0; g < MESSAGE_GLYPHS; ++g) {
        SpriteObject* glyph = state.glyphs[g];
        if (!glyph || glyph->posX < 0.0f)
            break;
        sum += static_cast<f32>(state.glyphWeights[g]) / 5.0f + 1.0f;
        // Worked example: weights 0, 0 and 5 give sums 1, 2 and 4, so a reveal of 2.5 draws the
        // first two glyphs.
        if (sum > state.revealProgress)
            break;
        // The colour is saved and put back so the shadow pass does not change the glyph.
        u32 color = glyph->color;
        glyph->color = 0;
        DrawSpriteRotated(glyph, glyph->posX + SHADOW_OFFSET, glyph->posY + SHADOW_OFFSET);
        glyph->color = color;
        DrawSpriteRotated(glyph, glyph->posX, glyph->posY);
    }

    // The choices are drawn after the text, so they lie over it.
    DrawChoices(state);
}
