#include "scene/bone_walk.h"

#include "platform/math/matrix.h"
#include "scene/frame_pose.h"

void RefreshFrameWorld(FrameObject* frame, bool normalizeWorld)
{
    if (FrameObject* parent = frame->parent) {
        NormalizeMatrix(&parent->world);
        frame->parentWorld = parent->world;
    }
    NormalizeMatrix(&frame->local);
    D3DXMatrixMultiply(&frame->world, &frame->local, &frame->parentWorld);
    if (normalizeWorld)
        NormalizeMatrix(&frame->world);
}

D3DXVECTOR3 GetWorldPosition(const FrameObject* frame)
{
    D3DXMATRIX world = frame->world;
    NormalizeMatrix(&world);
    return {world._41, world._42, world._43};
}
