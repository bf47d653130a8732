#include "scene/bone_walk.h"

#include <cmath>
#include <cstring>

#include "platform/math/matrix.h"
#include "scene/frame_math.h"
#include "scene/frame_pose.h"

void RefreshFrameWorld(FrameObject* frame, bool normalizeWorld)
{
    if (FrameObject* parent = frame->parent) {
        NormalizeFrameMatrix(&parent->world);
        frame->parentWorld = parent->world;
    }
    NormalizeFrameMatrix(&frame->local);
    MultiplyMatrices(&frame->world, frame->local, frame->parentWorld);
    if (normalizeWorld)
        NormalizeFrameMatrix(&frame->world);
}

namespace {

// InverseFrameMatrix(m) for a matrix that is owner's world or a copy of it, taken from the
// owner's kept inverse while m is the same to the bit.
[[gnu::always_inline]] inline const D3DXMATRIX& KeptInverse(const FrameObject* owner, const D3DXMATRIX& m)
{
    if (std::memcmp(&owner->inverseOf, &m, sizeof m) != 0) {
        owner->inverse = InverseFrameMatrix(m);
        owner->inverseOf = m;
    }
    return owner->inverse;
}

// The inverse of a frame's parentWorld, kept by the parent (by the frame out of the tree).
[[gnu::always_inline]] inline const D3DXMATRIX& ParentInverse(const FrameObject* frame)
{
    return KeptInverse(frame->parent ? frame->parent : frame, frame->parentWorld);
}

}  // namespace

D3DXMATRIX ReferenceInverse(const FrameObject* ref)
{
    D3DXMATRIX inverse = InverseFrameMatrix(ref->world);
    NormalizeFrameMatrix(&inverse);
    return inverse;
}

D3DXMATRIX KeptReferenceInverse(const FrameObject* ref)
{
    D3DXMATRIX inverse = KeptInverse(ref, ref->world);
    NormalizeFrameMatrix(&inverse);
    return inverse;
}

D3DXVECTOR3 GetPositionIn(const FrameObject* frame, const FrameObject* ref)
{
    return PositionIn(frame, KeptReferenceInverse(ref));
}

void PlaceFrameIn(FrameObject* frame, const FrameObject* ref, const D3DXVECTOR3& p)
{
    NormalizeFrameMatrix(&frame->parentWorld);
    const f32 point[4] = {p.x, p.y, p.z, 1.0f};
    D3DXVECTOR3 inRef = TransformPoint(point, ref->world);
    const f32 inWorld[4] = {inRef.x, inRef.y, inRef.z, 1.0f};
    const D3DXMATRIX& parentInverse = ParentInverse(frame);
    D3DXVECTOR3 local = TransformPoint(inWorld, parentInverse);
    // The row is written whole: the multiply below reads it whole.
    const f32 row[4] = {local.x, local.y, local.z, frame->local._44};
    std::memcpy(frame->local.m[3], row, sizeof row);
    NormalizeFrameMatrix(&frame->local);
    MultiplyMatrices(&frame->world, frame->local, frame->parentWorld);
    NormalizeFrameMatrix(&frame->world);
}

void AssignWorldMatrix(FrameObject* frame, const D3DXMATRIX& m)
{
    D3DXMATRIX world = m;
    NormalizeFrameMatrix(&world);
    frame->world = world;
    NormalizeFrameMatrix(&frame->parentWorld);
    MultiplyMatrices(&frame->local, world, ParentInverse(frame));
    NormalizeFrameMatrix(&frame->local);
}

D3DXMATRIX InverseFrameMatrix(const D3DXMATRIX& m)
{
    // The scene root's world, the parent of the work frames, is inverted several times a
    // solve: its inverse is the identity with the -0 translation the sums below give it.
    static constexpr D3DXMATRIX IDENTITY = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    if (std::memcmp(&m, &IDENTITY, sizeof m) == 0) {
        D3DXMATRIX r = IDENTITY;
        r._41 = r._42 = r._43 = -0.0f;
        return r;
    }
    // A normalised matrix is affine: its 3 x 3 part and its translation invert apart, at a
    // third of the cost of the general inverse. The values stay in registers until the
    // matrix is written whole: read back piecewise from memory, they stall the processor.
    if (m._14 == 0.0f && m._24 == 0.0f && m._34 == 0.0f && m._44 == 1.0f) {
        const f32 c11 = m._22 * m._33 - m._23 * m._32;
        const f32 c21 = m._23 * m._31 - m._21 * m._33;
        const f32 c31 = m._21 * m._32 - m._22 * m._31;
        const f32 inverseDeterminant = 1.0f / (m._11 * c11 + m._12 * c21 + m._13 * c31);
        const f32 c12 = m._13 * m._32 - m._12 * m._33;
        const f32 c13 = m._12 * m._23 - m._13 * m._22;
        const f32 c22 = m._11 * m._33 - m._13 * m._31;
        const f32 c23 = m._13 * m._21 - m._11 * m._23;
        const f32 c32 = m._12 * m._31 - m._11 * m._32;
        const f32 c33 = m._11 * m._22 - m._12 * m._21;
        const f32 r11 = c11 * inverseDeterminant, r12 = c12 * inverseDeterminant, r13 = c13 * inverseDeterminant;
        const f32 r21 = c21 * inverseDeterminant, r22 = c22 * inverseDeterminant, r23 = c23 * inverseDeterminant;
        const f32 r31 = c31 * inverseDeterminant, r32 = c32 * inverseDeterminant, r33 = c33 * inverseDeterminant;
        const f32 r41 = -(m._41 * r11 + m._42 * r21 + m._43 * r31);
        const f32 r42 = -(m._41 * r12 + m._42 * r22 + m._43 * r32);
        const f32 r43 = -(m._41 * r13 + m._42 * r23 + m._43 * r33);
        // All finite: x * 0 is 0 for a finite x and NaN for an infinite or NaN one, so the
        // sum is 0 exactly when every value is finite (and is checked in one branch).
        const f32 probe = ((inverseDeterminant * 0.0f + r11 * 0.0f) + (r12 * 0.0f + r13 * 0.0f)) +
                          ((r21 * 0.0f + r22 * 0.0f) + (r23 * 0.0f + r31 * 0.0f)) +
                          ((r32 * 0.0f + r33 * 0.0f) + (r41 * 0.0f + r42 * 0.0f)) + r43 * 0.0f;
        if (probe == 0.0f) {
            D3DXMATRIX r;
            r._11 = r11, r._12 = r12, r._13 = r13, r._14 = 0.0f;
            r._21 = r21, r._22 = r22, r._23 = r23, r._24 = 0.0f;
            r._31 = r31, r._32 = r32, r._33 = r33, r._34 = 0.0f;
            r._41 = r41, r._42 = r42, r._43 = r43, r._44 = 1.0f;
            return r;
        }
    }
    D3DXMATRIX r;
    D3DXMatrixInverse(&r, nullptr, &m);
    return r;
}
