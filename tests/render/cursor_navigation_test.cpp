// The arrow-key warp between buttons given as layout rectangles.
#include "render/cursor_navigation.h"

#include "tests/core/window_fixture.h"

using namespace plat;

namespace {

// Adds nothing to the core window fixture; it only gives these tests their own name.
class CursorNavigationTest : public coretest::WindowTest {};

// Two rows of three buttons in layout units.
const RECT kGrid[] = {{100, 100, 200, 150}, {300, 100, 400, 150}, {500, 100, 600, 150},
                      {100, 300, 200, 350}, {300, 300, 400, 350}, {500, 300, 600, 350}};

TEST_F(CursorNavigationTest, WarpMovesToTheNeighbourInTheArrowsDirection)
{
    // Each case starts at a button's centre, presses one arrow as dx, dy and names the button that
    // should receive the cursor. A move off the edge of the grid leaves the cursor on the same
    // button.
    struct Case {
        int from, dx, dy, to;
    } cases[] = {
        {0, 1, 0, 1},  {1, 1, 0, 2}, {2, 1, 0, 2},                  // right-most stays
        {1, -1, 0, 0}, {0, 0, 1, 3}, {4, 0, -1, 1}, {1, 0, -1, 1},  // top row stays
        {5, -1, 0, 4},
    };
    for (const Case& c : cases) {
        const RECT& r = kGrid[c.from];
        u32 latch = 0;
        // The latch starts clear and the warp sets it to 1. The cursor lands 5 units in from the
        // target's top-left corner.
        WarpCursorToButton(c.dx, c.dy, &latch, kGrid, 6, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        EXPECT_EQ(latch, 1u);
        EXPECT_EQ(Cursor().x, kGrid[c.to].left + 5) << c.from << " " << c.dx << " " << c.dy;
        EXPECT_EQ(Cursor().y, kGrid[c.to].top + 5);
    }
}

TEST_F(CursorNavigationTest, WarpFromNowhereGoesToTheNearestCentreAndRespectsTheLatch)
{
    u32 latch = 0;
    // Down from (480, 330): button 5's centre is (550, 325) and button 4's is (350, 325). Button 5
    // is nearer, so the cursor goes to its corner plus 5, which is 505, 305.
    WarpCursorToButton(0, 1, &latch, kGrid, 6, 480, 330);
    EXPECT_EQ(Cursor().x, 505);
    EXPECT_EQ(Cursor().y, 305);

    // The latch is still 1 from the warp above.
    PutCursor(1, 1);
    WarpCursorToButton(0, 1, &latch, kGrid, 6, 1, 1);  // latched: nothing
    EXPECT_EQ(Cursor().x, 1);
    latch = 0;
    WarpCursorToButton(0, 0, &latch, kGrid, 6, 1, 1);  // no direction: nothing
    EXPECT_EQ(latch, 0u);
    EXPECT_EQ(Cursor().x, 1);
}

}  // namespace
