// Seeds for the fuzz targets: fuzz_seeds <Game folder> <corpora folder>. The files of the
// data builder's Game folder go to the target that reads their kind (the entries of its
// archives too, and the archives themselves); settings, a save, a thumbnail and an
// already-read file are made here, as the game writes them.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/game_state.h"
#include "core/memory.h"
#include "core/settings.h"
#include "platform/fs/fs.h"
#include "scenario/read_bits.h"
#include "screens/save_files.h"

namespace fs = std::filesystem;

namespace {

fs::path g_out;
int g_written = 0;

void Seed(const std::string& target, const std::string& name, const void* data, size_t size)
{
    fs::create_directories(g_out / target);
    std::ofstream(g_out / target / name, std::ios::binary).write(static_cast<const char*>(data), size);
    ++g_written;
}

// The target that reads a file of this name, or empty.
std::string TargetOf(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto ends = [&](const char* tail) { return name.size() >= std::strlen(tail) && name.ends_with(tail); };
    if (name == "song.txt")
        return "song";
    if (ends(".txt"))
        return "script";
    if (ends(".dat"))
        return "pack";
    if (ends(".chp"))
        return "chp";
    if (ends(".wav"))
        return "wave";
    if (ends(".ogg"))
        return "ogg";
    if (ends(".tga") || ends(".bmp") || ends(".png") || ends(".jpg"))
        return "image";
    if (ends(".ef"))
        return "effect";
    if (ends(".mdt") || ends(".mda"))
        return "mdt";
    return "";
}

std::vector<char> Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <Game folder> <corpora folder>\n");
        return 2;
    }
    const fs::path game = fs::absolute(argv[1]);
    g_out = fs::absolute(argv[2]);
    // Pictures and sounds are large: the fuzzers work on inputs of a few kilobytes, so only
    // the smaller ones are seeds.
    constexpr size_t LARGEST = 256 * 1024;
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = entry.path().filename().string();
        const std::string target = TargetOf(name);
        if (target.empty() || entry.file_size() > LARGEST * (target == "pack" ? 64 : 1))
            continue;
        const std::vector<char> bytes = Slurp(entry.path());
        if (target != "pack") {
            Seed(target, name, bytes.data(), bytes.size());
            continue;
        }
        // An archive: its own seed when small, and each entry for its reader.
        if (bytes.size() <= LARGEST)
            Seed("pack", name, bytes.data(), bytes.size());
        plat::SetCurrentDirectory(entry.path().parent_path().c_str());
        PackArchive* archive = OpenPackArchive(name.c_str());
        for (i32 i = 0; archive && i < archive->count; ++i) {
            char entryName[PACK_NAME_SIZE + 1] = {};
            std::memcpy(entryName, archive->index[i].name, PACK_NAME_SIZE);
            const std::string entryTarget = TargetOf(entryName);
            u8* data = nullptr;
            u32 size = 0;
            ReadPackEntry(archive, entryName, &data, &size);
            if (data && !entryTarget.empty() && size <= LARGEST) {
                DescrambleData(data, size);
                Seed(entryTarget, entryName, data, size);
            }
            MemFree(data);
        }
        if (archive)
            ClosePackArchive(archive);
    }
    if (fs::exists(game / "font.fnb")) {
        // The first cells of the font.
        const std::vector<char> font = Slurp(game / "font.fnb");
        Seed("font", "font.fnb", font.data(), std::min<size_t>(font.size(), 16384));
    }

    std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
    ResetSettings(255);
    Seed("settings", "save0.sav", &g_SystemBlock, SYSTEM_BLOCK_SIZE);
    GameState record{};
    std::strcpy(record.title, "Chapter");
    std::strcpy(record.scenarioFile, "TEXT\\Title.txt");
    ClearCueTracks(record, true);
    Seed("save", "save1.sav", &record, sizeof record);
    Seed("save", "short.sav", &record, 200);
    std::vector<u8> bits(64, 0x5A);
    Seed("readlog", "Title.log", bits.data(), bits.size());
    std::printf("%d seeds in %s\n", g_written, g_out.c_str());
    return 0;
}
