// Runs the data builder into two fresh folders and reads what it wrote through the program's
// own file road (LoadFile, archives, DescrambleData, case-blind names): every file the
// benchmark and its screens load is there, in the format and cells they read, and two runs
// give the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/memory.h"
#include "core/object.h"
#include "platform/fs/fs.h"
#include "platform/image/image.h"
#include "scenario/adventure_window.h"
#include "scenario/chip.h"
#include "scenario/navigation_tables.h"
#include "scenario/transitions.h"
#include "sound/ogg_decode.h"
#include "sound/wave_file.h"
#include "tests/tools/gamedata/builds.h"
#include "tools/fontgen/font_file.h"
#include "tools/gamedata/packing.h"
#include "tools/gamedata/picture_layout.h"
#include "tools/gamedata/sjis.h"
#include "tools/gamedata/song.h"
#include "tools/gamedata/sounds.h"
#include "tools/gamedata/timeline.h"

namespace {

namespace fs = std::filesystem;
using namespace gamedata;
using namespace gamedata_test;

// Reads the bytes straight from disk, without LoadFile's archives or descrambling. A file that
// cannot be opened gives an empty vector.
std::vector<u8> ReadHostFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian value of 1 to 4 bytes starting at `at`; for example, 36 00 00 00 reads as 54. The
// caller must keep at + bytes within b.
u32 Le(const std::vector<u8>& b, size_t at, int bytes)
{
    u32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= u32(b[at + i]) << (8 * i);
    return v;
}

// The texture reader's view of a picture as the program loads it; width 0 when it fails.
struct Image {
    plat::DecodedImage decoded{};
    int width = 0, height = 0;
    // The decoded pixels are BGRA rows of width pixels, so alpha is the fourth byte of each pixel.
    u8 alpha(int x, int y) const { return decoded.bgra[(size_t(y) * width + x) * 4 + 3]; }
};

bool IsTga(const std::string& path)
{
    // The extension runs from the last dot. A path with no dot would make substr throw
    // out_of_range, and only these two spellings count as TGA.
    std::string ext = path.substr(path.rfind('.'));
    return ext == ".tga" || ext == ".TGA";
}

Image LoadImage(const std::string& path)
{
    Image img;
    std::vector<u8> bytes = Load(path);
    // If decoding fails, width stays 0. Callers catch that with ASSERT_GT on the width or with an
    // exact size check.
    if (!plat::DecodeImageFromMemory(bytes.data(), bytes.size(), &img.decoded))
        return img;
    img.width = int(img.decoded.width), img.height = int(img.decoded.height);
    return img;
}

// The setup dialog reads its pictures raw: a TGA's pixels as 32-bit rows bottom-up from byte
// 18, a BMP's as 24-bit rows without padding after the 54-byte headers.
bool InDialogForm(const std::string& path, int width, int height)
{
    // For TGA, byte 0 is the ID length (0), byte 2 the image type (2, uncompressed true colour),
    // byte 16 the pixel depth, and bit 0x20 of byte 17 must be clear for bottom-up rows. For 84 x
    // 99 the file is 18 + 84 * 99 * 4 = 33282 bytes.
    std::vector<u8> f = Load(path);
    if (IsTga(path))
        return f.size() == 18 + size_t(width) * height * 4 && f[0] == 0 && f[2] == 2 && f[16] == 32 &&
               (f[17] & 0x20) == 0;
    // For BMP, byte 10 holds the pixel offset and byte 28 the bit count. An 84-pixel row is 252
    // bytes, already a multiple of 4, so 84 x 99 gives 54 + 252 * 99 = 25002 bytes.
    return f.size() == 54 + size_t(width) * height * 3 && Le(f, 10, 4) == 54 && Le(f, 28, 2) == 24;
}

// Any pixel of the rectangle with visible alpha.
bool HasInk(const Image& img, const layout::Rect& r)
{
    // The rectangle is half-open, and only alpha above 40 counts as ink, so faint edges do not.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (img.alpha(x, y) > 40)
                return true;
    return false;
}

struct PictureCase {
    const char* path;
    int width, height;
};

// Every picture the benchmark, loading screen, guide, score screen, prompt, weather and setup
// dialog load, spelled as the program spells it.
const PictureCase kPictures[] = {
    {"CHIP\\FPS.tga", 256, 256},     {"CHIP\\camera.TGA", 256, 256},  {"CHIP\\Light2.tga", 512, 512},
    {"CHIP\\back_a.tga", 512, 128},  {"CHIP\\back_b.tga", 512, 8},    {"CHIP\\back_c.tga", 512, 4},
    {"CHIP\\Tirrowen.tga", 512, 64}, {"CHIP\\name.tga", 512, 32},     {"CHIP\\song.tga", 512, 32},
    {"CHIP\\Up.tga", 512, 64},       {"CHIP\\svlogo.tga", 197, 56},   {"CHIP\\avlogo.tga", 187, 133},
    {"CHIP\\load_a.bmp", 800, 600},  {"CHIP\\load_b.tga", 256, 256},  {"CHIP\\ctrl.bmp", 800, 600},
    {"CHIP\\FPSDRAW.bmp", 800, 600}, {"CHIP\\Wind05.tga", 1024, 512}, {"CHIP\\heart.tga", 48, 48},
    {"CHIP\\rain.tga", 8, 128},      {"CHIP\\snow.tga", 32, 32},      {"MDT\\bg\\bg04.bmp", 512, 512},
    {"Init\\Hion.bmp", 84, 99},      {"Init\\HiOn.bmp", 84, 99},      {"Init\\Hioff.bmp", 84, 99},
    {"Init\\YuOn.bmp", 84, 99},      {"Init\\YuOff.bmp", 84, 99},     {"Init\\YoOn.bmp", 84, 99},
    {"Init\\YoOff.bmp", 84, 99},     {"Init\\Do1.tga", 84, 99},       {"Init\\Do2.TGA", 84, 99},
    {"Init\\Do3.TGA", 84, 99},       {"Init\\hdr_on.tga", 84, 99},    {"Init\\kuro_on.TGA", 84, 99},
    {"Init\\GHon.tga", 84, 99},      {"Init\\GHoff.tga", 84, 99},     {"Init\\JHon.tga", 84, 99},
    {"Init\\JHoff.tga", 84, 99},     {"Init\\Sd.TGA", 84, 99},        {"Init\\Sf.tga", 84, 99},
};

// Every file of the second build must exist in the first with equal bytes. Requiring compared to
// equal the first build's count then rules out files found only in the first.
TEST(GameDataBuild, RunsAndGivesTheSameBytesTwice)
{
    ASSERT_EQ(Built().status[0], 0);
    ASSERT_EQ(Built().status[1], 0);
    std::map<std::string, fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(Built().first))
        if (e.is_regular_file())
            files[fs::relative(e.path(), Built().first).string()] = e.path();
    size_t compared = 0;
    for (const auto& e : fs::recursive_directory_iterator(Built().second)) {
        if (!e.is_regular_file())
            continue;
        std::string rel = fs::relative(e.path(), Built().second).string();
        ASSERT_TRUE(files.count(rel)) << rel << " only in the second run";
        EXPECT_TRUE(ReadHostFile(files[rel]) == ReadHostFile(e.path())) << rel << " differs between two runs";
        ++compared;
    }
    EXPECT_EQ(compared, files.size());
    EXPECT_TRUE(fs::exists(Built().first.string() + "-contact.png"));
}

// The expected format code is 21 for TGA and 20 for BMP. The Init pictures must also pass the raw
// form the setup dialog reads.
TEST(GameDataBuild, EveryPictureLoadsInTheFormAndSizeTheProgramReads)
{
    for (const PictureCase& c : kPictures) {
        Image img = LoadImage(c.path);
        EXPECT_EQ(img.width, c.width) << c.path;
        EXPECT_EQ(img.height, c.height) << c.path;
        // Alpha where the program blends the picture; the 24-bit BMPs have none.
        EXPECT_EQ(img.decoded.info.format, IsTga(c.path) ? 21u : 20u) << c.path;
        if (std::string(c.path).starts_with("Init\\")) {
            EXPECT_TRUE(InDialogForm(c.path, c.width, c.height)) << c.path;
        }
    }
}

TEST(GameDataBuild, SheetsHoldSomethingInEveryCellTheProgramReads)
{
    using namespace layout;
    Image fps = LoadImage("CHIP\\FPS.tga");
    ASSERT_GT(fps.width, 0);
    for (int d = 0; d < 10; ++d) {
        // The digits sit in two rows of five, so digit 7 is at (2 * kDigitCell, kDigitCell). Below
        // the label the sheet must carry no ink.
        int x = (d % 5) * kDigitCell, y = (d / 5) * kDigitCell;
        EXPECT_TRUE(HasInk(fps, {x, y, x + kDigitCell, y + kDigitCell})) << "digit " << d;
    }
    EXPECT_TRUE(HasInk(fps, {kFpsLabelX, kFpsLabelY, kFpsLabelX + kFpsLabelW, kFpsLabelY + kFpsLabelH}));
    EXPECT_FALSE(HasInk(fps, {0, kFpsLabelY + kFpsLabelH, 256, 256}));

    Image camera = LoadImage("CHIP\\camera.TGA");
    ASSERT_GT(camera.width, 0);
    for (int n = 0; n < kCameraCells; ++n) {
        // The camera cells run down columns of 8: n / 8 picks the column and n % 8 the row.
        int x = (n / 8) * kCameraCellW, y = (n % 8) * kCameraCellH;
        EXPECT_TRUE(HasInk(camera, {x, y, x + kCameraCellW, y + kCameraCellH})) << "camera " << n;
    }

    Image strip = LoadImage("CHIP\\load_b.tga");
    ASSERT_GT(strip.width, 0);
    // Only a band of 63 rows from each cell's top is checked, across x 0 to 254.
    for (int f = 0; f < kLoadStripCells; ++f)
        EXPECT_TRUE(HasInk(strip, {0, f * kLoadStripCellH, 255, f * kLoadStripCellH + 63})) << "strip cell " << f;

    Image prompt = LoadImage("CHIP\\Wind05.tga");
    ASSERT_GT(prompt.width, 0);
    for (const Rect& r : kPromptQuestion)
        EXPECT_TRUE(HasInk(prompt, r));
    for (const Rect& r : {kPromptFrame, kPromptYes, kPromptYesHover, kPromptNo, kPromptNoHover})
        EXPECT_TRUE(HasInk(prompt, r));
}

// The adventure screens read their sheets by these cells (the program's own tables where it
// has them, else the cells its screens draw from).
TEST(GameDataBuild, AdventureSheetsHoldEveryCellTheirScreensRead)
{
    // Shifts a rectangle down by whole heights to reach the k-th state below it. For example, {0,
    // 10, 20, 30} with cellsDown 2 becomes {0, 50, 20, 70}.
    auto fromRect = [](const plat::RECT& r, int cellsDown = 0) {
        const int h = r.bottom - r.top;
        return layout::Rect{r.left, r.top + h * cellsDown, r.right, r.bottom + h * cellsDown};
    };
    struct Sheet {
        const char* path;
        int width, height;
        std::vector<layout::Rect> cells;
    };
    // The sheets left with empty cell lists are filled below by index (0, 1, 6 and 9). Reordering
    // these entries would attach the cells to the wrong pictures.
    std::vector<Sheet> sheets = {
        {"CHIP\\Wind00.tga", 512, 272, {}},
        {"CHIP\\Wind08.tga", 640, 790, {}},
        {"CHIP\\Wind07.tga", 800, 600, {{560, 0, 800, 600}, {0, 0, 32, 32}, {32, 0, 64, 32}}},
        {"CHIP\\Wind02.tga", 450, 50, {{0, 0, 450, 50}}},
        {"CHIP\\Wind03.tga", 450, 50, {{0, 0, 450, 50}}},
        {"CHIP\\Wind06.tga", 64, 64, {{0, 0, 64, 64}}},
        {"CHIP\\figure.tga", 192, 144, {}},
        {"CHIP\\Wind01.tga", 800, 600, {{0, 0, 800, 600}}},
        {"CHIP\\Wind01B.tga",
         740,
         560,
         {{0, 0, 55, 540},
          {65, 5, 91, 31},
          {100, 5, 127, 47},
          {135, 5, 162, 67},
          {170, 5, 197, 45},
          {205, 5, 232, 65},
          {238, 0, 300, 50},
          {320, 0, 390, 129},
          {65, 140, 735, 142},
          {65, 152, 735, 272}}},
        {"CHIP\\Load02.tga", 800, 800, {{0, 605, 350, 660}}},
        {"CHIP\\shortcut.tga", 800, 731, {{0, 605, 98, 647}, {0, 647, 98, 689}, {0, 689, 98, 731}}},
        {"CG\\title.tga", 800, 600, {{0, 0, 800, 600}}},
    };
    // The button table ends at its first entry with a negative left. Each button gets three states
    // stacked downwards.
    for (int b = 0; g_SystemButtonSourceRects[b].left >= 0; ++b)
        for (int k = 0; k < 3; ++k)
            sheets[0].cells.push_back(fromRect(g_SystemButtonSourceRects[b], k));
    for (int i = 0; i < SYSTEM_MENU_ITEMS; ++i) {
        for (int k = 0; k < 3; ++k)
            sheets[1].cells.push_back(fromRect(g_SystemMenuSourceRects[i], k));
        sheets[1].cells.push_back(fromRect(g_SystemMenuLabelRects[i]));
    }
    // Ten digits, four per row in 48-pixel cells: digit 5 is {48, 48, 96, 96}. That makes three
    // rows within the sheet's 192 x 144.
    for (int d = 0; d < 10; ++d)
        sheets[6].cells.push_back({d % 4 * 48, d / 4 * 48, d % 4 * 48 + 48, d / 4 * 48 + 48});
    // Appended after index 11, so the fixed indices above stay valid. The save and load sheets
    // share one layout.
    for (const char* path : {"CHIP\\save01.tga", "CHIP\\load01.tga"}) {
        Sheet s{path, 800, 800, {{0, 605, 350, 660}, {355, 605, 465, 645}, {470, 605, 520, 645}}};
        for (int p = 0; p < 5; ++p)
            for (int row : {670, 700})
                s.cells.push_back({50 * p, row, 50 * p + 50, row + 30});
        for (int x : {560, 460, 360})
            for (int row : {660, 702, 744})
                s.cells.push_back({x, row, x + 100, row + 42});
        sheets.push_back(s);
    }
    // Load02 gets the same 3 x 3 grid of 100 x 42 buttons, placed at x 200, 100 and 0.
    for (int x : {200, 100, 0})
        for (int row : {670, 712, 754})
            sheets[9].cells.push_back({x, row, x + 100, row + 42});
    // The three settings sheets share a full-screen frame, nine 27 x 120 cells and three 60 x 43
    // cells. The blocks below add each sheet's own cells.
    for (const char* path : {"CHIP\\message.tga", "CHIP\\sound.tga", "CHIP\\sonota.tga"}) {
        Sheet s{path, 800, 965, {{0, 0, 800, 600}}};
        for (int i = 0; i < 3; ++i)
            for (int row : {605, 725, 845})
                s.cells.push_back({37 * i, row, 37 * i + 27, row + 120});
        for (int row : {606, 648, 690})
            s.cells.push_back({130, row, 190, row + 43});
        const std::string p = path;
        if (p != "CHIP\\sonota.tga")
            s.cells.insert(s.cells.end(), {{216, 605, 701, 638}, {216, 648, 602, 668}});
        if (p == "CHIP\\message.tga")
            for (int x : {215, 267})
                for (int row : {675, 704, 733})
                    s.cells.push_back({x, row, x + 46, row + 31});
        if (p == "CHIP\\sound.tga") {
            s.cells.push_back({215, 675, 261, 711});
            for (int x : {266, 303})
                for (int row : {678, 696, 714})
                    s.cells.push_back({x, row, x + 27, row + 18});
        }
        if (p == "CHIP\\sonota.tga") {
            for (int i = 0; i < 5; ++i)
                for (int row : {606, 651})
                    s.cells.push_back({216 + 83 * i, row, 289 + 83 * i, row + 44});
            for (int x : {630, 682})
                for (int row : {602, 631, 660})
                    s.cells.push_back({x, row, x + 46, row + 31});
        }
        sheets.push_back(s);
    }
    // The sizes are asserted, not just expected, because HasInk indexes pixels without bounds
    // checks; a smaller picture would be read past its end.
    for (const Sheet& s : sheets) {
        Image img = LoadImage(s.path);
        ASSERT_EQ(img.width, s.width) << s.path;
        ASSERT_EQ(img.height, s.height) << s.path;
        EXPECT_EQ(img.decoded.info.format, 21u) << s.path;
        for (const layout::Rect& r : s.cells)
            EXPECT_TRUE(HasInk(img, r)) << s.path << " " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
    }
}

TEST(GameDataBuild, EveryWipeMaskIsAGreyRampAndTheAnimationsParse)
{
    // Every mask must be grey, checked as blue equal to green, and must reach below 40 and above
    // 215. The loop stops at the first non-grey pixel, so a bad mask reports once rather than once
    // per pixel.
    for (int m = 0; m < WIPE_MASKS; ++m) {
        const std::string path = std::string("Wipe\\") + g_WipeMaskNames[m] + ".bmp";
        Image img = LoadImage(path);
        ASSERT_GT(img.width, 0) << path;
        EXPECT_EQ(img.decoded.info.format, 20u) << path;
        // Grey, and spanning dark to light so the threshold sweeps the whole screen.
        int lo = 255, hi = 0;
        for (int i = 0; i < img.width * img.height; ++i) {
            const u8* px = &img.decoded.bgra[size_t(i) * 4];
            EXPECT_EQ(px[0], px[1]) << path;
            lo = std::min<int>(lo, px[0]);
            hi = std::max<int>(hi, px[0]);
            if (px[0] != px[1])
                break;
        }
        EXPECT_LT(lo, 40) << path;
        EXPECT_GT(hi, 215) << path;
    }
    struct Chip {
        const char* path;
        int children;
        i32 loop;
    } chips[] = {{"CHP\\sparkle.chp", 3, 1}, {"CHP\\pop.chp", 0, 0}};
    // Each chip is parsed with an empty name, then checked for the root's child count and its
    // first clip's loop value before being released.
    for (const Chip& c : chips) {
        std::vector<u8> bytes = Load(c.path);
        ASSERT_FALSE(bytes.empty()) << c.path;
        ChipAnimationObject* chip = ParseChipImage(bytes.data(), u32(bytes.size()), "");
        ASSERT_NE(chip, nullptr) << c.path;
        EXPECT_EQ(chip->root->childCount, c.children) << c.path;
        EXPECT_EQ(chip->clips[0].loop, c.loop) << c.path;
        ReleaseObject(chip);
    }
    for (const char* cells : {"CHP\\sparkle.tga", "CHP\\halo.tga", "CHP\\pop.tga"})
        EXPECT_GT(LoadImage(cells).width, 0) << cells;
}

// A sound as the program builds its buffer: loaded, unscrambled, Ogg decoded whole.
struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<i16> pcm;
};

Decoded LoadSound(const std::string& path)
{
    Decoded d;
    std::vector<u8> bytes = Load(path), image;
    // Data is treated as Ogg only when its first three bytes read "Ogg"; it is decoded whole into
    // a wave image. Anything else is parsed as a wave directly. A failure or a non-16-bit format
    // leaves channels at 0, which the caller's ASSERT catches.
    if (bytes.size() >= 3 && std::string(bytes.begin(), bytes.begin() + 3) == "Ogg") {
        u8* wave = nullptr;
        u32 size = 0;
        if (!DecodeOggToWave(bytes.data(), u32(bytes.size()), &wave, &size))
            return d;
        image.assign(wave, wave + size);
        MemFree(wave);
    } else {
        image = bytes;
    }
    WaveImage parsed;
    if (!ParseWaveImage(image.data(), u32(image.size()), &parsed) || parsed.format.bitsPerSample != 16)
        return d;
    d.channels = parsed.format.channels, d.rate = long(parsed.format.samplesPerSec);
    const i16* samples = reinterpret_cast<const i16*>(parsed.samples);
    // parsed.length is taken as a byte count, two bytes per sample.
    d.pcm.assign(samples, samples + parsed.length / 2);
    return d;
}

TEST(GameDataBuild, SoundsDecodeThroughTheProgramsLoaderWhole)
{
    struct Case {
        const char* path;
        int channels;
        float seconds;
    };
    for (Case c :
         {Case{"BGM\\BGM99.ogg", 2, timeline::kMusicSeconds}, Case{"BGM\\BGM98.ogg", 1, timeline::kMusicSeconds},
          Case{"BGM\\BGM03.ogg", 2, 19.2f}, Case{"se\\se001.wav", 1, 0.09f}, Case{"se\\se002.ogg", 1, 0.05f}}) {
        Decoded d = LoadSound(c.path);
        ASSERT_EQ(d.channels, c.channels) << c.path;
        ASSERT_FALSE(d.pcm.empty()) << c.path;
        // Whole: the decoder would stop early at 24 x the file's size of PCM.
        EXPECT_NEAR(double(d.pcm.size()) / d.channels / d.rate, c.seconds, 0.01) << c.path;
    }
}

// The program's level meter: mean |sample| / 32767 over 32 ms from a position.
float LevelAt(const Decoded& d, double seconds)
{
    // The window is rate / 1000, truncated, times 32 samples; 22050 Hz gives 22 * 32 = 704. start
    // indexes single values, so positions are right only for mono data. A window past the end
    // gives 0.
    size_t window = size_t(d.rate / 1000) * 32, start = size_t(seconds * d.rate);
    if (start + window > d.pcm.size())
        return 0;
    float sum = 0;
    for (size_t i = start; i < start + window; ++i)
        sum += std::fabs(d.pcm[i] / 32767.0f);
    return sum / float(window);
}

// For each voiced note, the level 40% of the way in must be within 25% of kSyncOpenLevel times the
// vowel's openness. 35 ms before the note ends it must be under half of that. Before the first
// sung note, samples every 0.25 s must be near silent.
TEST(GameDataBuild, SyncTrackLevelOpensOnEverySyllableAndClosesBetweenThem)
{
    Decoded d = LoadSound("BGM\\BGM98.ogg");
    ASSERT_EQ(d.rate, kSyncRate);
    double firstSung = 1e9;
    for (const song::Phrase& p : song::Phrases())
        for (size_t i = 0; i < p.notes.size(); ++i) {
            const song::Note& n = p.notes[i];
            if (!n.vowel)
                continue;
            firstSung = std::min(firstSung, double(timeline::BeatToSeconds(n.beat)));
            double middle = timeline::BeatToSeconds(n.beat + n.beats * 0.4f);
            float expected = timeline::kSyncOpenLevel * synth::VowelOpenness(n.vowel);
            EXPECT_NEAR(LevelAt(d, middle), expected, 0.25f * expected) << p.caption << " note " << i;
            // Just before the next syllable the mouth has closed most of the way.
            double end = timeline::BeatToSeconds(n.beat + n.beats) - 0.035;
            EXPECT_LT(LevelAt(d, end), 0.5f * expected) << p.caption << " note " << i;
        }
    for (double t = 0; t < firstSung - 0.1; t += 0.25)
        EXPECT_LT(LevelAt(d, t), 0.005f) << t;
}

TEST(GameDataBuild, CaptionsAreTimedDoubleByteLinesTheBenchmarkReads)
{
    std::vector<u8> bytes = Load("Song.txt");
    ASSERT_FALSE(bytes.empty());
    std::string text(bytes.begin(), bytes.end());
    // Every line, the last included, must end in CRLF. Otherwise the find below returns npos and
    // the ASSERT stops the loop.
    ASSERT_TRUE(text.ends_with("\r\n"));
    int previous = 0, lines = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find("\r\n", pos), colon = text.find(':', pos);
        ASSERT_NE(end, std::string::npos);
        ASSERT_LT(colon, end);
        // Each line is "time:caption". Times must not decrease and must lie in [kMusicStart,
        // kMotionEnd). A caption is 1 to 60 bytes, all of them double-byte characters.
        int time = std::stoi(text.substr(pos, colon - pos));
        std::string caption = text.substr(colon + 1, end - colon - 1);
        EXPECT_GE(time, previous);
        EXPECT_GE(time, int(timeline::kMusicStart));
        EXPECT_LT(time, int(timeline::kMotionEnd));
        EXPECT_TRUE(IsAllDoubleByte(caption) && !caption.empty() && caption.size() <= 60) << time;
        previous = time;
        ++lines;
        pos = end + 2;
    }
    // One line per phrase plus one per caption clear.
    EXPECT_EQ(lines, int(song::Phrases().size() + song::CaptionClears().size()));
}

TEST(GameDataBuild, TitleScriptStartsTheBenchmarkInShiftJisWithCrLf)
{
    std::vector<u8> bytes = Load("TEXT\\Title.txt");
    std::string text(bytes.begin(), bytes.end());
    ASSERT_FALSE(text.empty());
    // The whole file must equal the source run through ToCp932 and WithCrLf, and no LF may appear
    // without a CR before it.
    EXPECT_NE(text.find("\r\n[DEMO]\r\n"), std::string::npos);
    size_t bareLf = 0;
    for (size_t i = 0; i < text.size(); ++i)
        bareLf += text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
    EXPECT_EQ(bareLf, 0u);
    std::vector<u8> source = ReadHostFile(fs::path(SOURCE_DATA) / "TEXT/Title.txt");
    EXPECT_EQ(text, WithCrLf(ToCp932(std::string(source.begin(), source.end()))));
    EXPECT_TRUE(fs::is_directory(Built().first / "TEXT"));  // the already-read file goes there
    EXPECT_TRUE(fs::is_directory(Built().first / "save"));
}

// For each storage rule: the folder exists, the .dat archive exists exactly when the rule asks for
// one, and loose files appear only without an archive. Scrambling is judged from the first byte,
// where 0x80 or above counts as scrambled, both for loose files and for every archive entry.
TEST(GameDataBuild, StorageTableDecidesArchivesAndScrambling)
{
    // The font and the captions are read only loose and plain, from the top folder.
    EXPECT_EQ(fs::file_size(Built().first / "font.fnb"), fontgen::kFontFileSize);
    // A first byte under 0x80 shows the captions were left unscrambled.
    EXPECT_LT(ReadHostFile(Built().first / "Song.txt").at(0), 0x80);
    for (const StorageRule& rule : StorageRules()) {
        std::string folder = rule.folder;
        fs::path hostFolder = HostPath(Built().first, folder);
        EXPECT_TRUE(fs::is_directory(hostFolder)) << folder;
        fs::path archive = hostFolder;
        archive += ".dat";
        EXPECT_EQ(fs::exists(archive), rule.archive) << folder;
        std::vector<fs::path> loose;
        for (const auto& e : fs::directory_iterator(hostFolder))
            if (e.is_regular_file())
                loose.push_back(e.path());
        for (const fs::path& file : loose) {
            EXPECT_FALSE(rule.archive) << file << ": a loose copy beside the archive";
            EXPECT_EQ(ReadHostFile(file).at(0) >= 0x80, rule.scramble) << file;
        }
        if (!rule.archive)
            continue;
        PackArchive* pack = OpenPackArchive(archive.c_str());
        ASSERT_NE(pack, nullptr);
        EXPECT_GT(pack->count, 0) << folder;
        for (i32 i = 0; i < pack->count; ++i) {
            u8* data = nullptr;
            u32 size = 0;
            // Each entry is read by its own index name and freed after its first byte is checked.
            ReadPackEntry(pack, pack->index[i].name, &data, &size);
            ASSERT_NE(data, nullptr) << pack->index[i].name;
            EXPECT_EQ(data[0] >= 0x80, rule.scramble) << pack->index[i].name;
            MemFree(data);
        }
        ClosePackArchive(pack);
    }
}

}  // namespace
