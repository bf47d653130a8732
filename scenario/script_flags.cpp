// "FLG" and "CFLG" arithmetic and the "IF(FLG" / "IF(CFLG" jumps. Game flags are signed
// bytes saved with the game; system flags are unsigned bytes kept in the settings, and
// only the 124 that exist are read or written.
#include <cstring>

#include "scenario/game_state.h"
#include "app/settings.h"
#include "scenario/scenario_state.h"
#include "scenario/script_runner.h"
#include "scenario/statement_context.h"
#include "scenario/statements.h"

namespace {

constexpr i32 SYSTEM_FLAGS = static_cast<i32>(sizeof(SystemBlock::systemFlags));

enum class FlagOp { Assign, Add, Subtract, Multiply, Divide };

u8* GameFlags()
{
    return reinterpret_cast<u8*>(g_GameState.flags);
}

// Length of the integer at text as ParseInt reads it (blanks, sign, digits).
i32 IntegerLength(const char* text)
{
    i32 i = 0;
    while (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))
        ++i;
    if (text[i] == '-' || text[i] == '+')
        ++i;
    while (text[i] >= '0' && text[i] <= '9')
        ++i;
    return i;
}

// The value of a flag statement: "FLG" m, "CFLG" m (capitals only) or a decimal integer.
i32 ReadFlagValue(const char* text)
{
    if (std::strncmp(text, "FLG", 3) == 0) {
        i32 m = ParseInt(text + 3);
        return m >= 0 && m < GAME_FLAGS ? g_GameState.flags[m] : 0;
    }
    if (std::strncmp(text, "CFLG", 4) == 0) {
        i32 m = ParseInt(text + 4);
        return m >= 0 && m < SYSTEM_FLAGS ? g_SystemBlock.systemFlags[m] : 0;
    }
    return ParseInt(text);
}

i32 RunFlag(Statement& st, bool system)
{
    const char* text = st.text;
    i32 i = st.args;
    i32 n = ParseInt(text + i);
    n = n < 0 ? 0 : (n >= GAME_FLAGS ? GAME_FLAGS - 1 : n);
    i += IntegerLength(text + i);

    FlagOp op = FlagOp::Assign;
    static const struct {
        const char* token;
        FlagOp op;
    } OPS[] = {{"+=", FlagOp::Add}, {"-=", FlagOp::Subtract}, {"*=", FlagOp::Multiply}, {"/=", FlagOp::Divide},
               {"=", FlagOp::Assign}};
    for (const auto& o : OPS) {
        size_t length = std::strlen(o.token);
        if (std::strncmp(text + i, o.token, length) == 0) {
            op = o.op;
            i += static_cast<i32>(length);
            break;
        }
    }
    i32 v = static_cast<i8>(static_cast<u8>(ReadFlagValue(text + i)));

    if (system && n >= SYSTEM_FLAGS)
        return st.End();
    u8* flag = system ? &g_SystemBlock.systemFlags[n] : &GameFlags()[n];
    i32 current = system ? *flag : static_cast<i8>(*flag);
    switch (op) {
    case FlagOp::Assign: current = v; break;
    case FlagOp::Add: current += v; break;
    case FlagOp::Subtract: current -= v; break;
    case FlagOp::Multiply: current *= v; break;
    case FlagOp::Divide:
        if (v != 0)
            current /= v;
        break;
    }
    *flag = static_cast<u8>(current);
    return st.End();
}

i32 RunIfFlag(Statement& st, bool system)
{
    const char* text = st.text;
    i32 i = st.args;
    i32 n = ParseInt(text + i);
    i += IntegerLength(text + i);

    static const struct {
        const char* token;
        i32 op;
    } OPS[] = {{"<=", FLAG_LESS_EQUAL}, {">=", FLAG_GREATER_EQUAL}, {"==", FLAG_EQUAL}, {"!=", FLAG_NOT_EQUAL},
               {"<", FLAG_LESS},        {">", FLAG_GREATER}};
    i32 op = FLAG_LESS;  // a missing operator works as the zero operator
    for (const auto& o : OPS) {
        size_t length = std::strlen(o.token);
        if (std::strncmp(text + i, o.token, length) == 0) {
            op = o.op;
            i += static_cast<i32>(length);
            break;
        }
    }
    i32 value = ParseInt(text + i);

    // The label stands between ")" and "]".
    while (text[i] != '\0' && text[i] != ')' && text[i] != ']')
        i += IsDoubleByteChar(text + i) ? 2 : 1;
    char label[NAME_LIMIT + 1] = {};
    bool labelFits = true;
    if (text[i] == ')') {
        ++i;
        labelFits = CopyUntilBracket(text + i, label, sizeof label) >= 0;
    }
    i += FindByte(text + i, ']');
    st.state.scriptPos = i;
    if (n < 0 || n >= GAME_FLAGS || !labelFits || label[0] == '\0')
        return i;
    if (system)
        return IfFlagJump(st.state, n, op, value, label, g_SystemBlock.systemFlags, SYSTEM_FLAGS);
    return IfFlagJump(st.state, n, op, value, label, GameFlags(), GAME_FLAGS);
}

}  // namespace

i32 IfFlagJump(ScenarioState& state, i32 index, i32 op, i32 value, const char* label, const u8* flags, i32 flagCount)
{
    i32 flag = index >= 0 && index < flagCount ? static_cast<i8>(flags[index]) : 0;
    bool holds = false;
    switch (op) {
    case FLAG_LESS: holds = flag < value; break;
    case FLAG_GREATER: holds = flag > value; break;
    case FLAG_LESS_EQUAL: holds = flag <= value; break;
    case FLAG_GREATER_EQUAL: holds = flag >= value; break;
    case FLAG_EQUAL: holds = flag == value; break;
    case FLAG_NOT_EQUAL: holds = flag != value; break;
    }
    if (holds)
        JumpToLabel(state, label);
    return state.scriptPos;
}

i32 RunGameFlag(Statement& st) { return RunFlag(st, false); }
i32 RunSystemFlag(Statement& st) { return RunFlag(st, true); }
i32 RunIfGameFlag(Statement& st) { return RunIfFlag(st, false); }
i32 RunIfSystemFlag(Statement& st) { return RunIfFlag(st, true); }
