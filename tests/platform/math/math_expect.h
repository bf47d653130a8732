// Element-wise comparisons of the math records within a tolerance.
#pragma once
#include <gtest/gtest.h>

#include "platform/math/types.h"

// Compares all 16 elements with one absolute tolerance; a failure names the element in the _RC
// style, so m[2][0] is reported as "_31".
inline void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, f32 tolerance = 1e-5f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "element _" << i + 1 << j + 1;
}

inline void ExpectVectorNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectQuaternionNear(const D3DXQUATERNION& actual, const D3DXQUATERNION& expected, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Fills the value-initialised record row by row: value k goes to row k / 4, column k % 4, so the
// fifth value lands in m[1][0] (_21), and any elements past the end of the list stay zero.
inline D3DXMATRIX MakeMatrix(std::initializer_list<f32> values)
{
    D3DXMATRIX m{};
    int i = 0;
    for (f32 v : values)
        m.m[i / 4][i % 4] = v, ++i;
    return m;
}
