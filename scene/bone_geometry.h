// Points, segments and spheres for the bone capsules.
#pragma once
#include "platform/math/types.h"

// The point of segment [a, b] nearest to p into out. Limited (unlimited 0): clamped to the
// segment, 1 when no clamping was needed. Unlimited: the point on the line, 1 when it lies
// on the segment. A segment of no length gives a and 0.
i32 ClosestPointOnSegment(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* out,
                          i32 unlimited);

// A point of [a1, a2] near [b1, b2], found by ten alternating projections that shrink
// both segments toward each other.
D3DXVECTOR3 ClosestPointsSegments(D3DXVECTOR3 a1, D3DXVECTOR3 a2, D3DXVECTOR3 b1, D3DXVECTOR3 b2);

// out = p moved along its direction from c to distance r (p itself when it lies on c);
// 1 when p was inside, within r + 1e-4 of c.
i32 PushOutOfSphere(const D3DXVECTOR3& p, const D3DXVECTOR3& c, f32 r, D3DXVECTOR3* out);

// A ray from a through b against the sphere of radius r around c: 1 and the point where
// it enters the sphere; for a ray that passes by, 1 and the line's point at
// t0 - sqrt(h^2 - r^2) pushed out from c by d / r. -1 when c lies behind a, 0 when the ray
// has no direction or r is 0.
i32 CastRayOnSphere(const D3DXVECTOR3& c, f32 r, const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* out);
