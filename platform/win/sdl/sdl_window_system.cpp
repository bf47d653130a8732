// The window system on SDL2: one SDL window is the main window; its decoration and full-screen
// state are the engine's frame dialogs. Waiting runs through GLib's main loop with SDL's X
// connection added, so that GTK dialogs and the SDL window wake the same wait.
#include "platform/text/cp932.h"
#include "platform/win/main_loop_wait.h"
#include "platform/win/window_core.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <glib-unix.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace plat::win {
namespace {

std::string Utf8(const std::string& sjis)
{
    std::string out;
    Cp932ToUtf8(sjis, &out);  // a damaged title still shows, with marks in place of bad bytes
    return out;
}

SDL_Scancode ScancodeOfKey(SDL_Keycode key) { return SDL_GetScancodeFromKey(key); }

// The scancodes that make up one virtual key; letters and digits follow the keyboard layout.
bool AnyHeld(const Uint8* state, std::initializer_list<SDL_Scancode> codes)
{
    for (SDL_Scancode c : codes) {
        if (c != SDL_SCANCODE_UNKNOWN && state[c])
            return true;
    }
    return false;
}

bool VirtualKeyHeld(const Uint8* state, int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return AnyHeld(state, {ScancodeOfKey(static_cast<SDL_Keycode>(std::tolower(vk)))});
    if (vk >= '0' && vk <= '9')
        return AnyHeld(state, {ScancodeOfKey(static_cast<SDL_Keycode>(vk))});
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        static const SDL_Scancode pad[10] = {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3,
                                             SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7,
                                             SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9};
        return AnyHeld(state, {pad[vk - VK_NUMPAD0]});
    }
    if (vk >= VK_F1 && vk <= VK_F12)
        return AnyHeld(state, {static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - VK_F1))});
    switch (vk) {
    case VK_TAB:
        return AnyHeld(state, {SDL_SCANCODE_TAB});
    case VK_RETURN:
        return AnyHeld(state, {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER});
    case VK_SHIFT:
        return AnyHeld(state, {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT});
    case VK_CONTROL:
        return AnyHeld(state, {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL});
    case VK_MENU:
        return AnyHeld(state, {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT});
    case VK_ESCAPE:
        return AnyHeld(state, {SDL_SCANCODE_ESCAPE});
    case VK_PRIOR:
        return AnyHeld(state, {SDL_SCANCODE_PAGEUP});
    case VK_NEXT:
        return AnyHeld(state, {SDL_SCANCODE_PAGEDOWN});
    case VK_END:
        return AnyHeld(state, {SDL_SCANCODE_END});
    case VK_HOME:
        return AnyHeld(state, {SDL_SCANCODE_HOME});
    case VK_LEFT:
        return AnyHeld(state, {SDL_SCANCODE_LEFT});
    case VK_UP:
        return AnyHeld(state, {SDL_SCANCODE_UP});
    case VK_RIGHT:
        return AnyHeld(state, {SDL_SCANCODE_RIGHT});
    case VK_DOWN:
        return AnyHeld(state, {SDL_SCANCODE_DOWN});
    case VK_DELETE:
        return AnyHeld(state, {SDL_SCANCODE_DELETE});
    case VK_LWIN:
        return AnyHeld(state, {SDL_SCANCODE_LGUI});
    case VK_RWIN:
        return AnyHeld(state, {SDL_SCANCODE_RGUI});
    case VK_ADD:
        return AnyHeld(state, {SDL_SCANCODE_KP_PLUS});
    case VK_SUBTRACT:
        return AnyHeld(state, {SDL_SCANCODE_KP_MINUS});
    case VK_LSHIFT:
        return AnyHeld(state, {SDL_SCANCODE_LSHIFT});
    case VK_RSHIFT:
        return AnyHeld(state, {SDL_SCANCODE_RSHIFT});
    case VK_LCONTROL:
        return AnyHeld(state, {SDL_SCANCODE_LCTRL});
    case VK_RCONTROL:
        return AnyHeld(state, {SDL_SCANCODE_RCTRL});
    case VK_LMENU:
        return AnyHeld(state, {SDL_SCANCODE_LALT});
    case VK_RMENU:
        return AnyHeld(state, {SDL_SCANCODE_RALT});
    default:
        return false;
    }
}

// Every virtual key that the scancode takes part in (a side key also makes its either-side key).
template <typename Report>
void ForEachVirtualKeyOf(SDL_Scancode code, Report report)
{
    static Uint8 only[SDL_NUM_SCANCODES];
    if (code <= SDL_SCANCODE_UNKNOWN || code >= SDL_NUM_SCANCODES)
        return;
    only[code] = 1;
    for (int vk = 1; vk < 0xFF; ++vk) {
        if (VirtualKeyHeld(only, vk))
            report(vk);
    }
    only[code] = 0;
}

u32 ButtonBit(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

gboolean NoteWake(gint, GIOCondition, gpointer) { return G_SOURCE_CONTINUE; }

class SdlWindowSystem : public WindowSystem {
public:
    ~SdlWindowSystem() override
    {
        if (window_)
            SDL_DestroyWindow(window_);
        RemoveWatch();
    }

    bool CreateNative(WindowRecord& main) override
    {
        if (window_)
            return false;
        std::string title = Utf8(main.text);
        Uint32 flags = SDL_WINDOW_HIDDEN;
        // The device draws with GL on this window; a system without GL still gets a window.
        window_ = SDL_CreateWindow(title.c_str(), 0, 0, 640, 480, flags | SDL_WINDOW_OPENGL);
        if (!window_)
            window_ = SDL_CreateWindow(title.c_str(), 0, 0, 640, 480, flags);
        if (!window_) {
            SetWindowSystemError(std::string("no window: ") + SDL_GetError());
            return false;
        }
        windowId_ = SDL_GetWindowID(window_);
        main.native = window_;
        AddWatch();
        return true;
    }

    void DestroyNative(WindowRecord& main) override
    {
        if (!window_ || main.native != window_)
            return;
        RemoveWatch();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        windowId_ = 0;
        main.native = nullptr;
    }

    void SetTitle(WindowRecord&, const std::string& sjis) override
    {
        if (window_)
            SDL_SetWindowTitle(window_, Utf8(sjis).c_str());
    }

    void ApplyFrame(WindowRecord&, FrameMode mode, const RECT& r) override
    {
        if (!window_)
            return;
        if (mode == FRAME_FULLSCREEN) {
            // A desktop-sized window, not a display mode change: the desktop keeps its mode.
            // SDL's desktop full screen only asks the window manager; without one the X
            // window would keep its old size while SDL reports the desktop's. So the window
            // is put over the desktop first, and the request follows for a manager that
            // stacks and decorates.
            SDL_SetWindowFullscreen(window_, 0);
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowSize(window_, std::max(1, r.right - r.left), std::max(1, r.bottom - r.top));
            SDL_SetWindowPosition(window_, r.left, r.top);
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowResizable(window_, SDL_FALSE);
        SDL_SetWindowSize(window_, std::max(1, r.right - r.left), std::max(1, r.bottom - r.top));
        SDL_SetWindowPosition(window_, r.left, r.top);
    }

    void Resize(WindowRecord&, int width, int height) override
    {
        if (window_)
            SDL_SetWindowSize(window_, width, height);
    }

    void Show(WindowRecord&, int command) override
    {
        if (!window_)
            return;
        switch (command) {
        case SW_HIDE:
            SDL_HideWindow(window_);
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            SDL_ShowWindow(window_);
            SDL_MinimizeWindow(window_);
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            SDL_ShowWindow(window_);
            SDL_RestoreWindow(window_);
            break;
        default:
            SDL_ShowWindow(window_);
            break;
        }
    }

    void Raise(WindowRecord&) override
    {
        if (!window_)
            return;
        SDL_RaiseWindow(window_);
        // Without a window manager raising does not move the keyboard; asking for it does.
        SDL_SetWindowInputFocus(window_);
    }

    bool HasFocus(const WindowRecord&) override
    {
        return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }

    RECT NativeClientArea(const WindowRecord&) override
    {
        int x = 0, y = 0, w = 0, h = 0;
        if (window_) {
            SDL_GetWindowPosition(window_, &x, &y);
            SDL_GetWindowSize(window_, &w, &h);
        }
        return RECT{x, y, x + w, y + h};
    }

    RECT NativeOuterRect(const WindowRecord& main) override
    {
        RECT r = NativeClientArea(main);
        int top = 0, left = 0, bottom = 0, right = 0;
        if (window_ && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0)
            r = RECT{r.left - left, r.top - top, r.right + right, r.bottom + bottom};
        return r;
    }

    void* NativeHandle(const WindowRecord&) override { return window_; }

    void Pump() override
    {
        // Reading the X connection costs system calls, and a frame asks for key states
        // dozens of times: it is read at most once a millisecond (and after every wait).
        // The events SDL already holds are taken every time.
        const Uint64 now = SDL_GetTicks64();
        if (now != lastRead_) {
            lastRead_ = now;
            SDL_PumpEvents();
        }
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            switch (e.type) {
            case SDL_WINDOWEVENT:
                if (e.window.windowID != windowId_)
                    break;
                if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    ReportCloseBox();
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    ReportFocusLost();
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.windowID == windowId_)
                    ReportMouseOverMain();
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat)
                    ForEachVirtualKeyOf(e.key.keysym.scancode, [](int vk) { ReportKeyPressed(vk); });
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.windowID == windowId_)
                    ReportButtonPressed(ButtonBit(e.button.button));
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.y != 0)
                    ReportWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
                break;
            default:
                break;
            }
        }
    }

    void Wait(u32 timeoutMs) override
    {
        // A window whose connection cannot be watched is looked at often instead.
        if (window_ && xWatch_ == 0)
            timeoutMs = std::min<u32>(timeoutMs, 10);
        WaitOnMainContext(timeoutMs);
        lastRead_ = ~Uint64{0};  // whatever woke the wait is read by the next pump
    }

    bool IsKeyDown(int vk) override { return VirtualKeyHeld(SDL_GetKeyboardState(nullptr), vk); }

    u32 MouseButtons() override
    {
        Uint32 state = 0;
        if (!QueryPointer(nullptr, &state))
            state = SDL_GetGlobalMouseState(nullptr, nullptr);
        u32 buttons = 0;
        if (state & SDL_BUTTON_LMASK)
            buttons |= 1;
        if (state & SDL_BUTTON_RMASK)
            buttons |= 2;
        if (state & SDL_BUTTON_MMASK)
            buttons |= 4;
        return buttons;
    }

    POINT CursorPos() override
    {
        POINT p{0, 0};
        if (!QueryPointer(&p, nullptr)) {
            int x = 0, y = 0;
            SDL_GetGlobalMouseState(&x, &y);
            p = POINT{x, y};
        }
        return p;
    }

    void WarpCursor(POINT p) override { SDL_WarpMouseGlobal(p.x, p.y); }

    void DesktopSize(int* width, int* height) override
    {
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            mode.w = mode.h = 0;
        *width = mode.w;
        *height = mode.h;
    }

    std::vector<DisplayMode> DisplayModes() override
    {
        std::vector<DisplayMode> modes;
        int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(0, i, &mode) == 0)
                modes.push_back(DisplayMode{mode.w, mode.h, mode.refresh_rate});
        }
        return modes;
    }

private:
    void AddWatch()
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11)
            return;
        display_ = info.info.x11.display;
        xWatch_ = g_unix_fd_add(ConnectionNumber(display_), G_IO_IN, NoteWake, nullptr);
    }

    void RemoveWatch()
    {
        if (xWatch_)
            g_source_remove(xWatch_);
        xWatch_ = 0;
        display_ = nullptr;
    }

    // The pointer as the X server has it now, in SDL's button bits. SDL's global mouse state
    // is a cache that a pointer moved without a button (XTEST, remote desktops) leaves stale.
    bool QueryPointer(POINT* at, Uint32* sdlButtons)
    {
        if (!display_)
            return false;
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &x, &y, &mask))
            return false;
        if (at)
            *at = POINT{rootX, rootY};
        if (sdlButtons) {
            *sdlButtons = ((mask & Button1Mask) ? SDL_BUTTON_LMASK : 0) |
                          ((mask & Button2Mask) ? SDL_BUTTON_MMASK : 0) | ((mask & Button3Mask) ? SDL_BUTTON_RMASK : 0);
        }
        return true;
    }

    SDL_Window* window_ = nullptr;
    Uint32 windowId_ = 0;
    guint xWatch_ = 0;
    Uint64 lastRead_ = ~Uint64{0};  // SDL's millisecond tick of the last read of the connection
    Display* display_ = nullptr;
};

}  // namespace

std::unique_ptr<WindowSystem> MakeSdlWindowSystem()
{
    // The engine reacts to focus loss itself (it leaves full screen and minimises).
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Closing is the engine's decision: the close box is only a request.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Initialised once for the life of the process: shutting SDL's video down and starting it
    // again can find the X display unavailable for a moment.
    static const std::string failure = [] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return std::string("no display: ") + SDL_GetError();
        // Without a reachable display SDL falls back to drivers that show nothing; only a
        // user who names such a driver gets one.
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string name = driver ? driver : "";
        if ((name == "offscreen" || name == "dummy" || name == "evdev") && !std::getenv("SDL_VIDEODRIVER")) {
            const char* display = std::getenv("DISPLAY");
            if (display && *display)
                return std::string("no display: cannot open the X display \"") + display + "\"";
            return std::string("no display: DISPLAY is not set");
        }
        return std::string();
    }();
    if (!failure.empty()) {
        SetWindowSystemError(failure);
        return nullptr;
    }
    return std::make_unique<SdlWindowSystem>();
}

}  // namespace plat::win
