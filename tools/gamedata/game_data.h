// The demo data in memory until it is written: every file by the path the program uses,
// the folders that must exist, and every picture as drawn (for the contact sheet).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tools/gamedata/canvas.h"

namespace gamedata {

using Bytes = std::vector<u8>;

struct GameFile {
    std::string path;  // as the program names it, backslash-separated UTF-8: "CHIP\FPS.tga"
    Bytes bytes;
};

struct DrawnPicture {
    std::string path;
    Canvas image;
};

struct GameData {
    std::vector<GameFile> files;
    std::vector<std::string> folders;  // created even when empty ("save") or packed away
    std::vector<DrawnPicture> pictures;

    void Add(std::string path, Bytes bytes);
    const GameFile* Find(const std::string& path) const;
};

// Each content kind adds its files.
void AddPictures(GameData& data);
void AddSounds(GameData& data);
void AddVoices(GameData& data);  // the story's spoken lines
void AddTexts(GameData& data, const std::filesystem::path& sourceData);
void AddModels(GameData& data);  // models and their textures

// Everything the builder makes, before packing.
GameData BuildGameData(const std::filesystem::path& sourceData);

// Writes the files under dir (folders made as needed; a backslash in a path is a folder).
void WriteGameFolder(const std::filesystem::path& dir, const GameData& data);

// Replaces a file (folders made as needed) through a temporary file renamed over it.
void WriteHostFile(const std::filesystem::path& target, const Bytes& bytes);

// "CHIP\FPS.tga" -> dir/CHIP/FPS.tga
std::filesystem::path HostPath(const std::filesystem::path& dir, const std::string& path);

}  // namespace gamedata
