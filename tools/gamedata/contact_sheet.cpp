/*
 * Lays pictures out on one preview sheet, six tiles to a row, each 270 x 250. A tile holds a
 * thumbnail centred in its top 200 rows, with the picture's path and its size drawn centred
 * beneath. The thumbnail sits over a grey checkerboard, and the source pixels are averaged down or
 * repeated up to fit.
 */
#include "tools/gamedata/contact_sheet.h"

#include <algorithm>
#include <cmath>

#include "tools/gamedata/text.h"

namespace gamedata {
namespace {

constexpr int kColumns = 6;
constexpr int kTileW = 270, kTileH = 250, kImageH = 200, kMargin = 10;

// Scaled with a box filter over the source pixels that fall in each target pixel, so that
// alpha and thin lines survive; laid on a checkerboard so that transparency shows.
void DrawThumbnail(Canvas& sheet, const Canvas& image, int x0, int y0)
{
    // Small pictures are enlarged (up to 3 times) so that their detail shows.
    float scale = std::min({3.0f, float(kTileW - 2 * kMargin) / image.width(), float(kImageH) / image.height()});
    // For example, a 64 x 64 picture gets scale min(3, 3.9, 3.125) = 3 and becomes 192 x 192,
    // while 1280 x 720 gets 250 / 1280 = 0.1953125 and becomes 250 x 140.
    int w = std::max(1, int(image.width() * scale)), h = std::max(1, int(image.height() * scale));
    int ox = x0 + (kTileW - w) / 2, oy = y0 + kMargin + (kImageH - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool dark = ((x / 8) + (y / 8)) % 2;
            sheet.at(ox + x, oy + y) = dark ? Rgba{0.55f, 0.55f, 0.58f, 1} : Rgba{0.75f, 0.75f, 0.78f, 1};
            // Each target pixel covers source pixels from x / scale up to (x + 1) / scale, and at
            // least one, so an enlargement repeats source pixels.
            int sx0 = int(x / scale), sx1 = std::max(sx0 + 1, int((x + 1) / scale));
            int sy0 = int(y / scale), sy1 = std::max(sy0 + 1, int((y + 1) / scale));
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = sy0; sy < std::min(sy1, image.height()); ++sy)
                for (int sx = sx0; sx < std::min(sx1, image.width()); ++sx) {
                    const Rgba& p = image.at(sx, sy);
                    // Colour is weighted by alpha, and alpha is averaged over all n pixels, so
                    // transparent ones thin the result without darkening it.
                    r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a;
                }
            float n = float((std::min(sy1, image.height()) - sy0) * (std::min(sx1, image.width()) - sx0));
            if (a > 0)
                sheet.Blend(ox + x, oy + y, {r / a, g / a, b / a, a / n});
        }
}

}  // namespace

Canvas MakeContactSheet(const std::vector<DrawnPicture>& pictures)
{
    // Rounds up; an empty list still gets a one-row sheet. Thirteen pictures give 3 rows, 1620 x
    // 750.
    int rows = int(pictures.size() + kColumns - 1) / kColumns;
    Canvas sheet(kColumns * kTileW, std::max(1, rows) * kTileH, Rgba{0.16f, 0.17f, 0.2f, 1});
    TextStyle name{.size = 15, .fill = {0.95f, 0.95f, 0.95f, 1}};
    TextStyle size{.size = 13, .fill = {0.7f, 0.75f, 0.8f, 1}};
    for (size_t i = 0; i < pictures.size(); ++i) {
        int x0 = int(i % kColumns) * kTileW, y0 = int(i / kColumns) * kTileH;
        const DrawnPicture& p = pictures[i];
        DrawThumbnail(sheet, p.image, x0, y0);
        DrawText(sheet, p.path, x0 + kTileW / 2.0f, y0 + kImageH + 28, name, Align::Centre);
        DrawText(sheet, std::to_string(p.image.width()) + " x " + std::to_string(p.image.height()), x0 + kTileW / 2.0f,
                 y0 + kImageH + 44, size, Align::Centre);
    }
    return sheet;
}

}  // namespace gamedata
