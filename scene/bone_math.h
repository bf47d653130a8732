// The few matrix and vector operations that the bone solvers run hundreds of thousands of
// times a second, inline: the same arithmetic as D3DXMatrixMultiply, D3DXVec3Dot,
// D3DXVec3Cross and D3DXVec3Normalize (platform/math), in the same order, so that the
// results are the same to the bit; only the calls and the copies are left out.
#pragma once
#include <cmath>

#include "platform/math/types.h"

// out = a x b; out may be a or b.
inline void MultiplyMatrices(D3DXMATRIX* out, const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    D3DXMATRIX r;
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const f32 a0 = a.m[i][0], a1 = a.m[i][1], a2 = a.m[i][2], a3 = a.m[i][3];
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a0 * b.m[0][j] + a1 * b.m[1][j] + a2 * b.m[2][j] + a3 * b.m[3][j];
    }
    *out = r;
}

inline f32 Dot3(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline D3DXVECTOR3 Cross3(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The zero vector for a vector of no or of no finite length.
inline D3DXVECTOR3 Normalize3(const D3DXVECTOR3& v)
{
    const f32 length = std::sqrt(Dot3(v, v));
    if (length > 0.0f && std::isfinite(length))
        return {v.x / length, v.y / length, v.z / length};
    return {0.0f, 0.0f, 0.0f};
}
