// The layer's record of one window, dialog or control, shared by the core and its backends.
#pragma once
#include "platform/win/dialog.h"
#include "platform/win/win_types.h"

#include <string>
#include <vector>

namespace plat::win {

enum class WindowKind : u8 {
    Main,
    Frame,
    Dialog,
    Control
};

struct ListItem {
    std::string text;  // Shift-JIS
    LPARAM data = 0;
};

// A Picture control's last painting: top-down B, G, R, X rows of the source rectangle and
// where they go, in the control's pixels.
struct PicturePaint {
    std::vector<u8> bgrx;
    i32 width = 0, height = 0;
    RECT dest{};
};

struct WindowRecord {
    HWND handle = nullptr;
    WindowKind kind = WindowKind::Main;
    WNDPROC wndProc = nullptr;
    DLGPROC dlgProc = nullptr;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::string text;  // Shift-JIS: title, caption or control text
    bool visible = false;
    bool minimized = false;
    bool enabled = true;
    bool destroying = false;

    // Main window: the client size (back-buffer pixels) and the frame it is in.
    i32 clientWidth = 0, clientHeight = 0;
    int frameMode = -1;  // -1 none yet, else FrameMode
    HWND frame = nullptr;

    // Dialog.
    std::vector<HWND> controls;
    bool ended = false;
    INT_PTR result = 0;
    std::string fontFace;
    i32 pointSize = 0;
    i32 widthPx = 0, heightPx = 0;  // client size

    // Control.
    HWND dialog = nullptr;
    ControlKind control = ControlKind::Text;
    i32 id = -1;
    u32 flags = 0;  // ControlFlags, or a dialog's DialogFlags
    RECT rectPx{};  // in the dialog's client pixels
    i32 group = 0;  // index of the control group it belongs to
    bool checked = false;
    std::vector<ListItem> items;
    i32 selection = -1;
    PicturePaint picture;

    void* native = nullptr;  // the backend's
};

}  // namespace plat::win
