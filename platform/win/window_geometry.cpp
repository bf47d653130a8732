// Rectangles and points of windows, the cursor, and the display's size and modes.
#include "platform/win/window.h"

#include "platform/win/window_layer.h"

#include <algorithm>

namespace plat {

namespace {

using namespace win;

// Where the client area shows on screen: the native area with the client size fitted in.
RECT MainClientOnScreen(const WindowRecord& main)
{
    // Without a window system the native area is taken to be the client size at the origin, so the
    // fit below returns the client rectangle unchanged.
    RECT area = System() ? System()->NativeClientArea(main) : RECT{0, 0, main.clientWidth, main.clientHeight};
    RECT fit =
        FitRectKeepingAspect(main.clientWidth, main.clientHeight, area.right - area.left, area.bottom - area.top);
    // The fit is relative to the native area, so its origin is added back. Example: a 640x480
    // client in a 1920x1080 area at (0,0) fits as 1440x1080 at x 240, giving {240, 0, 1680, 1080}.
    return RECT{area.left + fit.left, area.top + fit.top, area.left + fit.right, area.top + fit.bottom};
}

}  // namespace

// The main window reports its back-buffer size, not the size it is shown at; a frame reports the
// same, because it is resolved to the main window it holds.
BOOL GetClientRect(HWND window, RECT* rect)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record || !rect)
        return FALSE;
    switch (record->kind) {
    case WindowKind::Main:
        *rect = RECT{0, 0, record->clientWidth, record->clientHeight};
        return TRUE;
    case WindowKind::Frame:
        // A frame record's `frame` field names the main window inside it, so this recursion stops
        // after one step, at the Main case.
        return GetClientRect(record->frame, rect);
    case WindowKind::Dialog:
        *rect = RECT{0, 0, record->widthPx, record->heightPx};
        return TRUE;
    case WindowKind::Control:
        *rect = RECT{0, 0, record->rectPx.right - record->rectPx.left, record->rectPx.bottom - record->rectPx.top};
        return TRUE;
    }
    return FALSE;
}

// For the main window this is the letterboxed area its pixels cover on screen, without decoration;
// for a frame it is the native outer rectangle of the main window it holds.
BOOL GetWindowRect(HWND window, RECT* rect)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record || !rect)
        return FALSE;
    switch (record->kind) {
    case WindowKind::Main:
        *rect = MainClientOnScreen(*record);
        return TRUE;
    case WindowKind::Frame: {
        WindowRecord* main = FindWindowRecord(record->frame);
        if (!main || !System())
            return FALSE;
        *rect = System()->NativeOuterRect(*main);
        return TRUE;
    }
    case WindowKind::Dialog:
    case WindowKind::Control:
        if (!Toolkit())
            return FALSE;
        *rect = Toolkit()->ScreenRect(*record);
        return TRUE;
    }
    return FALSE;
}

namespace {

// Screen position of the client origin and the client-to-screen scale (screen pixels per
// client pixel, as a fraction).
bool ClientMapping(HWND window, RECT* onScreen, i32* clientW, i32* clientH)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return false;
    // A frame maps through the main window it holds, so the frame and the main window share one
    // mapping.
    if (record->kind == WindowKind::Frame)
        record = FindWindowRecord(record->frame);
    if (!record)
        return false;
    if (record->kind == WindowKind::Main) {
        *onScreen = MainClientOnScreen(*record);
        *clientW = record->clientWidth;
        *clientH = record->clientHeight;
        return true;
    }
    // Dialogs and controls are mapped one to one: their client size is taken from their screen
    // rectangle.
    if (!Toolkit())
        return false;
    *onScreen = Toolkit()->ScreenRect(*record);
    *clientW = onScreen->right - onScreen->left;
    *clientH = onScreen->bottom - onScreen->top;
    return true;
}

// Computes v * num / den, rounded toward minus infinity; a non-positive `den` (a zero-sized area)
// returns `v` unscaled. Example: v -1, num 3, den 2 gives p -3 and q -1, then the remainder moves
// q to -2, which is floor(-1.5).
i32 Scale(i32 v, i32 num, i32 den)
{
    if (den <= 0)
        return v;
    i64 p = static_cast<i64>(v) * num;
    // Floor division so that pixels left of the origin stay left of it.
    i64 q = p / den;
    if ((p % den != 0) && ((p < 0) != (den < 0)))
        --q;
    return static_cast<i32>(q);
}

}  // namespace

BOOL ClientToScreen(HWND window, POINT* point)
{
    RECT s;
    i32 w, h;
    if (!point || !ClientMapping(window, &s, &w, &h))
        return FALSE;
    // Example: a 640-wide client shown 1440 wide from x 240 maps client x 100 to 240 + 100 * 1440
    // / 640 = 465.
    point->x = s.left + Scale(point->x, s.right - s.left, w);
    point->y = s.top + Scale(point->y, s.bottom - s.top, h);
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    RECT s;
    i32 w, h;
    if (!point || !ClientMapping(window, &s, &w, &h))
        return FALSE;
    // The inverse of ClientToScreen: screen x 465 gives (465 - 240) * 640 / 1440 = 100. A point in
    // the bars maps outside the client range, for example to a negative x.
    point->x = Scale(point->x - s.left, w, s.right - s.left);
    point->y = Scale(point->y - s.top, h, s.bottom - s.top);
    return TRUE;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point || !System())
        return FALSE;
    // Pumping first lets events still pending in the window system update the cursor position
    // before it is read.
    PumpBackends();
    *point = System()->CursorPos();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    if (!System())
        return FALSE;
    System()->WarpCursor(POINT{x, y});
    return TRUE;
}

RECT FitRectKeepingAspect(int srcW, int srcH, int dstW, int dstH)
{
    // A degenerate source or destination fills the whole destination, with negative sizes clamped
    // to 0.
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0)
        return RECT{0, 0, std::max(dstW, 0), std::max(dstH, 0)};
    int w = dstW, h = dstH;
    // Compare the aspects in integers: the wider side gets bars.
    if (static_cast<i64>(dstW) * srcH > static_cast<i64>(dstH) * srcW)
        w = static_cast<int>(static_cast<i64>(dstH) * srcW / srcH);
    else
        h = static_cast<int>(static_cast<i64>(dstW) * srcH / srcW);
    // Halving in integers puts an odd pixel of the leftover on the right or bottom side.
    int x = (dstW - w) / 2, y = (dstH - h) / 2;
    return RECT{x, y, x + w, y + h};
}

void GetDesktopSize(int* width, int* height)
{
    int w = 0, h = 0;
    // Without a window system both sizes read 0.
    if (System())
        System()->DesktopSize(&w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

std::vector<DisplayMode> EnumDisplayModes()
{
    std::vector<DisplayMode> modes = System() ? System()->DisplayModes() : std::vector<DisplayMode>{};
    // Sorts by area, largest first; the stable sort keeps the backend's order among equal areas,
    // so the mode kept for each size is the first one the backend listed, with its refresh rate.
    std::stable_sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        return static_cast<i64>(a.width) * a.height > static_cast<i64>(b.width) * b.height;
    });
    std::vector<DisplayMode> unique;
    for (const DisplayMode& m : modes) {
        bool seen = std::any_of(unique.begin(), unique.end(),
                                [&](const DisplayMode& u) { return u.width == m.width && u.height == m.height; });
        if (!seen)
            unique.push_back(m);
    }
    return unique;
}

void* GetNativeWindow(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    // Reads the backend directly rather than through System(), so this never starts the window
    // system; it stays null until something else has made it.
    if (!record || record->kind != WindowKind::Main || !L().system)
        return nullptr;
    return L().system->NativeHandle(*record);
}

}  // namespace plat
