/*
 * Holds the out-of-line vector functions: length, a guarded normalise, interpolation, and three
 * ways of multiplying a point or direction by a row-vector matrix. Transforms build their result
 * in a local, so the output may alias an input.
 */
#include "platform/math/vector.h"

#include <cmath>

f32 D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3LengthSq(v)); }

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    f32 length = D3DXVec3Length(v);
    // NaN fails length > 0, so NaN and infinite lengths also give the zero vector.
    if (length > 0.0f && std::isfinite(length))
        *out = {v->x / length, v->y / length, v->z / length};
    else
        *out = {0.0f, 0.0f, 0.0f};
    return out;
}

// s = 0 gives a and s = 1 gives b; values outside 0..1 extrapolate along the line.
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, f32 s)
{
    *out = {a->x + (b->x - a->x) * s, a->y + (b->y - a->y) * s, a->z + (b->z - a->z) * s};
    return out;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 r;
    r.x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
    r.y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
    r.z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
    r.w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
    *out = r;
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 r;
    D3DXVec3Transform(&r, v, m);
    // After a perspective projection w is the view z, so the division gives the projected
    // coordinates.
    if (r.w != 0.0f)
        *out = {r.x / r.w, r.y / r.w, r.z / r.w};
    else
        *out = {r.x, r.y, r.z};
    return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    D3DXVECTOR3 r;
    // The fourth row is skipped, so directions are not moved by translation.
    r.x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31;
    r.y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32;
    r.z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33;
    *out = r;
    return out;
}
