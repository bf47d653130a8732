// Entries of the application frame that the render code calls, until the frame itself
// exists: they do nothing, so the frame loops run without windows.
#include "app/screen_mode.h"

int SwitchScreenMode(int mode) { return 0; }
int PumpAndPace() { return 0; }
