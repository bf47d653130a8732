// The per-frame device operations: clearing, a begin and end of scene that may be called
// any number of times, and PresentFrame, the end of every frame of every loop.
#pragma once
#include <mutex>

#include "core/graphics.h"
#include "platform/gfx/device.h"
#include "platform/math/types.h"

// ClearTargets bits.
constexpr int CLEAR_TARGET = 1;
constexpr int CLEAR_DEPTH = 2;
constexpr int CLEAR_STENCIL = 4;

constexpr D3DCOLOR g_ClearColor = 0x00808080;  // mid grey

// 1 between a successful BeginScene and the matching EndScene.
extern i32 g_InScene;

// Two threads draw through the one device: the main thread and, while models load, the
// loading screen. The loading screen holds this lock for each of its frames; the main
// thread's scene, clear, draw, copy and present steps hold it around their device work,
// so the two never interleave and g_InScene belongs to one of them at a time.
extern std::recursive_mutex g_FrameMutex;
using FrameGuard = std::lock_guard<std::recursive_mutex>;

// The main thread's drawing of a frame as one stretch: the frame lock, then the device
// held, so that the thousands of device calls of a frame skip the device's own lock.
struct FrameDrawingHold {
    FrameGuard frame{g_FrameMutex};
    plat::DeviceHold device{g_Device};
};

// One Clear per set bit over the whole viewport, stencil first, then depth, then colour
// (g_ClearColor, depth 1, stencil 0); other bits are ignored.
void ClearTargets(int flags);
// 1 when a scene is open afterwards (a nested call begins nothing); 0 when BeginScene failed.
int BeginSceneOnce();
// 0 when the scene is closed afterwards; 1 when EndScene failed and it stays open.
int EndSceneOnce();
int IsInScene();

// How a frame ends in the shell, which sets these at start-up: pumpMessages dispatches the
// window messages (negative when the program is to end), switchScreenMode applies or resets
// a screen mode (0 on success). Unset, a frame pumps the messages itself and a mode switch
// fails.
struct FrameEndHooks {
    int (*pumpMessages)();
    int (*switchScreenMode)(int mode);
};
extern FrameEndHooks g_FrameEndHooks;

// Switches or resets the device in a mode now, through the shell's hook: 0 on success, -1
// without a hook.
int ApplyScreenMode(int mode);

// Pumps the messages, applies a pending screen-mode change (that frame is not presented),
// presents, and recovers a device whose present fails twice by resetting it. 0 to go on,
// -1 to end the caller's loop (a quit or restart request, a destroyed window, or a reset
// that failed).
int PresentFrame();
