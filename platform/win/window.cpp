// The windows themselves: making and destroying them (with what they own), the main window's frame,
// showing, and texts.
#include "platform/win/window.h"

#include "platform/win/window_layer.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

using namespace win;

// Declared ahead because DestroyOwnedWindows and DestroyRecord call each other, once for each
// level of ownership.
void DestroyRecord(WindowRecord& record);

void DestroyOwnedWindows(HWND handle)
{
    // Handles are gathered first because DestroyRecord erases entries from L().windows, which
    // cannot change while it is being walked.
    std::vector<HWND> dependants;
    for (auto& [id, w] : L().windows) {
        if (w->owner == handle)
            dependants.push_back(w->handle);
    }
    for (HWND h : dependants) {
        // Looked up again: destroying an earlier dependant can already have destroyed this one,
        // for example when it owned it.
        if (WindowRecord* w = FindWindowRecord(h))
            DestroyRecord(*w);
    }
}

void DestroyRecord(WindowRecord& record)
{
    // Set before anything else, so a DestroyWindow on the same window from a WM_DESTROY handler,
    // or an ownership loop, returns at once.
    if (record.destroying)
        return;
    record.destroying = true;
    HWND handle = record.handle;
    DestroyOwnedWindows(handle);
    // Owned windows are gone first; the window's own procedure hears WM_DESTROY while its record
    // still exists.
    SendMessage(handle, WM_DESTROY, 0, 0);

    // The record is found anew by handle after the procedure ran; when it is no longer there,
    // nothing more is done.
    WindowRecord* self = FindWindowRecord(handle);
    if (!self)
        return;
    switch (self->kind) {
    case WindowKind::Main:
        if (System())
            System()->DestroyNative(*self);
        // Main and frame point at each other through `frame`; the surviving frame must not keep
        // the dead main handle.
        if (WindowRecord* frame = FindWindowRecord(self->frame))
            frame->frame = nullptr;
        // Clearing this lets CreateMainWindow make a new main window later.
        if (L().mainWindow == handle)
            L().mainWindow = nullptr;
        break;
    case WindowKind::Frame:
        // The main window drops its parent and frame, so ShowWindow, SetWindowText and MoveWindow
        // treat it as unframed again.
        if (WindowRecord* main = FindWindowRecord(self->frame)) {
            main->parent = nullptr;
            main->frame = nullptr;
        }
        break;
    case WindowKind::Dialog:
        DestroyDialogRecord(*self);
        break;
    case WindowKind::Control:
        break;
    }
    // Timers of the window go with it, and the focus is not left on a handle that finds nothing.
    auto& timers = L().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == handle; }),
                 timers.end());
    if (L().focus == handle)
        L().focus = nullptr;
    EraseWindowRecord(handle);
}

}  // namespace

HWND CreateMainWindow(const char* titleSjis, WNDPROC proc, LPARAM createParam)
{
    WindowSystem* system = System();
    // Only set when empty, so a more specific message already recorded by the window system stays.
    if (!system && L().systemError.empty())
        L().systemError = "no window system";
    // At most one main window exists at a time.
    if (!system || !proc || L().mainWindow)
        return nullptr;
    WindowRecord& record = NewWindowRecord(WindowKind::Main);
    record.wndProc = proc;
    record.text = titleSjis ? titleSjis : "";
    HWND handle = record.handle;
    if (!system->CreateNative(record)) {
        if (L().systemError.empty())
            L().systemError = "the window system refused the window";
        // On refusal the record is erased, so the handle is never handed out.
        EraseWindowRecord(handle);
        return nullptr;
    }
    L().mainWindow = handle;
    L().focus = handle;
    // A WM_CREATE result of -1 aborts creation: the window is destroyed, with WM_DESTROY sent, and
    // null is returned.
    if (proc(handle, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // The procedure may have destroyed the window during WM_CREATE.
    return FindWindowRecord(handle) ? handle : nullptr;
}

const char* GetWindowSystemError() { return L().systemError.c_str(); }

BOOL DestroyWindow(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    DestroyRecord(*record);
    return TRUE;
}

BOOL IsWindow(HWND window) { return FindWindowRecord(window) != nullptr; }

HWND GetParent(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    return record ? record->parent : nullptr;
}

HWND CreateFrameWindow(HWND mainWindow, FrameMode mode, const char* captionSjis, DLGPROC proc, LPARAM param)
{
    WindowRecord* main = FindWindowRecord(mainWindow);
    if (!main || main->kind != WindowKind::Main || (mode != FRAME_FULLSCREEN && mode != FRAME_WINDOW))
        return nullptr;
    // Destroying the old frame runs its procedure, which could also destroy the main window, hence
    // the second lookup.
    if (main->frame)
        DestroyWindow(main->frame);
    main = FindWindowRecord(mainWindow);
    if (!main)
        return nullptr;

    WindowRecord& frame = NewWindowRecord(WindowKind::Frame);
    frame.dlgProc = proc;
    frame.text = captionSjis ? captionSjis : "";
    frame.frame = mainWindow;
    frame.visible = true;
    HWND handle = frame.handle;
    main->parent = handle;
    main->frame = handle;
    main->frameMode = mode;
    main->visible = true;
    main->minimized = false;
    L().fullScreenFocusLost = false;

    int desktopW = 0, desktopH = 0;
    GetDesktopSize(&desktopW, &desktopH);
    // Full screen covers the desktop; a windowed frame centres the client size, e.g. desktop
    // 1920x1080 with client 640x480 gives {640, 300, 1280, 780}.
    RECT place{0, 0, desktopW, desktopH};
    if (mode == FRAME_WINDOW) {
        int w = main->clientWidth, h = main->clientHeight;
        int x = desktopW / 2 - w / 2, y = desktopH / 2 - h / 2;
        place = RECT{x, y, x + w, y + h};
    }
    if (WindowSystem* system = System()) {
        // While framed, the main window's title is the frame's caption.
        system->SetTitle(*main, frame.text);
        system->ApplyFrame(*main, mode, place);
        system->Show(*main, SW_SHOW);
        system->Raise(*main);
    }
    // wParam carries the main window's handle; the frame's procedure may destroy the frame during
    // this message, giving null.
    SendMessage(handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(mainWindow), param);
    return FindWindowRecord(handle) ? handle : nullptr;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height)
{
    WindowRecord* record = FindWindowRecord(window);
    // Only the size is kept, x and y are ignored; without a windowed frame it waits for
    // CreateFrameWindow, which centres by it.
    if (!record || record->kind != WindowKind::Main || width <= 0 || height <= 0)
        return FALSE;
    record->clientWidth = width;
    record->clientHeight = height;
    if (record->frame && record->frameMode == FRAME_WINDOW && System())
        System()->Resize(*record, width, height);
    return TRUE;
}

BOOL ShowWindow(HWND window, int command)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    // A frame shows through the main window it holds.
    WindowRecord* target = record->kind == WindowKind::Frame ? FindWindowRecord(record->frame) : record;
    // The result is the earlier visibility of the window asked for, not of the main window a frame
    // stands for.
    BOOL wasVisible = record->visible ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    // SW_SHOWMINIMIZED and SW_MINIMIZE count as shown and minimised at once.
    bool minimize = command == SW_SHOWMINIMIZED || command == SW_MINIMIZE;
    record->visible = show;
    record->minimized = minimize;
    // A frame whose main window is gone changes only its own flags.
    if (!target)
        return wasVisible;
    if (target != record) {
        target->visible = show;
        target->minimized = minimize;
    }
    switch (target->kind) {
    case WindowKind::Main:
        if (System())
            System()->Show(*target, command);
        break;
    case WindowKind::Dialog:
        if (Toolkit())
            Toolkit()->ShowDialog(*target, show);
        if (show)
            ReportDialogExposed(target->handle);
        break;
    default:
        break;
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    // A control is visible exactly when its dialog is; a control whose dialog is not found reads
    // as hidden.
    if (record->kind == WindowKind::Control)
        record = FindWindowRecord(record->dialog);
    return record && record->visible ? TRUE : FALSE;
}

BOOL IsIconic(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    return record && record->minimized ? TRUE : FALSE;
}

BOOL SetWindowText(HWND window, const char* textSjis)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    if (record->kind == WindowKind::Control)
        return HandleControlMessage(*record, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(textSjis)) ? TRUE : FALSE;
    record->text = textSjis ? textSjis : "";
    if (record->kind == WindowKind::Dialog && Toolkit())
        Toolkit()->SetCaption(*record);
    // A frame's caption becomes its main window's title; a main window's own text shows only while
    // it has no frame.
    WindowRecord* main = record->kind == WindowKind::Frame                    ? FindWindowRecord(record->frame)
                         : record->kind == WindowKind::Main && !record->frame ? record
                                                                              : nullptr;
    if (main && System())
        System()->SetTitle(*main, record->text);
    return TRUE;
}

int GetWindowText(HWND window, char* text, int maxCount)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record || !text || maxCount <= 0)
        return 0;
    // At most maxCount - 1 bytes are copied and a terminator always follows: "Hello" with maxCount
    // 4 gives "Hel" and returns 3.
    int n = static_cast<int>(std::min<size_t>(record->text.size(), static_cast<size_t>(maxCount - 1)));
    std::memcpy(text, record->text.data(), static_cast<size_t>(n));
    text[n] = '\0';
    return n;
}

}  // namespace plat
