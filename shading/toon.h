// Toon shading: the body of a mesh lit in bands by the two strongest directional lights,
// its outline, and its additive overlay, through g_ToonEffect ("Ef\EF01.ef").
#pragma once
#include "platform/types.h"

struct MeshObject;

// Mode 1 draws the outline; any other mode the body (and the overlay when the material
// has a texture in slot 2). colour is the packed light colour 0x00RRGGBB of the mesh's
// model. Expects an open scene, the mesh's buffers and stage states set (DrawMesh), the
// mesh's matrices in the transform cache and its material applied.
void DrawMeshToon(MeshObject* mesh, int mode, u32 colour);
