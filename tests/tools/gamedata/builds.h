// The data builder run into two fresh folders, once for the whole suite (it is one CTest
// test), and the files it wrote read as the program reads them.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/memory.h"
#include "platform/fs/fs.h"

namespace gamedata_test {

namespace fs = std::filesystem;

// Two builds, made once for the whole program (the suite is one CTest test).
struct Builds {
    fs::path root, first, second;
    int status[2] = {-1, -1};

    Builds()
    {
        std::string pattern = (fs::temp_directory_path() / "gamedata-XXXXXX").string();
        root = mkdtemp(pattern.data());
        first = root / "a" / "Game";
        second = root / "b" / "Game";
        auto run = [](const fs::path& dir) {
            std::string command = std::string("'") + GAMEDATA_EXE + "' '" + dir.string() + "' --data '" + SOURCE_DATA +
                                  "' --contact '" + dir.string() + "-contact.png'";
            return std::system(command.c_str());
        };
        auto a = std::async(std::launch::async, run, first);
        auto b = std::async(std::launch::async, run, second);
        status[0] = a.get();
        status[1] = b.get();
    }
    ~Builds()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

inline const Builds& Built()
{
    static Builds builds;
    return builds;
}

// Runs `body` with the first build's game folder as the current folder.
template <typename F>
void InGameFolder(F body)
{
    std::string previous = plat::GetCurrentDirectory();
    plat::SetCurrentDirectory(Built().first.c_str());
    body();
    plat::SetCurrentDirectory(previous.c_str());
}

// A file as the program reads it, with the game folder current: archive or loose, then
// unscrambled. Empty when LoadFile finds nothing.
inline std::vector<u8> Load(const std::string& path)
{
    std::vector<u8> bytes;
    InGameFolder([&] {
        u8* data = nullptr;
        u32 size = 0;
        if (LoadFile(path.c_str(), &data, &size)) {
            DescrambleData(data, size);
            bytes.assign(data, data + size);
            MemFree(data);
        }
    });
    return bytes;
}

}  // namespace gamedata_test
