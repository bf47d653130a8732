// Back-highlight shading: the toon body with a highlight along the silhouette in the
// colour of the back-highlight light, shaped by the material's fourth texture, through
// g_ToonHighlightEffect ("Ef\EF02.ef"); also the meshes drawn over the finished frame.
#pragma once
#include "platform/types.h"

struct MeshObject;

// Mode 2 draws a mesh flagged MESH_FLAG_AFTER_POST with the copy of the finished frame in
// g_ScreenWorkTexture1 (nothing without that copy); any other mode draws the body and its
// overlay. Falls back to the toon draw while the effect is not loaded. Expects what the
// toon draw expects of its caller (DrawMesh).
void DrawMeshToonHighlight(MeshObject* mesh, int mode, u32 colour);
