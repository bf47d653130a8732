#include "core/graphics.h"

plat::Direct3D* g_D3D = nullptr;
plat::Device* g_Device = nullptr;
// 800 x 600 until a size is chosen.
D3DPRESENT_PARAMETERS g_PresentParams = {800, 600};
D3DCAPS9 g_DeviceCaps = {};
