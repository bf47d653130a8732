// Calls of the story frame loop into Parts that are not built yet; they do nothing.
#include "app/screen_mode.h"
#include "scenario/scenario_state.h"
#include "scenario/adventure_window.h"

void DrawAdventureWindow(ScenarioState&, int) {}
// Until the yes/no prompt exists, the close box takes the quit path at once.
int UpdateAdventureInput(ScenarioState& state, int, int, int, int)
{
    if (state.quitPromptRequest) {
        state.quitPromptRequest = 0;
        g_ScreenMode = SCREEN_REQUEST_QUIT;
    }
    return 0;
}
