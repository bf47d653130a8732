// The arrow-key cursor navigation between buttons given as layout rectangles.
#include "render/cursor_navigation.h"

#include <cmath>

#include "core/input.h"
#include "core/main_window_handle.h"
#include "platform/win/window.h"
#include "render/layout.h"

using namespace plat;

namespace {

i64 Square(i64 v) { return v * v; }

}  // namespace

void WarpToLayoutPoint(i32 x, i32 y)
{
    POINT p{LayoutToScreenX(static_cast<u32>(x)), ScaleY600(y)};
    ClientToScreen(g_MainWindow, &p);
    SetCursorPos(p.x, p.y);
}

bool ReadArrows(int* dx, int* dy)
{
    *dx = KeyHeld(VK_RIGHT) ? 1 : KeyHeld(VK_LEFT) ? -1 : 0;
    *dy = KeyHeld(VK_DOWN) ? 1 : KeyHeld(VK_UP) ? -1 : 0;
    return *dx != 0 || *dy != 0;
}

void NavigateButtons(u32* latch, const RECT* rects, int count, i32 mouseX, i32 mouseY)
{
    if (!MainWindowHasFocus())
        return;
    int dx, dy;
    if (!ReadArrows(&dx, &dy)) {
        *latch = 0;
        return;
    }
    WarpCursorToButton(dx, dy, latch, rects, count, mouseX, mouseY);
}

void WarpCursorToButton(int dx, int dy, u32* latch, const RECT* rects, int count, i32 mouseX, i32 mouseY)
{
    if ((dx == 0 && dy == 0) || *latch != 0 || count <= 0)
        return;
    int hovered = -1;
    for (int i = 0; i < count && hovered < 0; ++i) {
        const RECT& r = rects[i];
        const f32 mx = static_cast<f32>(mouseX), my = static_cast<f32>(mouseY);
        if (LayoutToScreenXf(static_cast<f32>(r.left)) < mx && mx < LayoutToScreenXf(static_cast<f32>(r.right)) &&
            LayoutToScreenY(static_cast<f32>(r.top)) < my && my < LayoutToScreenY(static_cast<f32>(r.bottom)))
            hovered = i;
    }

    int target = hovered;
    if (hovered < 0) {
        i64 best = 9999;
        target = 0;
        for (int i = 0; i < count; ++i) {
            const RECT& r = rects[i];
            const i64 cx = LayoutToScreenX(static_cast<u32>((r.left + r.right) / 2));
            const i64 cy = ScaleY600((r.top + r.bottom) / 2);
            const i64 d = static_cast<i64>(std::sqrt(static_cast<double>(Square(cx - mouseX) + Square(cy - mouseY))));
            if (d < best) {
                best = d;
                target = i;
            }
        }
    } else {
        const RECT& c = rects[hovered];
        i64 best = 0x1FFFFFFF;
        auto consider = [&](int i, i64 d1, i64 d2) {
            const i64 d = static_cast<i64>(std::sqrt(static_cast<double>(d1 < d2 ? d1 : d2)));
            if (d < best) {
                best = d;
                target = i;
            }
        };
        if (dy != 0) {
            for (int i = 0; i < count; ++i) {
                const RECT& r = rects[i];
                if (i == hovered || !(dy < 0 ? r.top < c.top : r.top > c.top))
                    continue;
                consider(i, Square(c.left - r.left) * 10 + Square(c.top - r.top) / 2,
                         Square(c.right - r.right) * 10 + Square(c.bottom - r.bottom) / 2);
            }
        }
        if (dx != 0) {
            for (int i = 0; i < count; ++i) {
                const RECT& r = rects[i];
                if (i == hovered || !(dx < 0 ? r.left < c.left : r.left > c.left))
                    continue;
                consider(i, Square(c.left - r.left) / 2 + Square(c.top - r.top) * 10,
                         Square(c.right - r.right) / 2 + Square(c.bottom - r.bottom) * 10);
            }
        }
    }
    WarpToLayoutPoint(rects[target].left + 5, rects[target].top + 5);
    *latch = 1;
}
