/*
 * Stands in for the window system and dialog toolkit in tests. FakeWindowSystem records what the
 * layer asks for and queues injected user events as closures that run only when Pump is called,
 * each calling the core's Report entry points as a real backend would. FakeToolkit answers with
 * fixed base units and a fixed dialog origin, tracks the focused window, and returns a preset file
 * choice. The free functions forward simulated dialog actions to the layer's Report functions.
 * InstallFakeBackends gives the layer ownership and hands back raw pointers for inspection.
 */
#include "platform/win/fake/fake_backends.h"

#include "platform/win/window_core.h"

namespace plat::fake {

using namespace win;

void FakeWindowSystem::InjectCloseBox()
{
    // Nothing reaches the core until Pump; events run in the order they were injected.
    pending_.push_back([] { ReportCloseBox(); });
}

void FakeWindowSystem::InjectMouseMove(POINT screen)
{
    pending_.push_back([this, screen] {
        // The cursor moves only when the event runs, so CursorPos reports the old place until the
        // next pump.
        cursor = screen;
        ReportMouseOverMain();
    });
}

void FakeWindowSystem::InjectWheel(int steps)
{
    pending_.push_back([steps] { ReportWheel(steps); });
}

void FakeWindowSystem::InjectKeyTap(int virtualKey)
{
    pending_.push_back([virtualKey] { ReportKeyPressed(virtualKey); });
}

void FakeWindowSystem::InjectButtonTap(u32 button)
{
    pending_.push_back([button] { ReportButtonPressed(button); });
}

void FakeWindowSystem::InjectFocusLoss()
{
    pending_.push_back([this] {
        // From this pump on, IsKeyDown reports every key as up.
        focused = false;
        ReportFocusLost();
    });
}

bool FakeWindowSystem::CreateNative(WindowRecord&)
{
    // Each call reflects failCreate as it is at that moment.
    created = !failCreate;
    return created;
}

void FakeWindowSystem::DestroyNative(WindowRecord&)
{
    created = false;
    shown = false;
}

void FakeWindowSystem::SetTitle(WindowRecord&, const std::string& sjis) { title = sjis; }

void FakeWindowSystem::ApplyFrame(WindowRecord&, FrameMode mode, const RECT& clientOnScreen)
{
    frameMode = mode;
    place = clientOnScreen;
}

void FakeWindowSystem::Resize(WindowRecord&, int width, int height)
{
    place.right = place.left + width;
    place.bottom = place.top + height;
}

void FakeWindowSystem::Show(WindowRecord&, int command)
{
    // Any command but SW_HIDE counts as shown; minimized is set by the two minimizing commands and
    // cleared by all others.
    shown = command != SW_HIDE;
    minimized = command == SW_SHOWMINIMIZED || command == SW_MINIMIZE;
}

void FakeWindowSystem::Raise(WindowRecord&) { ++raiseCount; }

bool FakeWindowSystem::HasFocus(const WindowRecord&) { return focused; }

RECT FakeWindowSystem::NativeClientArea(const WindowRecord& main)
{
    // frameMode stays -1 until ApplyFrame, and before that the client area is the record's size at
    // the origin.
    if (frameMode < 0)
        return RECT{0, 0, main.clientWidth, main.clientHeight};
    return place;
}

RECT FakeWindowSystem::NativeOuterRect(const WindowRecord& main)
{
    RECT r = NativeClientArea(main);
    // Window mode adds 3-pixel borders and a 24-pixel title bar: a client area of {0,0,640,480}
    // gives {-3,-24,643,483}. In other modes the outer rectangle equals the client area.
    if (frameMode == FRAME_WINDOW)
        r = RECT{r.left - 3, r.top - 24, r.right + 3, r.bottom + 3};
    return r;
}

void* FakeWindowSystem::NativeHandle(const WindowRecord&) { return nullptr; }

void FakeWindowSystem::Pump()
{
    // The queue is taken out before running, so an event that injects another leaves it for the
    // next pump instead of changing the vector being walked; clear leaves the moved-from vector
    // empty.
    auto events = std::move(pending_);
    pending_.clear();
    for (auto& e : events)
        e();
}

// Returns at once; the count shows tests that the layer waited.
void FakeWindowSystem::Wait(u32) { ++waitCount; }

// An unfocused window reports no key down, whatever keysDown holds.
bool FakeWindowSystem::IsKeyDown(int virtualKey) { return focused && KeySetHolds(keysDown, virtualKey); }

u32 FakeWindowSystem::MouseButtons() { return buttons; }

POINT FakeWindowSystem::CursorPos() { return cursor; }

void FakeWindowSystem::WarpCursor(POINT screen) { cursor = screen; }

void FakeWindowSystem::DesktopSize(int* width, int* height)
{
    *width = desktopWidth;
    *height = desktopHeight;
}

std::vector<DisplayMode> FakeWindowSystem::DisplayModes() { return modes; }

void FakeToolkit::BaseUnits(const std::string&, int, int* x, int* y)
{
    // A 12-pixel font: 6 pixels per 4 units across, 12 per 8 down.
    *x = 6;
    *y = 12;
}

bool FakeToolkit::CreateDialog(WindowRecord&) { return !failCreate; }

void FakeToolkit::DestroyDialog(WindowRecord& dialog)
{
    WindowRecord* f = FindWindowRecord(focused_);
    // Focus on the dialog or any of its controls is dropped; the control records still exist when
    // this runs.
    if (f && (f->handle == dialog.handle || f->dialog == dialog.handle))
        focused_ = nullptr;
}

void FakeToolkit::ShowDialog(WindowRecord&, bool) {}
void FakeToolkit::PresentDialog(WindowRecord&) {}
void FakeToolkit::SetCaption(WindowRecord&) {}
void FakeToolkit::SyncControl(WindowRecord&, Change) {}

RECT FakeToolkit::ScreenRect(const WindowRecord& w)
{
    if (w.kind == WindowKind::Control) {
        const RECT& r = w.rectPx;
        return RECT{dialogOrigin.x + r.left, dialogOrigin.y + r.top, dialogOrigin.x + r.right,
                    dialogOrigin.y + r.bottom};
    }
    return RECT{dialogOrigin.x, dialogOrigin.y, dialogOrigin.x + w.widthPx, dialogOrigin.y + w.heightPx};
}

void FakeToolkit::Focus(WindowRecord& w) { focused_ = w.handle; }

// Null while no dialog window is active or once the focused record has been erased.
HWND FakeToolkit::FocusedWindow() { return active && FindWindowRecord(focused_) ? focused_ : nullptr; }

bool FakeToolkit::IsKeyDown(int virtualKey) { return KeySetHolds(keysDown, virtualKey); }

void FakeToolkit::Pump() {}

void FakeToolkit::Wait(u32) { ++waitCount; }

int FakeToolkit::ChooseFile(const WindowRecord*, const FileChoice& choice, std::string* utf8Path)
{
    ++chooseCount;
    lastChoice = choice;
    // The path is written only for 1; any other answer leaves it untouched.
    if (chooseResult == 1)
        *utf8Path = chosenUtf8;
    return chooseResult;
}

FakeBackends InstallFakeBackends()
{
    auto system = std::make_unique<FakeWindowSystem>();
    auto toolkit = std::make_unique<FakeToolkit>();
    // The pointers are taken before ownership moves to the layer and stay valid until it is reset
    // or the backends are replaced.
    FakeBackends fakes{system.get(), toolkit.get()};
    InstallBackends(std::move(system), std::move(toolkit));
    return fakes;
}

void Click(HWND control) { ReportClick(control); }

void Select(HWND control, int index) { ReportSelection(control, index); }

void TypeText(HWND comboBox, const std::string& sjis) { ReportEditText(comboBox, sjis); }

void CloseDialog(HWND dialog) { ReportDialogClose(dialog); }

void PressDialogKey(HWND target, int virtualKey)
{
    // The held key is recorded only when the fake toolkit is installed; the key is reported either
    // way.
    if (auto* toolkit = dynamic_cast<FakeToolkit*>(Toolkit()))
        toolkit->keysDown.insert(virtualKey);
    ReportDialogKey(target, virtualKey);
}

void ReleaseDialogKey(int virtualKey)
{
    if (auto* toolkit = dynamic_cast<FakeToolkit*>(Toolkit()))
        toolkit->keysDown.erase(virtualKey);
}

const PicturePaint* PictureOf(HWND control)
{
    WindowRecord* c = FindWindowRecord(control);
    return c && c->kind == WindowKind::Control && c->control == ControlKind::Picture ? &c->picture : nullptr;
}

}  // namespace plat::fake
