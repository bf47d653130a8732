// Toon shading: the body of a mesh lit in bands by the two strongest directional lights,
// its outline, and its additive overlay, through g_ToonEffect ("Ef\EF01.ef").
#pragma once
#include "platform/math/types.h"

struct MeshObject;

// Mode 1 draws the outline; any other mode the body (and the overlay when the material
// has a texture in slot 2). colour is the packed light colour 0x00RRGGBB of the mesh's
// model. Expects an open scene, the mesh's buffers and stage states set (DrawMesh), the
// mesh's matrices in the transform cache and its material applied.
void DrawMeshToon(MeshObject* mesh, int mode, u32 colour);

// The parameters the three mesh effects share.
constexpr int SHADING_LIGHTS = 4;
constexpr int SHADING_PALETTE = 64;  // "WMx": the mesh's world matrix and up to 63 bones

// "LightDirection" and "LightDiffuse": the first two directional lights with a non-black
// diffuse colour that the mesh does not exclude (none for an unlit mesh), entry 3 the
// camera's viewing direction, diffuse entries scaled by g_LightLevel.
void BuildShadingLights(const MeshObject* mesh, D3DXVECTOR4 direction[SHADING_LIGHTS],
                        D3DXVECTOR4 diffuse[SHADING_LIGHTS]);
// The palette from the transform cache: entry 0 the world matrix, then the bones. Returns
// the matrix count, at most SHADING_PALETTE (bones beyond 63 are not sent).
u32 BuildShadingPalette(const MeshObject* mesh, D3DXMATRIX palette[SHADING_PALETTE]);
