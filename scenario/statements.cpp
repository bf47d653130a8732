// The keyword table of ExecuteScriptCommand, in its test order. A keyword that is a prefix
// of another stands after it; labels that begin with a keyword run that statement.
#include "scenario/statements.h"

#include <cstring>
#include <iterator>

#include "scenario/scenario_state.h"
#include "scenario/statement_context.h"

namespace {

constexpr KeywordForm P = KeywordForm::Prefix;
constexpr KeywordForm D = KeywordForm::Digit;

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

i32 RunKeywordTable(const Keyword* table, int count, ScenarioState& state, i32 position, i32* result, i32* stop)
{
    const char* text = state.scriptText;
    if (!text)
        return position;
    const char* at = text + position;
    for (int k = 0; k < count; ++k) {
        const Keyword& keyword = table[k];
        i32 number = 0;
        i32 length;
        switch (keyword.form) {
        case KeywordForm::Prefix:
            length = StartsWithNoCase(at, keyword.word) ? static_cast<i32>(std::strlen(keyword.word)) : -1;
            break;
        case KeywordForm::Digit: length = MatchDigitKeyword(at, keyword.word, &number); break;
        case KeywordForm::Index: length = MatchIndexKeyword(at, keyword.word, &number); break;
        }
        if (length < 0)
            continue;
        Statement st{state, text, position, position + length, number, result, stop};
        return keyword.run(st);
    }
    return position;
}

i32 ExecuteScriptCommand(ScenarioState& state, i32 position, i32* result, i32* stop)
{
    return RunKeywordTable(SCRIPT_KEYWORDS, static_cast<int>(std::size(SCRIPT_KEYWORDS)), state, position, result,
                           stop);
}
