// Stand-ins for the rendering base's effect, target and present entries until it lands:
// nothing is loaded or made, and a frame ends with the message pump.
#include "app/pending_render.h"
#include "app/screen_mode.h"
#include "render/effects.h"
#include "render/render_targets.h"

int LoadEffects() { return 1; }
int ReleaseEffects() { return 1; }
void CreateRenderTargets() {}
void ReleaseRenderTargets() {}
int PresentFrame()
{
    if (PumpAndPace() < 0 || g_ScreenMode < 0)
        return -1;
    if (g_ScreenMode != g_AppliedScreenMode)
        SwitchScreenMode(g_ScreenMode);
    return 0;
}

#include "render/transforms.h"

f32 g_FieldOfView = 0.25f;
D3DXMATRIX g_ViewMatrix;
int SetCachedTransform(int index, const D3DXMATRIX*) { return index >= 0 && index < TRANSFORM_CACHE_SIZE; }
void SetFieldOfView(f32 fov) { g_FieldOfView = fov; }
