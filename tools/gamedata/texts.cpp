// Texts of the demo: the benchmark's captions "Song.txt" made from the tune's lyrics, the
// message font "font.fnb" (every Shift-JIS character from IPAGothic), the scripts of data/TEXT
// converted to Shift-JIS with CR LF, the effect files of data/Ef copied as they are, and the
// empty save folder.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/fontgen/font_file.h"
#include "tools/gamedata/game_data.h"
#include "tools/gamedata/sjis.h"
#include "tools/gamedata/song.h"
#include "tools/gamedata/song_captions.h"
#include "tools/gamedata/timeline.h"

namespace gamedata {
namespace {

// The benchmark cuts a caption at 60 bytes and lays it out two bytes a glyph.
constexpr size_t kCaptionBytes = 60;
// Captions appear half a beat before their phrase is sung.
constexpr float kCaptionLead = 0.5f;

SongCaption Caption(float beat, const char* utf8)
{
    std::string text = ToCp932(utf8);
    if (text.size() > kCaptionBytes || !IsAllDoubleByte(text))
        throw std::logic_error(std::string("caption must be at most 30 full-width characters: ") + utf8);
    return {int(std::floor(timeline::BeatToMotionTime(beat))), text};
}

std::string SongCaptions()
{
    std::string out;
    for (const SongCaption& c : SongCaptionList())
        out += std::to_string(c.time) + ":" + c.text + "\r\n";
    return out;
}

Bytes ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Regular files of a folder, sorted by name (the same order on every build).
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(dir))
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::vector<SongCaption> SongCaptionList()
{
    std::vector<std::pair<float, const char*>> lines;
    for (const song::Phrase& p : song::Phrases())
        lines.push_back({float(p.firstBar * timeline::kBeatsPerBar) - kCaptionLead, p.caption});
    for (float beat : song::CaptionClears())
        lines.push_back({beat, "　"});
    std::stable_sort(lines.begin(), lines.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<SongCaption> out;
    for (const auto& [beat, text] : lines)
        out.push_back(Caption(beat, text));
    return out;
}

void AddTexts(GameData& data, const std::filesystem::path& sourceData)
{
    data.Add("Song.txt", ToBytes(SongCaptions()));
    Bytes font;
    std::string error;
    if (!fontgen::RenderFont({}, fontgen::AllCellCodes(), &font, &error))
        throw std::runtime_error(error);
    data.Add("font.fnb", std::move(font));
    for (const auto& script : FilesIn(sourceData / "TEXT")) {
        Bytes utf8 = ReadWhole(script);
        std::string text = WithCrLf(ToCp932(std::string(utf8.begin(), utf8.end())));
        data.Add("TEXT\\" + script.filename().string(), ToBytes(text));
    }
    if (!data.Find("TEXT\\Title.txt"))
        throw std::runtime_error("data/TEXT/Title.txt is missing");
    data.folders.push_back("TEXT");  // the already-read file is written beside the script
    for (const auto& effect : FilesIn(sourceData / "Ef"))
        data.Add("Ef\\" + effect.filename().string(), ReadWhole(effect));
    data.folders.push_back("save");
}

}  // namespace gamedata
