/*
 * Holds the parameter and state work that the mesh effects share. SetToonInputs runs the whole
 * sequence: head parameters (eye, line colour, ambient), the four light entries, tail parameters
 * (material, bone palette, view-projection), then the stage 0 and 1 textures. The camera's eye and
 * direction are cached per thread and computed again only when the camera's or the scene root's
 * world matrix changes byte for byte. BeginOverlay and RestoreOverlayStates are a pair around an
 * additive pass, sharing the five render states in OVERLAY_STATES.
 */
#include "shading/mesh_effect.h"

#include <cstring>

#include "core/graphics.h"
#include "core/settings.h"
#include "platform/fx/effect.h"
#include "platform/math/matrix.h"
#include "render/render_targets.h"
#include "render/sprite.h"
#include "render/transforms.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/light.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "shading/shading_params.h"

namespace {

constexpr u32 OVERLAY_STATES[] = {D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_ZENABLE,
                                  D3DRS_ZWRITEENABLE};
// Keeps the state list and OverlayStates::saved the same length, so the save and restore loops
// stay inside the array.
static_assert(std::size(OVERLAY_STATES) == std::size(OverlayStates{}.saved));

}  // namespace

bool IsBlackColour(const D3DCOLORVALUE& c) { return c.r == 0.0f && c.g == 0.0f && c.b == 0.0f; }

plat::Texture* MaterialSlotTexture(const MaterialObject* material, u32 slot)
{
    const SpriteObject* sprite = material ? material->textures[slot] : nullptr;
    return sprite ? sprite->texture : nullptr;
}

plat::Texture* BaseTexture(const MaterialObject* material)
{
    plat::Texture* base = MaterialSlotTexture(material, 0);
    return base ? base : g_WhiteTexture;
}

plat::Texture* SecondTexture(const MaterialObject* material)
{
    if (!g_SecondTextureOn)
        return nullptr;
    // With the glow on, slot 4 is tried before slot 1, otherwise slot 1 before slot 4; null when
    // both are empty.
    plat::Texture* first = MaterialSlotTexture(material, g_HdrOn ? 4 : 1);
    return first ? first : MaterialSlotTexture(material, g_HdrOn ? 1 : 4);
}

namespace {

// The camera's eye and viewing direction, taken again only when the camera's or the
// root's world changed: every mesh drawn asks for them, and they come from a matrix
// inverse and products.
struct CameraView {
    D3DXMATRIX camera, root;
    D3DXVECTOR4 eye, direction;
    bool set = false;
};

const CameraView& CurrentCameraView()
{
    thread_local CameraView view;
    // Compares the matrices as raw bytes; both globals are dereferenced here, so callers must
    // first check that g_CameraFrame and g_SceneRoot are not null.
    if (view.set && std::memcmp(&view.camera, &g_CameraFrame->world, sizeof view.camera) == 0 &&
        std::memcmp(&view.root, &g_SceneRoot->world, sizeof view.root) == 0)
        return view;
    view.camera = g_CameraFrame->world;
    view.root = g_SceneRoot->world;
    const D3DXVECTOR3 eye = GetFramePosition(g_CameraFrame, g_SceneRoot);
    D3DXVECTOR3 direction, up;
    GetFrameAxes(g_SceneRoot, g_CameraFrame, &direction, &up);  // the camera's z axis in the root's
    view.eye = {eye.x, eye.y, eye.z, 0.0f};
    view.direction = {direction.x, direction.y, direction.z, 0.0f};
    view.set = true;
    return view;
}

}  // namespace

D3DXVECTOR4 CameraEyePosition()
{
    if (!g_CameraFrame || !g_SceneRoot)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    return CurrentCameraView().eye;
}

D3DXVECTOR4 CameraViewingDirection()
{
    // Without a camera or root the direction falls back to +z, the same default as the unfilled
    // light entries.
    if (!g_CameraFrame || !g_SceneRoot)
        return {0.0f, 0.0f, 1.0f, 0.0f};
    return CurrentCameraView().direction;
}

void SetMeshHeadParameters(plat::Effect* effect, const MeshObject* mesh, u32 colour, LineColourForm form)
{
    const D3DXVECTOR4 eyePos = CameraEyePosition();
    effect->SetVector("EyePos", &eyePos);
    effect->SetFloat("Parse", g_FieldOfView * 4.0f);
    // zBias is in ten-thousandths: 50 becomes 0.005.
    effect->SetFloat("ZBias", mesh->zBias / 10000.0f);
    effect->SetFloat("Lines", mesh->lineWidth);
    effect->SetFloat("RNor", (mesh->flags & MESH_FLAG_FLIP_NORMALS) ? -1.0f : 1.0f);
    const u32 line = mesh->lineColour;
    // The line colour is packed 0x00BBGGRR, red in the low byte: 0x0000FF80 gives r 0.502, g 1, b
    // 0.
    const f32 r = (line & 0xFF) / 255.0f, g = ((line >> 8) & 0xFF) / 255.0f, b = ((line >> 16) & 0xFF) / 255.0f;
    if (form == LineColourForm::Vector) {
        const D3DXVECTOR4 lineColour(r, g, b, 1.0f);
        effect->SetVector("LineColor", &lineColour);
    } else {
        effect->SetFloat("LineColorR", r);
        effect->SetFloat("LineColorG", g);
        effect->SetFloat("LineColorB", b);
    }
    D3DXVECTOR4 ambient(1.0f, 1.0f, 1.0f, 1.0f);
    // The draw colour is 0x00RRGGBB, the reverse order: 0x00FF8000 at light level 1 gives ambient
    // (1, 0.502, 0, 1).
    if (!(mesh->flags & MESH_FLAG_UNLIT))
        ambient = {((colour >> 16) & 0xFF) / 255.0f * g_LightLevel, ((colour >> 8) & 0xFF) / 255.0f * g_LightLevel,
                   (colour & 0xFF) / 255.0f * g_LightLevel, 1.0f};
    effect->SetVector("MaterialAmbient", &ambient);
}

void SetMeshTailParameters(plat::Effect* effect, const MeshObject* mesh, const D3DXVECTOR3& highlight)
{
    D3DMATERIAL9 current{};
    g_Device->GetMaterial(&current);
    const D3DXVECTOR4 materialDiffuse(current.Diffuse.r, current.Diffuse.g, current.Diffuse.b, current.Diffuse.a);
    effect->SetVector("MaterialDiffuse", &materialDiffuse);
    D3DXVECTOR4 specular(0.0f, 0.0f, 0.0f, 0.001f);
    // A power of 0.001 or less sends black specular with power 0.001, so the power sent is never
    // below 0.001.
    if (current.Power > 0.001f)
        specular = {current.Specular.r * highlight.x, current.Specular.g * highlight.y,
                    current.Specular.b * highlight.z, current.Power};
    effect->SetVector("MaterialSpecular", &specular);
    D3DXMATRIX palette[SHADING_PALETTE];
    // The count is boneCount + 1: three bones give four matrices and a BornIndex of 2.
    const u32 paletteCount = BuildShadingPalette(mesh, palette);
    // The last bone sent; set for every mesh (0 without bones), so that a mesh without
    // bones never inherits the last skinned mesh's.
    effect->SetInt("BornIndex", paletteCount > 1 ? static_cast<i32>(paletteCount) - 2 : 0);
    effect->SetMatrixArray("WMx", palette, paletteCount);
    // The vertices weigh only the mesh's own entries by more than zero.
    effect->SetArrayInUse("WMx", paletteCount);
    D3DXMATRIX view, projection, viewProjection;
    GetCachedTransform(D3DTS_VIEW, &view);
    GetCachedTransform(D3DTS_PROJECTION, &projection);
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    // mWVP holds view times projection only, the world matrices going separately in WMx.
    effect->SetMatrix("mWVP", &viewProjection);
}

plat::Texture* SetToonInputs(plat::Effect* effect, const MeshObject* mesh, u32 colour, LineColourForm form,
                             const D3DXVECTOR3& highlight)
{
    SetMeshHeadParameters(effect, mesh, colour, form);
    D3DXVECTOR4 lightDirection[SHADING_LIGHTS], lightDiffuse[SHADING_LIGHTS];
    BuildShadingLights(mesh, lightDirection, lightDiffuse);
    effect->SetVectorArray("LightDirection", lightDirection, SHADING_LIGHTS);
    effect->SetVectorArray("LightDiffuse", lightDiffuse, SHADING_LIGHTS);
    SetMeshTailParameters(effect, mesh, highlight);

    g_Device->SetTexture(0, BaseTexture(mesh->material));
    // Stage 1 is cleared first so a previous mesh's second texture does not stay bound when this
    // mesh has none.
    g_Device->SetTexture(1, nullptr);
    plat::Texture* second = SecondTexture(mesh->material);
    if (second)
        g_Device->SetTexture(1, second);
    return second;
}

void BuildShadingLights(const MeshObject* mesh, D3DXVECTOR4 direction[SHADING_LIGHTS],
                        D3DXVECTOR4 diffuse[SHADING_LIGHTS])
{
    for (int i = 0; i < SHADING_LIGHTS; ++i) {
        // Unfilled entries point along +z with black diffuse; only entries 0 and 1 can receive a
        // light, and entry 2 keeps this default.
        direction[i] = {0.0f, 0.0f, 1.0f, 0.0f};
        diffuse[i] = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    if (!(mesh->flags & MESH_FLAG_UNLIT)) {
        int found = 0;
        // Bit n of lightExcludeMask skips light slot n; the search stops after two matches.
        for (i32 slot = 0; slot < LIGHT_SLOTS && found < 2; ++slot) {
            D3DLIGHT9 light;
            if ((mesh->lightExcludeMask >> slot) & 1u)
                continue;
            if (GetLightData(slot, &light) != 1 || light.Type != D3DLIGHT_DIRECTIONAL || IsBlackColour(light.Diffuse))
                continue;
            // The light's direction is negated, so the entry points from the surface toward the
            // light.
            direction[found] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0.0f};
            diffuse[found] = {light.Diffuse.r, light.Diffuse.g, light.Diffuse.b, 0.0f};
            ++found;
        }
    }
    direction[3] = CameraViewingDirection();
    // Only entries 0 to 2 are scaled; entry 3 carries the camera direction and a black diffuse.
    for (int i = 0; i < 3; ++i) {
        diffuse[i].x *= g_LightLevel;
        diffuse[i].y *= g_LightLevel;
        diffuse[i].z *= g_LightLevel;
        diffuse[i].w *= g_LightLevel;
    }
}

u32 BuildShadingPalette(const MeshObject* mesh, D3DXMATRIX palette[SHADING_PALETTE])
{
    u32 count = mesh->boneCount + 1;
    // More than 63 bones are cut: 100 bones give 64 matrices.
    if (count > SHADING_PALETTE)
        count = SHADING_PALETTE;
    for (u32 i = 0; i < count; ++i)
        GetCachedTransform(static_cast<int>(D3DTS_WORLD + i), &palette[i]);
    return count;
}

D3DXVECTOR3 FindHighlightColour(const MeshObject* mesh)
{
    if ((mesh->flags & MESH_FLAG_UNLIT) || g_SystemBlock.backHighlightOn != 1)
        return {0.0f, 0.0f, 0.0f};
    for (i32 slot = 0; slot < LIGHT_SLOTS; ++slot) {
        D3DLIGHT9 light;
        FrameObject* owner = nullptr;
        if ((mesh->lightExcludeMask >> slot) & 1u)
            continue;
        if (GetLightData(slot, &light) != 1 || light.Type != D3DLIGHT_DIRECTIONAL || IsBlackColour(light.Specular))
            continue;
        // A light without an owner frame is passed over; the first light that passes every check
        // is returned, and later ones are not added.
        if (GetLightOwnerFrame(slot, &owner) != 1 || !owner)
            continue;
        return {light.Specular.r * g_LightLevel, light.Specular.g * g_LightLevel, light.Specular.b * g_LightLevel};
    }
    return {0.0f, 0.0f, 0.0f};
}

void BeginOverlay(plat::Effect* effect, const MeshObject* mesh, OverlayStates* states)
{
    for (size_t i = 0; i < std::size(OVERLAY_STATES); ++i)
        g_Device->GetRenderState(OVERLAY_STATES[i], &states->saved[i]);
    const D3DXVECTOR4 overlayColour(mesh->overlayColour[0], mesh->overlayColour[1], mesh->overlayColour[2],
                                    mesh->overlayColour[3]);
    effect->SetVector("MaterialSpecular", &overlayColour);
    // The bias is 0.005 below the body's (0.005 becomes 0), and with depth writes off the body's
    // depth stays in the buffer.
    effect->SetFloat("ZBias", mesh->zBias / 10000.0f - 0.005f);
    g_Device->SetRenderState(D3DRS_ZWRITEENABLE, 0u);
    g_Device->SetRenderState(D3DRS_ZENABLE, 1u);
    g_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1u);
    // ONE/ONE adds the overlay onto what is already drawn.
    g_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    g_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
}

void RestoreOverlayStates(const OverlayStates& states)
{
    for (size_t i = 0; i < std::size(OVERLAY_STATES); ++i)
        g_Device->SetRenderState(OVERLAY_STATES[i], states.saved[i]);
}

void SetFillMode(const MeshObject* mesh)
{
    g_Device->SetRenderState(D3DRS_FILLMODE, (mesh->flags & MESH_FLAG_WIREFRAME) ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
}

void DrawMeshTriangles(const MeshObject* mesh)
{
    // Draws indexCount / 3 triangles from index 0; 300 indices give 100, and a remainder of one or
    // two indices is dropped.
    g_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, mesh->vertexCount, 0, mesh->indexCount / 3);
}
