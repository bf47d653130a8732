// The benchmark's own overlays: the FPS digit sheet (also the score screen's), the camera
// icon sheet and the day-light overlay.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "tools/gamedata/picture_layout.h"
#include "tools/gamedata/pictures.h"

namespace gamedata {
namespace {

using namespace layout;

// Each cell is drawn on its own canvas and pasted, so that nothing reaches a neighbour cell
// (which the sprite's filtering would show at the cell's edge).
Canvas FpsSheet()
{
    Canvas sheet(kFpsSheetSize, kFpsSheetSize);
    TextStyle digit{.size = 56, .fill = palette::kWhite, .outline = palette::kDeep, .outlineWidth = 3};
    for (int d = 0; d < 10; ++d) {
        Canvas cell(kDigitCell, kDigitCell);
        DrawText(cell, std::to_string(d), kDigitCell / 2.0f, 46, digit, Align::Centre);
        sheet.DrawCanvas(cell, (d % 5) * kDigitCell, (d / 5) * kDigitCell);
    }
    Canvas label(kFpsLabelW, kFpsLabelH);
    TextStyle fps{.size = 40, .fill = palette::kAmber, .outline = palette::kDeep, .outlineWidth = 3, .tracking = 2};
    DrawText(label, "FPS", kFpsLabelW / 2.0f, 39, fps, Align::Centre);
    sheet.DrawCanvas(label, kFpsLabelX, kFpsLabelY);
    return sheet;
}

void DrawCameraIcon(Canvas& c, float x, float y, Rgba colour)
{
    c.Fill(RoundRect(x, y + 3, x + 16, y + 14, 2), colour);
    c.Fill(Polygon({x + 15, y + 8.5f, x + 22, y + 4, x + 22, y + 13}), colour);
    c.Fill(Circle(x + 5, y + 1.5f, 2.5f), colour);
    c.Fill(Circle(x + 11, y + 1.5f, 2.5f), colour);
}

Canvas CameraSheet()
{
    Canvas sheet(kCameraSheetSize, kCameraSheetSize);
    TextStyle text{.size = 15, .fill = palette::kWhite};
    for (int n = 0; n < kCameraCells; ++n) {
        Canvas cell(kCameraCellW, kCameraCellH);
        Rgba accent = n == 0 ? palette::kAmber : palette::kMint;
        cell.Fill(RoundRect(1, 2, kCameraCellW - 1, kCameraCellH - 2, 13), Rgba{0.07f, 0.14f, 0.23f, 0.78f});
        cell.Fill(RoundRect(4, 5, 8, kCameraCellH - 5, 2), accent);
        DrawCameraIcon(cell, 14, 9, accent);
        std::string label = n == 0 ? "オートカメラ" : "カメラ " + std::to_string(n);
        DrawText(cell, label, 42, 21.5f, text);
        sheet.DrawCanvas(cell, (n / 8) * kCameraCellW, (n % 8) * kCameraCellH);
    }
    return sheet;
}

// Warm light falling from the upper right, with soft rays; mostly clear in the middle.
Canvas DayLight()
{
    constexpr int kSize = 512;
    constexpr float kSunX = 440, kSunY = -60;
    Canvas c(kSize, kSize);
    c.Clear([](float x, float y) {
        float dx = x - kSunX, dy = y - kSunY;
        float dist = std::hypot(dx, dy) / kSize;
        float angle = std::atan2(dy, dx);
        float rays = 0.5f + 0.5f * std::sin(angle * 23.0f) * std::sin(angle * 7.0f + 1.3f);
        float glow = std::exp(-dist * 3.2f);
        float alpha = 0.42f * glow + 0.16f * rays * std::exp(-dist * 1.6f);
        return Rgba{1.0f, 0.93f, 0.74f, std::clamp(alpha, 0.0f, 0.6f)};
    });
    return c;
}

}  // namespace

void AddBenchmarkOverlays(GameData& data)
{
    AddPicture(data, "CHIP\\FPS.tga", FpsSheet());
    AddPicture(data, "CHIP\\camera.TGA", CameraSheet());
    AddPicture(data, "CHIP\\Light2.tga", DayLight());
}

}  // namespace gamedata
