// The few matrix and vector operations that the frame operations and the bone solvers run
// hundreds of thousands of times a second, inline: the same arithmetic as D3DXMatrixMultiply, D3DXVec3Dot,
// D3DXVec3Cross, D3DXVec3Normalize and D3DXMatrixRotationAxis (platform/math), in the same
// order, so that the results are the same to the bit; only the calls and the copies are
// left out, and the values stay in registers where the next step reads them.
#pragma once
#include <cmath>
#include <cstring>

#include "platform/math/types.h"

// out = a x b; out may be a or b.
[[gnu::always_inline]] inline void MultiplyMatrices(D3DXMATRIX* out, const D3DXMATRIX& a, const D3DXMATRIX& b)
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

inline D3DXMATRIX Multiplied(const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    D3DXMATRIX r;
    MultiplyMatrices(&r, a, b);
    return r;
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
    if (length > 0.0f && std::isfinite(length)) {
        // The three quotients in one division.
        typedef f32 Row __attribute__((vector_size(16)));
        const Row q = Row{v.x, v.y, v.z, 0.0f} / length;
        return {q[0], q[1], q[2]};
    }
    return {0.0f, 0.0f, 0.0f};
}

// Each of the first three rows of m times its factor (Scaling(s) x m), a row at a time:
// the rows are read whole next, and a row stored in four pieces cannot be read back whole
// without a stall.
inline void ScaleMatrixRows(D3DXMATRIX* m, const D3DXVECTOR3& s)
{
    typedef f32 Row __attribute__((vector_size(16)));
    const f32 factor[3] = {s.x, s.y, s.z};
    for (int i = 0; i < 3; ++i) {
        Row row;
        std::memcpy(&row, m->m[i], sizeof row);
        row *= factor[i];
        std::memcpy(m->m[i], &row, sizeof row);
    }
}

// The turn by angle radians about axis (any length but 0).
inline D3DXMATRIX RotationAboutAxis(const D3DXVECTOR3& axis, f32 angle)
{
    const D3DXVECTOR3 n = Normalize3(axis);
    // No turn, the common step of a settled solver, needs no library call: cos(+-0) is 1
    // and sin(+-0) is the angle itself.
    const bool none = angle == 0.0f;
    const f32 c = none ? 1.0f : std::cos(angle), s = none ? angle : std::sin(angle), t = 1.0f - c;
    D3DXMATRIX out;
    out._11 = t * n.x * n.x + c;
    out._12 = t * n.x * n.y + s * n.z;
    out._13 = t * n.x * n.z - s * n.y;
    out._14 = 0.0f;
    out._21 = t * n.x * n.y - s * n.z;
    out._22 = t * n.y * n.y + c;
    out._23 = t * n.y * n.z + s * n.x;
    out._24 = 0.0f;
    out._31 = t * n.x * n.z + s * n.y;
    out._32 = t * n.y * n.z - s * n.x;
    out._33 = t * n.z * n.z + c;
    out._34 = 0.0f;
    out._41 = out._42 = out._43 = 0.0f;
    out._44 = 1.0f;
    return out;
}

// (p, 1) x m, divided by its w as NormalizeMatrix divides a translation row. The four
// sums are taken side by side, a row of m at a time, each in the order
// p0 m0j + p1 m1j + p2 m2j + p3 m3j.
inline D3DXVECTOR3 TransformPoint(const f32 p[4], const D3DXMATRIX& m)
{
    typedef f32 Row __attribute__((vector_size(16)));
    Row rows[4];
    std::memcpy(rows, m.m, sizeof rows);
    Row r = p[0] * rows[0];
    r = r + p[1] * rows[1];
    r = r + p[2] * rows[2];
    r = r + p[3] * rows[3];
    const f32 w = r[3];
    if (w != 1.0f && w != 0.0f)
        return {r[0] / w, r[1] / w, r[2] / w};
    return {r[0], r[1], r[2]};
}

// Row 3 of Normalized(T x m) for a matrix T whose row 3 is p: p x m, then divided by its w
// (the fourth column set to 1) unless w is 1 or 0, as NormalizeMatrix does it. The
// translation of such a product, without the other three rows.
inline void TransformRow(f32 out[4], const f32 p[4], const D3DXMATRIX& m)
{
    f32 r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + p[3] * m.m[3][j];
    const f32 w = r[3];
    if (w != 1.0f && w != 0.0f) {
        out[0] = r[0] / w, out[1] = r[1] / w, out[2] = r[2] / w, out[3] = 1.0f;
        return;
    }
    out[0] = r[0], out[1] = r[1], out[2] = r[2], out[3] = w;
}
