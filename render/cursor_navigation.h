// The arrow-key cursor navigation: the cursor jumps between buttons given as layout
// rectangles, once per press through a latch.
#pragma once
#include "platform/types.h"
#include "platform/win/win_types.h"

// Moves the cursor to the nearest button in the arrow's direction (dx, dy each -1, 0, +1)
// among layout rectangles; once per press through the latch.
void WarpCursorToButton(int dx, int dy, u32* latch, const plat::RECT* rects, int count, i32 mouseX, i32 mouseY);
// The cursor onto a layout point of the main window.
void WarpToLayoutPoint(i32 x, i32 y);
// The arrows held now: Down and Right win over Up and Left. False with none.
bool ReadArrows(int* dx, int* dy);
// One navigator step over the buttons: the arrows held move the cursor from (mouseX,
// mouseY); none held releases the latch. Nothing happens without the focus.
void NavigateButtons(u32* latch, const plat::RECT* rects, int count, i32 mouseX, i32 mouseY);
