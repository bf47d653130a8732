// Graphics start-up with the setup dialog's loop, and shutdown.
#pragma once
#include "platform/gfx/device.h"
#include "platform/types.h"
#include "platform/win/win_types.h"

extern u32 g_VertexShaderMajor, g_VertexShaderMinor, g_PixelShaderMajor, g_PixelShaderMinor;
extern D3DADAPTER_IDENTIFIER9 g_AdapterIdentifier;
extern u32 g_SetupKeyLatch;

// 1 when the device is ready; 0 when start-up failed or was cancelled. The two settings
// are the initial selection and receive the final one on OK; either may be null.
int InitGraphics(plat::HWND window, i32* sizeIndex, i32* antiAliasChoice);
// Why the last InitGraphics failed when the system, not the user, stopped it (no GL context,
// no dialog window); empty after a success or a cancel.
const char* GraphicsStartFailure();
// What InitGraphics makes after the device: the object registry, the font, the lights,
// view and field of view, the fixed frames with the global light, and the last render
// states.
void BuildFixedScene();
// Releases what InitGraphics made; safe after a partial start.
void ShutdownGraphics();
// The check that replaces the system's version query: S_OK with the graphics API's major
// and minor version when a GL 3.3 core context could be made for the adapter.
HRESULT QueryGraphicsVersion(u32* major, u32* minor);
// The settings the rest of the program reads as run-time switches.
void ApplyGraphicsSettings();
// The graphics and sound device names for the system-information library.
void RecordDeviceNames();
