/*
 * Checks the system-information shared library the way the program reaches it. Each test opens the
 * library with dlopen from SYSINFO_LIBRARY_DIR, looks up its query export by name, and closes it
 * in TearDown. Ask fills a buffer with guard bytes, runs one query, and requires a terminated
 * answer within kSystemInfoAnswerSize bytes, with nothing written beyond that. The tests cover OS,
 * CPU and memory answers, device names stored through RecordSystemDeviceNames, cutting of long
 * UTF-8 answers, and unknown or null queries.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/sysinfo/sysinfo.h"

namespace {

// The library as the program uses it: loaded by name from beside the program, asked through
// its export.
struct SystemInfoLibrary : ::testing::Test {
    void SetUp() override
    {
        const std::string path = std::string(SYSINFO_LIBRARY_DIR) + "/" + plat::kSystemInfoLibraryName;
        // RTLD_NOW resolves every symbol at load time, so an unresolved symbol fails here in
        // SetUp. RTLD_LOCAL keeps the library's symbols out of the global namespace.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        get = reinterpret_cast<plat::SystemInfoGetFn>(dlsym(handle, plat::kSystemInfoGetName));
        ASSERT_NE(get, nullptr);
    }
    void TearDown() override
    {
        // handle stays null when dlopen failed, and TearDown still runs after a failed ASSERT in
        // SetUp.
        if (handle)
            dlclose(handle);
    }
    // Asks into a buffer with guard bytes after the 1,024 the caller owns.
    std::string Ask(const char* query)
    {
        // The whole buffer is filled, answer area included, so an answer with no terminator shows
        // up as strnlen reaching kSystemInfoAnswerSize.
        std::memset(buffer, 'x', sizeof buffer);
        get(query, buffer);
        const size_t length = strnlen(buffer, plat::kSystemInfoAnswerSize);
        EXPECT_LT(length, plat::kSystemInfoAnswerSize) << query;
        for (size_t i = plat::kSystemInfoAnswerSize; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], 'x') << "written past the answer at " << i;
        return std::string(buffer, length);
    }

    void* handle = nullptr;
    plat::SystemInfoGetFn get = nullptr;
    // 64 guard bytes follow the part the callee may write.
    char buffer[plat::kSystemInfoAnswerSize + 64];
};

TEST_F(SystemInfoLibrary, DescribesThisMachine)
{
    EXPECT_FALSE(Ask("OS,Name").empty());
    EXPECT_EQ(Ask("OS,Name").find('"'), std::string::npos);
    EXPECT_FALSE(Ask("CPU,Name").empty());

    // The memory in bytes, read the way the questionnaire reads it, agrees with the kernel's
    // own count in kilobytes.
    const std::string memory = Ask("MEM,TotalMemory");
    ASSERT_FALSE(memory.empty());
    // Digits only, so the answer is a plain decimal count with no unit or separator.
    EXPECT_EQ(memory.find_first_not_of("0123456789"), std::string::npos) << memory;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long long kilobytes = 0;
    // Reads the first label and number of /proc/meminfo, which must be MemTotal: followed by a
    // count in kilobytes.
    meminfo >> key >> kilobytes;
    ASSERT_EQ(key, "MemTotal:");
    // Bytes equal kilobytes * 1024; 16384 kB, for example, must be answered as 16777216.
    EXPECT_EQ(std::strtoll(memory.c_str(), nullptr, 10), kilobytes * 1024);
}

TEST_F(SystemInfoLibrary, DevicesAreWhatTheProgramRecorded)
{
    plat::RecordSystemDeviceNames("llvmpipe (LLVM 15.0.6, 256 bits)", "OpenAL Soft");
    EXPECT_EQ(Ask("DISPLAY,Name,0"), "llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_EQ(Ask("SOUND,Name,0"), "OpenAL Soft");

    // A null display name must give an empty answer, and the newline in the sound name comes back
    // as a space.
    plat::RecordSystemDeviceNames(nullptr, "line\none");
    EXPECT_EQ(Ask("DISPLAY,Name,0"), "");
    EXPECT_EQ(Ask("SOUND,Name,0"), "line one");
}

TEST_F(SystemInfoLibrary, LongAnswersAreCutBetweenCharacters)
{
    // "é" is two bytes; 1,023 bytes would end inside one.
    std::string name = "a";
    // The name grows as "a" followed by two-byte pairs until it has 3001 bytes. Each pair starts
    // at an odd offset, so the pair at 1021 and 1022 ends exactly at the 1023-byte limit and
    // nothing needs to be dropped.
    while (name.size() < 3000)
        name += "\xC3\xA9";
    plat::RecordSystemDeviceNames(name.c_str(), "");
    const std::string answer = Ask("DISPLAY,Name,0");
    EXPECT_EQ(answer.size(), 1023u);
    EXPECT_EQ(answer, name.substr(0, 1023));

    // With "ab" in front, the pairs start at even offsets, so byte 1022 is the first half of a
    // pair. The answer stops before it, at 1022 bytes.
    name = "ab" + name.substr(1);
    plat::RecordSystemDeviceNames(name.c_str(), "");
    EXPECT_EQ(Ask("DISPLAY,Name,0"), name.substr(0, 1022));
}

TEST_F(SystemInfoLibrary, UnknownQueriesGiveNothing)
{
    // Queries must match exactly, case included, with no extra field, no other device index and no
    // trailing space.
    for (const char* query : {"", "OS", "os,name", "DISPLAY,Name,1", "MEM,TotalMemory "})
        EXPECT_EQ(Ask(query), "") << query;
    // A null query must give an empty answer. The call after it passes a null buffer and requires
    // only that the call returns.
    EXPECT_EQ(Ask(nullptr), "");
    get("OS,Name", nullptr);
}

}  // namespace
