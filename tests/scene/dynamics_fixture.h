// Rigs for the spring bone, inverse kinematics and bone collision tests: bones posed by
// one-key tracks of an animation set, and frames run as the adventure frame runs them,
// with the frame time injected.
#pragma once
#include <cmath>

#include "core/frame_clock.h"
#include "platform/math/vector.h"
#include "scene/animation.h"
#include "scene/ik.h"
#include "scene/spring_bones.h"
#include "tests/scene/scene_fixture.h"

struct DynamicsTest : SceneTest {
    AnimSetObject* set = nullptr;

    void SetUp() override
    {
        SceneTest::SetUp();
        CreateAnimationSet(&set, 8);
        g_FrameDelta = 0.0;
        g_FastForward = 0;
        g_FastForwardAllowed = 1;
    }
    void TearDown() override
    {
        ReleaseObject(set);
        SceneTest::TearDown();
    }

    // A bone at offset from its parent, held there by a track of one key.
    FrameObject* Bone(FrameObject* parent, const D3DXVECTOR3& offset, i32 chainMode = 0)
    {
        FrameObject* bone = Make(parent);
        AnimTrackObject* track;
        CreateAnimationTrack(&track, 1);
        AnimKey key = ANIM_KEY_UNUSED;
        key.time = 0.0f;
        key.hasPosition = key.hasRotation = key.hasScale = 1;
        key.position = offset;
        AddTrackKey(track, key);
        BindTrackToFrame(track, bone);
        PrepareTrackKeys(track);
        AddTrackToSet(set, track);
        ReleaseObject(track);
        ApplyTrackAt(track, 0.0f);
        UpdateFrameWorld(bone);
        bone->chainMode = chainMode;
        bone->segmentLength = D3DXVec3Length(&offset);
        return bone;
    }

    // A chain of count members hanging from parent, each at offset from the one before;
    // gives the last.
    FrameObject* Chain(FrameObject* parent, i32 count, const D3DXVECTOR3& offset, i32 chainMode)
    {
        FrameObject* bone = parent;
        for (i32 i = 0; i < count; ++i)
            bone = Bone(bone, offset, chainMode);
        return bone;
    }

    // One frame: pose, world update, inverse kinematics, bone dynamics of the model.
    void RunFrame(FrameObject* model, f32 dt, i32 dynamicsOn = 1, i32 collisionsOn = 1)
    {
        g_FrameDelta = dt;
        ApplyAnimationSetAt(set, 0.0f);
        UpdateFrameWorld(g_SceneRoot);
        SolveIkSubtree(g_SceneRoot);
        UpdateBoneDynamics(model, dynamicsOn, collisionsOn);
    }
};

inline D3DXVECTOR3 WorldPos(const FrameObject* frame) { return {frame->world._41, frame->world._42, frame->world._43}; }

inline f32 Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 d = a - b;
    return D3DXVec3Length(&d);
}

inline bool IsFiniteVector(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Every matrix and simulated point of the subtree is finite.
inline bool IsSubtreeFinite(const FrameObject* frame)
{
    if (!IsFiniteMatrix(frame->local) || !IsFiniteMatrix(frame->world) || !IsFiniteMatrix(frame->parentWorld) ||
        !IsFiniteVector(frame->springPosition) || !IsFiniteVector(frame->springVelocity) ||
        !IsFiniteVector(frame->collisionPoint) || !IsFiniteVector(frame->collisionAnchorPoint))
        return false;
    for (i32 i = 0; i < frame->childCount; ++i)
        if (!IsSubtreeFinite(frame->children[i]))
            return false;
    return true;
}
