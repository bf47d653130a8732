// What the three mesh effects (toon, back highlight, self shadow) share: the parameters
// they compute alike, the textures a material gives them, the additive overlay's states
// and the triangle list they draw.
#pragma once
#include "platform/math/types.h"

namespace plat {
class Effect;
class Texture;
}  // namespace plat
struct MaterialObject;
struct MeshObject;

constexpr int SHADING_LIGHTS = 4;
constexpr int SHADING_PALETTE = 64;  // "WMx": the mesh's world matrix and up to 63 bones

// A light colour whose red, green and blue are all exactly 0 lights nothing.
bool IsBlackColour(const D3DCOLORVALUE& c);

// The texture of a material slot; null for an empty slot or no material.
plat::Texture* MaterialSlotTexture(const MaterialObject* material, u32 slot);
// Stage 0: slot 0, or g_WhiteTexture.
plat::Texture* BaseTexture(const MaterialObject* material);
// Stage 1: slot 1 or slot 4 under the second-texture switch, the glow preferring slot 4.
plat::Texture* SecondTexture(const MaterialObject* material);

// The camera's origin in scene coordinates, w 0.
D3DXVECTOR4 CameraEyePosition();
// The camera's viewing direction in scene coordinates, w 0.
D3DXVECTOR4 CameraViewingDirection();

// "EyePos" (the camera's origin), "Parse", "ZBias", "Lines", "RNor", the line colour
// (one vector "LineColor", or the three floats "LineColorR/G/B") and "MaterialAmbient"
// from the draw colour 0x00RRGGBB (white for an unlit mesh).
enum class LineColourForm {
    Vector,
    Floats
};
void SetMeshHeadParameters(plat::Effect* effect, const MeshObject* mesh, u32 colour, LineColourForm form);
// "MaterialDiffuse" and "MaterialSpecular" from the device's current material (specular
// times the highlight colour, power at least 0.001), "BornIndex", "WMx" and "mWVP".
void SetMeshTailParameters(plat::Effect* effect, const MeshObject* mesh, const D3DXVECTOR3& highlight);

// The whole parameter set of the toon and back-highlight draws (four light entries) and
// their stage 0 and stage 1 textures; returns the stage-1 texture (null for none).
plat::Texture* SetToonInputs(plat::Effect* effect, const MeshObject* mesh, u32 colour, LineColourForm form,
                             const D3DXVECTOR3& highlight);

// "LightDirection" and "LightDiffuse": the first two directional lights with a non-black
// diffuse colour that the mesh does not exclude (none for an unlit mesh), entry 3 the
// camera's viewing direction, diffuse entries scaled by g_LightLevel.
void BuildShadingLights(const MeshObject* mesh, D3DXVECTOR4 direction[SHADING_LIGHTS],
                        D3DXVECTOR4 diffuse[SHADING_LIGHTS]);
// The palette from the transform cache: entry 0 the world matrix, then the bones. Returns
// the matrix count, at most SHADING_PALETTE (bones beyond 63 are not sent).
u32 BuildShadingPalette(const MeshObject* mesh, D3DXMATRIX palette[SHADING_PALETTE]);
// The back highlight's colour: the specular colour of the first directional light, from
// slot 0 up, that the mesh does not exclude, with a non-black specular colour and an
// owner frame, times g_LightLevel. Black for an unlit mesh and unless the back-highlight
// setting is exactly 1.
D3DXVECTOR3 FindHighlightColour(const MeshObject* mesh);

// The additive overlay: saves the blend and depth states, sets "MaterialSpecular" to the
// mesh's overlay colour and "ZBias" just in front of the body, and adds without writing
// depth; RestoreOverlayStates puts the five states back.
struct OverlayStates {
    u32 saved[5];
};
void BeginOverlay(plat::Effect* effect, const MeshObject* mesh, OverlayStates* states);
void RestoreOverlayStates(const OverlayStates& states);

void SetFillMode(const MeshObject* mesh);
void DrawMeshTriangles(const MeshObject* mesh);
