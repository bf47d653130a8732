// The statement interpreters. The runner calls them with the position just after a
// statement's "["; each tests its keywords in a fixed order (case-insensitive prefixes),
// carries out the first that matches and returns the position of the statement's "]"
// (or the position a jump moved to), or the given position when no keyword matched.
#pragma once
#include <vector>

#include "platform/types.h"

struct ScenarioState;

i32 ExecuteScriptCommand(ScenarioState& state, i32 position, i32* result, i32* stop);
// The picture-menu and mode statements, tried after ExecuteScriptCommand.
i32 ExecuteBmpMenuCommand(ScenarioState& state, i32 position, i32* result, i32* stop);

// Every statement keyword the interpreters know, in the order they are tested: the script
// statements, the picture-menu statements, then the runner's "END]".
std::vector<const char*> StatementKeywords();
// The keyword whose statement runs for the text after a "[", or null for a label.
const char* StatementKeywordAt(const char* text);

// Flag comparison operators of "IF(FLG" and "IF(CFLG".
enum FlagOperator : i32 {
    FLAG_LESS,
    FLAG_GREATER,
    FLAG_LESS_EQUAL,
    FLAG_GREATER_EQUAL,
    FLAG_EQUAL,
    FLAG_NOT_EQUAL
};

// Compares flags[index] (a signed byte) with value; when it holds, jumps forward to the
// label. Stores the position in ScenarioState.scriptPos and returns it.
i32 IfFlagJump(ScenarioState& state, i32 index, i32 op, i32 value, const char* label, const u8* flags, i32 flagCount);
