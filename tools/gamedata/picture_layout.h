// Cells and sizes that the program reads from the demo pictures: the builder draws into them
// and the tests check them.
#pragma once

namespace gamedata::layout {

// "CHIP\FPS.tga": digit d in the cell at ((d mod 5) x 51, (d div 5) x 51); the label "FPS"
// in (0, 102)-(102, 153).
constexpr int kDigitCell = 51;
constexpr int kFpsLabelX = 0, kFpsLabelY = 102, kFpsLabelW = 102, kFpsLabelH = 51;
constexpr int kFpsSheetSize = 256;

// "CHIP\camera.TGA": 128 x 32 cells; camera n at ((n div 8) x 128, (n mod 8) x 32), cell 0 for
// automatic cameras. The benchmark has cameras 1 to 11.
constexpr int kCameraCellW = 128, kCameraCellH = 32, kCameraCells = 12;
constexpr int kCameraSheetSize = 256;

// "CHIP\load_b.tga": four strip cells stacked 64 rows apart, each read as 255 x 63.
constexpr int kLoadStripW = 256, kLoadStripCellH = 64, kLoadStripCells = 4;

// "CHIP\Wind05.tga" regions (left, top, right, bottom).
struct Rect {
    int left, top, right, bottom;
};
constexpr Rect kPromptFrame{0, 0, 400, 240};
constexpr Rect kPromptQuestion[5] = {
    {400, 92, 800, 164},   // 0 back to the title
    {400, 10, 800, 82},    // 1 quit
    {400, 256, 800, 328},  // 2 overwrite
    {400, 338, 800, 410},  // 3 load
    {400, 174, 800, 246},  // 4 quick load
};
constexpr Rect kPromptYes{0, 245, 90, 297}, kPromptYesHover{0, 297, 90, 349};
constexpr Rect kPromptNo{100, 245, 190, 297}, kPromptNoHover{100, 297, 190, 349};
constexpr int kPromptSheetW = 1024, kPromptSheetH = 512;

// Full-screen pictures are drawn over the 800 x 600 layout.
constexpr int kScreenW = 800, kScreenH = 600;

// The setup dialog's preview: 56 x 66 dialog units of a 9-point dialog font, drawn 1:1.
// The width keeps 24-bit rows free of padding, as the dialog reads them.
constexpr int kPreviewW = 84, kPreviewH = 99;

}  // namespace gamedata::layout
