/*
 * Builds the matrices declared in matrix.h: an inverse by cofactors, rotations about the axes, an
 * arbitrary axis or a quaternion, a composed scale-rotate-translate transform, a look-at view and
 * a perspective projection. Every result follows the row-vector convention, with translation in
 * the fourth row. Each function writes its result to the caller's output and returns that pointer.
 * D3DXMatrixTransformation chains the others with operator*, whose left factor acts first, and it
 * uses D3DXMatrixInverse to undo its scaling rotation.
 */
#include "platform/math/matrix.h"

#include <cmath>

#include "platform/math/vector.h"

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, f32* determinant, const D3DXMATRIX* m)
{
    // Cofactors from the 2 x 2 determinants of the upper and lower row pairs.
    const f32(&a)[4][4] = m->m;
    // s0..s5 are the six 2 x 2 minors of rows 0 and 1, and c0..c5 are those of rows 2 and 3. The
    // determinant pairs each with its complement; for the identity only s0 and c5 are 1, giving
    // det = 1.
    f32 s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    f32 s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    f32 s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    f32 s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    f32 s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    f32 s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    f32 c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    f32 c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    f32 c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    f32 c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    f32 c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    f32 c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

    f32 det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (determinant)
        *determinant = det;
    // inv is taken before the singularity test, so a zero determinant yields infinite or NaN
    // entries in r, which the check below catches.
    f32 inv = 1.0f / det;

    // The result is built in a local, so out may be the same matrix as m.
    D3DXMATRIX r;
    r.m[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * inv;
    r.m[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * inv;
    r.m[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * inv;
    r.m[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * inv;
    r.m[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * inv;
    r.m[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * inv;
    r.m[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * inv;
    r.m[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * inv;
    r.m[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * inv;
    r.m[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * inv;
    r.m[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * inv;
    r.m[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * inv;
    r.m[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * inv;
    r.m[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * inv;
    r.m[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * inv;
    r.m[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * inv;

    // A nonzero determinant is not enough: a tiny det can overflow inv and leave infinite entries,
    // so every element is tested too.
    bool finite = det != 0.0f;
    for (int i = 0; i < 16 && finite; ++i)
        finite = std::isfinite(r.m[i / 4][i % 4]);
    if (!finite) {
        D3DXMatrixIdentity(out);
        return nullptr;
    }
    *out = r;
    return out;
}


D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, f32 angle)
{
    // With row vectors, (0, 1, 0) maps to (0, c, s), so at angle pi/2 y turns onto z.
    f32 c = std::cos(angle), s = std::sin(angle);
    D3DXMatrixIdentity(out);
    out->_22 = c;
    out->_23 = s;
    out->_32 = -s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, f32 angle)
{
    // (0, 0, 1) maps to row three, (s, 0, c), so a positive angle turns z toward x.
    f32 c = std::cos(angle), s = std::sin(angle);
    D3DXMatrixIdentity(out);
    out->_11 = c;
    out->_13 = -s;
    out->_31 = s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, f32 angle)
{
    // (1, 0, 0) maps to (c, s, 0), so a positive angle turns x toward y.
    f32 c = std::cos(angle), s = std::sin(angle);
    D3DXMatrixIdentity(out);
    out->_11 = c;
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, f32 angle)
{
    D3DXVECTOR3 n;
    // A zero axis normalises to zero, which leaves c on the diagonal and zeros elsewhere.
    D3DXVec3Normalize(&n, axis);
    f32 c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    D3DXMatrixIdentity(out);
    out->_11 = t * n.x * n.x + c;
    out->_12 = t * n.x * n.y + s * n.z;
    out->_13 = t * n.x * n.z - s * n.y;
    out->_21 = t * n.x * n.y - s * n.z;
    out->_22 = t * n.y * n.y + c;
    out->_23 = t * n.y * n.z + s * n.x;
    out->_31 = t * n.x * n.z + s * n.y;
    out->_32 = t * n.y * n.z - s * n.x;
    out->_33 = t * n.z * n.z + c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q)
{
    // The 1 - 2(...) diagonal is a rotation only for a unit quaternion; (0, 0, 0, 1) gives the
    // identity.
    f32 xx = q->x * q->x, yy = q->y * q->y, zz = q->z * q->z;
    f32 xy = q->x * q->y, xz = q->x * q->z, yz = q->y * q->z;
    f32 wx = q->w * q->x, wy = q->w * q->y, wz = q->w * q->z;
    D3DXMatrixIdentity(out);
    out->_11 = 1.0f - 2.0f * (yy + zz);
    out->_12 = 2.0f * (xy + wz);
    out->_13 = 2.0f * (xz - wy);
    out->_21 = 2.0f * (xy - wz);
    out->_22 = 1.0f - 2.0f * (xx + zz);
    out->_23 = 2.0f * (yz + wx);
    out->_31 = 2.0f * (xz + wy);
    out->_32 = 2.0f * (yz - wx);
    out->_33 = 1.0f - 2.0f * (xx + yy);
    return out;
}

D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCenter,
                                     const D3DXQUATERNION* scalingRotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotationCenter, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation)
{
    D3DXMATRIX m;
    // Scaling about the scaling centre, along the axes of the scaling rotation.
    if (scaling)
        D3DXMatrixScaling(&m, scaling->x, scaling->y, scaling->z);
    else
        D3DXMatrixIdentity(&m);
    if (scalingRotation) {
        D3DXMATRIX r, back;
        D3DXMatrixRotationQuaternion(&r, scalingRotation);
        // The inverse of the scaling rotation undoes it after the scaling, so the scale acts along
        // the rotated axes.
        D3DXMatrixInverse(&back, nullptr, &r);
        m = back * m * r;
    }
    if (scalingCenter) {
        D3DXMATRIX to, from;
        D3DXMatrixTranslation(&to, -scalingCenter->x, -scalingCenter->y, -scalingCenter->z);
        D3DXMatrixTranslation(&from, scalingCenter->x, scalingCenter->y, scalingCenter->z);
        // Under row vectors, to acts first and moves the centre to the origin, then the scaling,
        // then from moves it back.
        m = to * m * from;
    }
    // Rotation about the rotation centre.
    if (rotation) {
        D3DXMATRIX r;
        D3DXMatrixRotationQuaternion(&r, rotation);
        if (rotationCenter) {
            D3DXMATRIX to, from;
            D3DXMatrixTranslation(&to, -rotationCenter->x, -rotationCenter->y, -rotationCenter->z);
            D3DXMatrixTranslation(&from, rotationCenter->x, rotationCenter->y, rotationCenter->z);
            r = to * r * from;
        }
        // Rotation follows the whole scaling stage, because the left factor of a product acts
        // first.
        m = m * r;
    }
    if (translation) {
        // Adding to the fourth row equals multiplying by a translation last, because every factor
        // above keeps the fourth column at (0, 0, 0, 1).
        m._41 += translation->x;
        m._42 += translation->y;
        m._43 += translation->z;
    }
    *out = m;
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    // z is the forward axis, x = up x z, and y = z x x, so the three are orthonormal unless up is
    // parallel to forward, in which case x normalises to zero.
    D3DXVECTOR3 z = *at - *eye, x, y;
    D3DXVec3Normalize(&z, &z);
    D3DXVec3Cross(&x, up, &z);
    D3DXVec3Normalize(&x, &x);
    D3DXVec3Cross(&y, &z, &x);
    D3DXMatrixIdentity(out);
    out->_11 = x.x, out->_12 = y.x, out->_13 = z.x;
    out->_21 = x.y, out->_22 = y.y, out->_23 = z.y;
    out->_31 = x.z, out->_32 = y.z, out->_33 = z.z;
    // The fourth row moves the eye to the origin. For eye (0, 0, -5) looking at the origin with up
    // (0, 1, 0), _43 = 5, so the eye maps to z = 0.
    out->_41 = -D3DXVec3Dot(&x, eye);
    out->_42 = -D3DXVec3Dot(&y, eye);
    out->_43 = -D3DXVec3Dot(&z, eye);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, f32 fovY, f32 aspect, f32 zNear, f32 zFar)
{
    // For fovY = pi/2, yScale = 1 / tan(pi/4) = 1.
    f32 yScale = 1.0f / std::tan(fovY * 0.5f);
    *out = {};
    out->_11 = yScale / aspect;
    out->_22 = yScale;
    // After division by w = z, depth is (z zf - zn zf) / ((zf - zn) z): 0 at z = zn and 1 at z =
    // zf.
    out->_33 = zFar / (zFar - zNear);
    out->_34 = 1.0f;
    out->_43 = -zNear * zFar / (zFar - zNear);
    return out;
}
