#include "platform/gfx/device.h"
namespace plat {
Direct3D* CreateGlDirect3D() { return nullptr; }
}
