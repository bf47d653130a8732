// Kept apart from the frame operations: it is the one scene operation that reaches the
// render code.
#include "core/graphics.h"
#include "platform/math/matrix.h"
#include "render/transforms.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"

void UpdateViewFromCamera()
{
    D3DXMatrixInverse(&g_ViewMatrix, nullptr, &g_CameraFrame->world);
    SetCachedTransform(TRANSFORM_VIEW, &g_ViewMatrix);
    SetClipPlanes(g_NearPlane, g_FarPlane);
}
