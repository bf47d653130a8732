// The second interpreter: picture-menu statements, the load and option modes and the quit
// prompt. Items outside 0 to 31 are ignored.
#include <iterator>

#include "core/game_state.h"
#include "core/screen_mode.h"
#include "scenario/bmp_menu.h"
#include "scenario/prompt.h"
#include "scenario/scenario_state.h"
#include "scenario/script_runner.h"
#include "scenario/statement_context.h"
#include "scenario/statements.h"
#include "scenario/transitions.h"
#include "screens/option_screen.h"
#include "screens/save_load.h"
#include "sound/bgm_fade.h"

namespace {

// Valid item indices are 0 to BMP_MENU_ITEMS - 1; statements naming others end without effect.
bool IsItem(i32 i) { return i >= 0 && i < BMP_MENU_ITEMS; }

i32 RunBmpImage(Statement& st)
{
    char name[NAME_LIMIT + 1];
    // The slot is the statement's number; LoadBmpImage ignores slots out of range, so none is
    // checked here.
    st.Name(name, sizeof name);
    LoadBmpImage(st.state, st.number, name);
    return st.End();
}

i32 BmpItem(Statement& st, bool hover)
{
    if (!IsItem(st.number))
        return st.End();
    // Nine values in fixed order: image slot, x, y, width, height, then source left, top, width
    // and height.
    ValueReader v = st.Values();
    BmpMenuItem item;
    item.image = v.Int();
    item.x = v.NextFloat();
    item.y = v.NextFloat();
    item.width = v.NextFloat();
    item.height = v.NextFloat();
    item.srcLeft = v.NextInt();
    item.srcTop = v.NextInt();
    item.srcWidth = v.NextInt();
    item.srcHeight = v.NextInt();
    SetBmpItem(st.state, st.number, item, hover);
    return st.End();
}

// BMPRECT sets the plain item and BMPSELRECT the hover item of the same index.
i32 RunBmpRect(Statement& st) { return BmpItem(st, false); }
i32 RunBmpSelRect(Statement& st) { return BmpItem(st, true); }

i32 BmpJump(Statement& st, bool noSound)
{
    char label[NAME_LIMIT + 1];
    // The label is read only for an item in range.
    if (!IsItem(st.number))
        return st.End();
    st.Name(label, sizeof label);
    SetBmpJump(st.state, st.number, label, noSound);
    return st.End();
}

// The NOSE form marks the item's jump as one without its sound.
i32 RunBmpSelJumpNoSound(Statement& st) { return BmpJump(st, true); }
i32 RunBmpSelJump(Statement& st) { return BmpJump(st, false); }

i32 RunBmpRightClickJump(Statement& st)
{
    char label[NAME_LIMIT + 1];
    st.Name(label, sizeof label);
    SetBmpRightClickJump(st.state, label);
    return st.End();
}

i32 RunBmpStop(Statement& st)
{
    // Besides the menu setup, the statement raises the caller's stop flag so the run halts here.
    StopAtBmpMenu(st.state);
    *st.stop = 1;
    return st.End();
}

i32 RunLoadMode(Statement& st)
{
    // A game loaded from the screen replaces the script text this statement lies in.
    const i32 end = st.End();
    // A negative g_ScreenMode after the screen means quit; otherwise the caller gets
    // SCRIPT_RUN_AGAIN.
    RunSaveLoadScreen(st.state, nullptr, SAVE_LOAD_FROM_SCRIPT);
    *st.stop = 1;
    *st.result = g_ScreenMode < 0 ? SCRIPT_QUIT : SCRIPT_RUN_AGAIN;
    return end;
}

i32 RunOptionMode(Statement& st)
{
    RunOptionScreen(st.state, nullptr);
    // The script goes on after the options unless the screen left g_ScreenMode negative.
    if (g_ScreenMode < 0) {
        *st.stop = 1;
        *st.result = SCRIPT_QUIT;
    }
    return st.End();
}

i32 RunExit(Statement& st)
{
    ScenarioState& state = st.state;
    // Declining leaves the script running. On yes the music fades while RunFade runs for 0.2, and
    // then the script quits.
    if (ConfirmPrompt(state, PROMPT_QUIT) == PROMPT_YES) {
        // Any fade thread already running is stopped before a new one starts, and the new one is
        // stopped again after the screen fade.
        StopBgmFade(&state.fadeThread);
        StartBgmFade(&state.music, &state.fadeThread);
        RunFade(state, 0.2f, 1, 0, 0);
        StopBgmFade(&state.fadeThread);
        *st.stop = 1;
        *st.result = SCRIPT_QUIT;
    }
    return st.args - 1;  // the keyword ends with the statement's "]"
}

constexpr KeywordForm P = KeywordForm::Prefix;
constexpr KeywordForm D = KeywordForm::Digit;
constexpr KeywordForm I = KeywordForm::Index;

// The one table that BmpMenuKeywords exposes and ExecuteBmpMenuCommand runs. BMPSELJUMPNOSE stands
// before BMPSELJUMP, which is its prefix.
const Keyword BMP_MENU_KEYWORDS[] = {
    {"BMP", D, RunBmpImage},          {"BMPRECT", I, RunBmpRect},
    {"BMPSELRECT", I, RunBmpSelRect}, {"BMPSELJUMPNOSE", I, RunBmpSelJumpNoSound},
    {"BMPSELJUMP", I, RunBmpSelJump}, {"BMPRCLICKJUMP=", P, RunBmpRightClickJump},
    {"BMPSTOP", P, RunBmpStop},       {"LOADMODE", P, RunLoadMode},
    {"OPTIONMODE", P, RunOptionMode}, {"EXIT]", P, RunExit},
};

}  // namespace

const Keyword* BmpMenuKeywords(int* count)
{
    *count = static_cast<int>(std::size(BMP_MENU_KEYWORDS));
    return BMP_MENU_KEYWORDS;
}

i32 ExecuteBmpMenuCommand(ScenarioState& state, i32 position, i32* result, i32* stop)
{
    // Matches the statement at position against the table; result and stop carry the matched
    // handler's outputs.
    return RunKeywordTable(BMP_MENU_KEYWORDS, static_cast<int>(std::size(BMP_MENU_KEYWORDS)), state, position, result,
                           stop);
}
