// Parsing of the staging, sound, picture and 2D animation statements; each hands the
// values it read to its subsystem. Numbers that would address a slot or layer that does
// not exist are ignored here.
#include <algorithm>

#include "scenario/media_statements.h"
#include "scenario/scenario_state.h"
#include "scenario/staging_statements.h"
#include "scenario/statement_context.h"

namespace {

// Bounds the slot numbers WithSlot passes on: negatives and SE_SLOTS or more are rejected.
bool IsSlot(i32 n) { return n >= 0 && n < SE_SLOTS; }

// Layer statements: the layer is the first value; the call gets the reader after it.
template <class Call>
i32 Layer(Statement& st, Call call)
{
    // The reader starts on the first value, so layer is read in place and the call must step past
    // it (NextFloat, NextField) before reading its own values; with "2,1.5" after the "=",
    // NextFloat skips "2" and "," and reads 1.5.
    ValueReader v = st.Values();
    i32 layer = v.Int();
    if (layer >= 0 && layer < ANIM_LAYERS)
        call(layer, v);
    // End runs whether or not the layer was accepted, so a bad layer still finishes the statement.
    return st.End();
}

// Sound-effect slot statements: the slot is the first value; slots outside 0 to 9 do nothing.
template <class Call>
i32 WithSlot(Statement& st, Call call)
{
    // A missing slot number reads as 0 and so plays, loops or stops slot 0.
    i32 slot = st.Values().Int();
    if (IsSlot(slot))
        call(slot);
    return st.End();
}

template <class Call>
i32 WithName(Statement& st, Call call)
{
    // The buffer holds NAME_LIMIT bytes plus the NUL.
    char name[NAME_LIMIT + 1];
    st.Name(name, sizeof name);
    // The call runs even when the name is empty, so each subsystem decides what an empty or "NULL"
    // name does.
    call(name);
    return st.End();
}

// "ON" gives 0, "OFF" gives 1, anything else 0 (compared without case).
i32 EyeMode(const char* word, const char* off) { return StartsWithNoCase(word, off) ? 1 : 0; }

}  // namespace

i32 RunCameraSpeed(Statement& st)
{
    SetCameraSpeed(st.state, st.Values().Float());
    return st.End();
}

i32 RunCameraPos(Statement& st)
{
    ValueReader v = st.Values();
    // Each NextFloat steps past the previous token and any separators, so "1,2,3" gives x 1, y 2,
    // z 3, and a value left out reads as 0.
    f32 x = v.Float(), y = v.NextFloat(), z = v.NextFloat();
    MoveCamera(st.state, x, y, z);
    return st.End();
}

i32 RunCameraRot(Statement& st)
{
    ValueReader v = st.Values();
    f32 a = v.Float(), b = v.NextFloat();
    TurnCamera(st.state, a, b);
    return st.End();
}

i32 RunObjectMovePos(Statement& st)
{
    ValueReader v = st.Values();
    f32 t = v.Float(), x = v.NextFloat(), y = v.NextFloat(), z = v.NextFloat();
    // st.number is the single digit written after the keyword, so only objects 0 to 9 can be
    // addressed.
    KeyObjectMove(st.state, st.number, t, x, y, z);
    return st.End();
}

i32 RunObjectMoveRot(Statement& st)
{
    ValueReader v = st.Values();
    f32 t = v.Float(), a = v.NextFloat();
    KeyObjectTurn(st.state, st.number, t, a);
    return st.End();
}

i32 RunObjectPos(Statement& st)
{
    ValueReader v = st.Values();
    f32 x = v.Float(), y = v.NextFloat(), z = v.NextFloat();
    PlaceObject(st.state, st.number, x, y, z);
    return st.End();
}

i32 RunObjectRot(Statement& st)
{
    TurnObject(st.state, st.number, st.Values().Float());
    return st.End();
}

i32 RunObjectFace(Statement& st)
{
    ChangeObjectFace(st.state, st.number, st.Values().Int());
    return st.End();
}

i32 RunObjectKeyedFace(Statement& st)
{
    ValueReader v = st.Values();
    // The written time is divided by ten: 25 gives a key at 2.5.
    f32 t = v.Float() / 10.0f;
    KeyObjectFace(st.state, st.number, t, v.NextInt());
    return st.End();
}

i32 RunObjectMotion(Statement& st)
{
    ChangeObjectMotion(st.state, st.number, st.Values().Int());
    return st.End();
}

i32 RunObjectKeyedMotion(Statement& st)
{
    ValueReader v = st.Values();
    f32 t = v.Float() / 10.0f;
    KeyObjectMotion(st.state, st.number, t, v.NextInt());
    return st.End();
}

i32 RunObjectEyeMode(Statement& st)
{
    // The word is read right after the keyword, with no "=" skipped, so EyeMode compares against
    // "OFF" only at that position.
    ChangeObjectEyeMode(st.state, st.number, EyeMode(st.text + st.args, "OFF"));
    return st.End();
}

i32 RunObjectKeyedEyeMode(Statement& st)
{
    // The word follows the time token directly: ",ON" or ",OFF".
    const char* text = st.text + st.args;
    // ParseFloat reads the time; NumberTokenLength then steps over its digits so the word is
    // compared with its comma, e.g. "15,OFF" gives t 1.5 and mode 1.
    f32 t = ParseFloat(text) / 10.0f;
    KeyObjectEyeMode(st.state, st.number, t, EyeMode(text + NumberTokenLength(text), ",OFF"));
    return st.End();
}

i32 RunLayerRange(Statement& st)
{
    return Layer(st, [&](i32 layer, ValueReader& v) {
        // Start and end follow the layer in that order; either one left out reads as 0.
        f32 start = v.NextFloat(), end = v.NextFloat();
        SetLayerRange(st.state, st.number, layer, start, end);
    });
}

i32 RunLayerSpeed(Statement& st)
{
    return Layer(st, [&](i32 layer, ValueReader& v) { SetLayerSpeed(st.state, st.number, layer, v.NextFloat()); });
}

i32 RunLayerWeight(Statement& st)
{
    return Layer(st, [&](i32 layer, ValueReader& v) { SetLayerWeight(st.state, st.number, layer, v.NextFloat()); });
}

i32 RunLayerLoop(Statement& st)
{
    return Layer(st, [&](i32 layer, ValueReader& v) {
        // Steps past the comma after the layer, so the word may carry blanks only if the match
        // allows them; with no comma the reader stops on "]" and neither word matches.
        v.NextField();
        const char* word = v.text + v.pos;
        // A word that is neither TRUE nor FALSE leaves the loop setting unchanged.
        if (StartsWithNoCase(word, "TRUE"))
            SetLayerLoop(st.state, st.number, layer, 1);
        else if (StartsWithNoCase(word, "FALSE"))
            SetLayerLoop(st.state, st.number, layer, 0);
    });
}

i32 RunLayerTime(Statement& st)
{
    // This value is found by comma, not by number token, unlike the other layer statements.
    return Layer(st, [&](i32 layer, ValueReader& v) { SetLayerTime(st.state, st.number, layer, v.NextFieldFloat()); });
}

i32 RunObjectModel(Statement& st)
{
    return WithName(st, [&](const char* name) { LoadObjectModel(st.state, st.number, name); });
}

i32 RunObjectMotionFile(Statement& st)
{
    return WithName(st, [&](const char* name) { LoadObjectMotion(st.state, st.number, name); });
}

i32 RunScene(Statement& st)
{
    return WithName(st, [&](const char* name) { LoadStage(st.state, name); });
}

i32 RunSceneCamera(Statement& st)
{
    // A missing number reads as camera 0.
    SelectSceneCamera(st.state, st.Values().Int());
    return st.End();
}

i32 RunBgm(Statement& st)
{
    return WithName(st, [&](const char* name) { LoadBgm(st.state, name); });
}

i32 RunBgmVolume(Statement& st)
{
    SetBgmVolume(st.state, st.Values().Float());
    return st.End();
}

i32 RunBgmFade(Statement& st)
{
    f32 speed = 0.5f;
    // With no "=" after the keyword the default speed 0.5 is kept.
    if (st.text[st.args] == '=')
        speed = static_cast<f32>(std::clamp(ParseInt(st.text + st.args + 1), 0, 100)) / 5.0f;
    FadeOutBgm(st.state, speed);
    return st.End();
}

i32 RunSoundEffectSlot(Statement& st)
{
    return WithName(st, [&](const char* name) { LoadSoundEffect(st.state, st.number, name); });
}

i32 RunPlay(Statement& st)
{
    return WithName(st, [&](const char* name) { PlaySoundFile(st.state, name); });
}

i32 RunSePlay(Statement& st)
{
    // Plays the slot once; RunSeLoopPlay passes true instead and is otherwise the same.
    return WithSlot(st, [&](i32 slot) { PlaySoundEffect(st.state, slot, false); });
}

i32 RunSeLoopPlay(Statement& st)
{
    return WithSlot(st, [&](i32 slot) { PlaySoundEffect(st.state, slot, true); });
}

i32 RunSeScheduledPlay(Statement& st)
{
    ValueReader v = st.Values();
    // Unlike the keyed object statements, this time is used as written, without division by ten.
    f32 t = v.Float();
    // A slot outside 0..9 is stored too; the schedule never plays it.
    ScheduleSoundEffect(st.state, t, v.NextInt());
    return st.End();
}

i32 RunSeStop(Statement& st)
{
    return WithSlot(st, [&](i32 slot) { StopSoundEffect(st.state, slot); });
}

i32 RunPicture(Statement& st)
{
    return WithName(st, [&](const char* name) { ShowPicture(st.state, name); });
}

i32 RunChipPos(Statement& st)
{
    ValueReader v = st.Values();
    f32 x = v.Float(), y = v.NextFloat();
    // Chips are addressed by the keyword's digit, like objects.
    PlaceChip(st.state, st.number, x, y);
    return st.End();
}

i32 RunChip(Statement& st)
{
    return WithName(st, [&](const char* name) { LoadChip(st.state, st.number, name); });
}
