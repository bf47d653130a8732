#include "platform/win/window.h"

#include "platform/time/clock.h"
#include "platform/win/window_core.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

namespace plat {

namespace win {
std::unique_ptr<WindowSystem> MakeSdlWindowSystem();
std::unique_ptr<DialogToolkit> MakeGtkToolkit();
}  // namespace win

namespace {

using namespace win;

struct Timer {
    HWND window;
    WPARAM id;
    u32 period;
    u32 due;
};

struct Layer {
    std::map<std::uintptr_t, std::unique_ptr<WindowRecord>> windows;
    std::uintptr_t nextId = 0x10000;
    std::deque<MSG> queue;
    std::vector<Timer> timers;
    bool quitPending = false;
    int quitCode = 0;
    HWND focus = nullptr;  // the main window or its frame, while the main window is active
    HWND mainWindow = nullptr;
    bool fullScreenFocusLost = false;
    i32 wheelSteps = 0;
    // Presses since the last mouse-device poll, and those that poll made visible: a tap reads
    // as held from one poll to the next, however short it was.
    std::set<int> tappedKeys, shownKeys;
    u32 tappedButtons = 0, shownButtons = 0;
    std::unique_ptr<WindowSystem> system;
    std::unique_ptr<DialogToolkit> toolkit;
    bool systemTried = false, toolkitTried = false;
    std::string systemError;
};

Layer& L()
{
    static Layer layer;
    return layer;
}

WindowRecord* MainRecord() { return FindWindowRecord(L().mainWindow); }

bool PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    L().queue.push_back(MSG{window, message, wParam, lParam, TimeGetTime()});
    return true;
}

// Where the client area shows on screen: the native area with the client size fitted in.
RECT MainClientOnScreen(const WindowRecord& main)
{
    RECT area = System() ? System()->NativeClientArea(main) : RECT{0, 0, main.clientWidth, main.clientHeight};
    RECT fit =
        FitRectKeepingAspect(main.clientWidth, main.clientHeight, area.right - area.left, area.bottom - area.top);
    return RECT{area.left + fit.left, area.top + fit.top, area.left + fit.right, area.top + fit.bottom};
}

// The next timer that has fallen due, earliest first.
Timer* DueTimer(u32 now)
{
    Timer* best = nullptr;
    for (Timer& t : L().timers) {
        if (static_cast<i32>(now - t.due) >= 0 && (!best || static_cast<i32>(t.due - best->due) < 0))
            best = &t;
    }
    return best;
}

void DestroyRecord(WindowRecord& record);

void DestroyOwnedWindows(HWND handle)
{
    std::vector<HWND> dependants;
    for (auto& [id, w] : L().windows) {
        if (w->owner == handle)
            dependants.push_back(w->handle);
    }
    for (HWND h : dependants) {
        if (WindowRecord* w = FindWindowRecord(h))
            DestroyRecord(*w);
    }
}

void DestroyRecord(WindowRecord& record)
{
    if (record.destroying)
        return;
    record.destroying = true;
    HWND handle = record.handle;
    DestroyOwnedWindows(handle);
    SendMessage(handle, WM_DESTROY, 0, 0);

    WindowRecord* self = FindWindowRecord(handle);
    if (!self)
        return;
    switch (self->kind) {
    case WindowKind::Main:
        if (System())
            System()->DestroyNative(*self);
        if (WindowRecord* frame = FindWindowRecord(self->frame))
            frame->frame = nullptr;
        if (L().mainWindow == handle)
            L().mainWindow = nullptr;
        break;
    case WindowKind::Frame:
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
    auto& timers = L().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == handle; }),
                 timers.end());
    if (L().focus == handle)
        L().focus = nullptr;
    EraseWindowRecord(handle);
}

}  // namespace

namespace win {

WindowRecord* FindWindowRecord(HWND handle)
{
    auto it = L().windows.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == L().windows.end() ? nullptr : it->second.get();
}

WindowRecord& NewWindowRecord(WindowKind kind)
{
    auto record = std::make_unique<WindowRecord>();
    std::uintptr_t id = L().nextId++;
    record->handle = reinterpret_cast<HWND>(id);
    record->kind = kind;
    WindowRecord& ref = *record;
    L().windows[id] = std::move(record);
    return ref;
}

void EraseWindowRecord(HWND handle) { L().windows.erase(reinterpret_cast<std::uintptr_t>(handle)); }

WindowSystem* System()
{
    Layer& l = L();
    if (!l.system && !l.systemTried) {
        l.systemTried = true;
        l.system = MakeSdlWindowSystem();
    }
    return l.system.get();
}

DialogToolkit* Toolkit()
{
    Layer& l = L();
    if (!l.toolkit && !l.toolkitTried) {
        l.toolkitTried = true;
        l.toolkit = MakeGtkToolkit();
    }
    return l.toolkit.get();
}

void PumpBackends()
{
    // Only backends already running: pumping must not start a toolkit nobody uses.
    if (L().system)
        L().system->Pump();
    if (L().toolkit)
        L().toolkit->Pump();
}

bool KeySetHolds(const std::set<int>& keys, int vk)
{
    if (keys.count(vk))
        return true;
    switch (vk) {
    case VK_CONTROL:
        return keys.count(VK_LCONTROL) || keys.count(VK_RCONTROL);
    case VK_MENU:
        return keys.count(VK_LMENU) || keys.count(VK_RMENU);
    case VK_SHIFT:
        return keys.count(VK_LSHIFT) || keys.count(VK_RSHIFT);
    default:
        return false;
    }
}

bool IsMessageQueued(HWND window, UINT message)
{
    return std::any_of(L().queue.begin(), L().queue.end(),
                       [&](const MSG& m) { return m.hwnd == window && m.message == message; });
}

void InstallBackends(std::unique_ptr<WindowSystem> system, std::unique_ptr<DialogToolkit> toolkit)
{
    ResetWindowLayer();
    Layer& l = L();
    l.system = std::move(system);
    l.toolkit = std::move(toolkit);
    l.systemTried = l.system != nullptr;
    l.toolkitTried = l.toolkit != nullptr;
}

void ResetWindowLayer()
{
    Layer& l = L();
    for (auto& [id, w] : l.windows) {
        if (w->kind == WindowKind::Main && l.system)
            l.system->DestroyNative(*w);
        if (w->kind == WindowKind::Dialog && l.toolkit)
            l.toolkit->DestroyDialog(*w);
    }
    l.windows.clear();
    l.queue.clear();
    l.timers.clear();
    l.quitPending = false;
    l.quitCode = 0;
    l.focus = nullptr;
    l.mainWindow = nullptr;
    l.fullScreenFocusLost = false;
    l.wheelSteps = 0;
    l.tappedKeys.clear();
    l.shownKeys.clear();
    l.tappedButtons = l.shownButtons = 0;
    l.toolkit.reset();
    l.system.reset();
    l.systemTried = l.toolkitTried = false;
    l.systemError.clear();
}

void SetWindowSystemError(const std::string& why) { L().systemError = why; }

void ReportCloseBox()
{
    WindowRecord* main = MainRecord();
    if (!main)
        return;
    // The close box is the frame's when there is one.
    PostToQueue(main->frame ? main->frame : main->handle, WM_CLOSE, 0, 0);
}

void ReportMouseOverMain()
{
    WindowRecord* main = MainRecord();
    if (!main || IsMessageQueued(main->handle, WM_SETCURSOR))
        return;
    PostToQueue(main->handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(main->handle),
                HTCLIENT | (static_cast<LPARAM>(WM_MOUSEMOVE) << 16));
}

void ReportWheel(int steps) { L().wheelSteps += steps; }

void ReportKeyPressed(int virtualKey) { L().tappedKeys.insert(virtualKey); }

void ReportButtonPressed(u32 button) { L().tappedButtons |= button; }

void ReportFocusLost()
{
    WindowRecord* main = MainRecord();
    if (main && main->frame && main->frameMode == FRAME_FULLSCREEN)
        L().fullScreenFocusLost = true;
}

}  // namespace win

HWND CreateMainWindow(const char* titleSjis, WNDPROC proc, LPARAM createParam)
{
    WindowSystem* system = System();
    if (!system && L().systemError.empty())
        L().systemError = "no window system";
    if (!system || !proc || L().mainWindow)
        return nullptr;
    WindowRecord& record = NewWindowRecord(WindowKind::Main);
    record.wndProc = proc;
    record.text = titleSjis ? titleSjis : "";
    HWND handle = record.handle;
    if (!system->CreateNative(record)) {
        if (L().systemError.empty())
            L().systemError = "the window system refused the window";
        EraseWindowRecord(handle);
        return nullptr;
    }
    L().mainWindow = handle;
    L().focus = handle;
    if (proc(handle, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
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

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETCURSOR:
        if (HWND parent = GetParent(window))
            return SendMessage(parent, message, wParam, lParam);
        return FALSE;
    default:
        return 0;
    }
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !FindWindowRecord(window))
        return FALSE;
    return PostToQueue(window, message, wParam, lParam);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return 0;
    switch (record->kind) {
    case WindowKind::Main:
        return record->wndProc ? record->wndProc(window, message, wParam, lParam) : 0;
    case WindowKind::Frame:
    case WindowKind::Dialog:
        return CallDialogProc(*record, message, wParam, lParam);
    case WindowKind::Control:
        return HandleControlMessage(*record, message, wParam, lParam);
    }
    return 0;
}

void PostQuitMessage(int exitCode)
{
    L().quitPending = true;
    L().quitCode = exitCode;
}

BOOL PeekMessage(MSG* msg, UINT removeFlags)
{
    PumpBackends();
    Layer& l = L();
    bool remove = (removeFlags & PM_REMOVE) != 0;
    if (!l.queue.empty()) {
        *msg = l.queue.front();
        if (remove)
            l.queue.pop_front();
        return TRUE;
    }
    u32 now = TimeGetTime();
    if (l.quitPending) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(l.quitCode), 0, now};
        if (remove)
            l.quitPending = false;
        return TRUE;
    }
    if (Timer* t = DueTimer(now)) {
        *msg = MSG{t->window, WM_TIMER, t->id, 0, now};
        if (remove)
            t->due = now + t->period;
        return TRUE;
    }
    return FALSE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void WaitMessage()
{
    PumpBackends();
    Layer& l = L();
    if (!l.queue.empty() || l.quitPending)
        return;
    // Wake for the next timer; never sleep so long that a lost wake-up would show.
    u32 timeout = 1000;
    u32 now = TimeGetTime();
    for (const Timer& t : l.timers) {
        i32 left = static_cast<i32>(t.due - now);
        timeout = std::min<u32>(timeout, left > 0 ? static_cast<u32>(left) : 0);
    }
    if (timeout == 0)
        return;
    if (l.system)
        l.system->Wait(timeout);
    else if (l.toolkit)
        l.toolkit->Wait(timeout);
    PumpBackends();
}

BOOL SetTimer(HWND window, WPARAM id, UINT periodMs)
{
    if (!FindWindowRecord(window))
        return FALSE;
    u32 due = TimeGetTime() + periodMs;
    for (Timer& t : L().timers) {
        if (t.window == window && t.id == id) {
            t.period = periodMs;
            t.due = due;
            return TRUE;
        }
    }
    L().timers.push_back(Timer{window, id, periodMs, due});
    return TRUE;
}

BOOL KillTimer(HWND window, WPARAM id)
{
    auto& timers = L().timers;
    auto it =
        std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == timers.end())
        return FALSE;
    timers.erase(it);
    return TRUE;
}

HWND CreateFrameWindow(HWND mainWindow, FrameMode mode, const char* captionSjis, DLGPROC proc, LPARAM param)
{
    WindowRecord* main = FindWindowRecord(mainWindow);
    if (!main || main->kind != WindowKind::Main || (mode != FRAME_FULLSCREEN && mode != FRAME_WINDOW))
        return nullptr;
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
    RECT place{0, 0, desktopW, desktopH};
    if (mode == FRAME_WINDOW) {
        int w = main->clientWidth, h = main->clientHeight;
        int x = desktopW / 2 - w / 2, y = desktopH / 2 - h / 2;
        place = RECT{x, y, x + w, y + h};
    }
    if (WindowSystem* system = System()) {
        system->SetTitle(*main, frame.text);
        system->ApplyFrame(*main, mode, place);
        system->Show(*main, SW_SHOW);
        system->Raise(*main);
    }
    SendMessage(handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(mainWindow), param);
    return FindWindowRecord(handle) ? handle : nullptr;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height)
{
    WindowRecord* record = FindWindowRecord(window);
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
    BOOL wasVisible = record->visible ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    bool minimize = command == SW_SHOWMINIMIZED || command == SW_MINIMIZE;
    record->visible = show;
    record->minimized = minimize;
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
    int n = static_cast<int>(std::min<size_t>(record->text.size(), static_cast<size_t>(maxCount - 1)));
    std::memcpy(text, record->text.data(), static_cast<size_t>(n));
    text[n] = '\0';
    return n;
}

HWND GetFocus()
{
    PumpBackends();
    if (L().toolkit) {
        if (HWND h = L().toolkit->FocusedWindow())
            return h;
    }
    WindowRecord* main = MainRecord();
    if (!main || !L().system || !L().system->HasFocus(*main))
        return nullptr;
    return FindWindowRecord(L().focus) ? L().focus : nullptr;
}

HWND SetFocus(HWND window)
{
    HWND previous = GetFocus();
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return previous;
    if (record->kind == WindowKind::Dialog || record->kind == WindowKind::Control) {
        if (Toolkit())
            Toolkit()->Focus(*record);
    } else {
        L().focus = window;
    }
    return previous;
}

HWND SetActiveWindow(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return nullptr;
    WindowRecord* main = record->kind == WindowKind::Frame  ? FindWindowRecord(record->frame)
                         : record->kind == WindowKind::Main ? record
                                                            : nullptr;
    if (main && System())
        System()->Raise(*main);
    else if (record->kind == WindowKind::Dialog && Toolkit())
        Toolkit()->PresentDialog(*record);
    return nullptr;
}

BOOL SetForegroundWindow(HWND window)
{
    SetActiveWindow(window);
    return IsWindow(window);
}

bool TakeFullScreenFocusLoss()
{
    PumpBackends();
    bool lost = L().fullScreenFocusLost;
    L().fullScreenFocusLost = false;
    return lost;
}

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
    if (!Toolkit())
        return false;
    *onScreen = Toolkit()->ScreenRect(*record);
    *clientW = onScreen->right - onScreen->left;
    *clientH = onScreen->bottom - onScreen->top;
    return true;
}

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
    point->x = Scale(point->x - s.left, w, s.right - s.left);
    point->y = Scale(point->y - s.top, h, s.bottom - s.top);
    return TRUE;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point || !System())
        return FALSE;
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
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0)
        return RECT{0, 0, std::max(dstW, 0), std::max(dstH, 0)};
    int w = dstW, h = dstH;
    // Compare the aspects in integers: the wider side gets bars.
    if (static_cast<i64>(dstW) * srcH > static_cast<i64>(dstH) * srcW)
        w = static_cast<int>(static_cast<i64>(dstH) * srcW / srcH);
    else
        h = static_cast<int>(static_cast<i64>(dstW) * srcH / srcW);
    int x = (dstW - w) / 2, y = (dstH - h) / 2;
    return RECT{x, y, x + w, y + h};
}

i16 GetAsyncKeyState(int virtualKey)
{
    PumpBackends();
    bool down = false;
    if (L().system) {
        if (virtualKey == VK_LBUTTON || virtualKey == VK_RBUTTON || virtualKey == VK_MBUTTON) {
            u32 bit = virtualKey == VK_LBUTTON ? 1u : virtualKey == VK_RBUTTON ? 2u : 4u;
            down = ((L().system->MouseButtons() | L().shownButtons) & bit) != 0;
        } else {
            down = L().system->IsKeyDown(virtualKey) || KeySetHolds(L().shownKeys, virtualKey);
        }
    }
    if (!down && L().toolkit)
        down = L().toolkit->IsKeyDown(virtualKey);
    return down ? static_cast<i16>(0x8000u) : 0;
}

bool ReadMouseState(MouseState* state)
{
    if (!state || !System())
        return false;
    PumpBackends();
    Layer& l = L();
    // The poll of a frame: what went down since the last one and is already up again counts
    // as held until the next poll. What is still held reads as held, and up once released.
    const u32 held = System()->MouseButtons();
    l.shownButtons = l.tappedButtons & ~held;
    l.tappedButtons = 0;
    l.shownKeys.clear();
    for (int vk : l.tappedKeys) {
        if (!System()->IsKeyDown(vk))
            l.shownKeys.insert(vk);
    }
    l.tappedKeys.clear();
    u32 buttons = held | l.shownButtons;
    state->wheelSteps = l.wheelSteps;
    l.wheelSteps = 0;
    state->buttons[0] = (buttons & 1u) != 0;
    state->buttons[1] = (buttons & 2u) != 0;
    state->buttons[2] = (buttons & 4u) != 0;
    return true;
}

void GetDesktopSize(int* width, int* height)
{
    int w = 0, h = 0;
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
    if (!record || record->kind != WindowKind::Main || !L().system)
        return nullptr;
    return L().system->NativeHandle(*record);
}

}  // namespace plat
