// What the user does: the backends' reports, the keyboard focus, keys and mouse buttons.
#include "platform/win/window.h"

#include "platform/win/window_layer.h"

namespace plat {

namespace {

using namespace win;

WindowRecord* MainRecord() { return FindWindowRecord(L().mainWindow); }

}  // namespace

namespace win {

// An exact match is tried first; the generic modifier codes also match either their left or their
// right code in the set.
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
    // Only one WM_SETCURSOR for the main window waits in the queue at a time, so a burst of motion
    // adds no more. wParam is the main window; lParam packs HTCLIENT low and WM_MOUSEMOVE high.
    // DefWindowProc passes it up to the parent frame.
    if (!main || IsMessageQueued(main->handle, WM_SETCURSOR))
        return;
    PostToQueue(main->handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(main->handle),
                HTCLIENT | (static_cast<LPARAM>(WM_MOUSEMOVE) << 16));
}

// Notches add up until ReadMouseState takes them and sets the count back to 0.
void ReportWheel(int steps) { L().wheelSteps += steps; }

void ReportKeyPressed(int virtualKey) { L().tappedKeys.insert(virtualKey); }

// Bits collect until the next ReadMouseState, which turns those already released into
// shownButtons.
void ReportButtonPressed(u32 button) { L().tappedButtons |= button; }

void ReportFocusLost()
{
    WindowRecord* main = MainRecord();
    // Only a framed main window in full screen sets the flag; losing the focus in window mode sets
    // nothing. The flag stays until TakeFullScreenFocusLoss reads it.
    if (main && main->frame && main->frameMode == FRAME_FULLSCREEN)
        L().fullScreenFocusLost = true;
}

}  // namespace win

// A focused dialog control wins. Otherwise the stored focus counts only while the window system
// says the main window has the focus, and only if that handle still names a live window, so a
// destroyed one reads as null.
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
    // The previous focus is read before the change, and that read pumps the backends.
    HWND previous = GetFocus();
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return previous;
    // Dialogs and controls get the toolkit's focus; the main window or its frame is only recorded
    // in the layer. With no toolkit nothing changes, but the previous focus is still returned.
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
    // A frame is resolved to the main window it holds, which is what gets raised. The result is
    // null in every case.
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
    // The result tells whether the window exists, not whether it came to the front.
    return IsWindow(window);
}

bool TakeFullScreenFocusLoss()
{
    PumpBackends();
    // Read and clear: a second call before another loss returns false.
    bool lost = L().fullScreenFocusLost;
    L().fullScreenFocusLost = false;
    return lost;
}

i16 GetAsyncKeyState(int virtualKey)
{
    PumpBackends();
    bool down = false;
    if (L().system) {
        if (virtualKey == VK_LBUTTON || virtualKey == VK_RBUTTON || virtualKey == VK_MBUTTON) {
            // These bits are the same ones ReportButtonPressed uses.
            u32 bit = virtualKey == VK_LBUTTON ? 1u : virtualKey == VK_RBUTTON ? 2u : 4u;
            // shownButtons keeps a tapped button reading as held until the next ReadMouseState.
            down = ((L().system->MouseButtons() | L().shownButtons) & bit) != 0;
        } else {
            down = L().system->IsKeyDown(virtualKey) || KeySetHolds(L().shownKeys, virtualKey);
        }
    }
    // The toolkit is asked only when the window system does not already report the key held;
    // without a window system it is the only source.
    if (!down && L().toolkit)
        down = L().toolkit->IsKeyDown(virtualKey);
    // Only the held bit is ever set; no low bit for a press since the last call.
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
    // Example: left was tapped and released, and right is still held: tapped 3, held 2, so shown
    // is 1 and buttons is 3. At the next poll with no new taps, shown becomes 0.
    l.shownButtons = l.tappedButtons & ~held;
    l.tappedButtons = 0;
    l.shownKeys.clear();
    // Keys still down are not copied, because the window system already reports them as held.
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

}  // namespace plat
