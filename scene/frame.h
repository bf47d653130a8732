// Frames: the named nodes of the scene tree, their creation and release, the tree
// operations, the world update, attachments and the lookups by name. The operations that
// place and turn a frame relative to another are in scene/frame_pose.h.
#pragma once
#include <cstddef>

#include "core/object.h"
#include "platform/math/types.h"

struct MeshListObject;
struct LightObject;
struct AnimTrackObject;

constexpr u32 FRAME_FLAG_FACE_CAMERA = 0x1;
constexpr u32 FRAME_FLAG_CAMERA = 0x2;
constexpr u32 FRAME_FLAG_CAMERA_DOF = 0x01000000;
constexpr u32 FRAME_FLAG_CAMERA_FADE_IN = 0x02000000;
constexpr u32 FRAME_FLAG_CAMERA_FADE_OUT = 0x04000000;

struct FrameObject {
    ObjectHeader header;
    u32 id;               // number in the model file; 0 for frames made at run time
    FrameObject* parent;  // the scene root is its own parent; null when out of the tree
    FrameObject** children;
    i32 childCount;
    i32 childCapacity;         // a multiple of 8, always above childCount once allocated
    MeshListObject* meshList;  // one counted reference
    LightObject* light;        // one counted reference
    D3DXMATRIX local;
    D3DXMATRIX world;        // local x parentWorld
    D3DXMATRIX parentWorld;  // the parent's world at the last update or attach
    // Inverse kinematics.
    u32 ikTargetId;
    i32 ikChainLength;
    FrameObject* ikTarget;
    D3DXVECTOR3 ikOffset;
    D3DXVECTOR3 angleMax;  // joint limits in degrees
    D3DXVECTOR3 angleMin;
    // Animation pose, written by track sampling and by the pose capture.
    AnimTrackObject* currentTrack;  // not counted
    D3DXVECTOR3 posePosition;
    D3DXVECTOR3 poseWorldPosition;
    D3DXVECTOR3 poseScale;
    D3DXQUATERNION poseRotation;
    D3DXQUATERNION poseWorldRotation;
    // Bone collision.
    u32 dynamic;
    f32 collisionRadius;
    f32 collisionPriority;
    i32 collisionDepth;
    D3DXVECTOR3 collisionSegmentStart, collisionSegmentEnd;
    D3DXVECTOR3 collisionPoint, collisionAnchorPoint;
    D3DXVECTOR3 restWorldPosition;
    D3DXVECTOR3 previousWorldPosition;
    i32 solverIndex;
    u32 collisionMoved, collisionHit;
    // Spring bones.
    i32 chainMode;
    f32 springStiffness;
    f32 springDamping;
    f32 segmentLength;
    f32 followFactor;
    D3DXVECTOR3 springVelocity;
    D3DXVECTOR3 springSmoothedPosition;
    D3DXVECTOR3 springPosition;
    D3DXVECTOR3 springPreviousPosition;
    f32 springLastDelta;
    u32 hidden;  // exactly 1 skips the frame and its subtree
    u32 flags;   // FRAME_FLAG_*
    // Cameras.
    u32 aimFrameId;
    u32 followFrameId;
    f32 fieldOfView;  // radians; 0 or less = the default
    // The bone walks' last inverse of this frame's world or of a child's copy of it, with
    // the matrix it was taken of (InverseFrameMatrix(inverseOf) == inverse): most of their
    // inverses are of worlds they inverted just before.
    mutable D3DXMATRIX inverseOf;
    mutable D3DXMATRIX inverse;
};
static_assert(offsetof(FrameObject, header) == 0);

// The fixed frames, alive from device set-up to shutdown.
extern FrameObject* g_SceneRoot;    // "SceneFrame"
extern FrameObject* g_CameraFrame;  // "CameraFrame"
extern FrameObject* g_WorkFrame1;   // "NULL01_Frame"
extern FrameObject* g_WorkFrame2;   // "NULL02_Frame"
extern FrameObject* g_LightFrame;   // "LightFrame"

// Creates and names the five fixed frames and puts the camera at (0, 12, -125) looking
// along +z. The light on "LightFrame" is attached by the caller. Needs the registry.
void CreateFixedFrames();
// Releases them in the shutdown order and clears the globals.
void ReleaseFixedFrames();

void CreateRootFrame(FrameObject** out);
// A new unnamed frame under parent, or under g_SceneRoot when parent is null.
void CreateFrame(FrameObject* parent, FrameObject** out);

void AddChildFrame(FrameObject* parent, FrameObject* child);
void RemoveChildFrame(FrameObject* parent, FrameObject* child);
FrameObject* GetChildFrame(FrameObject* frame, i32 i);
i32 GetChildCount(FrameObject* frame);
// Up to n steps toward the root; the root is its own parent.
FrameObject* GetAncestorFrame(FrameObject* frame, i32 n);

void SetFrameVisual(FrameObject* frame, MeshListObject* list);
void ClearFrameVisual(FrameObject* frame);
void SetFrameLight(FrameObject* frame, LightObject* light);
void ClearFrameLight(FrameObject* frame);

// Recomputes the world matrices of the subtree, parents first.
void UpdateFrameWorld(FrameObject* frame);

// Depth-first searches; 1 and the frame in out when found, else 0 and null. No reference
// is added. FindFrameByName matches a name ending with name, or containing it in a
// registry twin ("_#" numbered); FindFrameBySubstring the first n characters of text.
i32 FindFrameByName(FrameObject* start, const char* name, FrameObject** out);
i32 FindFrameBySubstring(FrameObject* start, const char* text, i32 n, FrameObject** out);
// The first frame of the subtree with the model-file number id, or null; id 0 names no
// frame.
FrameObject* FindFrameById(FrameObject* start, u32 id);
