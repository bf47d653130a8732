// The keyword table of ExecuteScriptCommand, in its test order. A keyword that is a prefix
// of another stands after it; labels that begin with a keyword run that statement.
#include "scenario/statements.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "scenario/scenario_state.h"
#include "scenario/script_runner.h"
#include "scenario/statement_context.h"

namespace {

// Short aliases that keep the table's rows on one line.
constexpr KeywordForm P = KeywordForm::Prefix;
constexpr KeywordForm D = KeywordForm::Digit;

// The first row that matches wins. So "SELECT" with a digit precedes "SELECT=" (which fails the
// digit test), "WIPEW" precedes "WIPE", "QUEAK]" precedes "QUEAK=", "CHIPPOS" precedes "CHIP", and
// the object and layer rows precede "OBJ". Reordering them would hand a statement to the shorter
// keyword.
const Keyword SCRIPT_KEYWORDS[] = {
    {"NEXT=", P, RunNext},
    {"TITLE=", P, RunTitle},
    {"FLG", P, RunGameFlag},
    {"CFLG", P, RunSystemFlag},
    {"JUMP=", P, RunJump},
    {"KEYCHECK=", P, RunKeyCheck},
    {"BACKJUMP=", P, RunBackJump},
    {"IF(FLG", P, RunIfGameFlag},
    {"IF(CFLG", P, RunIfSystemFlag},
    {"SELECT", D, RunTimedSelect},
    {"SELECT=", P, RunSelect},
    {"GS", P, RunGrabScreen},
    {"BO=", P, RunBlackOut},
    {"BI=", P, RunBlackIn},
    {"WO=", P, RunWhiteOut},
    {"WI=", P, RunWhiteIn},
    {"BOW=", P, RunBlackOutFull},
    {"BIW=", P, RunBlackInFull},
    {"WOW=", P, RunWhiteOutFull},
    {"WIW=", P, RunWhiteInFull},
    {"BB=", P, RunCrossFadeStatement},
    {"BS=", P, RunSoftWipeStatement},
    {"WIPEW", P, RunWipeFull},
    {"WIPE", P, RunWipeKeepWindow},
    {"3BO=", P, RunBandBlackOut},
    {"3WO=", P, RunBandWhiteOut},
    {"3BB=", P, RunBandCrossFade},
    {"FEADWAIT=", P, RunFadeWait},
    {"MENUOFF", P, RunMenuOff},
    {"MENUON", P, RunMenuOn},
    {"BWALL", P, RunBlackWall},
    {"WWALL", P, RunWhiteWall},
    {"NOWALL", P, RunNoWall},
    {"CHROMA=", P, RunChroma},
    {"OPPOSITE=", P, RunOpposite},
    {"BLUR=", P, RunBlur},
    {"BRIGHT=", P, RunBright},
    {"GAMMA=", P, RunGamma},
    {"COLOR=", P, RunColor},
    {"RANGE=", P, RunRange},
    {"DEMO", P, RunDemo},
    {"WAIT=", P, RunWait},
    {"EF=", P, RunWeather},
    {"QUEAK]", P, RunQuakeDefault},
    {"QUEAK=", P, RunQuake},
    {"CAMERASPEED=", P, RunCameraSpeed},
    {"CAMERAPOS=", P, RunCameraPos},
    {"CAMERAROT=", P, RunCameraRot},
    {"OBJMPOS", D, RunObjectMovePos},
    {"OBJMROT", D, RunObjectMoveRot},
    {"OBJPOS", D, RunObjectPos},
    {"OBJROT", D, RunObjectRot},
    {"OBJFACE", D, RunObjectFace},
    {"OBJWFACE", D, RunObjectKeyedFace},
    {"OBJKEY", D, RunObjectMotion},
    {"OBJWKEY", D, RunObjectKeyedMotion},
    {"OBJEYEMODE", D, RunObjectEyeMode},
    {"OBJWEYEMODE", D, RunObjectKeyedEyeMode},
    {"BLRNGE", D, RunLayerRange},
    {"BLSPEED", D, RunLayerSpeed},
    {"BLPOW", D, RunLayerWeight},
    {"BLLOOP", D, RunLayerLoop},
    {"BLTIME", D, RunLayerTime},
    {"HDRPOWER=", P, RunHdrPower},
    {"DEFSHADOW", P, RunDefaultShadow},
    {"SHADOW=", P, RunShadow},
    {"LIGHTPOS=", P, RunLightPos},
    {"LIGHTROT=", P, RunLightRot},
    {"OBJ", D, RunObjectModel},
    {"AOBJ", D, RunObjectMotionFile},
    {"SCENE=", P, RunScene},
    {"SCENECAMERA=", P, RunSceneCamera},
    {"BGM=", P, RunBgm},
    {"BGMVOL=", P, RunBgmVolume},
    {"BGMFEAD", P, RunBgmFade},
    {"SE", D, RunSoundEffectSlot},
    {"PLAY=", P, RunPlay},
    {"SEPLAY=", P, RunSePlay},
    {"SELOOPPLAY=", P, RunSeLoopPlay},
    {"SEWPLAY=", P, RunSeScheduledPlay},
    {"SESTOP=", P, RunSeStop},
    {"TGA=", P, RunPicture},
    {"CHIPPOS", D, RunChipPos},
    {"CHIP", D, RunChip},
};

}  // namespace

i32 MatchKeyword(const Keyword& keyword, const char* text, i32* number)
{
    *number = 0;
    switch (keyword.form) {
    case KeywordForm::Prefix:
        // A prefix match consumes the keyword itself, with its "=" or "]" when it has one.
        return StartsWithNoCase(text, keyword.word) ? static_cast<i32>(std::strlen(keyword.word)) : -1;
    case KeywordForm::Digit:
        // Digit and Index forms also report the digit or index through number and consume through
        // the "=".
        return MatchDigitKeyword(text, keyword.word, number);
    case KeywordForm::Index:
        return MatchIndexKeyword(text, keyword.word, number);
    }
    // Reached only for a form value outside the three cases.
    return -1;
}

i32 RunKeywordTable(const Keyword* table, int count, ScenarioState& state, i32 position, i32* result, i32* stop)
{
    const char* text = state.scriptText;
    // With no script loaded, nothing runs and the position is returned unchanged.
    if (!text)
        return position;
    const char* at = text + position;
    for (int k = 0; k < count; ++k) {
        const Keyword& keyword = table[k];
        i32 number = 0;
        const i32 length = MatchKeyword(keyword, at, &number);
        if (length < 0)
            continue;
        // args is an absolute offset into text, where the statement's arguments begin; the
        // handlers read from st.text + st.args.
        Statement st{state, text, position, position + length, number, result, stop};
        // The handler's return value, its "]" position or a jump target, is passed back as is.
        return keyword.run(st);
    }
    return position;
}

std::vector<const char*> StatementKeywords()
{
    std::vector<const char*> out;
    // Digit-form words are listed without their digit, e.g. "OBJPOS" rather than "OBJPOS3".
    for (const Keyword& k : SCRIPT_KEYWORDS)
        out.push_back(k.word);
    int count = 0;
    // BmpMenuKeywords supplies its own table and fills in count.
    const Keyword* menu = BmpMenuKeywords(&count);
    for (int k = 0; k < count; ++k)
        out.push_back(menu[k].word);
    out.push_back(SCRIPT_END_KEYWORD);
    return out;
}

const char* StatementKeywordAt(const char* text)
{
    i32 number = 0;
    // The tables are tested in the same order the interpreters use, so the word returned is the
    // one whose statement would run; the matched number is thrown away.
    for (const Keyword& k : SCRIPT_KEYWORDS)
        if (MatchKeyword(k, text, &number) >= 0)
            return k.word;
    int count = 0;
    const Keyword* menu = BmpMenuKeywords(&count);
    for (int k = 0; k < count; ++k)
        if (MatchKeyword(menu[k], text, &number) >= 0)
            return menu[k].word;
    // The end keyword is tested last, after both tables.
    return StartsWithNoCase(text, SCRIPT_END_KEYWORD) ? SCRIPT_END_KEYWORD : nullptr;
}

i32 ExecuteScriptCommand(ScenarioState& state, i32 position, i32* result, i32* stop)
{
    // std::size takes the row count from the array, so adding a row needs no count update.
    return RunKeywordTable(SCRIPT_KEYWORDS, static_cast<int>(std::size(SCRIPT_KEYWORDS)), state, position, result,
                           stop);
}
