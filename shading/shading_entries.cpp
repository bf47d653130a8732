#include "shading/shading_entries.h"

#include "shading/toon.h"

i32 g_ShadowClearPending = 1;

void DrawMeshToonHighlight(MeshObject* mesh, int mode, u32 colour)
{
    DrawMeshToon(mesh, mode, colour);
}

void DrawMeshSelfShadow(MeshObject* mesh, int mode, u32 colour)
{
    // Mode 0 writes the shadow map, which does not exist yet; 1 is the body, 2 the outline.
    if (mode == 1)
        DrawMeshToon(mesh, 0, colour);
    else if (mode == 2)
        DrawMeshToon(mesh, 1, colour);
}

void SwitchShadowMapTarget(int, plat::Surface**, plat::Surface**, D3DVIEWPORT9*) {}
