// What the spring bones, the inverse kinematics and the bone collision share: the
// one-frame world refresh, world positions and the tree walks.
#pragma once
#include <cstring>

#include "platform/math/types.h"
#include "scene/frame_math.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"

// NormalizeMatrix with its common case, a matrix already normalised, decided inline: the
// walks ask it for every bone many times a frame.
inline void NormalizeFrameMatrix(D3DXMATRIX* m)
{
    if (m->_44 != 1.0f && m->_44 != 0.0f)
        NormalizeMatrix(m);
}

// The parent's world is normalised in the parent and copied into parentWorld (a frame out
// of the tree keeps its copy); local is normalised; world = local x parentWorld, normalised
// unless told otherwise.
void RefreshFrameWorld(FrameObject* frame, bool normalizeWorld = true);

// D3DXMatrixInverse's result (the identity for a singular matrix), computed at a third of
// the cost for the affine matrices that NormalizeMatrix leaves.
D3DXMATRIX InverseFrameMatrix(const D3DXMATRIX& m);

// The frame's position relative to g_SceneRoot, whose matrices are the identity: the
// translation row of the normalised world, as NormalizeMatrix divides it.
inline D3DXVECTOR3 GetWorldPosition(const FrameObject* frame)
{
    const D3DXMATRIX& m = frame->world;
    f32 w = m._44;
    if (w == 1.0f || w == 0.0f)
        return {m._41, m._42, m._43};
    return {m._41 / w, m._42 / w, m._43 / w};
}

// GetFramePosition, SetFramePosition and SetFrameWorldMatrix with the faster inverse: the
// same results up to rounding. The walks call them for every bone several times a frame.
D3DXVECTOR3 GetPositionIn(const FrameObject* frame, const FrameObject* ref);
void PlaceFrameIn(FrameObject* frame, const FrameObject* ref, const D3DXVECTOR3& p);
void AssignWorldMatrix(FrameObject* frame, const D3DXMATRIX& m);

// For several positions in one reference frame: its normalised inverse world, taken once,
// and a frame's position through it.
D3DXMATRIX ReferenceInverse(const FrameObject* ref);
// The same through the inverse ref keeps (FrameObject::inverse), for a reference whose world
// was just inverted, or will be again, as it is: a parent that its children are placed in.
D3DXMATRIX KeptReferenceInverse(const FrameObject* ref);
inline D3DXVECTOR3 PositionIn(const FrameObject* frame, const D3DXMATRIX& refInverse)
{
    return TransformPoint(frame->world.m[3], refInverse);
}

// The parent of a frame in the tree, or null at the scene root and for a frame out of
// the tree: walks up the tree end there.
inline FrameObject* ParentBelowRoot(const FrameObject* frame)
{
    FrameObject* parent = frame->parent;
    return parent == frame ? nullptr : parent;
}

// A walk's world refresh over a subtree that an earlier walk refreshed, parents first, and
// in which nothing but `moved` (null for nothing) was changed since: the other frames
// already hold what their refresh would give them, so it is left out for them while no
// refresh above them changed a world. The root is always refreshed (a root that is its
// own parent multiplies its world by its local again). visit(f) follows f's refresh.
template <class Visit>
void VisitRefreshedPreOrder(FrameObject* frame, const FrameObject* moved, const Visit& visit, bool stale = true)
{
    bool changed = false;
    if (stale || frame == moved) {
        const D3DXMATRIX world = frame->world;
        RefreshFrameWorld(frame);
        changed = std::memcmp(&world, &frame->world, sizeof world) != 0;
    }
    visit(frame);
    for (i32 i = 0; i < frame->childCount; ++i)
        VisitRefreshedPreOrder(frame->children[i], moved, visit, changed);
}

// Visits the frame, then each child's subtree in order.
template <class Visit>
void VisitPreOrder(FrameObject* frame, const Visit& visit)
{
    visit(frame);
    for (i32 i = 0; i < frame->childCount; ++i)
        VisitPreOrder(frame->children[i], visit);
}
