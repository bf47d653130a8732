// Render and sampler states set through g_Device by the screens that draw with sprites and
// effects; each does nothing (and reads 0) without a device.
#pragma once
#include "platform/types.h"

u32 GetDeviceRenderState(u32 state);
void SetDeviceRenderState(u32 state, u32 value);
void SetDeviceSamplerState(u32 sampler, u32 type, u32 value);
// Alpha blending with source alpha and inverse source alpha.
void EnableAlphaBlending();
// Depth test and depth writes together.
void SetDepthTestAndWrite(bool on);
