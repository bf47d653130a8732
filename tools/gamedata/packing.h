// Where each file of the demo data is stored: loose or inside its folder's ".dat" archive,
// plain or scrambled. The choice is one table, so that every loading road of the program runs
// on the demo data: loose plain, loose scrambled, archived plain and archived scrambled.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tools/gamedata/game_data.h"

namespace gamedata {

struct StorageRule {
    const char* folder;  // the file's folder exactly, "CHIP" or "MDT\\bg"
    bool archive;        // into "<folder>.dat"; the folder itself is still created
    bool scramble;
};

// Files in folders not listed, and every file at the top ("Song.txt", "font.fnb", which the
// program reads only loose and plain), stay loose and plain.
const std::vector<StorageRule>& StorageRules();

// Applies the table: scrambles, replaces archived files by their archives, and deletes loose
// copies of archived files left in gameDir by an earlier build.
void ApplyStorageRules(GameData& data, const std::filesystem::path& gameDir);

}  // namespace gamedata
