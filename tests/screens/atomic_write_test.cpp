// The settings file, save slots, thumbnails and already-read files under a kill: a child
// process rewrites them in turn with ever new contents and is killed (SIGKILL) at many
// moments; each file is then whole, either one of the versions written or the one before.
// The temporary files a killed writer leaves are removed by the next write. A folder that
// cannot be written leaves the old file and says why on stderr.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/files.h"
#include "core/game_state.h"
#include "core/settings.h"
#include "scenario/read_bits.h"
#include "scenario/scenario_state.h"
#include "screens/save_files.h"
#include "tests/core/temp_folder.h"

namespace {

struct Target {
    const char* name;
    std::string file;  // below the folder
    size_t size;
};

const Target TARGETS[] = {
    {"settings", "save/save0.sav", SYSTEM_BLOCK_SIZE},
    {"save slot", "save/save3.sav", GAME_STATE_SIZE},
    {"thumbnail", "save/save3.img", THUMBNAIL_FILE_SIZE},
    {"already-read file", "TEXT/Story.log", READ_BITS_BYTES},
};

std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Version v of every file: its size, each byte v (the settings and the save slot carry
// their records with every byte v, so they go through the game's own writers).
[[noreturn]] void WriteForEver()
{
    ScenarioState state{};
    std::vector<u8> thumbnail(THUMBNAIL_FILE_SIZE);
    const i32 messageLines = READ_BITS_BYTES * 8;
    for (u32 v = 1;; v = v % 250 + 1) {
        std::memset(&g_SystemBlock, static_cast<int>(v), sizeof g_SystemBlock);
        std::memset(&g_GameState, static_cast<int>(v), sizeof g_GameState);
        SaveGameFile(state, "save\\save3.sav");  // the slot, then the settings
        std::fill(thumbnail.begin(), thumbnail.end(), static_cast<u8>(v));
        WriteWholeFile("save\\save3.img", thumbnail.data(), THUMBNAIL_FILE_SIZE);
        SaveReadLog("TEXT\\Story.txt", messageLines);
    }
}

// One byte repeated over the expected size; 0 when the file is anything else.
int WholeVersion(const std::string& bytes, size_t size)
{
    if (bytes.size() != size || bytes.empty())
        return 0;
    for (char c : bytes)
        if (c != bytes[0])
            return 0;
    return static_cast<u8>(bytes[0]);
}

}  // namespace

TEST(AtomicWrites, AKillAtAnyMomentLeavesEachFileWhole)
{
    TempFolder folder;
    folder.MakeFolder("save");
    folder.MakeFolder("TEXT");
    // The first versions, all bytes 255, before any kill.
    for (const Target& t : TARGETS)
        folder.Put(t.file, std::string(t.size, '\xFF'));

    int kills = 0, changed = 0;
    for (int round = 0; round < 150; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            WriteForEver();
        // Moments spread over the first 15 ms of writing, some at once.
        std::this_thread::sleep_for(std::chrono::microseconds((round * 97) % 15000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ++kills;
        for (const Target& t : TARGETS) {
            const std::string bytes = Slurp(std::filesystem::path(folder.path) / t.file);
            const int version = WholeVersion(bytes, t.size);
            ASSERT_NE(version, 0) << t.name << " after kill " << round << ": " << bytes.size() << " bytes";
            changed += version != 255;
        }
    }
    EXPECT_EQ(kills, 150);
    EXPECT_GT(changed, 0);  // the kills did come while files were being rewritten

    // The temporary files the killed writers left go with the next write of each file.
    ScenarioState state{};
    SaveGameFile(state, "save\\save3.sav");
    const std::string thumbnail(THUMBNAIL_FILE_SIZE, '\x01');
    WriteWholeFile("save\\save3.img", thumbnail.data(), THUMBNAIL_FILE_SIZE);
    SaveReadLog("TEXT\\Story.txt", READ_BITS_BYTES * 8);
    for (const char* sub : {"save", "TEXT"})
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder.path) / sub))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

namespace {

// Runs the save in a child with these limits; its stderr comes back.
std::string SaveInChild(bool readOnly, bool full)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "";
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        if (readOnly && getuid() == 0) {
            // The super-user writes anywhere: the save is made as nobody.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
        }
        if (full) {
            // A disk full after a few hundred bytes: the write fails (the signal that would
            // end the process is ignored, as a full disk sends none).
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{300, 300};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        ScenarioState state{};
        std::memset(&g_GameState, 0x44, sizeof g_GameState);
        std::memset(&g_SystemBlock, 0x44, sizeof g_SystemBlock);
        const int saved = SaveGameFile(state, "save\\save3.sav");
        _exit(saved == 0 ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save was reported written";
    return text;
}

}  // namespace

TEST(AtomicWrites, AReadOnlyOrFullSaveFolderKeepsTheOldFilesAndSaysWhy)
{
    struct Case {
        const char* name;
        bool readOnly, full;
        const char* reason;
    } cases[] = {
        {"read-only folder", true, false, "Permission denied"},
        {"full disk", false, true, "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.MakeFolder("save");
        folder.Put("save/save3.sav", std::string(GAME_STATE_SIZE, 'o'));
        folder.Put("save/save0.sav", std::string(SYSTEM_BLOCK_SIZE, 's'));
        const std::filesystem::path save = std::filesystem::path(folder.path) / "save";
        if (c.readOnly) {
            std::filesystem::permissions(save,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                             std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
            std::filesystem::permissions(folder.path, std::filesystem::perms::all);
        }
        const std::string said = SaveInChild(c.readOnly, c.full);
        std::filesystem::permissions(save, std::filesystem::perms::all);

        EXPECT_NE(said.find("Could not save"), std::string::npos) << said;
        EXPECT_NE(said.find("save3.sav"), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(Slurp(save / "save3.sav"), std::string(GAME_STATE_SIZE, 'o'));
        EXPECT_EQ(Slurp(save / "save0.sav"), std::string(SYSTEM_BLOCK_SIZE, 's'));
        // No half-written temporary is left beside them.
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(save))
            ++files;
        EXPECT_EQ(files, 2);
    }
}
