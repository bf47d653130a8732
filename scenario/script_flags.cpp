// "FLG" and "CFLG" arithmetic and the "IF(FLG" / "IF(CFLG" jumps. Game flags are signed
// bytes saved with the game; system flags are unsigned bytes kept in the settings, and
// only the 124 that exist are read or written.
#include <cstring>

#include "core/game_state.h"
#include "core/settings.h"
#include "scenario/scenario_state.h"
#include "scenario/script_runner.h"
#include "scenario/statement_context.h"
#include "scenario/statements.h"

namespace {

// The byte size of systemFlags bounds every system flag index. RunFlag first clamps indices to
// GAME_FLAGS, so a system index past this bound ends the statement unchanged.
constexpr i32 SYSTEM_FLAGS = static_cast<i32>(sizeof(SystemBlock::systemFlags));

// FLAG_ASSIGN is the fallback when no operator is written.
enum FlagArithmetic : i32 {
    FLAG_ASSIGN,
    FLAG_ADD,
    FLAG_SUBTRACT,
    FLAG_MULTIPLY,
    FLAG_DIVIDE
};

// The game flags are seen as bytes, so both kinds of flag are written through one u8 pointer.
u8* GameFlags() { return reinterpret_cast<u8*>(g_GameState.flags); }

struct OperatorToken {
    const char* token;
    i32 op;
};

// The first operator of the table at text + *i (stepped over), or fallback.
template <size_t N>
i32 ReadOperator(const char* text, i32* i, const OperatorToken (&table)[N], i32 fallback)
{
    // The first match in table order wins. Two-byte tokens must come before their one-byte
    // prefixes: with "<" first, "<=5" would leave "=5" as the value.
    for (const OperatorToken& o : table) {
        size_t length = std::strlen(o.token);
        if (std::strncmp(text + *i, o.token, length) == 0) {
            *i += static_cast<i32>(length);
            return o.op;
        }
    }
    return fallback;
}

// The value of a flag statement: "FLG" m, "CFLG" m (capitals only) or a decimal integer.
i32 ReadFlagValue(const char* text)
{
    if (std::strncmp(text, "FLG", 3) == 0) {
        i32 m = ParseInt(text + 3);
        // An index out of range reads as 0; "FLG3" reads game flag 3.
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
    // Game flag indices are clamped: -5 writes flag 0, and any index past the end writes the last
    // flag.
    n = n < 0 ? 0 : (n >= GAME_FLAGS ? GAME_FLAGS - 1 : n);
    i += IntegerLength(text + i);

    static const OperatorToken OPS[] = {
        {"+=", FLAG_ADD}, {"-=", FLAG_SUBTRACT}, {"*=", FLAG_MULTIPLY}, {"/=", FLAG_DIVIDE}, {"=", FLAG_ASSIGN}};
    i32 op = ReadOperator(text, &i, OPS, FLAG_ASSIGN);
    // The operand is cut to a signed byte: 300 becomes 44, and 200 becomes -56.
    i32 v = static_cast<i8>(static_cast<u8>(ReadFlagValue(text + i)));

    if (system && n >= SYSTEM_FLAGS)
        return st.End();
    u8* flag = system ? &g_SystemBlock.systemFlags[n] : &GameFlags()[n];
    // System flags are read unsigned and game flags signed. Game flag 100 += 100 stores byte 200,
    // which reads back as -56; system flag 200 += 100 stores 44.
    i32 current = system ? *flag : static_cast<i8>(*flag);
    switch (op) {
    case FLAG_ASSIGN:
        current = v;
        break;
    case FLAG_ADD:
        current += v;
        break;
    case FLAG_SUBTRACT:
        current -= v;
        break;
    case FLAG_MULTIPLY:
        current *= v;
        break;
    case FLAG_DIVIDE:
        // Dividing by zero leaves the flag unchanged.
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
    // The index is not clamped here; out-of-range indices skip the jump below.
    i32 n = ParseInt(text + i);
    i += IntegerLength(text + i);

    static const OperatorToken OPS[] = {{"<=", FLAG_LESS_EQUAL}, {">=", FLAG_GREATER_EQUAL}, {"==", FLAG_EQUAL},
                                        {"!=", FLAG_NOT_EQUAL},  {"<", FLAG_LESS},           {">", FLAG_GREATER}};
    // Two-byte operators are tested first; a missing operator works as the zero operator.
    i32 op = ReadOperator(text, &i, OPS, FLAG_LESS);
    i32 value = ParseInt(text + i);

    // The label stands between ")" and "]".
    while (text[i] != '\0' && text[i] != ')' && text[i] != ']')
        i += IsDoubleByteChar(text + i) ? 2 : 1;
    // Zeroed, so a statement without ")" keeps an empty label and never jumps.
    char label[NAME_LIMIT + 1] = {};
    if (text[i] == ')') {
        ++i;
        CopyUntilBracket(text + i, label, sizeof label);
    }
    i += FindByte(text + i, ']');
    // The label search starts from this statement's "]", so only labels after it are found.
    st.state.scriptPos = i;
    if (n < 0 || n >= GAME_FLAGS || label[0] == '\0')
        return i;
    if (system)
        return IfFlagJump(st.state, n, op, value, label, g_SystemBlock.systemFlags, SYSTEM_FLAGS);
    return IfFlagJump(st.state, n, op, value, label, GameFlags(), GAME_FLAGS);
}

}  // namespace

i32 IfFlagJump(ScenarioState& state, i32 index, i32 op, i32 value, const char* label, const u8* flags, i32 flagCount)
{
    // Every flag, system ones too, is compared as a signed byte, so a stored 200 compares as -56.
    i32 flag = index >= 0 && index < flagCount ? static_cast<i8>(flags[index]) : 0;
    bool holds = false;
    switch (op) {
    case FLAG_LESS:
        holds = flag < value;
        break;
    case FLAG_GREATER:
        holds = flag > value;
        break;
    case FLAG_LESS_EQUAL:
        holds = flag <= value;
        break;
    case FLAG_GREATER_EQUAL:
        holds = flag >= value;
        break;
    case FLAG_EQUAL:
        holds = flag == value;
        break;
    case FLAG_NOT_EQUAL:
        holds = flag != value;
        break;
    }
    // JumpToLabel moves scriptPos to the label's "]" when found and leaves it unchanged otherwise,
    // and that position is returned.
    if (holds)
        JumpToLabel(state, label);
    return state.scriptPos;
}

// The four entry points differ only in which flag set they address.
i32 RunGameFlag(Statement& st) { return RunFlag(st, false); }
i32 RunSystemFlag(Statement& st) { return RunFlag(st, true); }
i32 RunIfGameFlag(Statement& st) { return RunIfFlag(st, false); }
i32 RunIfSystemFlag(Statement& st) { return RunIfFlag(st, true); }
