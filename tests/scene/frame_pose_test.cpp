/*
 * Exercises the pose setters and getters of scene frames: orientation from a direction and an up
 * vector, position and scale against a reference frame, the rotate modes, quaternion round trips,
 * aiming at a target and the face-camera flag. Each test builds frames through the SceneTest
 * fixture's Make, often under a parent that is turned, moved and scaled so that a wrong choice
 * between local and world space shows. The tests check results through the getters or by reading
 * the local, world and parentWorld matrices directly. A frame made under a parent must get a world
 * update before its parentWorld copy is valid, so MakeChild runs one first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "tests/scene/scene_fixture.h"

namespace {

using FramePose = SceneTest;

// A quarter turn in radians, the angle used by the rotate-mode test.
constexpr f32 kHalfPi = 1.5707963f;

// Normalises its own copy of v in place and dereferences the returned pointer, so the caller's
// vector is untouched.
D3DXVECTOR3 Unit(D3DXVECTOR3 v) { return *D3DXVec3Normalize(&v, &v); }

// A parent turned, moved and scaled, so that relative and world results differ.
FrameObject* MakeAwkwardParent(f32 scale = 2)
{
    FrameObject* parent = SceneTest::Make();
    // The second turn, about a tilted axis, leaves no parent axis lined up with a world axis, and
    // any scale other than 1 makes world lengths differ from local ones.
    RotateFrame(parent, {0, 1, 0}, 0.6f, 1);
    RotateFrame(parent, {1, 0, 1}, -0.4f, 1);
    SetFramePosition(parent, g_SceneRoot, 10, -2, 5);
    SetFrameScale(parent, scale, scale, scale);
    return parent;
}

// A new frame's parentWorld copy is the identity until the next world update.
FrameObject* MakeChild(FrameObject* parent)
{
    FrameObject* frame = SceneTest::Make(parent);
    UpdateFrameWorld(frame);
    return frame;
}

TEST(NormalizeMatrix, DividesByW44OnlyWhenItIsNeitherOneNorZero)
{
    // The fourth column is 1, 1, 1, 2, so w44 is 2 and every element is halved (2/2 = 1, 24/2 =
    // 12); the first three entries of that column come out 0 rather than 0.5.
    D3DXMATRIX projective = MakeMatrix({2, 4, 6, 1, 8, 10, 12, 1, 14, 16, 18, 1, 20, 22, 24, 2});
    D3DXMATRIX m = projective;
    NormalizeMatrix(&m);
    ExpectMatrixNear(m, MakeMatrix({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1}), 0);

    // With w44 exactly 1 or exactly 0 no division happens, and the fourth column keeps the 1s that
    // the divide case clears.
    for (f32 w : {1.0f, 0.0f}) {
        m = projective;
        m._44 = w;
        D3DXMATRIX kept = m;
        NormalizeMatrix(&m);
        ExpectMatrixNear(m, kept, 0);  // the fourth column stays as well
    }
}

TEST_F(FramePose, OrientationAxesComeBackOrthonormalised)
{
    struct Case {
        D3DXVECTOR3 direction, up, expectedUp;
    };
    // Directions need not be unit length and up need not be perpendicular. The expected up is the
    // part of up perpendicular to the direction, normalised: for direction (1, 1, 0) and up (0, 1,
    // 0), removing the part along the direction leaves (-0.5, 0.5, 0), which normalises to
    // (-0.707, 0.707, 0).
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 1, 0}},
        {{0, 0, 2}, {0, 5, 0}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, -1}, {0, 0, -1}},
        {{1, 1, 0}, {0, 1, 0}, {-0.70710677f, 0.70710677f, 0}},
        {{0, 0, 1}, {1, 1, 0}, {0.70710677f, 0.70710677f, 0}},
    };
    FrameObject* parent = MakeAwkwardParent();
    FrameObject* ref = Make();
    RotateFrame(ref, {0, 0, 1}, 0.9f, 1);
    SetFramePosition(ref, g_SceneRoot, -4, 0, 1);

    // Each reference is paired with each parent, so the axes must come back in the reference's
    // coordinates whatever the frame hangs under. The world position staying at (3, 4, 5) shows
    // that orientation changes only the turn.
    for (FrameObject* reference : {g_SceneRoot, ref}) {
        for (FrameObject* owner : {g_SceneRoot, parent}) {
            FrameObject* frame = MakeChild(owner);
            SetFramePosition(frame, g_SceneRoot, 3, 4, 5);
            for (const Case& c : cases) {
                SetFrameOrientation(frame, reference, c.direction, c.up);
                D3DXVECTOR3 direction, up;
                GetFrameAxes(frame, reference, &direction, &up);
                ExpectVectorNear(direction, Unit(c.direction), 1e-5f);
                ExpectVectorNear(up, c.expectedUp, 1e-5f);
                ExpectVectorNear(GetFramePosition(frame, g_SceneRoot), {3, 4, 5}, 1e-4f);
            }
        }
    }
}

TEST_F(FramePose, OrientationAlongXGivesTheDocumentedRows)
{
    FrameObject* frame = Make();
    SetFramePosition(frame, g_SceneRoot, 1, 2, 3);
    SetFrameOrientation(frame, g_SceneRoot, {1, 0, 0}, {0, 1, 0});
    // Direction (1, 0, 0) lands on the negated z row (-1, 0, 0) and up on the y row. The x row (0,
    // 0, 1) equals y cross z, and the position row keeps (1, 2, 3).
    ExpectMatrixNear(frame->world, MakeMatrix({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 2, 3, 1}));
}

TEST_F(FramePose, DegenerateOrientationLeavesTheFrame)
{
    FrameObject* frame = Make();
    SetFramePosition(frame, g_SceneRoot, 1, 2, 3);
    // Gives the frame a turn, so the kept matrix is not the identity.
    RotateFrame(frame, {0, 1, 0}, 0.5f, 0);
    D3DXMATRIX kept = frame->world;
    // Each pair leaves no axis perpendicular to the direction. The world matrix must then stay bit
    // for bit as it was, hence the zero tolerance.
    const D3DXVECTOR3 cases[][2] = {
        {{0, 0, 0}, {0, 1, 0}},  // no direction
        {{0, 2, 0}, {0, 1, 0}},  // up along the direction
        {{0, 0, 1}, {0, 0, 0}},  // no up
    };
    for (const auto& c : cases) {
        SetFrameOrientation(frame, g_SceneRoot, c[0], c[1]);
        ExpectMatrixNear(frame->world, kept, 0);
    }
}

TEST_F(FramePose, PositionRelativeToAReference)
{
    FrameObject* parent = MakeAwkwardParent();
    FrameObject* ref = Make();
    RotateFrame(ref, {1, 0, 0}, 0.5f, 1);
    SetFramePosition(ref, g_SceneRoot, 0, 5, 0);
    FrameObject* frame = MakeChild(parent);
    RotateFrame(frame, {0, 0, 1}, 0.3f, 0);
    // Recorded so the test can show that moving the frame leaves its turn alone.
    D3DXVECTOR3 axesBefore[2];
    GetFrameAxes(frame, g_SceneRoot, &axesBefore[0], &axesBefore[1]);

    const D3DXVECTOR3 cases[] = {{1, 2, 3}, {0, 0, 0}, {-7, 0.5f, 100}};
    for (const D3DXVECTOR3& p : cases) {
        // The point is given in ref's coordinates. In root coordinates it is p carried through
        // ref's world matrix: for p = (0, 0, 0) that is ref's own position (0, 5, 0).
        SetFramePosition(frame, ref, p);
        ExpectVectorNear(GetFramePosition(frame, ref), p, 1e-4f);
        D3DXVECTOR3 world;
        D3DXVec3TransformCoord(&world, &p, &ref->world);
        ExpectVectorNear(GetFramePosition(frame, g_SceneRoot), world, 1e-4f);
    }
    // Only the translation changed.
    D3DXVECTOR3 direction, up;
    GetFrameAxes(frame, g_SceneRoot, &direction, &up);
    ExpectVectorNear(direction, axesBefore[0], 1e-5f);
    ExpectVectorNear(up, axesBefore[1], 1e-5f);
}

TEST_F(FramePose, ScaleKeepsPositionAndTurn)
{
    FrameObject* parent = MakeAwkwardParent();
    FrameObject* turned = MakeChild(parent);
    RotateFrame(turned, {1, 2, 0}, 0.7f, 0);
    FrameObject* straight = MakeChild(parent);
    struct Case {
        FrameObject* frame;
        D3DXVECTOR3 scale;
    };
    // The new scale is applied after the frame's own turn, so only a uniform scale reads
    // back unchanged from a turned frame.
    const Case cases[] = {
        {turned, {0.5f, 0.5f, 0.5f}}, {turned, {3, 3, 3}},       {turned, {1, 1, 1}},
        {straight, {2, 3, 4}},        {straight, {1, 0.25f, 1}},
    };
    for (const Case& c : cases) {
        SetFramePosition(c.frame, g_SceneRoot, 6, 6, -6);
        D3DXMATRIX before = c.frame->world;
        // The parent's turn and scale must not leak into the value GetFrameScale reads back.
        SetFrameScale(c.frame, c.scale);
        ExpectVectorNear(GetFrameScale(c.frame), c.scale, 1e-4f);
        ExpectVectorNear(GetFramePosition(c.frame, g_SceneRoot), {6, 6, -6}, 1e-4f);
        // Each of the first three rows keeps its direction and only its length changes, so the
        // frame's turn survives the new scale.
        for (int row = 0; row < 3; ++row)
            ExpectVectorNear(Unit(Row(c.frame->world, row)), Unit(Row(before, row)), 1e-5f);
    }
}

TEST_F(FramePose, RotateModesOrderTheTurnDifferently)
{
    D3DXVECTOR3 axis{0, 1, 0};
    D3DXMATRIX start, r, t;
    D3DXMatrixRotationX(&start, kHalfPi);
    start = start * *D3DXMatrixTranslation(&t, 1, 0, 0);
    D3DXMatrixRotationAxis(&r, &axis, kHalfPi);
    struct Case {
        i32 mode;
        D3DXMATRIX expected;
    };
    // With D3DX row vectors, mode 0 puts the turn before start, so it acts in the frame's own
    // axes. Mode 1 puts it after start, so start's translation (1, 0, 0) swings with the turn.
    // Modes 2 and 7 both give the bare rotation, dropping start's translation.
    const Case cases[] = {{0, r * start}, {1, start * r}, {2, r}, {7, r}};
    FrameObject* parent = MakeAwkwardParent();
    for (const Case& c : cases) {
        FrameObject* frame = MakeChild(parent);
        SetFrameLocalMatrix(frame, &start);
        RotateFrame(frame, axis, kHalfPi, c.mode);
        ExpectMatrixNear(frame->local, c.expected, 1e-5f);
        // The rotate call also refreshes parentWorld from the parent and rebuilds world as local
        // times parentWorld.
        ExpectMatrixNear(frame->parentWorld, parent->world, 1e-6f);
        ExpectMatrixNear(frame->world, frame->local * parent->world, 1e-4f);
    }
}

TEST_F(FramePose, RotateKeepsScaleAndIgnoresTinyAxes)
{
    FrameObject* frame = Make();
    SetFrameScale(frame, 3, 3, 3);
    RotateFrame(frame, {0, 0, 1}, 1.0f, 0);
    ExpectVectorNear(GetFrameScale(frame), {3, 3, 3}, 1e-5f);

    // The second axis has squared length 0.000025 + 0.000025 = 0.00005, which is below the cut, so
    // local must stay exactly as it was.
    D3DXMATRIX kept = frame->local;
    RotateFrame(frame, {0.005f, 0.005f, 0}, 1.0f, 0);  // squared length below 1e-4
    ExpectMatrixNear(frame->local, kept, 0);
}

TEST_F(FramePose, QuaternionRoundTripKeepsPositionAndScale)
{
    // Unscaled: a scale in the chain would show in the quaternion read back.
    FrameObject* parent = MakeAwkwardParent(1);
    FrameObject* frame = MakeChild(parent);
    SetFramePosition(frame, g_SceneRoot, 1, 2, 3);
    struct Case {
        D3DXVECTOR3 axis;
        f32 angle;
    };
    // The cases include a half turn and a zero angle, where a quaternion read back from a matrix
    // is easiest to get wrong.
    const Case cases[] = {{{0, 1, 0}, 0.5f}, {{1, 1, 1}, 2.0f}, {{0, 0, 1}, 3.1415927f}, {{1, 0, 0}, 0}};
    for (FrameObject* ref : {g_SceneRoot, parent}) {
        for (const Case& c : cases) {
            D3DXQUATERNION q;
            D3DXQuaternionRotationAxis(&q, &c.axis, c.angle);
            SetFrameQuaternion(frame, ref, q);
            D3DXQUATERNION back = GetFrameQuaternion(frame, ref);
            // q and -q give the same turn, so back's sign is matched to q's before the components
            // are compared.
            f32 sign = D3DXQuaternionDot(&back, &q) < 0 ? -1.0f : 1.0f;
            ExpectQuaternionNear({back.x * sign, back.y * sign, back.z * sign, back.w * sign}, q, 1e-4f);
            ExpectVectorNear(GetFramePosition(frame, g_SceneRoot), {1, 2, 3}, 1e-4f);
        }
    }
    // A scale of 2 set before the quaternion must survive it, together with the position.
    SetFrameScale(frame, 2, 2, 2);
    D3DXQUATERNION q{0, 0, 0, 1};
    SetFrameQuaternion(frame, g_SceneRoot, q);
    ExpectVectorNear(GetFrameScale(frame), {2, 2, 2}, 1e-4f);
    ExpectVectorNear(GetFramePosition(frame, g_SceneRoot), {1, 2, 3}, 1e-4f);
}

// The frame's rows stay an orthonormal turn (up to its scale) and the z row points along d.
void ExpectAimedAlong(const FrameObject* frame, const D3DXVECTOR3& d)
{
    // Stops the test before the rows are normalised if the matrix holds a NaN or an infinity.
    ASSERT_TRUE(IsFiniteMatrix(frame->world));
    // The rows are normalised first, so the frame's own scale does not affect the direction or
    // perpendicularity checks.
    D3DXVECTOR3 x = Unit(Row(frame->world, 0)), y = Unit(Row(frame->world, 1)), z = Unit(Row(frame->world, 2));
    ExpectVectorNear(z, Unit(d), 1e-4f);
    EXPECT_NEAR(D3DXVec3Dot(&x, &y), 0.0f, 1e-4f);
    EXPECT_NEAR(D3DXVec3Dot(&y, &z), 0.0f, 1e-4f);
    EXPECT_NEAR(D3DXVec3Dot(&x, &z), 0.0f, 1e-4f);
}

TEST_F(FramePose, AimTurnsZTowardTheTarget)
{
    struct Case {
        D3DXVECTOR3 from, to;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 10}},  {{0, 0, 0}, {10, 0, 10}}, {{1, 2, 3}, {-5, 8, -1}}, {{0, 12, -125}, {0, 40, 0}},
        {{5, 5, 5}, {5, -20, 6}}, {{1, 1, 1}, {6, 1, 1}},  // along the frame's own x axis, the tilt's axis
    };
    FrameObject* parent = MakeAwkwardParent();
    FrameObject* target = Make();
    for (const Case& c : cases) {
        SetFramePosition(target, g_SceneRoot, c.to);
        // The vector from the aiming frame to the target, used as the expected axis for the camera
        // and, negated, for any other frame.
        D3DXVECTOR3 d = c.to - c.from;

        // The camera keeps +z on the target.
        SetFrameOrientation(g_CameraFrame, g_SceneRoot, {0, 0, 1}, {0, 1, 0});
        SetFramePosition(g_CameraFrame, g_SceneRoot, c.from);
        AimFrameAt(g_CameraFrame, target);
        ExpectAimedAlong(g_CameraFrame, d);
        ExpectVectorNear(GetFramePosition(g_CameraFrame, g_SceneRoot), c.from, 1e-3f);

        // Any other frame ends with -z on it, and keeps its scale.
        FrameObject* frame = MakeChild(parent);
        // The 0.5 scale under the parent's scale of 2 shows that aiming rebuilds only the turn.
        SetFrameScale(frame, 0.5f, 0.5f, 0.5f);
        SetFramePosition(frame, g_SceneRoot, c.from);
        AimFrameAt(frame, target);
        ExpectAimedAlong(frame, -d);
        ExpectVectorNear(GetFramePosition(frame, g_SceneRoot), c.from, 1e-3f);
        ExpectVectorNear(GetFrameScale(frame), {0.5f, 0.5f, 0.5f}, 1e-4f);
    }
}

TEST_F(FramePose, AimAtItselfChangesNothing)
{
    FrameObject* frame = Make();
    FrameObject* target = Make();
    SetFramePosition(frame, g_SceneRoot, 1, 1, 1);
    D3DXMATRIX kept = frame->world;

    // The target on the frame itself: not even the half turn.
    SetFramePosition(target, g_SceneRoot, 1, 1, 1);
    // A zero-length direction to the target gives no axis, so the world matrix stays bit for bit.
    AimFrameAt(frame, target);
    ExpectMatrixNear(frame->world, kept, 0);

    // A null target and a frame aimed at itself are both expected to leave the world matrix
    // unchanged.
    AimFrameAt(frame, nullptr);
    AimFrameAt(frame, frame);
    ExpectMatrixNear(frame->world, kept, 0);
}

TEST_F(FramePose, FaceCameraFramesTurnDuringTheWorldUpdate)
{
    FrameObject* parent = Make();
    SetFramePosition(parent, g_SceneRoot, 50, 0, 0);
    FrameObject* sign = MakeChild(parent);
    SetFramePosition(sign, g_SceneRoot, 50, 12, 0);
    // The flag is assigned, not added to, so it is the frame's only flag.
    sign->flags = FRAME_FLAG_FACE_CAMERA;
    // The turn happens inside the update from the root, with no aim call. It puts the sign's -z on
    // the camera and leaves its position row at (50, 12, 0).
    UpdateFrameWorld(g_SceneRoot);
    D3DXVECTOR3 toCamera = GetFramePosition(g_CameraFrame, g_SceneRoot) - D3DXVECTOR3{50, 12, 0};
    ExpectAimedAlong(sign, -toCamera);
    ExpectVectorNear(Row(sign->world, 3), {50, 12, 0}, 1e-3f);
}

}  // namespace
