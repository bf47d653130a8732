// The save and load screens, the quick-load screen and the chain between them.
#pragma once
#include "platform/types.h"

struct ScenarioState;
struct SpriteObject;

constexpr int SAVE_LOAD_SAVE = 0;
constexpr int SAVE_LOAD_LOAD = 1;
constexpr int SAVE_LOAD_FROM_SCRIPT = 2;  // the load screen without switch buttons

// Screen codes: what every screen of the chain returns.
constexpr int SCREEN_PRESENT_FAILED = -2;
constexpr int SCREEN_CLOSED = -1;
constexpr int SCREEN_NONE = 0;  // no result yet
constexpr int SCREEN_SAVE = 1;
constexpr int SCREEN_LOAD = 2;
constexpr int SCREEN_QUICK_LOAD = 3;
constexpr int SCREEN_DONE = 4;  // a game was loaded, or saved and closed

// mode 0 save, 1 load, 2 load from the script; returns the next screen code.
int RunSaveLoadScreen(ScenarioState& state, SpriteObject* capturedFrame, int mode);
int RunQuickLoadScreen(ScenarioState& state, SpriteObject* capturedFrame);
// Runs the screens while the code names one (1 save, 2 load, 3 quick load); the last code.
int RunSaveLoadChain(ScenarioState& state, SpriteObject* capturedFrame, int code);
// Captures the frame, fades out and runs the chain from the quick-load screen.
int OpenSaveLoadMenu(ScenarioState& state);
// The arrow keys between the slots and buttons; mode 2 (the script's load screen) has no
// screen-switch buttons.
void NavigateSaveLoadScreen(ScenarioState& state, u32* latch, int mode);

// ---- Hit tests, in back-buffer pixels ----
// The slot (0 to 10) whose frame holds the point strictly inside, the last one when frames
// overlap; -1 for none.
int SaveSlotAt(i32 x, i32 y);
// The switch button (0, 1) under the point or turned to by the wheel (down: 0, up: 1); -1.
int SwitchButtonAt(i32 x, i32 y, i32 wheel);
// The code switch button i gives on a screen (mode 0 save, 1 load, 3 quick load); 0 for none.
int SwitchButtonCode(int screen, int button);
