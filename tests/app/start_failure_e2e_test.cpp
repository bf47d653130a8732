// The built program where it cannot show anything: it says why on standard error and fails,
// instead of ending quietly as if the user had cancelled.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status = -1;
    std::string output;  // standard error (and output)
};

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
        EXPECT_NE(o.output.find("aldervale: cannot open the main window"), std::string::npos)
            << c.name << ": " << o.output;
        EXPECT_NE(o.output.find(c.reason), std::string::npos) << c.name << ": " << o.output;
    }
}

// A display whose server has no GLX: the setup dialog (GTK) opens, but after OK no GL
// context can be made for the main window. The run, OK included, happens inside a private
// server without GLX.
TEST(StartFailure, WithoutAGlContextForTheWindowTheProgramSaysSoAndFails)
{
    char runtime[] = "/tmp/aldervale-start-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    const std::string dir = runtime;
    {
        // OK sits at (7, 242) in the 307 x 263 dialog units of the setup dialog.
        std::ofstream script(dir + "/run.sh");
        script << "cd '" ALDERVALE_BUILD_DIR "' || exit 1\n"
               << "XDG_RUNTIME_DIR='" << dir << "' '" ALDERVALE_PROGRAM "' 2>'" << dir << "/stderr' & p=$!\n"
               << "d=\n"
               << "for i in $(seq 200); do\n"
               << "  d=$(xdotool search --onlyvisible --classname '^aldervale$' 2>/dev/null | head -1)\n"
               << "  [ -n \"$d\" ] && break; kill -0 $p 2>/dev/null || break; sleep 0.3\n"
               << "done\n"
               << "echo \"dialog=$d\"\n"
               << "if [ -n \"$d\" ]; then\n"
               << "  sleep 1; eval $(xdotool getwindowgeometry --shell $d)\n"
               << "  xdotool mousemove --sync $((X + 32 * WIDTH / 307)) $((Y + 249 * HEIGHT / 263)) click 1\n"
               << "fi\n"
               << "for i in $(seq 200); do kill -0 $p 2>/dev/null || break; sleep 0.3; done\n"
               << "kill -9 $p 2>/dev/null; wait $p; echo \"status=$?\"\n";
    }
    const std::string command =
        "xvfb-run -a -s '-screen 0 1280x1024x24 -extension GLX -nolisten tcp' sh '" + dir + "/run.sh' 2>&1";
    std::string report;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p))
            report += buffer;
        pclose(p);
    }
    std::ifstream in(dir + "/stderr");
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);

    EXPECT_EQ(report.find("dialog=\n"), std::string::npos) << "no setup dialog on the display without GLX: " << report;
    const size_t at = report.find("status=");
    ASSERT_NE(at, std::string::npos) << report;
    const int status = std::atoi(report.c_str() + at + 7);
    EXPECT_NE(status, 0) << report << output;
    EXPECT_NE(status, 137) << "the program did not end after OK";
    EXPECT_NE(output.find("aldervale: cannot make the graphics device: no OpenGL 3.3 core context"), std::string::npos)
        << output;
}

}  // namespace
