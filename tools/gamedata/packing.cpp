#include "tools/gamedata/packing.h"

#include <map>
#include <stdexcept>

#include "tools/pack/pack_writer.h"
#include "tools/pack/scramble.h"

namespace gamedata {

const std::vector<StorageRule>& StorageRules()
{
    static const std::vector<StorageRule> rules = {
        {"TEXT", true, true},      // the title script from an archive, unscrambled after reading
        {"CHIP", true, false},     // sprites from an archive
        {"se", true, true},        // click and hover sounds, archived and scrambled
        {"Init", false, true},     // preview pictures loose but scrambled
        {"MDT\\bg", false, true},  // the stage picture loose but scrambled
        // BGM and Ef stay loose and plain.
    };
    return rules;
}

namespace {

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

const StorageRule* RuleFor(const std::string& path)
{
    std::string folder = FolderOf(path);
    for (const StorageRule& rule : StorageRules())
        if (folder == rule.folder)
            return &rule;
    return nullptr;
}

}  // namespace

void ApplyStorageRules(GameData& data, const std::filesystem::path& gameDir)
{
    for (GameFile& f : data.files) {
        const StorageRule* rule = RuleFor(f.path);
        if (rule && rule->scramble && !ScrambleData(f.bytes.data(), f.bytes.size()))
            throw std::logic_error("cannot scramble " + f.path);
    }

    std::map<std::string, std::vector<size_t>> byArchive;  // ordered: the same output every build
    for (size_t i = 0; i < data.files.size(); ++i) {
        const StorageRule* rule = RuleFor(data.files[i].path);
        if (rule && rule->archive)
            byArchive[rule->folder].push_back(i);
    }
    std::vector<bool> packed(data.files.size(), false);
    std::vector<GameFile> archives;
    for (const auto& [folder, indices] : byArchive) {
        std::vector<PackFile> entries;
        for (size_t i : indices) {
            entries.push_back({data.files[i].path.substr(folder.size() + 1), std::move(data.files[i].bytes)});
            packed[i] = true;
            std::filesystem::remove(HostPath(gameDir, data.files[i].path));  // an old loose copy
        }
        Bytes archive;
        std::string error;
        if (!BuildPackArchive(entries, &archive, &error))
            throw std::logic_error(error);
        archives.push_back({folder + ".dat", std::move(archive)});
        data.folders.push_back(folder);
    }
    std::vector<GameFile> kept;
    for (size_t i = 0; i < data.files.size(); ++i)
        if (!packed[i])
            kept.push_back(std::move(data.files[i]));
    for (GameFile& a : archives)
        kept.push_back(std::move(a));
    data.files = std::move(kept);
}

}  // namespace gamedata
