// Drives the built program under Xvfb like a person: finds its windows, reads the screen,
// clicks and closes. Shared by the end-to-end tests of the whole program.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/platform/win/display_helpers.h"

// Last: its macros clash with the test framework's names.
#include <X11/Xlib.h>

namespace programtest {

using namespace std::chrono_literals;
using wintest::RunOutput;
using wintest::Screenshot;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

inline Geometry WindowGeometry(const std::string& id)
{
    Geometry g;
    std::istringstream in(RunOutput("xdotool getwindowgeometry --shell " + id + " 2>/dev/null"));
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X")
            g.x = value;
        else if (key == "Y")
            g.y = value;
        else if (key == "WIDTH")
            g.width = value;
        else if (key == "HEIGHT")
            g.height = value;
    }
    return g;
}

// The program's mapped top-level windows of a real size (the toolkits' helper windows are tiny).
// By class: a name search misses the SDL window's Japanese title.
inline std::set<std::string> VisibleProgramWindows()
{
    std::set<std::string> ids;
    std::istringstream in(RunOutput("xdotool search --onlyvisible --classname '^aldervale$' 2>/dev/null"));
    for (std::string id; in >> id;)
        if (WindowGeometry(id).width >= 300)
            ids.insert(id);
    return ids;
}

// How many different colours the screenshot shows inside the rectangle (a drawn window has many).
inline size_t ColoursIn(const Screenshot& shot, const Geometry& g)
{
    std::set<unsigned> colours;
    for (int y = std::max(g.y, 0); y < std::min(g.y + g.height, shot.height); ++y)
        for (int x = std::max(g.x, 0); x < std::min(g.x + g.width, shot.width); ++x) {
            const unsigned char* p = shot.At(x, y);
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    return colours.size();
}

// A point of the 800 x 600 layout in screen pixels of the window (the layout is scaled by
// height and centred on wide windows).
struct ScreenPoint {
    int x, y;
};
inline ScreenPoint LayoutPoint(const Geometry& g, double x, double y)
{
    const double scale = g.height / 600.0;
    const double shift = static_cast<double>(g.height) / g.width < 0.65 ? g.width * 66.5 / 800.0 : 0.0;
    return {g.x + static_cast<int>(x * scale + shift), g.y + static_cast<int>(y * scale)};
}

// Presses and releases the left button at a layout point, slowly enough for a frame loop
// to see the button down.
inline void PressAt(const Geometry& g, double x, double y)
{
    const ScreenPoint p = LayoutPoint(g, x, y);
    std::system(("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) +
                 " sleep 0.3 mousedown 1 sleep 0.3 mouseup 1")
                    .c_str());
}

// The quit prompt's yes button (layout 250..340 x 280..332).
inline void ClickPromptYes(const Geometry& g) { PressAt(g, 295, 306); }

// What a window manager's close box does: WM_DELETE_WINDOW through WM_PROTOCOLS.
inline void PressCloseBox(const std::string& id)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(std::stoul(id));
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, e.xclient.window, False, NoEventMask, &e);
    XFlush(display);
    XCloseDisplay(display);
}

// The program started beside build/Game, killed at the end of the test if still running. Each
// test gives it a runtime folder of its own: a copy running elsewhere on the machine holds the
// usual single-instance lock, and a second copy ends at once without a word.
class ProgramTest : public ::testing::Test {
protected:
    ProgramTest()
    {
        char runtime[] = "/tmp/aldervale-e2e-XXXXXX";
        if (mkdtemp(runtime))
            runtime_ = runtime;
    }
    ~ProgramTest() override
    {
        std::error_code ignored;
        if (!runtime_.empty())
            std::filesystem::remove_all(runtime_, ignored);
    }
    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    void Start()
    {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
            if (chdir(ALDERVALE_BUILD_DIR) == 0)
                execl(ALDERVALE_PROGRAM, "aldervale", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // True once the program has ended; its exit code in *code (-1 when a signal ended it, whose
    // number is then in signal_).
    bool Ended(int* code)
    {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_)
            return false;
        pid_ = -1;
        *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return true;
    }
    // Waits for the setup dialog and returns its window id; empty (and a failure saying how the
    // program ended) when none came.
    std::string WaitForSetupDialog()
    {
        int code = 0;
        for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
            if (Ended(&code)) {
                ADD_FAILURE() << "the program ended before its setup dialog: "
                              << (signal_ ? "signal " + std::to_string(signal_) : "exit code " + std::to_string(code));
                return {};
            }
            auto ids = VisibleProgramWindows();
            if (!ids.empty())
                return *ids.begin();
            std::this_thread::sleep_for(200ms);
        }
        ADD_FAILURE() << "no setup dialog within a minute";
        return {};
    }
    // Clicks OK in the dialog and returns the main window that follows; empty when none came.
    std::string PressOkAndWaitForMainWindow(const std::string& dialog)
    {
        // OK sits at (7, 242) with 50 x 14 dialog units in a 307 x 263 dialog.
        const Geometry g = WindowGeometry(dialog);
        const int okX = g.x + 32 * g.width / 307, okY = g.y + 249 * g.height / 263;
        std::system(("xdotool mousemove " + std::to_string(okX) + " " + std::to_string(okY) + " click 1").c_str());
        int code = 0;
        for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
            if (Ended(&code))
                return {};
            for (const std::string& id : VisibleProgramWindows())
                if (id != dialog && WindowGeometry(id).width >= 640)
                    return id;
            std::this_thread::sleep_for(200ms);
        }
        return {};
    }
    // Answers the quit prompt with yes until the program ends; false when it does not.
    bool AnswerQuitYes(const std::string& main, int* code)
    {
        for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(1s);
            if (Ended(code))
                return true;
            ClickPromptYes(WindowGeometry(main));
        }
        return false;
    }

    pid_t pid_ = -1;
    int signal_ = 0;
    std::string runtime_;
};

}  // namespace programtest
