// Light and material records of the Direct3D-9-shaped device, laid out as the engine's
// records and model files expect them.
#pragma once
#include "platform/math/types.h"

enum D3DLIGHTTYPE : u32 {
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3,
};

struct D3DLIGHT9 {
    u32 Type;  // D3DLIGHTTYPE
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DXVECTOR3 Position;
    D3DXVECTOR3 Direction;
    f32 Range;
    f32 Falloff;
    f32 Attenuation0;
    f32 Attenuation1;
    f32 Attenuation2;
    f32 Theta;
    f32 Phi;
};
static_assert(sizeof(D3DLIGHT9) == 104);

struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    f32 Power;
};
static_assert(sizeof(D3DMATERIAL9) == 68);
