// The application frame on the fake window system: a main window with the focus at the
// desktop's top-left, 800 x 600 client pixels, so layout units are pixels.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "app/main_window.h"
#include "core/frame_clock.h"
#include "core/game_state.h"
#include "core/screen_mode.h"
#include "core/settings.h"
#include "platform/win/backend.h"
#include "platform/win/fake/fake_backends.h"
#include "platform/win/window.h"
#include "scenario/scenario_state.h"
#include "tests/scenario/keys_fixture.h"

namespace apptest {

// Messages from 0x8000 on go to the test's own handler, when it sets one.
inline void (*g_TestMessageHandler)(plat::UINT message) = nullptr;

inline plat::LRESULT PlainWndProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l)
{
    if (m >= 0x8000 && g_TestMessageHandler) {
        g_TestMessageHandler(m);
        return 0;
    }
    return plat::DefWindowProc(h, m, w, l);
}

// The window fixture with a scenario record, the shell's frame procedure and the test's
// window procedure.
class AppTest : public scenariotest::KeysTest {
protected:
    AppTest()
    {
        windowProc = PlainWndProc;
        frameProc = FrameDlgProc;
    }
    plat::fake::FakeToolkit& kit() { return *fakes.toolkit; }
};

}  // namespace apptest
