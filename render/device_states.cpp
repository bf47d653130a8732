/*
 * Thin wrappers over g_Device's render and sampler state calls, each skipped without a device,
 * plus two presets that set several render states in one call.
 */
#include "render/device_states.h"

#include "core/graphics.h"
#include "platform/gfx/d3d_constants.h"

u32 GetDeviceRenderState(u32 state)
{
    u32 value = 0;
    if (g_Device)
        g_Device->GetRenderState(state, &value);
    return value;
}

void SetDeviceRenderState(u32 state, u32 value)
{
    if (g_Device)
        g_Device->SetRenderState(state, value);
}

void SetDeviceSamplerState(u32 sampler, u32 type, u32 value)
{
    if (g_Device)
        g_Device->SetSamplerState(sampler, type, value);
}

void EnableAlphaBlending()
{
    // Enable first, then the factors, so the colour written is source times alpha plus destination
    // times one minus alpha.
    SetDeviceRenderState(D3DRS_ALPHABLENDENABLE, 1);
    SetDeviceRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetDeviceRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void SetDepthTestAndWrite(bool on)
{
    SetDeviceRenderState(D3DRS_ZENABLE, on ? 1 : 0);
    SetDeviceRenderState(D3DRS_ZWRITEENABLE, on ? 1 : 0);
}
