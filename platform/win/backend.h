// The two backends of the window layer: the window system (main window, keyboard, mouse,
// display) and the dialog toolkit. Real: SDL2 and GTK 3 on one thread and one main loop.
// Tests: the fakes in platform/win/fake. Backends report what happens through the core's
// entry points in window_core.h.
#pragma once
#include "platform/win/window.h"
#include "platform/win/window_record.h"

#include <memory>
#include <string>
#include <vector>

namespace plat::win {

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    virtual bool CreateNative(WindowRecord& main) = 0;
    virtual void DestroyNative(WindowRecord& main) = 0;
    virtual void SetTitle(WindowRecord& main, const std::string& sjis) = 0;
    // `clientOnScreen` is where the client area goes: the window's place and size in window
    // mode, the whole desktop in full screen.
    virtual void ApplyFrame(WindowRecord& main, FrameMode mode, const RECT& clientOnScreen) = 0;
    virtual void Resize(WindowRecord& main, int width, int height) = 0;
    virtual void Show(WindowRecord& main, int command) = 0;
    virtual void Raise(WindowRecord& main) = 0;
    virtual bool HasFocus(const WindowRecord& main) = 0;
    // The native window's drawable area in screen pixels, and its outer rectangle.
    virtual RECT NativeClientArea(const WindowRecord& main) = 0;
    virtual RECT NativeOuterRect(const WindowRecord& main) = 0;
    virtual void* NativeHandle(const WindowRecord& main) = 0;

    // Moves pending events into the window system's own state and reports them to the core.
    virtual void Pump() = 0;
    // Blocks until an event may be waiting (window system or dialog toolkit) or the time ran out.
    virtual void Wait(u32 timeoutMs) = 0;
    virtual bool IsKeyDown(int virtualKey) = 0;
    virtual u32 MouseButtons() = 0;  // bit 0 left, 1 right, 2 middle
    virtual POINT CursorPos() = 0;
    virtual void WarpCursor(POINT screen) = 0;
    virtual void DesktopSize(int* width, int* height) = 0;
    virtual std::vector<DisplayMode> DisplayModes() = 0;
};

struct FileChoice {
    std::string filterName;             // Shift-JIS
    std::vector<std::string> patterns;  // "*.BMP", matched without case
    std::string initialDir;
    std::string title;
};

class DialogToolkit {
public:
    virtual ~DialogToolkit() = default;
    // Pixels per 4 horizontal and 8 vertical dialog units of the font.
    virtual void BaseUnits(const std::string& face, int pointSize, int* x, int* y) = 0;
    // The control records exist and are placed; the toolkit makes what shows them.
    virtual bool CreateDialog(WindowRecord& dialog) = 0;
    virtual void DestroyDialog(WindowRecord& dialog) = 0;
    virtual void ShowDialog(WindowRecord& dialog, bool show) = 0;
    virtual void PresentDialog(WindowRecord& dialog) = 0;
    virtual void SetCaption(WindowRecord& dialog) = 0;
    enum class Change {
        Text,
        Check,
        Items,
        Selection,
        Enabled,
        Picture
    };
    virtual void SyncControl(WindowRecord& control, Change change) = 0;
    virtual RECT ScreenRect(const WindowRecord& dialogOrControl) = 0;
    virtual void Focus(WindowRecord& dialogOrControl) = 0;
    // The control (or dialog) with the keyboard focus in the active dialog window, if any.
    virtual HWND FocusedWindow() = 0;
    virtual bool IsKeyDown(int virtualKey) = 0;
    virtual void Pump() = 0;
    // Blocks until a toolkit event may be waiting or the time ran out (used without a window system).
    virtual void Wait(u32 timeoutMs) = 0;
    // Runs the chooser to its end. 1 with a UTF-8 path, 0 when cancelled.
    virtual int ChooseFile(const WindowRecord* owner, const FileChoice& choice, std::string* utf8Path) = 0;
};

// Installs backends (the layer keeps them until it is reset); null restores the real ones,
// made at first use.
void InstallBackends(std::unique_ptr<WindowSystem> system, std::unique_ptr<DialogToolkit> toolkit);
// Destroys every window without messages and forgets the queue, timers, focus and backends.
void ResetWindowLayer();

}  // namespace plat::win
