// The questionnaire's address: the library's answers, substituted and encoded.
#include "app/questionnaire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/core/temp_folder.h"

#include "platform/sysinfo/sysinfo.h"

namespace {

// Points the global library path at a file for one test and sets it back to "" when the scope
// ends, so later tests do not inherit it.
struct LibraryPath {
    explicit LibraryPath(const char* path) { g_SystemInfoLibraryPath = path; }
    ~LibraryPath() { g_SystemInfoLibraryPath = ""; }
};

TEST(Questionnaire, MissingLibraryGivesTheFormWithoutQuery)
{
    LibraryPath path("/nonexistent/libaldervale_sysinfo.so");
    char query[QUESTIONNAIRE_QUERY_SIZE];
    // Filled with 'x' so that the test tells an empty string that was written from bytes left
    // untouched.
    std::memset(query, 'x', sizeof query);
    EXPECT_EQ(BuildQuestionnaireQuery(query), 1);
    EXPECT_STREQ(query, "");
    char url[4096];
    // Without a query the address is just the form host and path.
    ASSERT_TRUE(BuildQuestionnaireUrl(url, sizeof url));
    EXPECT_EQ(std::string(url), std::string(g_QuestionnaireFormHost) + QUESTIONNAIRE_FORM_PATH);
}

TEST(Questionnaire, AnswersAreSubstitutedAndEncoded)
{
    LibraryPath path(SYSINFO_LIBRARY_PATH);
    // The names hold spaces, parentheses, '@', '/', '&', '%' and the byte 0xE9.
    plat::RecordSystemDeviceNames("Mesa (LLVM 15.0) @ 256 bits/x&y", "Sound 100% \xE9");
    char query[QUESTIONNAIRE_QUERY_SIZE];
    BuildQuestionnaireQuery(query);
    const std::string q = query;
    EXPECT_EQ(q.rfind("?osName=", 0), 0u) << q;
    // Spaces and parentheses become '_' and the other bytes are percent-encoded: "Mesa (LLVM"
    // gives "Mesa__LLVM", '@' gives %40, '/' %2F, '&' %26, '%' %25 and 0xE9 %E9.
    EXPECT_NE(q.find("&graphic=Mesa__LLVM_15.0__%40_256_bits%2Fx%26y&sound=Sound_100%25_%E9"), std::string::npos) << q;
    EXPECT_EQ(q.find(' '), std::string::npos);
    EXPECT_EQ(q.find('('), std::string::npos);
    const size_t memory = q.find("&memory=");
    ASSERT_NE(memory, std::string::npos);
    // The memory answer ends in 'M' just before "&graphic=", and its number is positive.
    EXPECT_EQ(q.find("M&graphic="), q.find("&graphic=") - 1);
    EXPECT_GT(std::stoll(q.substr(memory + 8)), 0);
}

TEST(Questionnaire, LongAnswersAreCutAtTheBound)
{
    LibraryPath path(SYSINFO_LIBRARY_PATH);
    const std::string longName(1000, '&');  // 3,000 bytes once encoded
    plat::RecordSystemDeviceNames(longName.c_str(), longName.c_str());
    // 16 guard bytes past the bound are set to 0x55; a write beyond QUESTIONNAIRE_QUERY_SIZE would
    // change them, and the string with its terminator must fit inside.
    char query[QUESTIONNAIRE_QUERY_SIZE + 16];
    std::memset(query, 0x55, sizeof query);
    BuildQuestionnaireQuery(query);
    EXPECT_LT(std::strlen(query), QUESTIONNAIRE_QUERY_SIZE);
    for (size_t i = QUESTIONNAIRE_QUERY_SIZE; i < sizeof query; ++i)
        EXPECT_EQ(static_cast<u8>(query[i]), 0x55);
}

TEST(Questionnaire, GetAnswerIsClearedBeforeEachCall)
{
    // Answers only "CPU,Name" and writes nothing otherwise; the unary plus turns the lambda into a
    // plain function pointer.
    static auto fake = [](const char* q, char* answer) {
        if (std::strcmp(q, "CPU,Name") == 0)
            std::strcpy(answer, "cpu");
    };
    // Preloaded with "stale" so that a result not cleared before the call would show up as
    // "stale".
    std::strcpy(g_SystemInfoResult, "stale");
    EXPECT_STREQ(CallSystemInfoGet(+fake, "OS,Name"), "");
    EXPECT_STREQ(CallSystemInfoGet(+fake, "CPU,Name"), "cpu");
}

}  // namespace

namespace {

// Polls every 20 ms for up to 20 seconds and returns true as soon as done() holds.
bool WaitFor(const std::function<bool()>& done)
{
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         std::chrono::steady_clock::now() < until;) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// 'Z' for a zombie, 0 when the process is gone.
char ProcessState(pid_t pid)
{
    // The stat line is "pid (name) state ..."; the name may hold spaces or ')', so the state is
    // read two characters past the last ')'.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line) || line.rfind(')') == std::string::npos)
        return 0;
    return line[line.rfind(')') + 2];
}

// A browser that stays in the foreground: the stand-in opener on PATH keeps running until
// the test lets it go (or gives up after ten seconds).
TEST(Questionnaire, TheOpenerRunsOnWithoutHoldingTheProgramAndIsReaped)
{
    TempFolder folder;
    const std::string dir = folder.path;
    // The script writes its pid and first argument to started.tmp and then renames it, so the test
    // never reads half a file; it then waits up to 100 x 0.1 s for the release file.
    folder.Put("xdg-open", "#!/bin/sh\n"
                           "echo \"$$ $1\" > '" +
                               dir + "/started.tmp' && mv '" + dir + "/started.tmp' '" + dir +
                               "/started'\n"
                               "for i in $(seq 100); do [ -e '" +
                               dir + "/release' ] && exit 0; sleep 0.1; done\n");
    std::filesystem::permissions(folder.Linux("xdg-open"), std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The folder goes first on PATH so its xdg-open is found, and PATH is restored as soon as
    // OpenUrl returns.
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
    const bool started = OpenUrl("https://form.example/x?a=b c");
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(started);

    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(folder.Linux("started")); }));
    pid_t pid = 0;
    std::string url;
    {
        std::ifstream in(folder.Linux("started"));
        in >> pid;
        // Skips the blank after the pid; the rest of the line, space included, is the address as
        // one argument.
        std::getline(in >> std::ws, url);
    }
    EXPECT_EQ(url, "https://form.example/x?a=b c");
    ASSERT_GT(pid, 0);
    EXPECT_NE(ProcessState(pid), 0) << "OpenUrl waited for the opener to end";
    EXPECT_NE(ProcessState(pid), 'Z');

    folder.Put("release", "");
    // Once released the script exits; an exited child that is never reaped keeps its stat file
    // with state 'Z', so 0 means it was reaped.
    EXPECT_TRUE(WaitFor([&] { return ProcessState(pid) == 0; })) << "the ended opener is left a zombie";
}

}  // namespace
