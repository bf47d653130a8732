// Picture menus. The interpreter parses the menu statements
// (scenario/bmp_menu_statements.cpp) and calls these; image slots are 0 to 9, items 0 to 31.
#pragma once
#include "platform/types.h"

struct ScenarioState;
struct BmpMenuItem;

void LoadBmpImage(ScenarioState& state, int slot, const char* name);                    // "BMP" n "="
void SetBmpItem(ScenarioState& state, int item, const BmpMenuItem& value, bool hover);  // "BMPRECT", "BMPSELRECT"
void SetBmpJump(ScenarioState& state, int item, const char* label, bool noSound);  // "BMPSELJUMP", "BMPSELJUMPNOSE"
void SetBmpRightClickJump(ScenarioState& state, const char* label);                // "BMPRCLICKJUMP="
void StopAtBmpMenu(ScenarioState& state);                                          // "BMPSTOP"
// The arrow keys between the menu's items that have their image.
void NavigateBmpMenu(ScenarioState& state, u32* latch);
