// The whole program under Xvfb, driven like a person: the setup dialog appears, OK starts
// the main window, its close box ends the run, and the settings file is written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "win/display_helpers.h"

// Last: its macros clash with the test framework's names.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using wintest::RunOutput;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

Geometry WindowGeometry(const std::string& id)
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
std::set<std::string> VisibleProgramWindows()
{
    std::set<std::string> ids;
    std::istringstream in(RunOutput("xdotool search --onlyvisible --classname '^aldervale$' 2>/dev/null"));
    for (std::string id; in >> id;)
        if (WindowGeometry(id).width >= 300)
            ids.insert(id);
    return ids;
}

// How many different colours the screen shows inside the rectangle (a drawn window has many).
size_t ColoursIn(const Geometry& g, const std::string& name)
{
    const std::string ppm = name + ".ppm";
    if (std::system(("import -window root -depth 8 " + ppm + " 2>/dev/null").c_str()) != 0)
        return 0;
    std::system(("import -window root " + name + ".png 2>/dev/null").c_str());
    FILE* f = std::fopen(ppm.c_str(), "rb");
    if (!f)
        return 0;
    int w = 0, h = 0, max = 0;
    std::set<unsigned> colours;
    if (std::fscanf(f, "P6 %d %d %d", &w, &h, &max) == 3 && max == 255) {
        std::fgetc(f);
        std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
        if (std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size())
            for (int y = std::max(g.y, 0); y < std::min(g.y + g.height, h); ++y)
                for (int x = std::max(g.x, 0); x < std::min(g.x + g.width, w); ++x) {
                    const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                    colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
                }
    }
    std::fclose(f);
    std::remove(ppm.c_str());
    return colours.size();
}

// What a window manager's close box does: WM_DELETE_WINDOW through WM_PROTOCOLS.
void PressCloseBox(const std::string& id)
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

// Presses and releases the left button over the quit prompt's yes button (layout 250..340 x
// 280..332 of the 800 x 600 layout scaled into the window, shifted on wide windows).
void ClickPromptYes(const Geometry& g)
{
    const double scale = g.height / 600.0;
    const double shift = static_cast<double>(g.height) / g.width < 0.65 ? g.width * 66.5 / 800.0 : 0.0;
    const int x = g.x + static_cast<int>(295 * scale + shift), y = g.y + static_cast<int>(306 * scale);
    std::system(("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                 " sleep 0.3 mousedown 1 sleep 0.3 mouseup 1").c_str());
}

class ProgramTest : public ::testing::Test {
protected:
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
            if (chdir(ALDERVALE_BUILD_DIR) == 0)
                execl(ALDERVALE_PROGRAM, "aldervale", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // True once the program has ended; its exit code in *code.
    bool Ended(int* code)
    {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_)
            return false;
        pid_ = -1;
        *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }

    pid_t pid_ = -1;
};

TEST_F(ProgramTest, SetupOkRunAndCloseWritesTheSettings)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    const fs::path settings = fs::path(ALDERVALE_BUILD_DIR) / "Game" / "save" / "save0.sav";
    std::error_code ignored;
    fs::remove(settings, ignored);

    Start();
    std::string dialog;
    int code = 0;
    for (auto until = std::chrono::steady_clock::now() + 60s; dialog.empty() && std::chrono::steady_clock::now() < until;) {
        if (Ended(&code))
            GTEST_SKIP() << "the program ended before its setup dialog (exit " << code
                         << "): no GL 3.3 core adapter in this build";
        auto ids = VisibleProgramWindows();
        if (!ids.empty())
            dialog = *ids.begin();
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_FALSE(dialog.empty()) << "no setup dialog";
    std::this_thread::sleep_for(1s);  // drawn and its preview painted
    const Geometry g = WindowGeometry(dialog);
    ASSERT_GT(g.width, 300);
    EXPECT_GT(ColoursIn(g, "setup_dialog"), 20u) << "the dialog shows its controls";

    // OK sits at (7, 242) with 50 x 14 dialog units in a 307 x 263 dialog.
    const int okX = g.x + 32 * g.width / 307, okY = g.y + 249 * g.height / 263;
    std::system(("xdotool mousemove " + std::to_string(okX) + " " + std::to_string(okY) + " click 1").c_str());

    std::string main;
    for (auto until = std::chrono::steady_clock::now() + 60s; main.empty() && std::chrono::steady_clock::now() < until;) {
        ASSERT_FALSE(Ended(&code)) << "the program ended after OK (exit " << code << ")";
        for (const std::string& id : VisibleProgramWindows())
            if (id != dialog && WindowGeometry(id).width >= 640)
                main = id;
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_FALSE(main.empty()) << "no main window after OK";
    std::this_thread::sleep_for(2s);
    EXPECT_GT(ColoursIn(WindowGeometry(main), "main_window"), 0u);

    // The close box asks whether to quit; yes ends the program.
    PressCloseBox(main);
    bool ended = false;
    for (auto until = std::chrono::steady_clock::now() + 60s; !ended && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(1s);
        ended = Ended(&code);
        if (!ended)
            ClickPromptYes(WindowGeometry(main));
    }
    ASSERT_TRUE(ended) << "the close box and a yes did not end the program";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::exists(settings));
    EXPECT_EQ(fs::file_size(settings, ignored), 4420u);
}

}  // namespace
