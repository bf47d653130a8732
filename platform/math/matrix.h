// D3DX-named matrix functions: row vectors (p' = p x M), left-handed, translation in
// _41 _42 _43. Functions take the output first and return it; the output may be an input.
#pragma once
#include "platform/math/types.h"

inline D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = {};
    out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
    return out;
}

// Inline: the bone solvers multiply thousands of matrices a frame.
inline D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        f32 a0 = a->m[i][0], a1 = a->m[i][1], a2 = a->m[i][2], a3 = a->m[i][3];
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a0 * b->m[0][j] + a1 * b->m[1][j] + a2 * b->m[2][j] + a3 * b->m[3][j];
    }
    *out = r;
    return out;
}

// Null for a singular matrix (determinant 0, or an inverse that is not finite); the
// output then holds the identity. The determinant is stored when asked for.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, f32* determinant, const D3DXMATRIX* m);
inline D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, f32 x, f32 y, f32 z)
{
    D3DXMatrixIdentity(out);
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

inline D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, f32 sx, f32 sy, f32 sz)
{
    *out = {};
    out->_11 = sx;
    out->_22 = sy;
    out->_33 = sz;
    out->_44 = 1.0f;
    return out;
}
// Rotations by an angle in radians; a positive angle turns x toward y, y toward z, z toward x.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, f32 angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, f32 angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, f32 angle);
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, f32 angle);
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// Sc^-1 x SR^-1 x S x SR x Sc x Rc^-1 x R x Rc x T; any null argument drops its factor.
D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCenter,
                                     const D3DXQUATERNION* scalingRotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotationCenter, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation);
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up);
// Depth maps to 0 at the near plane and 1 at the far plane.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, f32 fovY, f32 aspect, f32 zNear, f32 zFar);

inline D3DXMATRIX operator*(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, &a, &b);
    return r;
}
