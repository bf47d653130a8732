#include "scene/bone_collision.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "scene/bone_geometry.h"
#include "scene/frame_math.h"
#include "scene/bone_walk.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/ik.h"

namespace {

constexpr f32 MIN_POSE_OFFSET = 1e-5f;  // a frame without an offset from its parent has no capsule
constexpr i32 PASSES = 2;
constexpr i32 TRIES = 4;       // per pair and pass
constexpr i32 ITERATIONS = 4;  // static and swept tests alternating
constexpr f32 MIN_LENGTH = 1e-4f;

f32 ContactDistance(const FrameObject* x, const FrameObject* y)
{
    return std::sqrt(x->collisionRadius * x->collisionRadius + y->collisionRadius * y->collisionRadius);
}

FrameObject* AnchorOf(FrameObject* frame) { return GetAncestorFrame(frame, frame->collisionDepth); }

D3DXVECTOR3 Nearest(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 out;
    ClosestPointOnSegment(p, a, b, &out, 0);
    return out;
}

f32 Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 d = a - b;
    return D3DXVec3Length(&d);
}

// Three coordinates side by side (the fourth lane 0), and the lane-by-lane std::min and
// std::max: y where y < x (x < y), else x, so that a NaN or a signed zero comes out as
// the one-at-a-time comparisons give it.
typedef f32 Lanes __attribute__((vector_size(16)));
typedef i32 LaneMask __attribute__((vector_size(16)));

inline Lanes LanesOf(const D3DXVECTOR3& v) { return Lanes{v.x, v.y, v.z, 0.0f}; }

inline Lanes Select(LaneMask m, Lanes a, Lanes b)
{
    return reinterpret_cast<Lanes>((reinterpret_cast<LaneMask>(a) & m) | (reinterpret_cast<LaneMask>(b) & ~m));
}
inline Lanes MinLanes(Lanes x, Lanes y) { return Select(y < x, y, x); }
inline Lanes MaxLanes(Lanes x, Lanes y) { return Select(x < y, y, x); }

// The box around the points of a capsule now and at the last capsule update, and the
// largest magnitude among its bounds (at least 1).
struct Box {
    Lanes lo, hi;
    f32 extent;
};

Box BoxAround(const D3DXVECTOR3 (&p)[4])
{
    Box b{LanesOf(p[0]), LanesOf(p[0]), 1.0f};
    for (const D3DXVECTOR3& q : p) {
        const Lanes l = LanesOf(q);
        b.lo = MinLanes(b.lo, l);
        b.hi = MaxLanes(b.hi, l);
    }
    for (f32 v : {b.lo[0], b.lo[1], b.lo[2], b.hi[0], b.hi[1], b.hi[2]})
        b.extent = std::max(b.extent, std::fabs(v));
    return b;
}

Box CapsuleBox(const FrameObject* frame, const FrameObject* anchor)
{
    return BoxAround({GetWorldPosition(frame), GetWorldPosition(anchor), frame->collisionSegmentStart,
                      frame->collisionSegmentEnd});
}

// True when x's capsule, where it is and where it swept from, stays farther than r from
// y's: every point the tests below compare lies on a segment between those points, so
// none can touch, and the pair is settled without them. The slack covers rounding. The
// gap on each axis is std::max({bLo - aHi, aLo - bHi, 0}), the three axes side by side.
[[gnu::always_inline]] inline bool BoxesApart(const Box& a, const Box& b, f32 r)
{
    const Lanes gap = MaxLanes(MaxLanes(b.lo - a.hi, a.lo - b.hi), Lanes{});
    const f32 reach = r + 1e-3f * std::max(a.extent, b.extent);
    return gap[0] * gap[0] + gap[1] * gap[1] + gap[2] * gap[2] > reach * reach;
}

// A capsule's box, kept with the world translation rows of the frame and its anchor it was
// taken from: the box is made of those two points and the swept segment, which no pair
// test moves, so while both rows are the same to the bit the box is too.
struct KeptBox {
    bool set;
    f32 rows[2][4];
    Box box;

    const Box& Of(const FrameObject* frame, const FrameObject* anchor)
    {
        if (!set || std::memcmp(rows[0], frame->world.m[3], sizeof rows[0]) != 0 ||
            std::memcmp(rows[1], anchor->world.m[3], sizeof rows[1]) != 0) {
            box = CapsuleBox(frame, anchor);
            std::memcpy(rows[0], frame->world.m[3], sizeof rows[0]);
            std::memcpy(rows[1], anchor->world.m[3], sizeof rows[1]);
            set = true;
        }
        return box;
    }
};

// What one collision walk keeps for its pair tests: each listed frame's anchor (the tree
// does not change) and capsule box, and for each priority met so far the listed frames
// above it, in list order (a model has few priorities, and most frames yield to few).
struct PairTests {
    static constexpr i32 KEPT_PRIORITIES = 4;
    FrameObject* const* list;
    i32 count;
    // Read for every pair: side by side here rather than spread over the frames.
    f32 priorities[MAX_COLLISION_FRAMES];
    f32 radiiSquared[MAX_COLLISION_FRAMES];
    FrameObject* anchors[MAX_COLLISION_FRAMES];
    KeptBox boxes[MAX_COLLISION_FRAMES];
    struct Above {
        f32 priority;
        i32 count;
        i16 indices[MAX_COLLISION_FRAMES];
    };
    Above above[KEPT_PRIORITIES];
    i32 aboveCount = 0;
    i16 scratch[MAX_COLLISION_FRAMES];

    PairTests(FrameObject* const l[], i32 n) : list(l), count(n)
    {
        for (i32 i = 0; i < count; ++i) {
            const FrameObject* y = list[i];
            priorities[i] = y->collisionPriority;
            radiiSquared[i] = y->collisionRadius * y->collisionRadius;
            anchors[i] = AnchorOf(list[i]);
            boxes[i].set = false;
        }
    }
    const Box& BoxOf(i32 i) { return boxes[i].Of(list[i], anchors[i]); }
    // The listed frames with a greater priority than p, in list order, into *indices.
    i32 FramesAbove(f32 p, const i16** indices)
    {
        for (i32 a = 0; a < aboveCount; ++a) {
            if (std::memcmp(&above[a].priority, &p, sizeof p) == 0) {
                *indices = above[a].indices;
                return above[a].count;
            }
        }
        i16* out = aboveCount < KEPT_PRIORITIES ? above[aboveCount].indices : scratch;
        i32 n = 0;
        for (i32 i = 0; i < count; ++i)
            if (p < priorities[i])
                out[n++] = static_cast<i16>(i);
        if (aboveCount < KEPT_PRIORITIES) {
            above[aboveCount].priority = p;
            above[aboveCount].count = n;
            ++aboveCount;
        }
        *indices = out;
        return n;
    }
};

// One static (even k) or swept (odd k) test of x's goal, the position of g_WorkFrame2,
// against y's capsule. On a hit, the goal is pushed out and kept at its length from x's
// anchor.
bool PushGoalOut(i32 k, f32 r, FrameObject* y, FrameObject* yAnchor, FrameObject* x, FrameObject* xAnchor)
{
    D3DXVECTOR3 p = GetWorldPosition(g_WorkFrame2), a = GetWorldPosition(xAnchor);
    D3DXVECTOR3 yPoint = GetWorldPosition(y), b = GetWorldPosition(yAnchor);
    f32 length = Distance(p, a);
    D3DXVECTOR3 c, t, pushed;
    bool hit;
    if (k % 2 == 0) {
        D3DXVECTOR3 q1 = Nearest(p, yPoint, b), q2 = Nearest(a, yPoint, b);
        c = ClosestPointsSegments(q2, q1, p, a);
        t = Nearest(c, p, a);
        hit = PushOutOfSphere(t, c, r, &pushed) == 1;
    } else {
        const D3DXVECTOR3 s1 = x->collisionSegmentStart;
        D3DXVECTOR3 q1 = Nearest(s1, y->collisionSegmentStart, y->collisionSegmentEnd), q2 = Nearest(p, yPoint, b);
        c = ClosestPointsSegments(q1, q2, s1, p);
        t = Nearest(c, s1, p);
        // Whichever point was touched, the path point is pushed out from c.
        D3DXVECTOR3 unused;
        hit = PushOutOfSphere(t, c, r, &pushed) == 1 || PushOutOfSphere(t, q1, r, &unused) == 1 ||
              PushOutOfSphere(t, q2, r, &unused) == 1;
    }
    if (!hit)
        return false;
    if (length >= MIN_LENGTH && Distance(pushed, a) > MIN_LENGTH) {
        D3DXVECTOR3 direction = pushed - a;
        D3DXVec3Normalize(&direction, &direction);
        pushed = a + direction * length;
    }
    PlaceFrameIn(g_WorkFrame2, g_SceneRoot, pushed);
    return true;
}

// PropagateChainMatrices(frame, top) after a solve that left the worlds of frame and of its
// `current` nearest ancestors current (-1: none): while every refresh above them on the
// way down left its world as it was, theirs would too, and they are left out. True when a
// refresh changed a world.
bool PropagateSolvedChain(FrameObject* frame, FrameObject* top, i32 current, i32 depth = 0)
{
    if (!frame || (top && frame == top->parent))
        return false;
    FrameObject* parent = ParentBelowRoot(frame);
    bool changed = false;
    if (parent && parent->collisionMoved != 1)
        changed = PropagateSolvedChain(parent, top, current, depth + 1);
    if (!changed && depth <= current)
        return false;
    const D3DXMATRIX world = frame->world;
    RefreshFrameWorld(frame);
    return changed || std::memcmp(&world, &frame->world, sizeof world) != 0;
}

}  // namespace

namespace {

// GatherDynamicFrames, refreshing a frame only when stale or when the refresh above it
// changed a world.
void Gather(FrameObject* frame, FrameObject* list[], i32* count, bool stale)
{
    if (*count >= MAX_COLLISION_FRAMES)
        return;
    bool changed = false;
    if (stale) {
        const D3DXMATRIX world = frame->world;
        RefreshFrameWorld(frame);
        changed = std::memcmp(&world, &frame->world, sizeof world) != 0;
    }
    for (i32 i = 0; i < frame->childCount && *count < MAX_COLLISION_FRAMES; ++i)
        Gather(frame->children[i], list, count, changed);
    if (frame->dynamic == 1 && D3DXVec3Length(&frame->posePosition) > MIN_POSE_OFFSET && *count < MAX_COLLISION_FRAMES)
        list[(*count)++] = frame;
    frame->collisionMoved = 0;
    frame->solverIndex = -1;
}

void RunPasses(FrameObject* root, bool refreshed)
{
    if (!root)
        return;
    FrameObject* list[MAX_COLLISION_FRAMES];
    i32 count = 0;
    if (refreshed)
        Gather(root, list, &count, true);
    else
        GatherDynamicFrames(root, list, &count);
    if (count >= MAX_COLLISION_FRAMES)
        ResetDynamicState(root);  // the gathering stopped early; otherwise it did the same
    for (i32 pass = 0; pass < PASSES; ++pass) {
        CollideSubtree(root, list, count);
        PropagateWorldDown(root);
    }
}

}  // namespace

void RunCollisionPasses(FrameObject* root) { RunPasses(root, false); }

void RunCollisionPassesOnRefreshed(FrameObject* root) { RunPasses(root, true); }

void GatherDynamicFrames(FrameObject* frame, FrameObject* list[], i32* count)
{
    if (*count >= MAX_COLLISION_FRAMES)
        return;
    RefreshFrameWorld(frame);
    for (i32 i = 0; i < frame->childCount && *count < MAX_COLLISION_FRAMES; ++i)
        GatherDynamicFrames(frame->children[i], list, count);
    if (frame->dynamic == 1 && D3DXVec3Length(&frame->posePosition) > MIN_POSE_OFFSET && *count < MAX_COLLISION_FRAMES)
        list[(*count)++] = frame;
    frame->collisionMoved = 0;
    frame->solverIndex = -1;
}

void ResetDynamicState(FrameObject* frame)
{
    VisitPreOrder(frame, [](FrameObject* f) {
        RefreshFrameWorld(f);
        f->solverIndex = -1;
        f->collisionMoved = 0;
    });
}

void CollideSubtree(FrameObject* frame, FrameObject* const list[], i32 count)
{
    PairTests tests(list, count);
    VisitPreOrder(frame, [&tests](FrameObject* x) {
        if (x->parent)
            x->parentWorld = x->parent->world;
        MultiplyMatrices(&x->world, x->local, x->parentWorld);
        if (x->dynamic != 1)
            return;
        FrameObject* xAnchor = AnchorOf(x);
        KeptBox xBox;
        xBox.set = false;
        const f32 radiusSquared = x->collisionRadius * x->collisionRadius;
        const i16* above;
        const i32 aboveCount = tests.FramesAbove(x->collisionPriority, &above);
        bool solved = false;
        for (i32 a = 0; a < aboveCount; ++a) {
            const i32 i = above[a];
            FrameObject* y = tests.list[i];
            FrameObject* yAnchor = tests.anchors[i];
            for (i32 attempt = 0; attempt < TRIES; ++attempt) {
                // ResolveBoneCollision, with the boxes kept: r is ContactDistance(x, y).
                if (f32 r = std::sqrt(radiusSquared + tests.radiiSquared[i]); r > 0.0f) {
                    if (BoxesApart(xBox.Of(x, xAnchor), tests.BoxOf(i), r)) {
                        x->collisionHit = 0;
                        break;
                    }
                }
                solved = true;
                if (ResolveTouchingBones(y, yAnchor, x, xAnchor) == 0)
                    break;
            }
        }
        // Only the solvers change local or parentWorld: without them the product is the one
        // just made.
        if (solved)
            MultiplyMatrices(&x->world, x->local, x->parentWorld);
    });
}

void PropagateWorldDown(FrameObject* frame)
{
    VisitPreOrder(frame, [](FrameObject* f) {
        RefreshFrameWorld(f);
        f->collisionMoved = 0;
    });
}

i32 ResolveBoneCollision(FrameObject* y, FrameObject* yAnchor, FrameObject* x, FrameObject* xAnchor)
{
    if (f32 r = ContactDistance(x, y);
        r > 0.0f && BoxesApart(CapsuleBox(x, xAnchor), CapsuleBox(y, yAnchor), r)) {
        x->collisionHit = 0;  // as the static test that finds nothing leaves it
        return 0;
    }
    return ResolveTouchingBones(y, yAnchor, x, xAnchor);
}

i32 ResolveTouchingBones(FrameObject* y, FrameObject* yAnchor, FrameObject* x, FrameObject* xAnchor)
{
    D3DXVECTOR3 anchorGoal;
    if (CollideBones(x, y, yAnchor, &anchorGoal) == 1) {
        PlaceFrameIn(g_WorkFrame2, g_SceneRoot, anchorGoal);
        // The anchor goes back to its animated offset before its chain reaches for the goal;
        // the scene root never moves.
        if (FrameObject* parent = ParentBelowRoot(xAnchor))
            PlaceFrameIn(xAnchor, parent, xAnchor->posePosition);
        SolveIkChains(x, 1);
        return 0;
    }
    f32 r = ContactDistance(x, y);
    if (!(r > 0.0f))
        return 0;

    AssignWorldMatrix(g_WorkFrame2, x->world);
    PlaceFrameIn(g_WorkFrame2, g_SceneRoot, GetWorldPosition(x));
    bool moved = false;
    for (i32 k = 0; k < ITERATIONS; ++k) {
        if (k % 2 == 0)
            x->collisionHit = 0;
        if (PushGoalOut(k, r, y, yAnchor, x, xAnchor)) {
            x->collisionHit = 1;
            moved = true;
        }
        if (k % 2 == 1 && !x->collisionHit)
            break;
    }
    if (!moved)
        return 0;
    x->collisionMoved = 1;
    x->solverIndex = 1;
    SolveIkChains(x, 0);
    PropagateChainMatrices(x, xAnchor);
    return 1;
}

i32 CollideBones(FrameObject* x, FrameObject* y, FrameObject* yAnchor, D3DXVECTOR3* out)
{
    f32 r = ContactDistance(x, y);
    if (!(r > 0.0f))
        return 0;
    D3DXVECTOR3 anchor = GetWorldPosition(AnchorOf(x)), previous = x->collisionSegmentEnd;
    D3DXVECTOR3 q1 = Nearest(anchor, GetWorldPosition(y), GetWorldPosition(yAnchor));
    D3DXVECTOR3 q2 = Nearest(previous, y->collisionSegmentStart, y->collisionSegmentEnd);
    D3DXVECTOR3 c = ClosestPointsSegments(previous, anchor, q1, q2);
    D3DXVECTOR3 d = Nearest(c, q2, q1);
    D3DXVECTOR3 o;
    if (PushOutOfSphere(c, d, r, &o) != 1 && PushOutOfSphere(c, q2, r, &o) != 1 && PushOutOfSphere(c, q1, r, &o) != 1)
        return 0;
    D3DXVECTOR3 entry;
    if (CastRayOnSphere(q1, r, o, previous, &entry) == 1 || CastRayOnSphere(q1, r, previous, o, &entry) == 1)
        o = entry;
    *out = o;
    return 1;
}

void SolveIkChains(FrameObject* x, i32 mode)
{
    const D3DXVECTOR3 kept = GetWorldPosition(g_WorkFrame2);
    FrameObject* anchor = AnchorOf(x);

    FrameObject* leaves[MAX_COLLISION_LEAVES];
    i32 depths[MAX_COLLISION_LEAVES];
    i32 leafCount = 0;
    CollectLeafFrames(x, leaves, depths, &leafCount, 0);
    D3DXMATRIX leafWorlds[MAX_COLLISION_LEAVES];
    for (i32 i = 0; i < leafCount; ++i)
        leafWorlds[i] = leaves[i]->world;

    i32 n = CountDynamicChain(x, 0);
    FrameObject* effector = x;
    if (mode == 1) {
        effector = anchor;
        n -= 1;
    }
    const D3DXVECTOR3 noOffset = {0.0f, 0.0f, 0.0f};
    bool current = SolveCcdIkChain(effector, n, noOffset, g_WorkFrame2);
    PropagateSolvedChain(effector, GetAncestorFrame(effector, n + 1), current ? n : -1);

    for (i32 i = 0; i < leafCount; ++i) {
        AssignWorldMatrix(g_WorkFrame2, leafWorlds[i]);
        const i32 length = depths[i] + (mode == 1 ? 1 : 0);
        current = SolveCcdIkChain(leaves[i], length, noOffset, g_WorkFrame2);
        PropagateSolvedChain(leaves[i], effector->parent, current ? std::min(length, IK_MAX_CHAIN) : -1);
    }
    PlaceFrameIn(g_WorkFrame2, g_SceneRoot, kept);
}

void PropagateChainMatrices(FrameObject* frame, FrameObject* top)
{
    if (!frame || (top && frame == top->parent))
        return;
    FrameObject* parent = ParentBelowRoot(frame);
    if (parent && parent->collisionMoved != 1)
        PropagateChainMatrices(parent, top);
    RefreshFrameWorld(frame);
}

void CollectLeafFrames(FrameObject* frame, FrameObject* frames[], i32 depths[], i32* count, i32 depth)
{
    if (frame->childCount == 0) {
        if (depth >= 1 && *count < MAX_COLLISION_LEAVES) {
            frames[*count] = frame;
            depths[*count] = depth;
            ++*count;
        }
        return;
    }
    for (i32 i = 0; i < frame->childCount && *count < MAX_COLLISION_LEAVES; ++i)
        CollectLeafFrames(frame->children[i], frames, depths, count, depth + 1);
}

i32 CountDynamicChain(const FrameObject* frame, i32 count)
{
    for (const FrameObject* f = frame; f && f->chainMode != 0; f = ParentBelowRoot(f)) {
        ++count;
        if (f->parent && f->parent->collisionMoved == 1)
            break;
    }
    return count;
}
