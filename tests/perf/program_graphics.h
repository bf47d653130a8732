// The program's graphics as start-up makes them, on an offscreen GL device (Mesa llvmpipe):
// the device at a size and sample count, the object registry, the fixed scene, the five
// effects and every render target; and their release in shut-down's order. Shared by the
// perf programs that run the benchmark and by the pictures tests.
#pragma once
#include "platform/gfx/device.h"

namespace programgraphics {

// The setup dialog's choices as the perf programs run them: every effect on (self shadow,
// glow, soft filter, depth of field, back highlight, weather 5, black bars), or the
// dialog's own defaults; the dance played once; the default stage and music.
void ChooseSettings(bool everyEffect);

struct Graphics {
    plat::Direct3D* d3d = nullptr;
    plat::Surface* backBuffer = nullptr;
    plat::Surface* readBack = nullptr;  // X8R8G8B8 in system memory, the back buffer's size
    plat::Surface* resolved = nullptr;  // a multisampled frame's resolve, to read back
    bool effectsLoaded = false;         // every effect file loaded
    bool started = false;
};

// With the settings as they stand in g_SystemBlock. False when there is no device or back
// buffer (or read-back surface, when asked for); Stop releases what was made either way.
bool Start(Graphics* g, u32 width, u32 height, u32 samples, bool readBack);
void Stop(Graphics* g);

// The back buffer into the read-back surface, which waits for the frame's drawing. The
// device reads back only single-sample targets: a multisampled frame is resolved first.
void ReadBackFrame(Graphics* g);

}  // namespace programgraphics
