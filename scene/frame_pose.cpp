#include "scene/frame_pose.h"

#include <cmath>
#include <cstring>

#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "scene/frame_math.h"
#include "scene/frame.h"

namespace {

// The tilt of each aiming pass: 70 degrees, converted with pi taken as 3.1415 as the
// stored scenes were tuned with.
constexpr f32 AIM_TILT = 70.0f * 3.1415f / 180.0f;
constexpr int AIM_PASSES = 5;

// NormalizeMatrix, called only when it changes the matrix.
inline void NormalizeIfNeeded(D3DXMATRIX* m)
{
    if (m->_44 != 1.0f && m->_44 != 0.0f)
        NormalizeMatrix(m);
}

D3DXMATRIX Normalized(D3DXMATRIX m)
{
    NormalizeIfNeeded(&m);
    return m;
}

// The identity for a singular matrix. The last two inverses are remembered: placing,
// scaling and turning a frame invert the same parent and reference frames several times
// in one call.
D3DXMATRIX Inverse(const D3DXMATRIX& m)
{
    struct Remembered {
        D3DXMATRIX matrix, inverse;
        bool set;
    };
    thread_local Remembered remembered[2] = {};
    thread_local int next = 0;
    for (const Remembered& r : remembered)
        if (r.set && std::memcmp(&r.matrix, &m, sizeof m) == 0)
            return r.inverse;
    D3DXMATRIX r;
    D3DXMatrixInverse(&r, nullptr, &m);
    remembered[next] = {m, r, true};
    next ^= 1;
    return r;
}

D3DXMATRIX Scaling(const D3DXVECTOR3& s)
{
    D3DXMATRIX m;
    return *D3DXMatrixScaling(&m, s.x, s.y, s.z);
}

// Scaling(s) x m: each of the first three rows times its factor.
D3DXMATRIX ScaleRows(D3DXMATRIX m, const D3DXVECTOR3& s)
{
    ScaleMatrixRows(&m, s);
    return m;
}


// The factors of inverse(Scaling(s)); none (1, 1, 1) when it is singular, as
// D3DXMatrixInverse gives the identity then.
[[gnu::always_inline]] inline D3DXVECTOR3 InverseScale(const D3DXVECTOR3& s)
{
    D3DXVECTOR3 r = {1.0f / s.x, 1.0f / s.y, 1.0f / s.z};
    if (s.x * s.y * s.z != 0.0f && std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z))
        return r;
    return {1.0f, 1.0f, 1.0f};
}

D3DXVECTOR3 TranslationOf(const D3DXMATRIX& m) { return {m._41, m._42, m._43}; }

void SetTranslation(D3DXMATRIX* m, const D3DXVECTOR3& p)
{
    m->_41 = p.x;
    m->_42 = p.y;
    m->_43 = p.z;
}

D3DXVECTOR3 Normalize(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 r;
    return *D3DXVec3Normalize(&r, &v);
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 r;
    return *D3DXVec3Cross(&r, &a, &b);
}

// GetFrameScale, inline in the turns the bone solvers take thousands of times a frame.
[[gnu::always_inline]] inline D3DXVECTOR3 FrameScale(FrameObject* frame)
{
    NormalizeIfNeeded(&frame->local);
    const D3DXMATRIX& l = frame->local;
    auto length = [](f32 a, f32 b, f32 c) {
        double x = a, y = b, z = c;
        return static_cast<f32>(std::sqrt(x * x + y * y + z * z));
    };
    return {length(l._11, l._12, l._13), length(l._21, l._22, l._23), length(l._31, l._32, l._33)};
}

// world = local x parentWorld, normalised.
void ComposeWorld(FrameObject* frame)
{
    MultiplyMatrices(&frame->world, frame->local, frame->parentWorld);
    NormalizeIfNeeded(&frame->world);
}

// The frame's matrix in the coordinates of ref.
D3DXMATRIX RelativeMatrix(const FrameObject* frame, const FrameObject* ref)
{
    return Normalized(Multiplied(frame->world, Normalized(Inverse(ref->world))));
}

// Normalised unit vectors are either of length 1 or exactly zero.
bool IsZero(const D3DXVECTOR3& unit) { return D3DXVec3LengthSq(&unit) < 0.5f; }

}  // namespace

void NormalizeMatrix(D3DXMATRIX* m)
{
    f32 w = m->_44;
    if (w == 1.0f || w == 0.0f)
        return;
    for (auto& row : m->m)
        for (int j = 0; j < 3; ++j)
            row[j] /= w;
    m->_14 = m->_24 = m->_34 = 0.0f;
    m->_44 = 1.0f;
}

D3DXMATRIX GetFrameWorldMatrix(const FrameObject* frame) { return frame->world; }

void SetFrameLocalMatrix(FrameObject* frame, const D3DXMATRIX* m)
{
    frame->local = Normalized(*m);
    NormalizeMatrix(&frame->parentWorld);
    ComposeWorld(frame);
}

void SetFrameWorldMatrix(FrameObject* frame, const D3DXMATRIX* m)
{
    frame->world = Normalized(*m);
    NormalizeMatrix(&frame->parentWorld);
    frame->local = Normalized(Multiplied(frame->world, Inverse(frame->parentWorld)));
}

// Of the products below only the translation is kept, and row 3 of a product comes from
// row 3 of its left factor alone: the other rows are not computed.
D3DXVECTOR3 GetFramePosition(const FrameObject* frame, const FrameObject* ref)
{
    // TranslationOf(RelativeMatrix(frame, ref)).
    f32 row[4];
    TransformRow(row, frame->world.m[3], Normalized(Inverse(ref->world)));
    return {row[0], row[1], row[2]};
}

void SetFramePosition(FrameObject* frame, const FrameObject* ref, f32 x, f32 y, f32 z)
{
    NormalizeMatrix(&frame->parentWorld);
    const D3DXMATRIX parentInverse = Inverse(frame->parentWorld);
    // m = Normalized(Normalized(Translation(x, y, z) x ref's world) x parentInverse).
    const f32 position[4] = {x, y, z, 1.0f};
    f32 inWorld[4], inParent[4];
    TransformRow(inWorld, position, ref->world);
    TransformRow(inParent, inWorld, parentInverse);
    SetTranslation(&frame->local, {inParent[0], inParent[1], inParent[2]});
    NormalizeMatrix(&frame->local);
    ComposeWorld(frame);
}

void SetFramePosition(FrameObject* frame, const FrameObject* ref, const D3DXVECTOR3& p)
{
    SetFramePosition(frame, ref, p.x, p.y, p.z);
}

D3DXVECTOR3 GetFrameScale(FrameObject* frame) { return FrameScale(frame); }

void SetFrameScale(FrameObject* frame, f32 sx, f32 sy, f32 sz)
{
    D3DXVECTOR3 position = GetFramePosition(frame, g_SceneRoot);
    D3DXMATRIX local = Normalized(frame->local);
    SetTranslation(&local, {0.0f, 0.0f, 0.0f});
    D3DXMATRIX m = Normalized(ScaleRows(local, InverseScale(GetFrameScale(frame))));
    m = Normalized(Multiplied(m, Scaling({sx, sy, sz})));
    SetFrameLocalMatrix(frame, &m);
    SetFramePosition(frame, g_SceneRoot, position);
}

void SetFrameScale(FrameObject* frame, const D3DXVECTOR3& s) { SetFrameScale(frame, s.x, s.y, s.z); }

void SetFrameOrientation(FrameObject* frame, const FrameObject* ref, const D3DXVECTOR3& direction,
                         const D3DXVECTOR3& up)
{
    D3DXVECTOR3 d = Normalize(direction);
    D3DXVECTOR3 x = Normalize(Cross(Normalize(up), d));
    if (IsZero(x))
        return;
    D3DXVECTOR3 u = Normalize(Cross(d, x));

    // The axes as columns.
    D3DXMATRIX r;
    D3DXMatrixIdentity(&r);
    r._11 = x.x, r._21 = x.y, r._31 = x.z;
    r._12 = u.x, r._22 = u.y, r._32 = u.z;
    r._13 = d.x, r._23 = d.y, r._33 = d.z;

    NormalizeMatrix(&frame->local);
    D3DXVECTOR3 position = TranslationOf(frame->local);
    NormalizeMatrix(&frame->parentWorld);
    r = Normalized(Multiplied(r, ref->world));
    frame->local = Normalized(Multiplied(r, Inverse(frame->parentWorld)));
    SetTranslation(&frame->local, position);
    ComposeWorld(frame);
}

void GetFrameAxes(const FrameObject* frame, const FrameObject* ref, D3DXVECTOR3* direction, D3DXVECTOR3* up)
{
    D3DXMATRIX m = RelativeMatrix(frame, ref);
    *direction = {m._13, m._23, m._33};
    *up = {m._12, m._22, m._32};
}

bool RotateFrame(FrameObject* frame, const D3DXVECTOR3& axis, f32 angle, i32 mode)
{
    if (D3DXVec3LengthSq(&axis) < 1e-4f || !frame->parent)
        return false;
    // The bone solvers turn frames thousands of times a frame: the matrices are worked on
    // in place, and a normalisation is called only when it has something to do.
    D3DXMATRIX& local = frame->local;
    const D3DXVECTOR3 scale = FrameScale(frame);
    ScaleMatrixRows(&local, InverseScale(scale));
    NormalizeIfNeeded(&local);
    const D3DXMATRIX r = RotationAboutAxis(axis, angle);
    if (mode == ROTATE_IN_FRAME)
        MultiplyMatrices(&local, r, local);
    else if (mode == ROTATE_IN_PARENT)
        MultiplyMatrices(&local, local, r);
    else
        local = r;
    NormalizeIfNeeded(&local);
    // The scale goes back in front, on the rows GetFrameScale measures. Behind the turned
    // matrix it would scale the translation too, and the rounding of thousands of turns a
    // frame (the bone solvers) would move and skew the frame.
    ScaleMatrixRows(&local, scale);
    NormalizeIfNeeded(&local);
    frame->parentWorld = frame->parent->world;
    NormalizeIfNeeded(&frame->parentWorld);
    MultiplyMatrices(&frame->world, local, frame->parentWorld);
    NormalizeIfNeeded(&frame->world);
    return true;
}

void SetFrameQuaternion(FrameObject* frame, const FrameObject* ref, const D3DXQUATERNION& q)
{
    D3DXVECTOR3 scale = GetFrameScale(frame);
    D3DXVECTOR3 position = GetFramePosition(frame, g_SceneRoot);
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    m = Normalized(Multiplied(m, ref->world));
    NormalizeMatrix(&frame->parentWorld);
    frame->local = Normalized(Multiplied(m, Inverse(frame->parentWorld)));
    ComposeWorld(frame);
    SetFramePosition(frame, g_SceneRoot, position);
    SetFrameScale(frame, scale);
}

D3DXQUATERNION GetFrameQuaternion(const FrameObject* frame, const FrameObject* ref)
{
    D3DXMATRIX m = RelativeMatrix(frame, ref);
    D3DXQUATERNION q;
    return *D3DXQuaternionRotationMatrix(&q, &m);
}

void AimFrameAt(FrameObject* frame, FrameObject* target)
{
    if (!target || target == frame)
        return;
    D3DXVECTOR3 scale = GetFrameScale(frame);
    D3DXVECTOR3 start = GetFramePosition(frame, g_SceneRoot);

    // Each pass tilts the frame about its own x axis and takes the target's direction in
    // the tilted frame as the hint for the up vector; the z axis points at the target.
    for (int pass = 0; pass < AIM_PASSES; ++pass) {
        NormalizeMatrix(&frame->local);
        if (GetFramePosition(target, frame) == D3DXVECTOR3{0.0f, 0.0f, 0.0f})
            return;
        D3DXVECTOR3 d = Normalize(GetFramePosition(target, g_SceneRoot) - GetFramePosition(frame, g_SceneRoot));
        NormalizeMatrix(&frame->world);
        D3DXVECTOR3 origin = TranslationOf(frame->world);

        D3DXMATRIX keptLocal = frame->local, keptWorld = frame->world, keptParentWorld = frame->parentWorld;
        RotateFrame(frame, {1.0f, 0.0f, 0.0f}, AIM_TILT, ROTATE_IN_FRAME);
        D3DXVECTOR3 hint = Normalize(GetFramePosition(target, frame));
        D3DXVECTOR3 u = Normalize(Cross(Cross(d, hint), d));
        D3DXVECTOR3 x = Normalize(Cross(u, d));
        // No direction, or a hint along it: no axes to build, so the frame stays as it was.
        if (IsZero(x)) {
            frame->local = keptLocal;
            frame->world = keptWorld;
            frame->parentWorld = keptParentWorld;
            return;
        }
        u = Normalize(Cross(d, x));

        // The axes as rows of the world matrix.
        D3DXMATRIX& w = frame->world;
        D3DXMatrixTranslation(&w, origin.x, origin.y, origin.z);
        w._11 = x.x, w._12 = x.y, w._13 = x.z;
        w._21 = u.x, w._22 = u.y, w._23 = u.z;
        w._31 = d.x, w._32 = d.y, w._33 = d.z;
        NormalizeMatrix(&w);
        NormalizeMatrix(&frame->parentWorld);
        frame->local = Normalized(Multiplied(w, Inverse(frame->parentWorld)));
        SetFrameScale(frame, scale);
        SetFramePosition(frame, g_SceneRoot, start);
    }
    if (frame != g_CameraFrame)
        SetFrameOrientation(frame, frame, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});
}
