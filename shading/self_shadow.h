// Self shadow: meshes flagged MESH_FLAG_SHADOW write their depth as seen from the shadow
// light into the shadow map, then are drawn testing themselves against it, through
// g_ShadowEffect ("Ef\EF03.ef").
#pragma once
#include "platform/gfx/device.h"

struct MeshObject;

// Set to 1 by every DrawScene; the first switch to the shadow map in a frame clears it
// and sets 2, so the map is cleared once per frame.
extern i32 g_ShadowClearPending;

// Mode 0 makes the shadow map (with its depth surface, viewport and scissor) the target
// and stores what it replaced in the caller's variables (savedViewport may be null);
// nothing changes while the map, its depth surface or the current target is missing.
// Any other mode puts the saved ones back and empties the variables.
void SwitchShadowMapTarget(int mode, plat::Surface** savedTarget, plat::Surface** savedDepth,
                           D3DVIEWPORT9* savedViewport);

// Mode 0 writes the mesh into the shadow map (only while it is the target), mode 1 draws
// the shadowed body and its overlay, mode 2 the outline. Switches g_SelfShadowOn off and
// draws nothing while the effect or the shadow map is missing. Expects what the toon draw
// expects of its caller (DrawMesh).
void DrawMeshSelfShadow(MeshObject* mesh, int mode, u32 colour);

// The shadow light's "mWLP" (light view x projection) and "mWLPB" (that x the map's
// texture bias) for the mesh, and the light arrays and highlight colour of the draw.
constexpr int SHADOW_LIGHTS = 5;
constexpr int SHADOW_LIGHT_ENTRY = 4;
struct ShadowLights {
    D3DXVECTOR4 direction[SHADOW_LIGHTS];  // "LightDirection": towards each light
    D3DXVECTOR4 diffuse[SHADOW_LIGHTS];    // "LightDiffuse"
    D3DXVECTOR3 position[SHADOW_LIGHTS];
    D3DXVECTOR3 up[SHADOW_LIGHTS];
    D3DXVECTOR3 highlight;
};
// Entry 4 the shadow light (the highest slot with a shadow value), entries 0 and 1 the
// first two lit directional lights, entry 3 the viewing direction; only lights with an
// owner frame count. Without a shadow light entry 4 copies entry 0.
void BuildShadowLights(const MeshObject* mesh, ShadowLights* lights);
// Corrects g_ShadowLightFar (beyond the near distance) and g_ShadowLightFov (above 0.001)
// for good, then builds both matrices; a degenerate light (no direction, or an up vector
// along it) gets a usable view.
void BuildShadowLightMatrices(const ShadowLights& lights, D3DXMATRIX* wlp, D3DXMATRIX* wlpb);
