// What the device's source files share: references held by state slots, objects handed out,
// the full-target viewport.
#pragma once
#include "platform/gfx/backend.h"
#include "platform/gfx/device.h"

namespace plat {

// Keeps one reference to what a state slot points at.
template <class T>
void Hold(T*& slot, T* value)
{
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

template <class T>
HRESULT HandOut(T* value, T** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = value;
    if (!value)
        return D3DERR_NOTFOUND;
    value->AddRef();
    return S_OK;
}

inline void SetFullTargetArea(DeviceState& s)
{
    const Image& target = s.renderTarget->image();
    s.viewport = {0, 0, target.width, target.height, 0.0f, 1.0f};
    s.scissor = target.bounds();
    s.dirty |= DIRTY_VIEWPORT | DIRTY_TARGETS;
}

inline bool IsDefaultColour(const Image& image) { return image.pool == D3DPOOL_DEFAULT && !image.isDepth(); }

}  // namespace plat
