// The built program where it cannot show anything: it says why on standard error and fails,
// instead of ending quietly as if the user had cancelled.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
        EXPECT_NE(o.output.find("aldervale: cannot open the main window"), std::string::npos) << c.name << ": " << o.output;
        EXPECT_NE(o.output.find(c.reason), std::string::npos) << c.name << ": " << o.output;
    }
}

}  // namespace
