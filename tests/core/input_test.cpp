// Mouse polling and the screen-mode keys with their latch, on the fake window system.
#include "core/input.h"

#include "core/frame_clock.h"
#include "core/screen_mode.h"
#include "core/settings.h"
#include "tests/core/window_fixture.h"

using namespace plat;

namespace {

class InputTest : public coretest::WindowTest {};

// The fake button bits map 1 to left and 2 to right, and with both held only right is reported.
// Enter adds left and Escape adds right, except that Alt+Enter adds nothing.
TEST_F(InputTest, MouseButtonsFromKeysAndFocus)
{
    InitMouse();
    struct Case {
        std::initializer_list<int> keys;
        u32 buttons;
        i32 expected;
    } cases[] = {
        {{}, 0, 0},
        {{}, 1, MOUSE_LEFT},
        {{}, 2, MOUSE_RIGHT},
        {{}, 3, MOUSE_RIGHT},  // the last held wins
        {{VK_RETURN}, 0, MOUSE_LEFT},
        {{VK_RETURN, VK_MENU}, 0, 0},  // Alt+Enter toggles the mode instead
        {{VK_ESCAPE}, 0, MOUSE_RIGHT},
        {{VK_RETURN, VK_ESCAPE}, 0, MOUSE_LEFT | MOUSE_RIGHT},
    };
    for (const Case& c : cases) {
        Hold(c.keys);
        sys().buttons = c.buttons;
        // (100, 50) lies inside the window, so buttons count; every case must report that
        // position.
        PutCursor(100, 50);
        i32 x = -1, y = -1, wheel = 0;
        EXPECT_EQ(PollMouse(&x, &y, &wheel), c.expected);
        EXPECT_EQ(x, 100);
        EXPECT_EQ(y, 50);
    }
    ReleaseMouse();
}

TEST_F(InputTest, MouseOutsideOrUnfocusedReadsNoButtonsButKeepsPosition)
{
    InitMouse();
    sys().buttons = 1;
    // x = 900 is outside the window: no buttons, but the position is still given.
    PutCursor(900, 50);
    i32 x, y, wheel = 0;
    EXPECT_EQ(PollMouse(&x, &y, &wheel), 0);
    EXPECT_EQ(x, 900);

    PutCursor(10, 10);
    sys().InjectWheel(2);
    wheel = 5;
    sys().focused = false;
    EXPECT_EQ(PollMouse(&x, &y, &wheel), 0);
    // While unfocused, the wheel output is set to 0 and the two steps injected are not kept: the
    // next poll gives 1 + 3 = 4, not 6.
    EXPECT_EQ(wheel, 0);
    EXPECT_EQ(x, 10);
    sys().focused = true;
    // The fake focus flag alone is not enough; the window must also be given focus.
    SetFocus(g_MainWindow);
    wheel = 1;
    sys().InjectWheel(3);
    PollMouse(&x, &y, &wheel);
    EXPECT_EQ(wheel, 4);  // the steps of this poll are added
    ReleaseMouse();
}

TEST_F(InputTest, WithoutMouseDeviceButtonsComeFromKeyState)
{
    ReleaseMouse();
    sys().buttons = 2;
    PutCursor(5, 5);
    i32 x, y, wheel = 0;
    // After ReleaseMouse the right button still comes through from the key state.
    EXPECT_EQ(PollMouse(&x, &y, &wheel), MOUSE_RIGHT);
}

TEST_F(InputTest, ScreenModeKeysToggleOnceAndBlockOnlyTheNextCall)
{
    u32 latch = 0;
    Hold({VK_MENU, VK_RETURN});
    // The first press toggles the mode, stores the choice in windowMode and sets the latch.
    PollScreenModeKeys(&latch);
    EXPECT_EQ(g_ScreenMode, SCREEN_MODE_FULL);
    EXPECT_EQ(g_SystemBlock.windowMode, 0u);
    EXPECT_EQ(latch, 1u);
    // The latch blocks this one call and is cleared by it, so a key still held toggles again on
    // the call after.
    PollScreenModeKeys(&latch);  // blocked
    EXPECT_EQ(g_ScreenMode, SCREEN_MODE_FULL);
    EXPECT_EQ(latch, 0u);
    PollScreenModeKeys(&latch);  // still held: toggles again
    EXPECT_EQ(g_ScreenMode, SCREEN_MODE_WINDOW);

    // A pending quit request is not overwritten by a toggle.
    g_ScreenMode = SCREEN_REQUEST_QUIT;
    latch = 0;
    PollScreenModeKeys(&latch);
    EXPECT_EQ(g_ScreenMode, SCREEN_REQUEST_QUIT);  // a request stays

    latch = 0;
    // Right Ctrl sets the fast-forward request that TickFrameClock later clears.
    Hold({VK_RCONTROL});
    PollScreenModeKeys(&latch);
    EXPECT_EQ(g_FastForward, 1u);
}

}  // namespace
