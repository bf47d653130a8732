/*
 * Checks the matrix functions against hand-worked values: products, axis rotations, translation
 * and scaling, inversion with its determinant and its failure result, the composed transformation,
 * the left-handed look-at view and the field-of-view projection. TransformPoint pushes points
 * through matrices as row vectors, so in a product such as s * t the left factor acts first. Every
 * test builds its own inputs with the local helpers and compares through the math_expect.h checks.
 * No test shares state with another, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "tests/platform/math/math_expect.h"

namespace {

constexpr f32 kHalfPi = std::numbers::pi_v<f32> / 2;

// Dereferences the returned pointer, so these helpers rely on each function returning its output
// argument.
D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
}

// Treats p as (x, y, z, 1), multiplies it as a row vector and divides by the resulting w.
D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& p, const D3DXMATRIX& m)
{
    D3DXVECTOR3 r;
    return *D3DXVec3TransformCoord(&r, &p, &m);
}

TEST(Matrix, MultiplyIsRowTimesColumn)
{
    // Worked entry: row one of a, (1, 2, 3, 4), times column one of b, (2, 0, 0, 1), gives 1 * 2 +
    // 4 * 1 = 6. Column two, (0, 3, 0, 1), gives 2 * 3 + 4 = 10, and the last column, (0, 0, 0,
    // 1), gives 4.
    D3DXMATRIX a = MakeMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    D3DXMATRIX b = MakeMatrix({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1});
    D3DXMATRIX expected = MakeMatrix({6, 10, 16, 4, 18, 26, 36, 8, 30, 42, 56, 12, 42, 58, 76, 16});
    ExpectMatrixNear(a * b, expected);

    // The output may be one of the inputs.
    D3DXMatrixMultiply(&a, &a, &b);
    // Passes only if the product is taken from a's old values before any element of a is
    // overwritten.
    ExpectMatrixNear(a, expected);
}

// make is the single-axis builder under test; axis is the matching unit axis, fed to the general
// axis and quaternion builders for comparison.
struct RotationCase {
    const char* name;
    D3DXMATRIX (*make)(f32);
    D3DXVECTOR3 axis;
    D3DXVECTOR3 from, to;  // a quarter turn takes from to to
};

D3DXMATRIX RotX(f32 a)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationX(&m, a);
}
D3DXMATRIX RotY(f32 a)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationY(&m, a);
}
D3DXMATRIX RotZ(f32 a)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationZ(&m, a);
}

TEST(Matrix, QuarterTurnsAboutTheAxes)
{
    // Each pair follows the cycle of the axes: a quarter turn takes y to z about x, z to x about
    // y, and x to y about z.
    const RotationCase cases[] = {
        {"x", RotX, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"y", RotY, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"z", RotZ, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXMATRIX m = c.make(kHalfPi);
        ExpectVectorNear(TransformPoint(c.from, m), c.to);
        // The axis form and the quaternion form give the same matrix, for any angle.
        for (f32 angle : {kHalfPi, 0.3f, -2.5f}) {
            D3DXMATRIX byAxis;
            D3DXMatrixRotationAxis(&byAxis, &c.axis, angle);
            ExpectMatrixNear(byAxis, c.make(angle));
            D3DXQUATERNION q;
            D3DXMATRIX byQuaternion;
            D3DXQuaternionRotationAxis(&q, &c.axis, angle);
            ExpectMatrixNear(*D3DXMatrixRotationQuaternion(&byQuaternion, &q), c.make(angle));
        }
    }
}

TEST(Matrix, RotationAxisNormalisesTheAxis)
{
    // (1, 2, 2) has length sqrt(1 + 4 + 4) = 3, so unit is that axis divided by 3. Equal matrices
    // show that the builder scales the axis to unit length itself.
    D3DXVECTOR3 axis{1, 2, 2}, unit{1 / 3.0f, 2 / 3.0f, 2 / 3.0f};
    D3DXMATRIX a, b;
    D3DXMatrixRotationAxis(&a, &axis, 1.1f);
    D3DXMatrixRotationAxis(&b, &unit, 1.1f);
    ExpectMatrixNear(a, b);
    // The axis itself stays put.
    ExpectVectorNear(TransformPoint(unit, a), unit);
}

TEST(Matrix, TranslationAndScalingActOnPoints)
{
    D3DXMATRIX t, s;
    D3DXMatrixTranslation(&t, 1, -2, 3);
    D3DXMatrixScaling(&s, 2, 3, 4);
    ExpectVectorNear(TransformPoint({1, 1, 1}, t), {2, -1, 4});
    // With the opposite product t * s the point would go to (2, -1, 4) and then to (4, -3, 16).
    // The last check therefore pins the order: (2, 3, 4) + (1, -2, 3) = (3, 1, 7).
    ExpectVectorNear(TransformPoint({1, 1, 1}, s), {2, 3, 4});
    // Row vectors: scale first, then translate.
    ExpectVectorNear(TransformPoint({1, 1, 1}, s * t), {3, 1, 7});
}

TEST(Matrix, InverseTimesMatrixIsIdentity)
{
    D3DXMATRIX r, s, t, rotationAboutAxis;
    D3DXVECTOR3 axis{0.3f, -1, 0.5f};
    D3DXMatrixRotationAxis(&rotationAboutAxis, &axis, 0.8f);
    // Braced initialisers are evaluated in order, so later cases reuse t as last set to (1, 2, 3)
    // and s as set to (2, 0.5, 4). The last matrix has a fourth column other than (0, 0, 0, 1), so
    // it is not affine.
    const D3DXMATRIX cases[] = {
        Identity(),
        *D3DXMatrixTranslation(&t, 5, -7, 11),
        rotationAboutAxis * *D3DXMatrixTranslation(&t, 1, 2, 3),
        *D3DXMatrixScaling(&s, 2, 0.5f, 4) * RotY(1.0f) * t,
        *D3DXMatrixRotationX(&r, 0.4f) * s * RotZ(-2.0f),
        MakeMatrix({2, 1, 0, 1, 0, 3, 1, 0, 1, 0, 4, 2, 0, 1, 2, 5}),  // projective
    };
    for (const D3DXMATRIX& m : cases) {
        D3DXMATRIX inverse;
        // The determinant output is passed as null because only the inverse is wanted; a null
        // return marks failure and stops this test.
        ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &m), nullptr);
        ExpectMatrixNear(inverse * m, Identity(), 1e-5f);
        ExpectMatrixNear(m * inverse, Identity(), 1e-5f);
    }
}

TEST(Matrix, InverseReportsTheDeterminant)
{
    D3DXMATRIX s, inverse;
    // diag(2, 3, 4, 1) has determinant 2 * 3 * 4 = 24, and its inverse is diag(1/2, 1/3, 1/4, 1).
    D3DXMatrixScaling(&s, 2, 3, 4);
    f32 determinant = 0;
    D3DXMatrixInverse(&inverse, &determinant, &s);
    EXPECT_FLOAT_EQ(determinant, 24.0f);
    // s is reused as the output here, after the call above has already read it.
    ExpectMatrixNear(inverse, *D3DXMatrixScaling(&s, 0.5f, 1 / 3.0f, 0.25f));
}

TEST(Matrix, SingularInverseFailsWithIdentity)
{
    D3DXMATRIX zeroScale, tiny;
    D3DXMatrixScaling(&zeroScale, 1, 0, 1);
    D3DXMatrixScaling(&tiny, 1e-30f, 1e-30f, 1e-30f);  // the inverse would overflow
    // The third matrix has a second row that is twice the first, so its determinant is zero.
    const D3DXMATRIX cases[] = {
        D3DXMATRIX{},
        zeroScale,
        MakeMatrix({1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1}),  // two parallel rows
        tiny,
    };
    for (const D3DXMATRIX& m : cases) {
        // Filled with 9s first, so the exact check below shows that the failing call overwrote the
        // output with identity and did not leave it as it was.
        D3DXMATRIX out = MakeMatrix({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, &m), nullptr);
        // A zero tolerance demands exactly 1 on the diagonal and exactly 0 elsewhere.
        ExpectMatrixNear(out, Identity(), 0.0f);
    }
}

TEST(Matrix, TransformationIsScaleRotateTranslate)
{
    D3DXVECTOR3 scale{2, 3, 0.5f}, translation{4, -5, 6}, axis{1, 1, 0};
    D3DXQUATERNION rotation;
    D3DXQuaternionRotationAxis(&rotation, &axis, 0.7f);
    D3DXMATRIX s, r, t, m;
    D3DXMatrixScaling(&s, scale.x, scale.y, scale.z);
    D3DXMatrixRotationQuaternion(&r, &rotation);
    D3DXMatrixTranslation(&t, translation.x, translation.y, translation.z);

    // Null pointers drop a factor. With scale, rotation and translation given, the result must
    // equal the row-vector product s * r * t.
    D3DXMatrixTransformation(&m, nullptr, nullptr, &scale, nullptr, &rotation, &translation);
    ExpectMatrixNear(m, s * r * t);
    D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ExpectMatrixNear(m, Identity());

    // Centres: the scaling centre and the rotation centre stay fixed under their factor.
    D3DXVECTOR3 centre{1, 2, 3};
    // Scaling about a centre amounts to moving the centre to the origin, scaling and moving back,
    // so the centre itself maps to itself.
    D3DXMatrixTransformation(&m, &centre, nullptr, &scale, nullptr, nullptr, nullptr);
    ExpectVectorNear(TransformPoint(centre, m), centre);
    D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, &centre, &rotation, nullptr);
    ExpectVectorNear(TransformPoint(centre, m), centre);
    // A scaling rotation turns the axes along which the scale acts.
    D3DXQUATERNION quarterZ;
    D3DXVECTOR3 zAxis{0, 0, 1}, stretchX{2, 1, 1};
    D3DXQuaternionRotationAxis(&quarterZ, &zAxis, kHalfPi);
    // With the scaling axes turned a quarter about z, the stretch of 2 acts along world y rather
    // than x, so (1, 0, 0) is unchanged and (0, 1, 0) doubles.
    D3DXMatrixTransformation(&m, nullptr, &quarterZ, &stretchX, nullptr, nullptr, nullptr);
    ExpectVectorNear(TransformPoint({1, 0, 0}, m), {1, 0, 0});
    ExpectVectorNear(TransformPoint({0, 1, 0}, m), {0, 2, 0});
}

TEST(Matrix, LookAtMovesTheTargetOntoPositiveZ)
{
    struct Case {
        D3DXVECTOR3 eye, at, up;
        D3DXMATRIX expected;
    };
    // The first case only moves the origin: the eye at z = -5 shifts everything by +5 along z,
    // which is why the last row is (0, 0, 5, 1).
    const Case cases[] = {
        {{0, 0, -5}, {0, 0, 0}, {0, 1, 0}, MakeMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1})},
        // Looking along +x: x axis (0, 0, -1), y axis (0, 1, 0), z axis (1, 0, 0) as columns.
        {{0, 0, 0}, {3, 0, 0}, {0, 1, 0}, MakeMatrix({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1})},
        // Eye (1, 2, 3) looking down -y with up +z: x = (1, 0, 0), y = (0, 0, 1), z = (0, -1, 0).
        {{1, 2, 3}, {1, -8, 3}, {0, 0, 1}, MakeMatrix({1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, -1, -3, 2, 1})},
    };
    for (const Case& c : cases) {
        D3DXMATRIX m;
        D3DXMatrixLookAtLH(&m, &c.eye, &c.at, &c.up);
        ExpectMatrixNear(m, c.expected);
        D3DXVECTOR3 d = c.at - c.eye;
        // at must land straight ahead at its distance. In the third case at - eye = (0, -10, 0),
        // and column three, (0, -1, 0, 2), gives 8 + 2 = 10 for z.
        ExpectVectorNear(TransformPoint(c.at, m), {0, 0, D3DXVec3Length(&d)});
    }
}

TEST(Matrix, LookAtWithDegenerateUpStaysFinite)
{
    D3DXVECTOR3 eye{0, 0, 0}, at{0, 5, 0};
    // The first up is zero and the second is parallel to the view direction (0, 5, 0), so crossing
    // up with the direction gives the zero vector in both. Only finite elements are required, not
    // any particular matrix.
    for (D3DXVECTOR3 up : {D3DXVECTOR3{0, 0, 0}, D3DXVECTOR3{0, 1, 0}}) {
        D3DXMATRIX m;
        D3DXMatrixLookAtLH(&m, &eye, &at, &up);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(m.m[i / 4][i % 4]));
    }
}

TEST(Matrix, PerspectiveMapsNearAndFarToZeroAndOne)
{
    D3DXMATRIX m;
    D3DXMatrixPerspectiveFovLH(&m, kHalfPi, 2.0f, 1.0f, 101.0f);
    // yScale = 1 / tan(π / 4) = 1 and xScale = yScale / 2 = 0.5. _33 = 101 / (101 - 1) = 1.01 and
    // _43 = -1 * 101 / 100 = -1.01, while _34 = 1 copies z into w.
    ExpectMatrixNear(m, MakeMatrix({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0}));
    // z = 1 gives (1.01 - 1.01) / 1 = 0, and z = 101 gives (101 * 1.01 - 1.01) / 101 = 1. The
    // point (20, 10, 10) is divided by w = 10, so x = 0.5 * 20 / 10 = 1 and y = 10 / 10 = 1.
    EXPECT_NEAR(TransformPoint({0, 0, 1}, m).z, 0.0f, 1e-6f);
    EXPECT_NEAR(TransformPoint({0, 0, 101}, m).z, 1.0f, 1e-6f);
    // The top edge of the view at distance 10 lands on y = 1; x is squeezed by the aspect.
    ExpectVectorNear(TransformPoint({20, 10, 10}, m), {1, 1, TransformPoint({0, 0, 10}, m).z});

    // The start-up projection: field of view 0.25, aspect 4:3, planes 1 and 1000.
    D3DXMatrixPerspectiveFovLH(&m, 0.25f, 800.0f / 600.0f, 1.0f, 1000.0f);
    // yScale is the cotangent of half the field of view. xScale is yScale divided by the aspect,
    // that is, times 600 / 800. _43 is -near * far / (far - near) = -1000 / 999.
    f32 yScale = 1.0f / std::tan(0.125f);
    EXPECT_NEAR(m._22, yScale, 1e-4f);
    EXPECT_NEAR(m._11, yScale * 0.75f, 1e-4f);
    EXPECT_NEAR(m._43, -1000.0f / 999.0f, 1e-6f);
}

}  // namespace
