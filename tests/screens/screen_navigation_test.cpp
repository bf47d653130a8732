// Arrow-key navigation of the prompt and of the shortcut, save and load, and option screens
// on a wide back buffer.
#include <functional>
#include <vector>

#include "core/graphics.h"
#include "render/layout.h"
#include "scenario/prompt.h"
#include "screens/option_screen.h"
#include "screens/save_load.h"
#include "tests/scenario/keys_fixture.h"

using namespace plat;

namespace {

// Adds nothing to the key fixture; the test holds arrows, parks and reads the cursor, and reaches
// the scenario state through what the fixture already offers.
class ScreenNavigationTest : public scenariotest::KeysTest {};

// On the wide 1024 x 640 back buffer (layout x shifted right by 85 pixels, scaled by the
// height) every arrow press of each navigator, from the middle of each of its buttons and
// from nowhere, puts the cursor strictly inside one of its buttons, as their hover tests see
// them.
TEST_F(ScreenNavigationTest, WideBackBufferNavigationLandsOnTheButtons)
{
    // A copy of the present parameters, put back after the last navigator so that later tests see
    // the back buffer they expect.
    const D3DPRESENT_PARAMETERS saved = g_PresentParams;
    // A wide 1024 x 640 buffer, so the layout-to-screen mapping shifts and scales and the
    // navigators are checked away from the plain layout.
    g_PresentParams.BackBufferWidth = 1024;
    g_PresentParams.BackBufferHeight = 640;
    // The window is resized to the same 1024 x 640 so the cursor's screen pixels and the back
    // buffer agree.
    plat::MoveWindow(g_MainWindow, 0, 0, 1024, 640);
    using Rects = std::vector<plat::RECT>;
    // Button rectangles in layout coordinates, as the hover tests see them: five along the top,
    // the left column's four slot frames, the right column's seven, then three more at the top.
    // The script's load screen is checked against only the first 17 of these 19.
    const Rects saveLoad = {{530, 70, 565, 120},  {575, 70, 610, 120},  {620, 70, 655, 120},  {665, 70, 700, 120},
                            {710, 70, 745, 120},  {35, 338, 410, 393},  {35, 403, 410, 458},  {35, 468, 410, 523},
                            {35, 533, 410, 588},  {415, 143, 790, 198}, {415, 208, 790, 263}, {415, 273, 790, 328},
                            {415, 338, 790, 393}, {415, 403, 790, 458}, {415, 468, 790, 523}, {415, 533, 790, 588},
                            {710, 10, 750, 20},   {540, 10, 580, 20},   {640, 10, 680, 20}};
    // One list per option tab, because each tab offers a different set of targets.
    const Rects option0 = {{773, 197, 800, 317}, {773, 334, 800, 454}, {710, 5, 770, 20},    {270, 109, 656, 129},
                           {270, 163, 656, 183}, {270, 389, 656, 409}, {270, 426, 656, 446}, {390, 250, 420, 280},
                           {490, 250, 520, 280}, {390, 286, 420, 316}, {490, 286, 520, 316}, {390, 525, 420, 555},
                           {490, 525, 520, 555}};
    const Rects option1 = {{773, 60, 800, 180},  {773, 334, 800, 454}, {710, 5, 770, 20},    {270, 110, 656, 130},
                           {270, 150, 656, 170}, {270, 190, 656, 210}, {270, 320, 656, 340}, {270, 367, 656, 387},
                           {270, 417, 656, 437}, {270, 467, 656, 487}, {270, 520, 656, 540}, {148, 116, 178, 146},
                           {198, 116, 228, 146}, {148, 156, 178, 186}, {198, 156, 228, 186}, {148, 196, 178, 226},
                           {198, 196, 228, 226}, {172, 235, 202, 265}, {222, 235, 252, 265}};
    const Rects option2 = {{773, 60, 800, 180},  {773, 197, 800, 317}, {710, 5, 770, 20},    {390, 112, 420, 142},
                           {490, 112, 520, 142}, {390, 150, 420, 180}, {490, 150, 520, 180}, {263, 248, 336, 293},
                           {354, 248, 427, 293}, {445, 248, 518, 293}, {536, 248, 609, 293}, {627, 248, 700, 293}};
    // A navigator pairs a name for the failure trace, a step that takes the latch, and the
    // rectangles its cursor must land in.
    struct Navigator {
        const char* name;
        std::function<void(u32*)> step;
        Rects rects;
    };
    // A plain reference so the lambdas below can capture the scenario state without going through
    // the fixture pointer.
    ScenarioState& s = *state;
    // The same save and load navigator runs with mode 0 and mode 2, and only the target lists
    // differ.
    const Navigator navigators[] = {
        {"prompt", [&](u32* l) { NavigateConfirmPrompt(s, l); }, {{250, 280, 340, 310}, {460, 280, 550, 310}}},
        {"shortcut", [&](u32* l) { NavigateShortcutScreen(s, l); }, {{675, 536, 773, 581}}},
        {"save and load", [&](u32* l) { NavigateSaveLoadScreen(s, l, 0); }, saveLoad},
        {"load from the script", [&](u32* l) { NavigateSaveLoadScreen(s, l, 2); },
         Rects(saveLoad.begin(), saveLoad.begin() + 17)},
        {"option tab 0", [&](u32* l) { NavigateOptionScreen(s, l, 0); }, option0},
        {"option tab 1", [&](u32* l) { NavigateOptionScreen(s, l, 1); }, option1},
        {"option tab 2", [&](u32* l) { NavigateOptionScreen(s, l, 2); }, option2},
    };
    // Strict on all four edges and compared in screen pixels after mapping each layout edge, so a
    // cursor sitting exactly on a border counts as a miss.
    auto inside = [](const plat::RECT& r, plat::POINT p) {
        return LayoutToScreenXf(static_cast<f32>(r.left)) < p.x && p.x < LayoutToScreenXf(static_cast<f32>(r.right)) &&
               LayoutToScreenY(static_cast<f32>(r.top)) < p.y && p.y < LayoutToScreenY(static_cast<f32>(r.bottom));
    };
    for (const Navigator& n : navigators) {
        SCOPED_TRACE(n.name);
        // (0, 0) is the start from nowhere; the other starts are each button's centre mapped to
        // the screen and truncated to whole pixels.
        std::vector<plat::POINT> starts = {{0, 0}};
        for (const plat::RECT& r : n.rects)
            starts.push_back({static_cast<i32>(LayoutToScreenXf((r.left + r.right) / 2.0f)),
                              static_cast<i32>(LayoutToScreenY((r.top + r.bottom) / 2.0f))});
        for (const plat::POINT& start : starts)
            for (int arrow : {plat::VK_UP, plat::VK_DOWN, plat::VK_LEFT, plat::VK_RIGHT}) {
                // The navigator starts from the scenario's recorded mouse position, not from the
                // real cursor.
                s.mouseX = start.x;
                s.mouseY = start.y;
                // The real cursor is parked off the window, so a step that moves nothing leaves it
                // outside every rectangle and fails the check.
                PutCursor(-50, -50);
                // The latch starts at zero for each press, so no earlier press carries over into
                // this step.
                u32 latch = 0;
                Hold({arrow});
                n.step(&latch);
                // Read the cursor back from wherever the step put it.
                const plat::POINT p = Cursor();
                bool onButton = false;
                for (const plat::RECT& r : n.rects)
                    onButton = onButton || inside(r, p);
                EXPECT_TRUE(onButton) << "from (" << start.x << ", " << start.y << ") arrow " << arrow << " to (" << p.x
                                      << ", " << p.y << ")";
            }
    }
    // Release the keys before restoring the buffer size, so nothing stays held into the next test.
    Hold({});
    g_PresentParams = saved;
}

}  // namespace
