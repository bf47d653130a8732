// Placing, scaling and turning frames relative to a reference frame (g_SceneRoot gives
// world coordinates). Every operation keeps local, world and the parentWorld copy
// consistent and normalises the matrices it reads and writes with NormalizeMatrix.
#pragma once
#include "platform/math/types.h"

struct FrameObject;

// When _44 is neither 1 nor 0: the first three columns divided by _44, the fourth
// column set to (0, 0, 0, 1). Otherwise the matrix is left as it is.
void NormalizeMatrix(D3DXMATRIX* m);

D3DXMATRIX GetFrameWorldMatrix(const FrameObject* frame);
void SetFrameLocalMatrix(FrameObject* frame, const D3DXMATRIX* m);
void SetFrameWorldMatrix(FrameObject* frame, const D3DXMATRIX* m);

D3DXVECTOR3 GetFramePosition(const FrameObject* frame, const FrameObject* ref);
void SetFramePosition(FrameObject* frame, const FrameObject* ref, f32 x, f32 y, f32 z);
void SetFramePosition(FrameObject* frame, const FrameObject* ref, const D3DXVECTOR3& p);

// Lengths of the first three rows of local.
D3DXVECTOR3 GetFrameScale(FrameObject* frame);
void SetFrameScale(FrameObject* frame, f32 sx, f32 sy, f32 sz);
void SetFrameScale(FrameObject* frame, const D3DXVECTOR3& s);

// Direction and up are the third and second columns of the frame's matrix relative to
// ref. A zero direction, or an up parallel to it, leaves the frame as it is.
void SetFrameOrientation(FrameObject* frame, const FrameObject* ref, const D3DXVECTOR3& direction,
                         const D3DXVECTOR3& up);
// The third and second columns of frame's matrix relative to ref: what SetFrameOrientation
// was given. Asked as (g_SceneRoot, f) they are f's own z and y axes in the root's
// coordinates (a light's direction, the camera's viewing direction).
void GetFrameAxes(const FrameObject* frame, const FrameObject* ref, D3DXVECTOR3* direction, D3DXVECTOR3* up);

constexpr i32 ROTATE_IN_FRAME = 0;   // before the local transform, in the frame's own axes
constexpr i32 ROTATE_IN_PARENT = 1;  // after it, in the parent's axes
// Any other mode replaces local with the rotation. Needs a parent and an axis whose
// squared length is at least 1e-4; true when it turned the frame (and remade its world).
bool RotateFrame(FrameObject* frame, const D3DXVECTOR3& axis, f32 angle, i32 mode);

void SetFrameQuaternion(FrameObject* frame, const FrameObject* ref, const D3DXQUATERNION& q);
D3DXQUATERNION GetFrameQuaternion(const FrameObject* frame, const FrameObject* ref);

// Turns the frame's z axis toward the target, then (except for the camera) half a turn
// about its own y axis so that -z faces it. A target at the frame's own position, or
// one that gives no usable axes, ends the turning there, without the half turn.
void AimFrameAt(FrameObject* frame, FrameObject* target);

// The view matrix from g_CameraFrame, into the transform cache; rebuilds the projection.
void UpdateViewFromCamera();
