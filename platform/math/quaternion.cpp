#include "platform/math/quaternion.h"

#include <cmath>

#include "platform/math/vector.h"

f32 D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out)
{
    *out = {0.0f, 0.0f, 0.0f, 1.0f};
    return out;
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    f32 length = std::sqrt(D3DXQuaternionDot(q, q));
    if (length > 0.0f && std::isfinite(length))
        *out = {q->x / length, q->y / length, q->z / length, q->w / length};
    else
        *out = {0.0f, 0.0f, 0.0f, 0.0f};
    return out;
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b)
{
    // The Hamilton product b a: with row vectors the left factor acts first.
    D3DXQUATERNION r;
    r.x = b->w * a->x + a->w * b->x + b->y * a->z - b->z * a->y;
    r.y = b->w * a->y + a->w * b->y + b->z * a->x - b->x * a->z;
    r.z = b->w * a->z + a->w * b->z + b->x * a->y - b->y * a->x;
    r.w = b->w * a->w - b->x * a->x - b->y * a->y - b->z * a->z;
    *out = r;
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, f32 angle)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    f32 s = std::sin(angle * 0.5f);
    *out = {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m)
{
    // With the matrix of D3DXMatrixRotationQuaternion: _23 - _32 = 4xw, _31 - _13 = 4yw,
    // _12 - _21 = 4zw, and the sums of mirrored elements give the products xy, xz, yz.
    // The largest of w, x, y, z is taken from the diagonal first, so the division is safe.
    f32 trace = m->_11 + m->_22 + m->_33;
    D3DXQUATERNION q;
    if (trace > 0.0f) {
        f32 s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
        q = {(m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, 0.25f * s};
    } else if (m->_11 >= m->_22 && m->_11 >= m->_33) {
        f32 s = std::sqrt(std::fmax(1.0f + m->_11 - m->_22 - m->_33, 0.0f)) * 2.0f;  // 4x
        if (s == 0.0f)
            return D3DXQuaternionIdentity(out);
        q = {0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s, (m->_23 - m->_32) / s};
    } else if (m->_22 >= m->_33) {
        f32 s = std::sqrt(std::fmax(1.0f + m->_22 - m->_11 - m->_33, 0.0f)) * 2.0f;  // 4y
        if (s == 0.0f)
            return D3DXQuaternionIdentity(out);
        q = {(m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s};
    } else {
        f32 s = std::sqrt(std::fmax(1.0f + m->_33 - m->_11 - m->_22, 0.0f)) * 2.0f;  // 4z
        if (s == 0.0f)
            return D3DXQuaternionIdentity(out);
        q = {(m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s, (m->_12 - m->_21) / s};
    }
    *out = q;
    return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b, f32 t)
{
    f32 cosine = D3DXQuaternionDot(a, b);
    f32 sign = 1.0f;
    if (cosine < 0.0f) {
        cosine = -cosine;
        sign = -1.0f;
    }
    // Nearly equal (or, for quaternions that are not unit length, a cosine above 1):
    // a straight blend, which avoids dividing by a vanishing sine.
    f32 wa = 1.0f - t;
    f32 wb = t;
    if (1.0f - cosine > 0.001f) {
        f32 angle = std::acos(cosine);
        f32 sine = std::sin(angle);
        wa = std::sin((1.0f - t) * angle) / sine;
        wb = std::sin(t * angle) / sine;
    }
    wb *= sign;
    *out = {wa * a->x + wb * b->x, wa * a->y + wb * b->y, wa * a->z + wb * b->z, wa * a->w + wb * b->w};
    return out;
}
