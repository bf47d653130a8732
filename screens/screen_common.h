// Steps the game screens share: their sounds, sheet cells placed in the layout space, the
// captured frame, the dark overlay and the prompt requests served inside a screen's loop.
#pragma once
#include "platform/types.h"

struct ScenarioState;
struct SpriteObject;
struct SoundObject;

// A source rectangle of a sheet (texels) and where it goes (layout units).
struct SheetCell {
    i32 src[4];
    f32 dst[4];
};

// The sound once from its start at the sound-effect volume, while sound effects are on.
void PlayScreenSound(SoundObject* sound);
// The sheet's cell over a layout rectangle (nothing without a sheet).
void DrawSheetCell(SpriteObject* sheet, i32 srcLeft, i32 srcTop, i32 srcRight, i32 srcBottom, f32 left, f32 top,
                   f32 right, f32 bottom);
inline void DrawSheetCell(SpriteObject* sheet, const SheetCell& cell)
{
    DrawSheetCell(sheet, cell.src[0], cell.src[1], cell.src[2], cell.src[3], cell.dst[0], cell.dst[1], cell.dst[2],
                  cell.dst[3]);
}
// The message text drawn and the frame copied (multisampling off for the copy) into a
// new sprite of the back buffer's size and format; null without a device.
SpriteObject* CaptureScreen(ScenarioState& state);
// A blank 32 x 32 sprite coloured black, stretched over the screen to darken it.
SpriteObject* CreateDarkOverlay();
// The sprite at alpha over the layout rectangle (-10, -10)-(810, 610).
void DrawOverlay(SpriteObject* overlay, f32 alpha);
// Sets point sampling for the screens' sheets.
void SetPointSampling();
// A pending back-to-title or quit request asks its question (both are cleared): true when
// one was served this frame.
bool ServePromptRequests(ScenarioState& state);
// The cursor sprite at the mouse, when there is one.
void DrawCursor(ScenarioState& state, f32 alpha);
// A point strictly inside a layout rectangle, compared in back-buffer pixels.
bool InsideLayout(i32 x, i32 y, f32 left, f32 top, f32 right, f32 bottom);
// Mouse button codes: pressed this frame with nothing down the frame before.
inline bool NewPress(i32 buttons, i32 prevButtons, i32 which) { return prevButtons == 0 && buttons == which; }
