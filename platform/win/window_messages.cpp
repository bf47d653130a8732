// The posted-message queue, sending and dispatch, waiting for work, and timers.
#include "platform/win/window.h"

#include "platform/time/clock.h"
#include "platform/win/window_layer.h"

#include <algorithm>

namespace plat {

namespace win {

bool PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stamped with TimeGetTime; posting always succeeds.
    L().queue.push_back(MSG{window, message, wParam, lParam, TimeGetTime()});
    return true;
}

bool IsMessageQueued(HWND window, UINT message)
{
    // A linear scan over the whole queue.
    return std::any_of(L().queue.begin(), L().queue.end(),
                       [&](const MSG& m) { return m.hwnd == window && m.message == message; });
}

}  // namespace win

namespace {

using namespace win;

// The next timer that has fallen due, earliest first.
Timer* DueTimer(u32 now)
{
    Timer* best = nullptr;
    for (Timer& t : L().timers) {
        // Times are compared through signed 32-bit differences, so the wrap of the millisecond
        // clock is handled: with due 0xFFFFFFF0 and now 0x10 the difference is 32, so the timer is
        // due. Among due timers the earliest due wins.
        if (static_cast<i32>(now - t.due) >= 0 && (!best || static_cast<i32>(t.due - best->due) < 0))
            best = &t;
    }
    return best;
}

}  // namespace

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETCURSOR:
        // WM_SETCURSOR climbs parent by parent until a procedure answers; the topmost window
        // answers FALSE.
        if (HWND parent = GetParent(window))
            return SendMessage(parent, message, wParam, lParam);
        return FALSE;
    default:
        return 0;
    }
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null window is allowed here, but a handle with no record is refused.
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
    // Quit is a flag, not a queued message: a later call replaces the code, and only one WM_QUIT
    // is delivered, once the queue is empty.
    L().quitPending = true;
    L().quitCode = exitCode;
}

BOOL PeekMessage(MSG* msg, UINT removeFlags)
{
    PumpBackends();
    Layer& l = L();
    bool remove = (removeFlags & PM_REMOVE) != 0;
    // Posted messages come first, then quit, then timers. Without PM_REMOVE nothing changes, so
    // the same message, or the same due timer, is returned again.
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
        // The timer is rescheduled from now, not from its old due time, so a late timer fires once
        // rather than catching up; a period of 0 makes it due at every idle peek.
        if (remove)
            t->due = now + t->period;
        return TRUE;
    }
    return FALSE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    // Messages with no window, WM_QUIT among them, are dropped here.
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
    // Waits on the window system if it runs, otherwise on the toolkit; with neither, it returns
    // without sleeping.
    if (l.system)
        l.system->Wait(timeout);
    else if (l.toolkit)
        l.toolkit->Wait(timeout);
    // A second pump brings in what arrived during the wait before the caller peeks.
    PumpBackends();
}

BOOL SetTimer(HWND window, WPARAM id, UINT periodMs)
{
    if (!FindWindowRecord(window))
        return FALSE;
    // The due time wraps modulo 2^32, which the signed comparisons in DueTimer and WaitMessage
    // allow for.
    u32 due = TimeGetTime() + periodMs;
    for (Timer& t : L().timers) {
        // The same window and id restart the existing timer with the new period instead of adding
        // a second one.
        if (t.window == window && t.id == id) {
            t.period = periodMs;
            t.due = due;
            return TRUE;
        }
    }
    L().timers.push_back(Timer{window, id, periodMs, due});
    return TRUE;
}

// WM_TIMER is made at peek time rather than queued, so once the timer is erased no further
// WM_TIMER for it arrives.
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

}  // namespace plat
