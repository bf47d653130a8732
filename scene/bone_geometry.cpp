#include "scene/bone_geometry.h"

#include <cmath>

#include "platform/math/vector.h"

namespace {

// How far outside a sphere a point may lie, by rounding, and still count as on it.
constexpr f32 SURFACE_TOLERANCE = 1e-4f;

D3DXVECTOR3 Nearest(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 out;
    ClosestPointOnSegment(p, a, b, &out, 0);
    return out;
}

}  // namespace

D3DXVECTOR3 ClosestPointsSegments(D3DXVECTOR3 a1, D3DXVECTOR3 a2, D3DXVECTOR3 b1, D3DXVECTOR3 b2)
{
    for (int k = 0; k < 10; ++k) {
        if (k % 2 == 0) {
            a1 = Nearest(b1, a1, a2);
            a2 = Nearest(b2, a2, a1);
            if (a1 == a2)
                break;
        } else {
            b1 = Nearest(a1, b1, b2);
            b2 = Nearest(a2, b2, b1);
        }
    }
    return a1;
}

i32 CastRayOnSphere(const D3DXVECTOR3& c, f32 r, const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* out)
{
    D3DXVECTOR3 u = b - a;
    D3DXVec3Normalize(&u, &u);
    if (D3DXVec3LengthSq(&u) == 0.0f)
        return 0;
    D3DXVECTOR3 ac = c - a;
    f32 t0 = D3DXVec3Dot(&ac, &u);
    if (t0 < 0.0f)
        return -1;
    f32 hSq = D3DXVec3LengthSq(&ac) - t0 * t0;
    if (r * r < hSq) {
        // The ray passes the sphere by: the point of the line at the mirrored distance,
        // pushed out from the centre by d / r.
        D3DXVECTOR3 x = a + u * (t0 - std::sqrt(hSq - r * r));
        D3DXVECTOR3 cx = x - c;
        f32 d = D3DXVec3Length(&cx);
        if (!(d >= r) || r == 0.0f)
            return 0;
        *out = c + cx * (d / r);
        return 1;
    }
    D3DXVECTOR3 entry = a + u * (t0 - std::sqrt(r * r - hSq));
    D3DXVECTOR3 ce = entry - c;
    f32 d = D3DXVec3Length(&ce);
    // d is r up to rounding; the entry point is put exactly on the sphere.
    if (d > r + SURFACE_TOLERANCE || d == 0.0f)
        return 0;
    *out = c + ce * (r / d);
    return 1;
}
