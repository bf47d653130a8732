// The demo pictures, one file per screen that loads them. Sizes and cells are the ones the
// program reads (source rectangles, digit cells, strip cells); see each file.
#pragma once
#include <string>
#include <string_view>

#include "tools/gamedata/canvas.h"
#include "tools/gamedata/game_data.h"
#include "tools/gamedata/picture_layout.h"
#include "tools/gamedata/text.h"

namespace gamedata {

// Encodes by the extension (".bmp" 24-bit, ".tga" 32-bit with alpha, any case) and keeps the
// drawing for the contact sheet.
void AddPicture(GameData& data, std::string path, Canvas image);

void AddBenchmarkOverlays(GameData& data);  // FPS digits, camera icons, day light
void AddCreditPictures(GameData& data);     // credit panels, banner, logos
void AddScreenPictures(GameData& data);     // loading, controls guide, score, stage picture
void AddPromptPictures(GameData& data);     // yes/no sheet, heart, rain, snow
void AddPreviewPictures(GameData& data);    // the setup dialog's preview
void AddAdventurePictures(GameData& data);  // button bar, choices, countdown, system menu, wipe masks
void AddMenuPictures(GameData& data);       // backlog, save and load, option tabs, shortcuts, title
void AddAnimations(GameData& data);         // the CHP animations and their cells

// The demo's colours.
namespace palette {
inline const Rgba kNight = Hex(0x12233a);
inline const Rgba kDeep = Hex(0x1d3f66);
inline const Rgba kSky = Hex(0x6fb6e8);
inline const Rgba kAmber = Hex(0xf2a541);
inline const Rgba kRose = Hex(0xf47c9a);
inline const Rgba kMint = Hex(0x7fd8c4);
inline const Rgba kCream = Hex(0xfff6e6);
inline const Rgba kWhite = Hex(0xffffff);
}  // namespace palette

// A rounded panel with a soft drop shadow and a thin light rim.
void DrawPanel(Canvas& c, float x0, float y0, float x1, float y1, float radius, const Paint& fill, Rgba rim);

// The Aldervale mark: a stylised leaf in a ring, centred at (cx, cy).
void DrawEmblem(Canvas& c, float cx, float cy, float r, Rgba colour);

// A dancing figure silhouette (head, body, skirt, limbs) standing on (cx, feetY).
void DrawDancer(Canvas& c, float cx, float feetY, float height, const Paint& paint);

enum class PlateState {
    Normal,
    Hover,
    On
};
// A rounded button plate filling the cell, its label centred.
void DrawButtonPlate(Canvas& c, const layout::Rect& cell, std::string_view label, PlateState state, float textSize);

// A star with five points.
Shape Star(float cx, float cy, float outer, float inner, float turn = 0);

}  // namespace gamedata
