// D3DX-named quaternion functions. Quaternions are x, y, z, w; a rotation by angle a about
// a unit axis n is (n sin(a/2), cos(a/2)), and its matrix is D3DXMatrixRotationQuaternion's.
#pragma once
#include "platform/math/types.h"

f32 D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b);
D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out);
// A zero quaternion normalises to zero, never to NaN.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q);
// The rotation of a followed by that of b: its matrix is matrix(a) x matrix(b).
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b);
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, f32 angle);
// The rotation of the upper 3 x 3 part of a rotation matrix.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);
// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b, f32 t);

// Component-wise sums, as the additive animation blend uses them.
inline D3DXQUATERNION operator+(const D3DXQUATERNION& a, const D3DXQUATERNION& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline D3DXQUATERNION operator-(const D3DXQUATERNION& a, const D3DXQUATERNION& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
