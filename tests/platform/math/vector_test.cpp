/*
 * Checks the 3-vector functions: cross and dot products and length, normalisation of zero, tiny
 * and ordinary vectors, lerp and the arithmetic operators, and the three ways of transforming by a
 * matrix. The coordinate transform divides by w, the normal transform ignores translation, and the
 * full transform returns a 4-vector. Each test builds its own values and uses the math_expect.h
 * checks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "tests/platform/math/math_expect.h"

namespace {

TEST(Vector, DotCrossLength)
{
    D3DXVECTOR3 x{1, 0, 0}, y{0, 1, 0}, v{1, 2, 2}, out;
    // Left-handed axes keep the usual cross-product formula: x cross y is z.
    ExpectVectorNear(*D3DXVec3Cross(&out, &x, &y), {0, 0, 1});
    ExpectVectorNear(*D3DXVec3Cross(&out, &y, &x), {0, 0, -1});
    // (1, 2, 2) dotted with itself is 1 + 4 + 4 = 9, so its length is 3.
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&v, &v), 9.0f);
    EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 3.0f);
    // The output may be an input.
    D3DXVECTOR3 a{1, 0, 0};
    // The output aliases the first input, so a must be read fully before any part of it is
    // written.
    ExpectVectorNear(*D3DXVec3Cross(&a, &a, &y), {0, 0, 1});
}

TEST(Vector, NormalizeKeepsZeroAndTinyVectorsFinite)
{
    struct Case {
        D3DXVECTOR3 in, expected;
    };
    // (0, -2e-10, 0) has a squared length of 4e-20, still a normal f32, so unlike the 1e-30 case
    // it normalises to a unit vector.
    const Case cases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-30f, 0, 0}, {0, 0, 0}},  // the squared length underflows
        {{0, -2e-10f, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 out;
        D3DXVec3Normalize(&out, &c.in);
        ExpectVectorNear(out, c.expected);
        EXPECT_FALSE(std::isnan(out.x) || std::isnan(out.y) || std::isnan(out.z));
    }
}

TEST(Vector, LerpAndOperators)
{
    D3DXVECTOR3 a{0, 10, -2}, b{4, 20, 2}, out;
    // a + t (b - a) with t = 0.25 gives (0 + 1, 10 + 2.5, -2 + 1). The t = 1.5 case goes past b,
    // to (0 + 6, 10 + 15, -2 + 6).
    ExpectVectorNear(*D3DXVec3Lerp(&out, &a, &b, 0.25f), {1, 12.5f, -1});
    ExpectVectorNear(*D3DXVec3Lerp(&out, &a, &b, 1.5f), {6, 25, 4});
    ExpectVectorNear(a + b, {4, 30, 0});
    ExpectVectorNear(b - a, {4, 10, 4});
    ExpectVectorNear(-a * 2.0f, {0, -20, 4});
}

TEST(Vector, TransformsByMatrix)
{
    D3DXMATRIX rotation, translation, m;
    D3DXMatrixRotationZ(&rotation, 3.14159265f / 2);
    D3DXMatrixTranslation(&translation, 5, 6, 7);
    m = rotation * translation;
    D3DXVECTOR3 p{1, 0, 0}, out;
    // The quarter turn about z takes (1, 0, 0) to (0, 1, 0), and adding (5, 6, 7) gives (5, 7, 7).
    // The normal transform leaves the translation out and stays at (0, 1, 0).
    ExpectVectorNear(*D3DXVec3TransformCoord(&out, &p, &m), {5, 7, 7});
    ExpectVectorNear(*D3DXVec3TransformNormal(&out, &p, &m), {0, 1, 0});
    D3DXVECTOR4 full;
    D3DXVec3Transform(&full, &p, &m);
    EXPECT_NEAR(full.y, 7.0f, 1e-5f);
    EXPECT_FLOAT_EQ(full.w, 1.0f);

    // TransformCoord divides by w.
    D3DXMATRIX projective{};
    projective._11 = projective._22 = projective._33 = 1;
    projective._34 = 1;  // w = z
    D3DXVECTOR3 q{2, 4, 2};
    // With _44 = 0 and _34 = 1, w equals z = 2, so (2, 4, 2) / 2 = (1, 2, 1).
    ExpectVectorNear(*D3DXVec3TransformCoord(&out, &q, &projective), {1, 2, 1});
}

}  // namespace
