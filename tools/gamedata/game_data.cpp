/*
 * Collects every generated file under the path the program uses, and writes the collection to
 * disk. Add refuses a path that Find, a linear exact-match scan, already holds. BuildGameData runs
 * each content adder once into one GameData. WriteGameFolder first makes the listed folders, then
 * maps each backslash path to a host path and writes it through a temporary file.
 */
#include "tools/gamedata/game_data.h"

#include <fstream>
#include <stdexcept>

namespace gamedata {

void GameData::Add(std::string path, Bytes bytes)
{
    if (Find(path))
        throw std::logic_error("file made twice: " + path);
    files.push_back({std::move(path), std::move(bytes)});
}

const GameFile* GameData::Find(const std::string& path) const
{
    for (const GameFile& f : files)
        if (f.path == path)
            return &f;
    return nullptr;
}

std::filesystem::path HostPath(const std::filesystem::path& dir, const std::string& path)
{
    std::filesystem::path out = dir;
    size_t start = 0;
    // The loop runs one past the end so that the last segment is appended too. "CHIP\FPS.tga"
    // becomes dir/"CHIP"/"FPS.tga".
    for (size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '\\') {
            out /= path.substr(start, i - start);
            start = i + 1;
        }
    return out;
}

GameData BuildGameData(const std::filesystem::path& sourceData)
{
    GameData data;
    // If two adders produce the same path, Add throws and the whole build fails.
    AddPictures(data);
    AddSounds(data);
    AddVoices(data);
    AddTexts(data, sourceData);
    AddModels(data);
    return data;
}

void WriteHostFile(const std::filesystem::path& target, const Bytes& bytes)
{
    // A bare file name has no parent path, so no folder is made.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path());
    // Written beside and renamed, so a reader never sees half a file.
    std::filesystem::path temp = target;
    temp += ".part";
    {
        // The inner scope closes the stream before the rename, so the bytes are flushed and the
        // handle is released.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + target.string());
    }
    // std::filesystem::rename replaces an existing target file. It throws filesystem_error if it
    // fails.
    std::filesystem::rename(temp, target);
}

void WriteGameFolder(const std::filesystem::path& dir, const GameData& data)
{
    // Folders are made before files, so folders with no files in them still exist.
    std::filesystem::create_directories(dir);
    for (const std::string& folder : data.folders)
        std::filesystem::create_directories(HostPath(dir, folder));
    for (const GameFile& f : data.files)
        WriteHostFile(HostPath(dir, f.path), f.bytes);
}

}  // namespace gamedata
