// Points, segments and spheres for the bone capsules.
// The point-on-segment and sphere tests are inline: the collision solver runs hundreds of
// them a frame, many inside the alternating projections.
#pragma once
#include <cmath>

#include "platform/math/types.h"
#include "platform/math/vector.h"

// The point of segment [a, b] nearest to p into out. Limited (unlimited 0): clamped to the
// segment, 1 when no clamping was needed. Unlimited: the point on the line, 1 when it lies
// on the segment. A segment of no length gives a and 0.
inline i32 ClosestPointOnSegment(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* out,
                                 i32 unlimited)
{
    D3DXVECTOR3 ab = b - a, ap = p - a;
    f32 lengthSq = D3DXVec3LengthSq(&ab);
    // Also a segment so short that its squared length underflows: no direction to project on.
    if (a == b || !(lengthSq > 0.0f)) {
        *out = a;
        return 0;
    }
    f32 t = D3DXVec3Dot(&ap, &ab) / lengthSq;
    bool inside = t >= 0.0f && t <= 1.0f;
    if (!unlimited && !inside)
        t = t < 0.0f ? 0.0f : 1.0f;
    *out = a + ab * t;
    return inside ? 1 : 0;
}

// A point of [a1, a2] near [b1, b2], found by ten alternating projections that shrink
// both segments toward each other.
D3DXVECTOR3 ClosestPointsSegments(D3DXVECTOR3 a1, D3DXVECTOR3 a2, D3DXVECTOR3 b1, D3DXVECTOR3 b2);

// out = p moved along its direction from c to distance r (p itself when it lies on c);
// 1 when p was inside, within r + 1e-4 of c (how far outside a sphere a point may lie, by
// rounding, and still count as on it).
inline i32 PushOutOfSphere(const D3DXVECTOR3& p, const D3DXVECTOR3& c, f32 r, D3DXVECTOR3* out)
{
    *out = p;
    D3DXVECTOR3 cp = p - c;
    f32 d = D3DXVec3Length(&cp);
    if (!(d > 0.0f))
        return 0;
    *out = c + cp * (r / d);
    return d <= r + 1e-4f ? 1 : 0;
}

// A ray from a through b against the sphere of radius r around c: 1 and the point where
// it enters the sphere; for a ray that passes by, 1 and the line's point at
// t0 - sqrt(h^2 - r^2) pushed out from c by d / r. -1 when c lies behind a, 0 when the ray
// has no direction or r is 0.
i32 CastRayOnSphere(const D3DXVECTOR3& c, f32 r, const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* out);
