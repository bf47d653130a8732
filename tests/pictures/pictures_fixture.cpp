/*
 * Starts the program's graphics for picture tests from the build's game folder, reads the back
 * buffer back as 8-bit pixels, measures and compares pictures, and gathers saved PNGs into a
 * contact sheet. Open switches the working directory to the game folder and Close restores it, so
 * relative file names resolve there between the two calls. Measure and Difference work on the
 * packed words Read returns: red in bits 16 to 23, green 8 to 15, blue 0 to 7.
 */
#include "tests/pictures/pictures_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include <stb_image.h>
#include <stb_image_write.h>

#include "core/frame_clock.h"
#include "core/graphics.h"
#include "platform/fs/fs.h"
#include "platform/gfx/pixel_format.h"
#include "render/effects.h"
#include "render/frame_ops.h"
#include "scenario/adventure_frame.h"
#include "scenario/scenario_state.h"
#include "tests/perf/program_graphics.h"

namespace pictures {

bool ProgramGraphics::Open(u32 width, u32 height, u32 samples)
{
    previousFolder_ = plat::GetCurrentDirectory();
    if (!plat::SetCurrentDirectory(ALDERVALE_BUILD_DIR "/Game"))
        return false;
    // Set before start-up, so Close still stops the graphics and restores the folder when start-up
    // fails part-way.
    open_ = true;
    // Success also needs both effects to have loaded.
    return programgraphics::Start(&graphics_, width, height, samples, false) && g_ToonEffect && g_PostEffect;
}

void ProgramGraphics::Close()
{
    if (!open_)
        return;
    open_ = false;
    // A scene is ended only while a device exists.
    if (g_Device)
        EndSceneOnce();
    programgraphics::Stop(&graphics_);
    plat::SetCurrentDirectory(previousFolder_.c_str());
}

plat::Pixels ProgramGraphics::Read()
{
    D3DSURFACE_DESC desc;
    graphics_.backBuffer->GetDesc(&desc);
    plat::Pixels out;
    out.width = desc.Width;
    out.height = desc.Height;
    plat::Surface* resolved = nullptr;
    plat::Surface* copy = nullptr;
    // The back buffer may be multisampled; copying it into a single-sample target resolves it, and
    // only that copy is then moved to system memory.
    EXPECT_EQ(g_Device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, 0, 0, 0, &resolved), S_OK);
    EXPECT_EQ(g_Device->StretchRect(graphics_.backBuffer, nullptr, resolved, nullptr, D3DTEXF_NONE), S_OK);
    EXPECT_EQ(g_Device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy),
              S_OK);
    EXPECT_EQ(g_Device->GetRenderTargetData(resolved, copy), S_OK);
    D3DLOCKED_RECT locked;
    // Sized before the lock, so a failed lock still returns a picture of the right size, all zero.
    out.argb.resize(static_cast<size_t>(desc.Width) * desc.Height);
    if (copy && SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        // Rows step by the locked pitch, which can be wider than a row of pixels.
        for (u32 y = 0; y < desc.Height; ++y)
            plat::RowToBgra8(desc.Format, static_cast<u8*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                             reinterpret_cast<u8*>(&out.argb[static_cast<size_t>(y) * desc.Width]), desc.Width);
        copy->UnlockRect();
    }
    plat::SafeRelease(copy);
    plat::SafeRelease(resolved);
    return out;
}

PictureStats Measure(const plat::Pixels& p)
{
    PictureStats s;
    if (p.argb.empty())
        return s;
    double sum = 0, squares = 0;
    std::set<u32> colours;
    for (u32 c : p.argb) {
        // The usual 0.299, 0.587, 0.114 luma weights.
        const double luma = 0.299 * ((c >> 16) & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c & 0xFF);
        sum += luma;
        squares += luma * luma;
        // The mask drops alpha and the low 3 bits of each channel, so near shades count once.
        colours.insert(c & 0xF8F8F8);
    }
    const double n = static_cast<double>(p.argb.size());
    s.meanLuma = sum / n;
    // Variance as mean of squares minus squared mean; rounding can push it just below zero, hence
    // the clamp.
    s.lumaSpread = std::sqrt(std::max(0.0, squares / n - s.meanLuma * s.meanLuma));
    s.colours = static_cast<int>(colours.size());
    return s;
}

std::vector<u8> Difference(const plat::Pixels& a, const plat::Pixels& b)
{
    // Covers the shorter picture; alpha is not compared. Example: 0x102030 against 0x183020 gives
    // channel differences 16, 16 and 8, so 16.
    std::vector<u8> d(std::min(a.argb.size(), b.argb.size()));
    for (size_t i = 0; i < d.size(); ++i) {
        int largest = 0;
        for (int shift : {0, 8, 16})
            largest = std::max(largest, std::abs(static_cast<int>((a.argb[i] >> shift) & 0xFF) -
                                                 static_cast<int>((b.argb[i] >> shift) & 0xFF)));
        d[i] = static_cast<u8>(largest);
    }
    return d;
}

void WriteContactSheet(const std::string& prefix, const std::string& sheet, u32 thumb, u32 columns)
{
    namespace fs = std::filesystem;
    // If the lock file cannot be opened, the sheet is written without the lock.
    const int lock = ::open((sheet + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
    if (lock >= 0)
        ::flock(lock, LOCK_EX);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
        const std::string name = entry.path().filename().string();
        // Keeps names that start with the prefix, leaving the sheet itself out.
        if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".png" && name != fs::path(sheet).filename())
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    // Each picture in a cell of thumb x (thumb * 5 / 8), its aspect kept, on dark grey.
    const u32 cellW = thumb, cellH = thumb * 5 / 8 + 4, gap = 4;
    // Rounds up: 37 pictures at 6 to a row make 7 rows.
    const u32 rows = (static_cast<u32>(names.size()) + columns - 1) / std::max(columns, 1u);
    const u32 sheetW = columns * (cellW + gap) + gap, sheetH = std::max(rows, 1u) * (cellH + gap) + gap;
    std::vector<u8> rgb(static_cast<size_t>(sheetW) * sheetH * 3, 0x30);
    std::ofstream index(sheet + ".txt");
    for (size_t k = 0; k < names.size(); ++k) {
        index << names[k] << "\n";
        int w = 0, h = 0, n = 0;
        u8* picture = stbi_load(names[k].c_str(), &w, &h, &n, 3);
        if (!picture)
            continue;
        const u32 x0 = gap + static_cast<u32>(k % columns) * (cellW + gap);
        const u32 y0 = gap + static_cast<u32>(k / columns) * (cellH + gap);
        // Height scaled to the cell width and capped at the cell: 1024 x 640 at 200 wide gives 125
        // rows.
        const u32 outW = cellW, outH = std::min(cellH, static_cast<u32>(static_cast<u64>(h) * cellW / w));
        for (u32 y = 0; y < outH; ++y)
            for (u32 x = 0; x < outW; ++x) {
                // Nearest pixel, no filtering.
                const u32 sx = x * static_cast<u32>(w) / outW, sy = y * static_cast<u32>(h) / outH;
                const u8* from = picture + (static_cast<size_t>(sy) * w + sx) * 3;
                u8* to = &rgb[((static_cast<size_t>(y0) + y) * sheetW + x0 + x) * 3];
                to[0] = from[0], to[1] = from[1], to[2] = from[2];
            }
        stbi_image_free(picture);
    }
    // Written under another name and renamed, so the sheet is never seen half written; a failed
    // rename is ignored.
    const std::string temporary = sheet + ".part.png";
    stbi_write_png(temporary.c_str(), static_cast<int>(sheetW), static_cast<int>(sheetH), 3, rgb.data(),
                   static_cast<int>(sheetW * 3));
    std::error_code ignored;
    fs::rename(temporary, sheet, ignored);
    if (lock >= 0)
        ::close(lock);
}

plat::Pixels DrawStagedFrames(ScenarioState& state, ProgramGraphics& graphics, const std::string& png)
{
    for (int frame = 0; frame < 3; ++frame) {
        // Each frame advances time by 1/30 s.
        g_FrameDelta = 1.0 / 30.0;
        ClearTargets(CLEAR_TARGET | CLEAR_DEPTH | CLEAR_STENCIL);
        DrawAdventureFrame(state);
        EndSceneOnce();
    }
    // Zeroed so later draws do not move time on.
    g_FrameDelta = 0;
    plat::Pixels pixels = graphics.Read();
    plat::SavePng(pixels, png);
    return pixels;
}

}  // namespace pictures
