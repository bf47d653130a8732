// The message on screen: showing the next paragraph with its colour, read mark and voice,
// and the per-frame reveal, skip and auto modes and drawing of the text.
#pragma once
#include "platform/types.h"

struct ScenarioState;

constexpr int SPEAKERS = 6;
// The speaking characters' names (Shift-JIS), in the order of their lip-sync codes and
// volume settings.
extern const char* const g_SpeakerNames[SPEAKERS];

// Shows the paragraph at ScenarioState.scriptPos and returns the position after it; 0 when
// no script is loaded.
i32 ShowNextMessage(ScenarioState& state);

// Speaker index for a message name (its text after the last "＠" or "@"), or -1.
int FindSpeaker(const char* name);

// Once per story frame: the button bar's fade, the reveal, skip and auto mode (which may ask
// to advance), and the music fade's poll.
void UpdateMessageText(ScenarioState& state);
// Once per story frame: UpdateMessageText, then the revealed text with its shadow and the
// choices. Nothing while a picture menu shows or the window is hidden.
void DrawMessageText(ScenarioState& state);
