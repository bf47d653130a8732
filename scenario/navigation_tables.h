// The button tables the arrow-key navigation reads, owned by the adventure window and the
// system menu: screen positions (layout x, y) and source rectangles whose sizes are the
// buttons' sizes. Each table ends at the first x of 0 or less.
#pragma once
#include "platform/types.h"
#include "platform/win/win_types.h"

extern const i32 g_SystemButtonPositions[][2];
extern const plat::RECT g_SystemButtonSourceRects[];
extern const i32 g_SystemMenuPositions[][2];
extern const plat::RECT g_SystemMenuSourceRects[];
