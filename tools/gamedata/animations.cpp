// The CHP 2D animations of the demo story, written with the CHP writer: "CHP\sparkle.chp", a
// looping halo whose three stars orbit on it and twinkle by cell changes, and "CHP\pop.chp",
// a surprise mark that pops up once and fades. Their cells are pictures beside them.
#include <cmath>
#include <numbers>
#include <string>

#include "tools/chp/chp_writer.h"
#include "tools/gamedata/pictures.h"

namespace gamedata {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

Canvas SparkleCells()
{
    Canvas c(128, 64);
    for (int k = 0; k < 2; ++k) {
        const float cx = 32.0f + 64 * k;
        const Rgba glow = k ? WithAlpha(palette::kMint, 0.5f) : WithAlpha(palette::kAmber, 0.6f);
        c.Fill(Circle(cx, 32, 28), RadialGradient(cx, 32, 28, glow, WithAlpha(glow, 0)));
        c.Fill(Star(cx, 32, k ? 18.0f : 26.0f, k ? 7.0f : 9.0f), k ? palette::kMint : Hex(0xffe3a8));
        c.Fill(Circle(cx, 32, 4), palette::kWhite);
    }
    return c;
}

Canvas Halo()
{
    Canvas c(160, 160);
    c.Fill(Ring(80, 80, 70, 3), WithAlpha(palette::kCream, 0.7f));
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) * kPi / 6;
        c.Fill(Circle(80 + 70 * std::cos(a), 80 + 70 * std::sin(a), i % 3 ? 2.5f : 4.5f),
               i % 3 ? palette::kMint : palette::kAmber);
    }
    return c;
}

Canvas PopMark()
{
    Canvas c(96, 96);
    c.Fill(Circle(48, 48, 42), RadialGradient(48, 40, 44, Hex(0xfff6e6), Hex(0xf47c9a)));
    c.Fill(Ring(48, 48, 41, 2.5f), palette::kWhite);
    c.Fill(Capsule(48, 22, 48, 56, 7), palette::kNight);
    c.Fill(Circle(48, 72, 7), palette::kNight);
    return c;
}

ChipCell Cell(i32 left, i32 width, i32 height, f32 start)
{
    return {left, 0, left + width, height, 0, start, width / 2.0f, height / 2.0f};
}

// The halo turns once in four seconds and breathes; its three stars sit on the ring (so they
// orbit with it), grow and shrink, and change cells every second.
ChipFile Sparkle()
{
    ChipFile file;
    file.root.name = "halo";
    file.root.textures = {"halo.tga"};
    file.root.cells = {Cell(0, 160, 160, 0)};
    for (int k = 0; k <= 4; ++k)
        file.root.keys.push_back(MakeChipKey(float(k), 0, 0, k % 2 ? 1.12f : 1.0f, 0.9f, float(k) * kPi / 2));
    for (int s = 0; s < 3; ++s) {
        ChipFileNode star;
        star.name = "star" + std::to_string(s);
        star.textures = {"sparkle.tga"};
        for (int t = 0; t < 4; ++t)
            star.cells.push_back(Cell((t + s) % 2 ? 64 : 0, 64, 64, float(t)));
        const float a = float(s) * 2 * kPi / 3;
        for (int k = 0; k <= 4; ++k)
            star.keys.push_back(MakeChipKey(float(k), 70 * std::cos(a), 70 * std::sin(a), (k + s) % 2 ? 0.9f : 0.5f,
                                            1.0f, -float(k) * kPi / 2));
        file.root.children.push_back(star);
    }
    file.clips = {{0, 4, 1, 1, 0, 0, 0}};
    return file;
}

// Pops up over a third of a second, holds, and fades out by two seconds; played once.
ChipFile Pop()
{
    ChipFile file;
    file.root.name = "pop";
    file.root.textures = {"pop.tga"};
    file.root.cells = {Cell(0, 96, 96, 0)};
    file.root.keys = {MakeChipKey(0, 0, 20, 0.2f, 0.0f, -0.4f), MakeChipKey(0.3f, 0, -6, 1.25f, 1.0f, 0.1f),
                      MakeChipKey(0.5f, 0, 0, 1.0f, 1.0f, 0.0f), MakeChipKey(1.5f, 0, 0, 1.0f, 1.0f, 0.0f),
                      MakeChipKey(2.0f, 0, -20, 1.1f, 0.0f, 0.0f)};
    file.clips = {{0, 2, 1, 0, 0, 0, 0}};
    return file;
}

void AddChip(GameData& data, const std::string& path, const ChipFile& file)
{
    std::vector<u8> bytes = WriteChipFile(file);
    data.Add(path, Bytes(bytes.begin(), bytes.end()));
}

}  // namespace

void AddAnimations(GameData& data)
{
    AddPicture(data, "CHP\\sparkle.tga", SparkleCells());
    AddPicture(data, "CHP\\halo.tga", Halo());
    AddPicture(data, "CHP\\pop.tga", PopMark());
    AddChip(data, "CHP\\sparkle.chp", Sparkle());
    AddChip(data, "CHP\\pop.chp", Pop());
}

}  // namespace gamedata
