/*
 * Checks the quaternion functions against axis-angle values and the rotation matrices they give:
 * conversion to a matrix and back, dropping of translation, multiplication order, normalisation,
 * and slerp at its ends, middles, short arc and on unnormalised input. A quaternion and its
 * negation describe one rotation, so ExpectSameRotation flips the sign of the actual value when
 * its dot product with the expected one is negative, and then compares the four parts. The tests
 * share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "tests/platform/math/math_expect.h"

namespace {

constexpr f32 kPi = std::numbers::pi_v<f32>;

// Takes the axis by value so that callers can pass braced temporaries; the function reads it
// through its address.
D3DXQUATERNION AxisAngle(D3DXVECTOR3 axis, f32 angle)
{
    D3DXQUATERNION q;
    return *D3DXQuaternionRotationAxis(&q, &axis, angle);
}

D3DXMATRIX MatrixOf(const D3DXQUATERNION& q)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationQuaternion(&m, &q);
}

// q and -q are the same rotation.
void ExpectSameRotation(const D3DXQUATERNION& actual, const D3DXQUATERNION& expected, f32 tolerance = 1e-5f)
{
    // A negative dot puts actual on the far side from expected. For example, (0, 0, 0, -1) against
    // (0, 0, 0, 1) has a dot of -1, and negating all four parts turns it into (0, 0, 0, 1).
    f32 sign = D3DXQuaternionDot(&actual, &expected) < 0 ? -1.0f : 1.0f;
    ExpectQuaternionNear({actual.x * sign, actual.y * sign, actual.z * sign, actual.w * sign}, expected, tolerance);
}

TEST(Quaternion, MatrixRoundTrips)
{
    struct Case {
        D3DXVECTOR3 axis;
        f32 angle;
    };
    // Angles near and at a half turn take the branches where w is small and a diagonal
    // element leads.
    const Case cases[] = {
        {{0, 0, 1}, 0.0f},        {{1, 0, 0}, 0.5f},     {{0, 1, 0}, -1.2f},        {{1, 2, 3}, 2.0f},
        {{1, 0, 0}, kPi},         {{0, 1, 0}, kPi},      {{0, 0, 1}, kPi},          {{1, 1, 0}, kPi},
        {{0, 1, 1}, kPi - 0.01f}, {{-1, 0.2f, 3}, 3.0f}, {{0.1f, 1, -0.4f}, 1e-4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // At a half turn w = cos(π / 2) = 0, so the conversion back from the matrix has to recover
        // x, y and z from the diagonal.
        D3DXQUATERNION q = AxisAngle(c.axis, c.angle);
        D3DXMATRIX m = MatrixOf(q);
        D3DXQUATERNION back;
        D3DXQuaternionRotationMatrix(&back, &m);
        // Compared both as quaternions up to sign and as matrices, so a result of the opposite
        // sign passes but a different rotation does not.
        ExpectSameRotation(back, q);
        ExpectMatrixNear(MatrixOf(back), m);
    }
}

TEST(Quaternion, RotationMatrixIgnoresTranslation)
{
    D3DXMATRIX m = MatrixOf(AxisAngle({0, 1, 0}, 0.7f));
    // With row vectors the translation sits in _41 to _43, outside the upper 3 x 3 block that
    // carries the rotation.
    m._41 = 10, m._42 = -3, m._43 = 8;
    D3DXQUATERNION q;
    ExpectSameRotation(*D3DXQuaternionRotationMatrix(&q, &m), AxisAngle({0, 1, 0}, 0.7f));
}

TEST(Quaternion, MultiplyAppliesTheLeftRotationFirst)
{
    D3DXQUATERNION a = AxisAngle({1, 0, 0}, 0.9f), b = AxisAngle({0.3f, 1, -0.5f}, -1.7f), ab;
    D3DXQuaternionMultiply(&ab, &a, &b);
    // With row vectors, MatrixOf(a) * MatrixOf(b) applies a first. Matching it shows that the
    // quaternion product ab also applies a first.
    ExpectMatrixNear(MatrixOf(ab), MatrixOf(a) * MatrixOf(b));

    // Two quarter turns about one axis make a half turn.
    D3DXQUATERNION quarter = AxisAngle({0, 0, 1}, kPi / 2), half;
    // Each quarter turn has half-angle π / 4; the product has half-angle π / 2, which is a turn of
    // π.
    ExpectSameRotation(*D3DXQuaternionMultiply(&half, &quarter, &quarter), AxisAngle({0, 0, 1}, kPi));
}

TEST(Quaternion, NormalizeScalesToUnitAndKeepsZero)
{
    D3DXQUATERNION q{0, 3, 0, 4}, out;
    // (0, 3, 0, 4) has length sqrt(9 + 16) = 5, so it normalises to (0, 0.6, 0, 0.8).
    ExpectQuaternionNear(*D3DXQuaternionNormalize(&out, &q), {0, 0.6f, 0, 0.8f});
    D3DXQUATERNION zero{0, 0, 0, 0};
    // A zero tolerance requires the zero quaternion to come back as exact zeros.
    ExpectQuaternionNear(*D3DXQuaternionNormalize(&out, &zero), {0, 0, 0, 0}, 0.0f);
}

TEST(Quaternion, SlerpEndpointsAndMidpoints)
{
    struct Case {
        D3DXQUATERNION a, b;
        f32 t;
        D3DXQUATERNION expected;
    };
    D3DXQUATERNION identity{0, 0, 0, 1};
    D3DXQUATERNION quarterZ = AxisAngle({0, 0, 1}, kPi / 2);
    D3DXQUATERNION turnY = AxisAngle({0, 1, 0}, 2.5f);
    // For ends that share an axis, slerp moves the angle linearly: at t = 0.5 a quarter turn
    // becomes π / 4, and at t = 0.25 it becomes π / 8.
    const Case cases[] = {
        {identity, quarterZ, 0.0f, identity},
        {identity, quarterZ, 1.0f, quarterZ},
        {identity, quarterZ, 0.5f, AxisAngle({0, 0, 1}, kPi / 4)},
        {identity, quarterZ, 0.25f, AxisAngle({0, 0, 1}, kPi / 8)},
        {quarterZ, turnY, 1.0f, turnY},
        // Nearly equal rotations blend straight, without dividing by a vanishing sine.
        {identity, AxisAngle({1, 0, 0}, 1e-4f), 0.5f, AxisAngle({1, 0, 0}, 5e-5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        D3DXQUATERNION out;
        // Compared without a sign flip, so the result must also keep the sign of the expected
        // quaternion.
        ExpectQuaternionNear(*D3DXQuaternionSlerp(&out, &c.a, &c.b, c.t), c.expected);
    }
}

TEST(Quaternion, SlerpTakesTheShorterArc)
{
    // 350 degrees about z is 10 degrees the other way: halfway is -5 degrees, not 175.
    D3DXQUATERNION identity{0, 0, 0, 1}, out;
    // The half-angle of 350° is 175°, so far has w = cos 175° < 0 and a negative dot with
    // identity. Taking the shorter arc means blending against -far, which gives -5° with w = cos
    // 2.5° > 0.
    D3DXQUATERNION far = AxisAngle({0, 0, 1}, 350.0f * kPi / 180.0f);
    D3DXQuaternionSlerp(&out, &identity, &far, 0.5f);
    ExpectSameRotation(out, AxisAngle({0, 0, 1}, -5.0f * kPi / 180.0f));

    // Negating either end is the same rotation and gives the same path.
    D3DXQUATERNION a = AxisAngle({1, 1, 0}, 0.4f), b = AxisAngle({0, 1, 1}, 2.0f);
    D3DXQUATERNION negB{-b.x, -b.y, -b.z, -b.w}, direct, viaNegated;
    for (f32 t : {0.2f, 0.5f, 0.9f}) {
        D3DXQuaternionSlerp(&direct, &a, &b, t);
        // Both calls must pick the same hemisphere for the far end, so their results may differ
        // only in sign.
        D3DXQuaternionSlerp(&viaNegated, &a, &negB, t);
        ExpectSameRotation(viaNegated, direct);
    }
}

TEST(Quaternion, SlerpOfUnnormalisedInputStaysFinite)
{
    // The additive animation blend hands over sums of quaternions.
    D3DXQUATERNION a{0, 0, 0, 1}, b{0.1f, 0, 0, 1.9f}, out;
    // The dot of the inputs is 1.9, outside the range of a cosine. The expected value is the plain
    // average (a + b) / 2, a straight blend with no renormalisation.
    D3DXQuaternionSlerp(&out, &a, &b, 0.5f);
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.w));
    ExpectQuaternionNear(out, {0.05f, 0, 0, 1.45f});
}

}  // namespace
