// The modal yes/no prompt.
#pragma once

struct ScenarioState;

constexpr int PROMPT_TITLE = 0;
constexpr int PROMPT_QUIT = 1;
constexpr int PROMPT_YES = 0;
constexpr int PROMPT_NO = 1;

// Answers 0 for yes and 1 for no.
int ConfirmPrompt(ScenarioState& state, int kind);
