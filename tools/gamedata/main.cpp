// gamedata GAME_DIR [--data SOURCE_DATA] [--contact SHEET.png]
// Writes the demo data folder the program runs on; everything is made here or copied from
// the hand-written sources under data/.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/gamedata/contact_sheet.h"
#include "tools/gamedata/game_data.h"
#include "tools/gamedata/image_files.h"
#include "tools/gamedata/packing.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: gamedata GAME_DIR [--data SOURCE_DATA] [--contact SHEET.png]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::filesystem::path gameDir, sourceData = "data", contact;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc)
            sourceData = argv[++i];
        else if (arg == "--contact" && i + 1 < argc)
            contact = argv[++i];
        else if (gameDir.empty() && !arg.starts_with("--"))
            gameDir = arg;
        else
            return Usage();
    }
    if (gameDir.empty())
        return Usage();
    try {
        gamedata::GameData data = gamedata::BuildGameData(sourceData);
        if (!contact.empty())
            gamedata::WriteHostFile(contact, gamedata::EncodePng(gamedata::MakeContactSheet(data.pictures)));
        gamedata::ApplyStorageRules(data, gameDir);
        gamedata::WriteGameFolder(gameDir, data);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gamedata: %s\n", e.what());
        return 1;
    }
    return 0;
}
