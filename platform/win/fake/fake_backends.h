// Window system and dialog toolkit held in memory, for tests: keys, buttons, the cursor and
// the user's actions are injected; what the layer asked of the window is kept to be read.
#pragma once
#include "platform/win/backend.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace plat::fake {

class FakeWindowSystem : public win::WindowSystem {
public:
    // Injected state.
    std::set<int> keysDown;  // virtual-key codes; VK_CONTROL, VK_MENU, VK_SHIFT also read the sided ones
    u32 buttons = 0;
    POINT cursor{0, 0};
    int desktopWidth = 1280, desktopHeight = 1024;
    std::vector<DisplayMode> modes{{1280, 1024, 60}, {1024, 768, 60}, {800, 600, 60}, {640, 480, 60}};
    bool focused = true;
    bool failCreate = false;

    // What the layer asked for.
    bool created = false;
    bool shown = false;
    bool minimized = false;
    int frameMode = -1;
    RECT place{};  // the client area on screen
    std::string title;
    int raiseCount = 0;
    int waitCount = 0;

    // Events the next pump delivers.
    void InjectCloseBox();
    void InjectMouseMove(POINT screen);
    void InjectWheel(int steps);
    // Pressed and released again before the next pump (a tap): the held state stays as it is.
    void InjectKeyTap(int virtualKey);
    void InjectButtonTap(u32 button);
    void InjectFocusLoss();

    bool CreateNative(win::WindowRecord& main) override;
    void DestroyNative(win::WindowRecord& main) override;
    void SetTitle(win::WindowRecord& main, const std::string& sjis) override;
    void ApplyFrame(win::WindowRecord& main, FrameMode mode, const RECT& clientOnScreen) override;
    void Resize(win::WindowRecord& main, int width, int height) override;
    void Show(win::WindowRecord& main, int command) override;
    void Raise(win::WindowRecord& main) override;
    bool HasFocus(const win::WindowRecord& main) override;
    RECT NativeClientArea(const win::WindowRecord& main) override;
    RECT NativeOuterRect(const win::WindowRecord& main) override;
    void* NativeHandle(const win::WindowRecord& main) override;
    void Pump() override;
    void Wait(u32 timeoutMs) override;
    bool IsKeyDown(int virtualKey) override;
    u32 MouseButtons() override;
    POINT CursorPos() override;
    void WarpCursor(POINT screen) override;
    void DesktopSize(int* width, int* height) override;
    std::vector<DisplayMode> DisplayModes() override;

private:
    std::vector<std::function<void()>> pending_;
};

class FakeToolkit : public win::DialogToolkit {
public:
    std::set<int> keysDown;
    bool active = true;            // a dialog window has the keyboard focus
    POINT dialogOrigin{100, 100};  // screen place of every dialog's client area
    bool failCreate = false;
    // The file chooser's answer and what it was asked.
    int chooseResult = 0;
    std::string chosenUtf8;
    win::FileChoice lastChoice;
    int chooseCount = 0;
    int waitCount = 0;

    void BaseUnits(const std::string& face, int pointSize, int* x, int* y) override;
    bool CreateDialog(win::WindowRecord& dialog) override;
    void DestroyDialog(win::WindowRecord& dialog) override;
    void ShowDialog(win::WindowRecord& dialog, bool show) override;
    void PresentDialog(win::WindowRecord& dialog) override;
    void SetCaption(win::WindowRecord& dialog) override;
    void SyncControl(win::WindowRecord& control, Change change) override;
    RECT ScreenRect(const win::WindowRecord& dialogOrControl) override;
    void Focus(win::WindowRecord& dialogOrControl) override;
    HWND FocusedWindow() override;
    bool IsKeyDown(int virtualKey) override;
    void Pump() override;
    void Wait(u32 timeoutMs) override;
    int ChooseFile(const win::WindowRecord* owner, const win::FileChoice& choice, std::string* utf8Path) override;

private:
    HWND focused_ = nullptr;
};

struct FakeBackends {
    FakeWindowSystem* system;
    FakeToolkit* toolkit;
};
// Resets the layer and installs a fresh pair of fakes (owned by the layer).
FakeBackends InstallFakeBackends();

// The user's actions in a dialog, as the toolkit reports them.
void Click(HWND control);
void Select(HWND control, int index);
void TypeText(HWND comboBox, const std::string& sjis);
void CloseDialog(HWND dialog);
// A key pressed in a dialog window while `target` has the focus (held until released).
void PressDialogKey(HWND target, int virtualKey);
void ReleaseDialogKey(int virtualKey);
// What a Picture control was last painted with; null for other windows.
const win::PicturePaint* PictureOf(HWND control);

}  // namespace plat::fake
