// The built program where it cannot show anything: it says why on standard error and fails,
// instead of ending quietly as if the user had cancelled.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "appframe/program_driver.h"

namespace {

// Runs the built program where it cannot draw and checks that it exits non-zero with its reason on
// standard error. RunProgram starts it through a shell with a chosen environment and a fresh
// runtime folder, gathering the combined output into an Outcome; the first test uses it for an
// unset DISPLAY and for a display number with no server behind it. The second test starts its own
// Xvfb without GLX, clicks OK in the setup dialog and reads standard error from a log file once
// the program ends or is killed.
struct Outcome {
    int status = -1;
    std::string output;  // standard error (and output)
};

// status stays -1 when the folder or the pipe cannot be made; otherwise it is the shell's exit
// code, where 124 means timeout stopped the program after 60 seconds.
Outcome RunProgram(const std::string& environment)
{
    Outcome o;
    // A runtime folder of its own: a copy of the program running elsewhere holds the usual
    // instance lock, and a second instance ends silently.
    char runtime[] = "/tmp/aldervale-start-XXXXXX";
    if (!mkdtemp(runtime))
        return o;
    const std::string command = "cd '" ALDERVALE_BUILD_DIR "' && env " + environment +
                                " XDG_RUNTIME_DIR=" + std::string(runtime) + " timeout 60 '" ALDERVALE_PROGRAM "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return o;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p))
        o.output += buffer;
    const int raw = pclose(p);
    // A run ended by a signal is reported as -1, which the callers count as a failure.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::filesystem::remove_all(runtime);
    return o;
}

TEST(StartFailure, WithoutADisplayTheProgramSaysSoAndFails)
{
    struct Case {
        const char* name;
        const char* environment;
        const char* reason;
    } cases[] = {
        {"DISPLAY unset", "-u DISPLAY -u WAYLAND_DISPLAY", "DISPLAY is not set"},
        {"no server at DISPLAY", "-u WAYLAND_DISPLAY DISPLAY=:4093", "cannot open the X display \":4093\""},
    };
    for (const Case& c : cases) {
        const Outcome o = RunProgram(c.environment);
        EXPECT_NE(o.status, 0) << c.name;
        EXPECT_NE(o.status, 124) << c.name << ": still running after a minute";
        EXPECT_NE(o.output.find("aldervale: cannot open the main window"), std::string::npos) << c.name << ": " << o.output;
        EXPECT_NE(o.output.find(c.reason), std::string::npos) << c.name << ": " << o.output;
    }
}

// A display whose server has no GLX: the setup dialog (GTK) opens, but after OK no GL
// context can be made for the main window.
TEST(StartFailure, WithoutAGlContextForTheWindowTheProgramSaysSoAndFails)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t server = fork();
    if (server == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        // -displayfd makes Xvfb choose a free display number and write it to the pipe, so no fixed
        // number is needed; -extension GLX turns GLX off.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-extension", "GLX",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes its write end so that the read sees end of file if Xvfb exits without
    // writing.
    close(fds[1]);
    char number[16] = {};
    const ssize_t n = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    ASSERT_GT(n, 0) << "Xvfb did not start";
    // A trailing newline is dropped from the number read, so "5\n" gives ":5".
    const std::string display = ":" + std::string(number, std::strlen(number) - (number[n - 1] == '\n'));
    const std::string oldDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", display.c_str(), 1);

    char runtime[] = "/tmp/aldervale-start-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    const std::string log = std::string(runtime) + "/stderr";
    const pid_t program = fork();
    if (program == 0) {
        setenv("XDG_RUNTIME_DIR", runtime, 1);
        // Standard error goes to a file in the runtime folder so that it outlives the child and
        // can be read after the run; exit code 126 marks a failed redirect or directory change.
        if (!freopen(log.c_str(), "w", stderr) || chdir(ALDERVALE_BUILD_DIR) != 0)
            _exit(126);
        execl(ALDERVALE_PROGRAM, "aldervale", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    std::string dialog;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !ended && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ended = waitpid(program, &status, WNOHANG) == program;
        // Once a dialog has been found and clicked, the loop only polls for the program's end.
        if (ended || !dialog.empty())
            continue;
        dialog = programtest::RunOutput("xdotool search --onlyvisible --classname '^aldervale$' 2>/dev/null | head -1");
        if (dialog.empty())
            continue;
        // OK at (7, 242) in the 307 x 263 dialog units of a dialog without a window manager.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const programtest::Geometry d = programtest::WindowGeometry(dialog);
        std::system(("xdotool mousemove --sync " + std::to_string(d.x + 32 * d.width / 307) + " " +
                     std::to_string(d.y + 249 * d.height / 263) + " click 1")
                        .c_str());
    }
    // A program still running after a minute is killed so that the server and the folder can be
    // cleaned up; the assertions below then report it.
    if (!ended) {
        kill(program, SIGKILL);
        waitpid(program, &status, 0);
    }
    // DISPLAY is restored before any assertion can return, so later tests do not point at the
    // stopped server.
    setenv("DISPLAY", oldDisplay.c_str(), 1);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    std::ifstream in(log);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(runtime);

    EXPECT_FALSE(dialog.empty()) << "no setup dialog on the display without GLX";
    ASSERT_TRUE(ended) << "the program did not end after OK";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << output;
    EXPECT_NE(output.find("aldervale: cannot make the graphics device: no OpenGL 3.3 core context"), std::string::npos)
        << output;
}

}  // namespace
