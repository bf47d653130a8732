// A registry and the five fixed frames around each test. Releasing the scene root at the
// end frees every frame still in the tree, so the sanitizer build sees any leak.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "core/object.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "tests/platform/math/math_expect.h"

struct SceneTest : ::testing::Test {
    void SetUp() override
    {
        CreateObjectRegistry();
        CreateFixedFrames();
    }
    void TearDown() override
    {
        ReleaseFixedFrames();
        DestroyObjectRegistry();
    }
    // A frame under parent (the scene root when null), named when a name is given.
    static FrameObject* Make(FrameObject* parent = nullptr, const char* name = nullptr)
    {
        FrameObject* frame;
        CreateFrame(parent, &frame);
        if (name)
            SetObjectName(frame, name);
        return frame;
    }
};

inline bool IsFiniteMatrix(const D3DXMATRIX& m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.m[i / 4][i % 4]))
            return false;
    return true;
}

inline D3DXVECTOR3 Row(const D3DXMATRIX& m, int i) { return {m.m[i][0], m.m[i][1], m.m[i][2]}; }
