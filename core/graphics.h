// The graphics objects of the run: the adapter object, the device every drawing step
// uses, its present parameters (the back-buffer size is the screen size that the layout
// scales to) and the adapter's capabilities. Start-up fills them; all else reads them.
#pragma once
#include "platform/gfx/device.h"

extern plat::Direct3D* g_D3D;
extern plat::Device* g_Device;
extern D3DPRESENT_PARAMETERS g_PresentParams;
extern D3DCAPS9 g_DeviceCaps;
