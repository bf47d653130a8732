// A fresh folder made current for the file layer, removed with its contents afterwards.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/types.h"

// Construction creates the folder and makes it current; destruction restores the previous current
// folder and deletes the tree, so one instance's lifetime bounds a test.
struct TempFolder {
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "aldervale-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in the pattern's own buffer, so on success the pattern is
        // the new folder's name; on failure path stays empty.
        path = mkdtemp(pattern.data()) ? pattern : std::string();
        // Captured before the change so that the destructor can go back to it.
        previous = plat::GetCurrentDirectory();
        plat::SetCurrentDirectory(path.c_str());
    }
    ~TempFolder()
    {
        // Restored first, so the process no longer sits inside the folder when it is removed.
        plat::SetCurrentDirectory(previous.c_str());
        // With an error_code, remove_all reports failure there instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    // Writes a file at a Linux path below the folder, making its folders.
    void Put(const std::string& relative, const std::vector<u8>& bytes) const
    {
        std::filesystem::path file = std::filesystem::path(path) / relative;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete when
        // Put returns.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Put(const std::string& relative, const std::string& text) const
    {
        Put(relative, std::vector<u8>(text.begin(), text.end()));
    }
    void MakeFolder(const std::string& relative) const
    {
        std::filesystem::create_directories(std::filesystem::path(path) / relative);
    }
    std::string Linux(const std::string& relative) const { return path + "/" + relative; }

    std::string path;
    std::string previous;
};

inline std::vector<u8> ReadBytes(const std::string& linuxPath)
{
    std::ifstream in(linuxPath, std::ios::binary);
    // A file that cannot be opened yields an empty vector, because the failed stream supplies no
    // characters.
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
