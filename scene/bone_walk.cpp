#include "scene/bone_walk.h"

#include <cmath>

#include "platform/math/matrix.h"
#include "scene/frame_pose.h"

void RefreshFrameWorld(FrameObject* frame, bool normalizeWorld)
{
    if (FrameObject* parent = frame->parent) {
        NormalizeFrameMatrix(&parent->world);
        frame->parentWorld = parent->world;
    }
    NormalizeFrameMatrix(&frame->local);
    D3DXMatrixMultiply(&frame->world, &frame->local, &frame->parentWorld);
    if (normalizeWorld)
        NormalizeFrameMatrix(&frame->world);
}

D3DXVECTOR3 GetWorldPosition(const FrameObject* frame)
{
    // The translation row of the normalised world, as NormalizeMatrix divides it.
    const D3DXMATRIX& m = frame->world;
    f32 w = m._44;
    if (w == 1.0f || w == 0.0f)
        return {m._41, m._42, m._43};
    return {m._41 / w, m._42 / w, m._43 / w};
}

namespace {

// (p, 1) x m, divided by its w as NormalizeMatrix divides a translation row.
D3DXVECTOR3 TransformPoint(const f32 p[4], const D3DXMATRIX& m)
{
    f32 x = p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + p[3] * m._41;
    f32 y = p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + p[3] * m._42;
    f32 z = p[0] * m._13 + p[1] * m._23 + p[2] * m._33 + p[3] * m._43;
    f32 w = p[0] * m._14 + p[1] * m._24 + p[2] * m._34 + p[3] * m._44;
    if (w != 1.0f && w != 0.0f)
        return {x / w, y / w, z / w};
    return {x, y, z};
}

}  // namespace

D3DXMATRIX ReferenceInverse(const FrameObject* ref)
{
    D3DXMATRIX inverse = InverseFrameMatrix(ref->world);
    NormalizeFrameMatrix(&inverse);
    return inverse;
}

D3DXVECTOR3 PositionIn(const FrameObject* frame, const D3DXMATRIX& refInverse)
{
    return TransformPoint(frame->world.m[3], refInverse);
}

D3DXVECTOR3 GetPositionIn(const FrameObject* frame, const FrameObject* ref)
{
    return PositionIn(frame, ReferenceInverse(ref));
}

void PlaceFrameIn(FrameObject* frame, const FrameObject* ref, const D3DXVECTOR3& p)
{
    NormalizeFrameMatrix(&frame->parentWorld);
    const f32 point[4] = {p.x, p.y, p.z, 1.0f};
    D3DXVECTOR3 inRef = TransformPoint(point, ref->world);
    const f32 inWorld[4] = {inRef.x, inRef.y, inRef.z, 1.0f};
    const D3DXMATRIX parentInverse = InverseFrameMatrix(frame->parentWorld);
    D3DXVECTOR3 local = TransformPoint(inWorld, parentInverse);
    frame->local._41 = local.x;
    frame->local._42 = local.y;
    frame->local._43 = local.z;
    NormalizeFrameMatrix(&frame->local);
    D3DXMatrixMultiply(&frame->world, &frame->local, &frame->parentWorld);
    NormalizeFrameMatrix(&frame->world);
}

void AssignWorldMatrix(FrameObject* frame, const D3DXMATRIX& m)
{
    D3DXMATRIX world = m;
    NormalizeFrameMatrix(&world);
    frame->world = world;
    NormalizeFrameMatrix(&frame->parentWorld);
    const D3DXMATRIX parentInverse = InverseFrameMatrix(frame->parentWorld);
    D3DXMatrixMultiply(&frame->local, &world, &parentInverse);
    NormalizeFrameMatrix(&frame->local);
}

D3DXMATRIX InverseFrameMatrix(const D3DXMATRIX& m)
{
    // A normalised matrix is affine: its 3 x 3 part and its translation invert apart, at a
    // third of the cost of the general inverse.
    if (m._14 == 0.0f && m._24 == 0.0f && m._34 == 0.0f && m._44 == 1.0f) {
        D3DXMATRIX r;
        r._11 = m._22 * m._33 - m._23 * m._32;
        r._21 = m._23 * m._31 - m._21 * m._33;
        r._31 = m._21 * m._32 - m._22 * m._31;
        f32 inverseDeterminant = 1.0f / (m._11 * r._11 + m._12 * r._21 + m._13 * r._31);
        r._12 = m._13 * m._32 - m._12 * m._33;
        r._13 = m._12 * m._23 - m._13 * m._22;
        r._22 = m._11 * m._33 - m._13 * m._31;
        r._23 = m._13 * m._21 - m._11 * m._23;
        r._32 = m._12 * m._31 - m._11 * m._32;
        r._33 = m._11 * m._22 - m._12 * m._21;
        bool finite = std::isfinite(inverseDeterminant);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                r.m[i][j] *= inverseDeterminant;
                finite = finite && std::isfinite(r.m[i][j]);
            }
        for (int j = 0; j < 3; ++j)
            r.m[3][j] = -(m._41 * r.m[0][j] + m._42 * r.m[1][j] + m._43 * r.m[2][j]);
        r._14 = r._24 = r._34 = 0.0f;
        r._44 = 1.0f;
        if (finite && std::isfinite(r._41) && std::isfinite(r._42) && std::isfinite(r._43))
            return r;
    }
    D3DXMATRIX r;
    D3DXMatrixInverse(&r, nullptr, &m);
    return r;
}
