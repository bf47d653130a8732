// Bone collision: each dynamic frame carries a capsule from itself to an ancestor
// (collisionDepth steps up) and is pushed out of the capsules of dynamic frames with a
// greater collisionPriority, where they are now and along the way they swept since the
// last capsule update. A pushed bone is reached for by the inverse kinematics, and the
// chains below it are turned back to where their ends were.
#pragma once
#include "platform/math/types.h"

struct FrameObject;

constexpr i32 MAX_COLLISION_FRAMES = 1000;
constexpr i32 MAX_COLLISION_LEAVES = 32;

// The whole collision step for a subtree: gather, then two priority passes.
void RunCollisionPasses(FrameObject* root);
// The same for a subtree whose worlds a walk has just refreshed, parents first, with
// nothing moved since: the gathering's refreshes would give the same worlds and are left
// out (VisitRefreshedPreOrder).
void RunCollisionPassesOnRefreshed(FrameObject* root);

// Children before their parent: appends each frame with dynamic 1 and a pose offset, while
// the list has room; the walk stops once it is full.
void GatherDynamicFrames(FrameObject* frame, FrameObject* list[], i32* count);
void ResetDynamicState(FrameObject* frame);
// Parent before children: each dynamic frame yields to every listed frame of a greater
// priority, up to four tries each.
void CollideSubtree(FrameObject* frame, FrameObject* const list[], i32 count);
void PropagateWorldDown(FrameObject* frame);

// Pushes x (anchored at xAnchor) out of y's capsule; 1 when x was moved. When x's anchor
// swept into y, the anchor is moved instead and the result is 0.
i32 ResolveBoneCollision(FrameObject* y, FrameObject* yAnchor, FrameObject* x, FrameObject* xAnchor);
// ResolveBoneCollision without its first test, whether the boxes around both capsules
// (where they are and where they swept from) lie apart.
i32 ResolveTouchingBones(FrameObject* y, FrameObject* yAnchor, FrameObject* x, FrameObject* xAnchor);
// 1 and where x's anchor must go when, on its way from its previous to its current
// position, it touched y's capsule.
i32 CollideBones(FrameObject* x, FrameObject* y, FrameObject* yAnchor, D3DXVECTOR3* out);

// Moves x (mode 0) or its anchor (mode 1) to g_WorkFrame2's position by turning the chain
// above it, then turns the chains below x back toward where their ends were.
void SolveIkChains(FrameObject* x, i32 mode);
// World refresh from top (or from the highest frame below a moved parent) down to frame.
void PropagateChainMatrices(FrameObject* frame, FrameObject* top);
// The leaves below frame (never frame itself), depth first, while fewer than
// MAX_COLLISION_LEAVES are recorded; depth counts from frame (call with 0).
void CollectLeafFrames(FrameObject* frame, FrameObject* frames[], i32 depths[], i32* count, i32 depth);
// count plus the chain members from frame upward, up to the first frame that is not a
// member or up to and including the first whose parent was moved.
i32 CountDynamicChain(const FrameObject* frame, i32 count);
