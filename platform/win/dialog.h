// Dialogs built from templates of controls placed in dialog units, driven by a dialog
// procedure. Controls are windows too (GetDlgItem); their state lives in the layer and the
// toolkit shows it. A user's click or selection updates the control at once and posts
// WM_COMMAND to the dialog (buttons, list and combo boxes always notify), so it is seen where
// the engine pumps messages.
#pragma once
#include "platform/win/win_types.h"

namespace plat {

enum class ControlKind : u8 {
    PushButton,
    DefPushButton,  // Enter's button under IsDialogMessage
    CheckBox,       // toggles itself when clicked
    RadioButton,    // checks itself and unchecks the rest of its group when clicked
    GroupBox,
    Text,     // static text; "\r\n" and "\n" break lines
    Picture,  // static area painted with StretchDIBits
    DropDownList,
    DropDownCombo,  // drop-down list with an edit field
    ListBox,
    Edit,
};

enum ControlFlags : u32 {
    CTL_TABSTOP = 1u << 0,
    CTL_GROUP = 1u << 1,  // starts a group (radio buttons group up to the next one)
    CTL_DISABLED = 1u << 2,
    CTL_CENTER = 1u << 3,  // centred text
    CTL_READONLY = 1u << 4,
    CTL_BLACKFRAME = 1u << 5,
};

struct DialogControl {
    ControlKind kind;
    i32 id;            // -1 for controls nobody addresses
    const char* text;  // Shift-JIS, may be null
    i16 x, y, cx, cy;  // dialog units
    u32 flags;
};

enum DialogFlags : u32 {
    DLG_VISIBLE = 1u << 0,  // shown when created
    DLG_CENTER = 1u << 1,
};

struct DialogTemplate {
    const char* caption;   // Shift-JIS
    i16 cx, cy;            // client size in dialog units
    const char* fontFace;  // a fontconfig family, e.g. "IPAPGothic"
    i32 pointSize;
    u32 flags;
    const DialogControl* controls;
    i32 controlCount;
};

// Modeless: WM_INITDIALOG (wParam the first tab stop, lParam `param`) reaches `proc` before
// this returns. Null when the toolkit cannot show dialogs. The owner's destruction destroys it.
HWND CreateDialogParam(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC proc, LPARAM param);
// Modal: runs its own loop (with IsDialogMessage) until EndDialog; returns EndDialog's result,
// or -1 when the dialog could not be made. A WM_QUIT seen meanwhile is posted again.
INT_PTR DialogBoxParam(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC proc, LPARAM param);
// Hides the dialog and records the result; a modal dialog's loop then ends.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Keyboard of a dialog window: Tab and Shift+Tab move among enabled tab stops, Enter clicks
// the focused push button or else the default one, Esc sends IDCANCEL. Messages of the dialog
// or its controls are dispatched here; returns whether the message was the dialog's.
BOOL IsDialogMessage(HWND dialog, MSG* msg);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, const char* textSjis);
UINT GetDlgItemText(HWND dialog, int id, char* text, int maxCount);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

// A device-independent picture as the engine keeps it: 24 or 32 bits a pixel in B, G, R(, A)
// order, rows padded to 4 bytes, bottom-up when height is positive, top-down when negative.
struct DibImage {
    i32 width;
    i32 height;
    u16 bitCount;
    const void* bits;
};
// Paints the source rectangle of `image`, scaled to the destination rectangle in the control's
// client pixels, into a Picture control, which keeps it until the next call. Returns the rows
// drawn, 0 on failure.
int StretchDIBits(HWND control, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const DibImage& image);

}  // namespace plat
