// What a statement handler of the interpreter works with (inside scenario/ only).
#pragma once
#include "platform/types.h"
#include "scenario/sjis.h"
#include "scenario/statement_parse.h"

struct ScenarioState;

struct Statement {
    ScenarioState& state;
    const char* text;  // the script text
    i32 start;         // position after "["
    i32 args;          // position after the keyword (and its number and "=")
    i32 number;        // object, slot or item number written with the keyword
    i32* result;
    i32* stop;

    // Position of the statement's "]" (or of the end of the text).
    i32 End() const { return args + FindByte(text + args, ']'); }
    ValueReader Values() const { return {text, args}; }
    // The name after the keyword, up to "]", cut to what fits out.
    void Name(char* out, i32 outSize) const { CopyUntilBracket(text + args, out, outSize); }
};

using StatementHandler = i32 (*)(Statement& st);

enum class KeywordForm {
    Prefix,  // the keyword as written
    Digit,   // the keyword, one digit, "="
    Index,   // the keyword, one or two digits, "="
};

struct Keyword {
    const char* word;
    KeywordForm form;
    StatementHandler run;
};

// Tests the keywords in order at position; runs the first that matches.
i32 RunKeywordTable(const Keyword* table, int count, ScenarioState& state, i32 position, i32* result, i32* stop);
// Length of the keyword (with its number and "=") at text, its number in *number; -1 when it
// does not match there.
i32 MatchKeyword(const Keyword& keyword, const char* text, i32* number);
// The picture-menu table of scenario/bmp_menu_statements.cpp.
const Keyword* BmpMenuKeywords(int* count);

// Statements of scenario/statement_control.cpp.
i32 RunNext(Statement& st);
i32 RunTitle(Statement& st);
i32 RunJump(Statement& st);
i32 RunKeyCheck(Statement& st);
i32 RunBackJump(Statement& st);
i32 RunTimedSelect(Statement& st);
i32 RunSelect(Statement& st);
i32 RunGrabScreen(Statement& st);
i32 RunBlackOut(Statement& st);
i32 RunBlackIn(Statement& st);
i32 RunWhiteOut(Statement& st);
i32 RunWhiteIn(Statement& st);
i32 RunBlackOutFull(Statement& st);
i32 RunBlackInFull(Statement& st);
i32 RunWhiteOutFull(Statement& st);
i32 RunWhiteInFull(Statement& st);
i32 RunCrossFadeStatement(Statement& st);
i32 RunSoftWipeStatement(Statement& st);
i32 RunWipeKeepWindow(Statement& st);
i32 RunWipeFull(Statement& st);
i32 RunBandBlackOut(Statement& st);
i32 RunBandWhiteOut(Statement& st);
i32 RunBandCrossFade(Statement& st);
i32 RunFadeWait(Statement& st);
i32 RunMenuOff(Statement& st);
i32 RunMenuOn(Statement& st);
i32 RunBlackWall(Statement& st);
i32 RunWhiteWall(Statement& st);
i32 RunNoWall(Statement& st);
i32 RunChroma(Statement& st);
i32 RunOpposite(Statement& st);
i32 RunBlur(Statement& st);
i32 RunBright(Statement& st);
i32 RunGamma(Statement& st);
i32 RunColor(Statement& st);
i32 RunRange(Statement& st);
i32 RunDemo(Statement& st);
i32 RunWait(Statement& st);
i32 RunWeather(Statement& st);
i32 RunQuakeDefault(Statement& st);
i32 RunQuake(Statement& st);
i32 RunHdrPower(Statement& st);
i32 RunDefaultShadow(Statement& st);
i32 RunShadow(Statement& st);
i32 RunLightPos(Statement& st);
i32 RunLightRot(Statement& st);

// Statements of scenario/script_flags.cpp.
i32 RunGameFlag(Statement& st);
i32 RunSystemFlag(Statement& st);
i32 RunIfGameFlag(Statement& st);
i32 RunIfSystemFlag(Statement& st);

// Statements of scenario/statement_dispatch.cpp (staging, sound, picture, 2D animation).
i32 RunCameraSpeed(Statement& st);
i32 RunCameraPos(Statement& st);
i32 RunCameraRot(Statement& st);
i32 RunObjectMovePos(Statement& st);
i32 RunObjectMoveRot(Statement& st);
i32 RunObjectPos(Statement& st);
i32 RunObjectRot(Statement& st);
i32 RunObjectFace(Statement& st);
i32 RunObjectKeyedFace(Statement& st);
i32 RunObjectMotion(Statement& st);
i32 RunObjectKeyedMotion(Statement& st);
i32 RunObjectEyeMode(Statement& st);
i32 RunObjectKeyedEyeMode(Statement& st);
i32 RunLayerRange(Statement& st);
i32 RunLayerSpeed(Statement& st);
i32 RunLayerWeight(Statement& st);
i32 RunLayerLoop(Statement& st);
i32 RunLayerTime(Statement& st);
i32 RunObjectModel(Statement& st);
i32 RunObjectMotionFile(Statement& st);
i32 RunScene(Statement& st);
i32 RunSceneCamera(Statement& st);
i32 RunBgm(Statement& st);
i32 RunBgmVolume(Statement& st);
i32 RunBgmFade(Statement& st);
i32 RunSoundEffectSlot(Statement& st);
i32 RunPlay(Statement& st);
i32 RunSePlay(Statement& st);
i32 RunSeLoopPlay(Statement& st);
i32 RunSeScheduledPlay(Statement& st);
i32 RunSeStop(Statement& st);
i32 RunPicture(Statement& st);
i32 RunChipPos(Statement& st);
i32 RunChip(Statement& st);
