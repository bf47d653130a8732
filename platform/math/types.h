// The vector, quaternion, matrix and colour records of the D3DX-shaped math layer.
// Row vectors, left-handed: a point p is transformed as p x M; translation is _41 _42 _43.
#pragma once
#include "platform/types.h"

struct D3DXVECTOR2 {
    f32 x, y;
    bool operator==(const D3DXVECTOR2&) const = default;
};

struct D3DXVECTOR3 {
    f32 x, y, z;
    bool operator==(const D3DXVECTOR3&) const = default;
};

struct D3DXVECTOR4 {
    f32 x, y, z, w;
    bool operator==(const D3DXVECTOR4&) const = default;
};

struct D3DXQUATERNION {
    f32 x, y, z, w;
    bool operator==(const D3DXQUATERNION&) const = default;
};

struct D3DXMATRIX {
    union {
        struct {
            f32 _11, _12, _13, _14;
            f32 _21, _22, _23, _24;
            f32 _31, _32, _33, _34;
            f32 _41, _42, _43, _44;
        };
        f32 m[4][4];
    };
    bool operator==(const D3DXMATRIX& o) const
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (m[i][j] != o.m[i][j])
                    return false;
        return true;
    }
};

struct D3DCOLORVALUE {
    f32 r, g, b, a;
    bool operator==(const D3DCOLORVALUE&) const = default;
};

// Packed A8R8G8B8 colour: blue in the low byte.
using D3DCOLOR = u32;
constexpr D3DCOLOR D3DCOLOR_ARGB(u32 a, u32 r, u32 g, u32 b)
{
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

static_assert(sizeof(D3DXMATRIX) == 64);
static_assert(sizeof(D3DXVECTOR3) == 12);
static_assert(sizeof(D3DXQUATERNION) == 16);
static_assert(sizeof(D3DCOLORVALUE) == 16);
