// The draws of the back highlight and the self shadow that the scene drawing calls. Until
// those effects are built they fall back to the toon draw (the highlight and the shadowed
// body) or draw nothing (the shadow map).
#pragma once
#include "platform/gfx/device.h"

struct MeshObject;

// Set to 1 by every DrawScene: the shadow map is cleared once per frame.
extern i32 g_ShadowClearPending;

void DrawMeshToonHighlight(MeshObject* mesh, int mode, u32 colour);
void DrawMeshSelfShadow(MeshObject* mesh, int mode, u32 colour);
void SwitchShadowMapTarget(int mode, plat::Surface** savedTarget, plat::Surface** savedDepth,
                           D3DVIEWPORT9* savedViewport);
