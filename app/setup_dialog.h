// The setup dialog: screen, anti-aliasing and device, the effects, and the dance scene's
// settings with a preview; and the file chooser of its music and stage pictures.
#pragma once
#include "platform/types.h"
#include "platform/win/win_types.h"

struct Picture;

constexpr plat::UINT MSG_UPDATE_PREVIEW = plat::WM_USER + 550;
constexpr int PREVIEW_PICTURES = 20;

// g_SetupState values.
constexpr i32 SETUP_REBUILD = -1;
constexpr i32 SETUP_IDLE = 0;
constexpr i32 SETUP_OK = 1;
constexpr i32 SETUP_CANCEL = 2;

extern plat::HWND g_SetupDialog;
extern i32 g_SetupState;
extern Picture* g_PreviewPictures[PREVIEW_PICTURES];

plat::INT_PTR SetupDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
// 1 with the chosen path (Shift-JIS) in path (at least USER_PATH_SIZE bytes), 0 when cancelled.
int ChooseFileDialog(plat::HWND owner, const char* filter, char* path);
// Composes the preview from the settings and paints it into control 105.
void DrawPreview(plat::HWND dialog);
void FreePreviewPictures();
// The help text of a control of the hover table, or null.
const char* HoverHelpText(int controlId);
