#include "shading/toon.h"

#include "app/graphics.h"
#include "platform/fx/effect.h"
#include "platform/math/matrix.h"
#include "render/effects.h"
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

plat::Texture* SlotTexture(const MaterialObject* material, u32 slot)
{
    const SpriteObject* sprite = material ? material->textures[slot] : nullptr;
    return sprite ? sprite->texture : nullptr;
}

D3DXVECTOR4 ColourVector(const D3DCOLORVALUE& c, f32 w)
{
    return {c.r, c.g, c.b, w};
}

// The camera's z axis in scene coordinates, w 0.
D3DXVECTOR4 ViewingDirection()
{
    D3DXVECTOR3 direction(0.0f, 0.0f, 1.0f), up;
    if (g_CameraFrame)
        GetFrameAxes(g_CameraFrame, g_SceneRoot, &direction, &up);
    return {direction.x, direction.y, direction.z, 0.0f};
}

// Stage 1: slot 1 or slot 4 under the second-texture switch, the glow preferring slot 4.
plat::Texture* SecondTexture(const MaterialObject* material)
{
    if (!g_SecondTextureOn)
        return nullptr;
    plat::Texture* first = SlotTexture(material, g_HdrOn ? 4 : 1);
    return first ? first : SlotTexture(material, g_HdrOn ? 1 : 4);
}

void DrawTriangles(const MeshObject* mesh)
{
    g_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, mesh->vertexCount, 0, mesh->indexCount / 3);
}

// What every draw leaves behind, also when it returns early.
void EndToonDraw(plat::Effect* effect)
{
    effect->SetTechnique(nullptr);
    g_Device->SetVertexShader(nullptr);
    g_Device->SetPixelShader(nullptr);
    for (u32 stage = 0; stage < 4; ++stage)
        g_Device->SetTexture(stage, nullptr);
}

constexpr u32 OVERLAY_STATES[] = {D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_ZENABLE,
                                  D3DRS_ZWRITEENABLE};

void DrawOverlay(plat::Effect* effect, const MeshObject* mesh, plat::Texture* overlay)
{
    u32 saved[5];
    for (int i = 0; i < 5; ++i)
        g_Device->GetRenderState(OVERLAY_STATES[i], &saved[i]);
    const D3DXVECTOR4 overlayColour(mesh->overlayColour[0], mesh->overlayColour[1], mesh->overlayColour[2],
                                    mesh->overlayColour[3]);
    effect->SetVector("MaterialSpecular", &overlayColour);
    effect->SetFloat("ZBias", mesh->zBias / 10000.0f - 0.005f);
    g_Device->SetRenderState(D3DRS_ZWRITEENABLE, 0u);
    g_Device->SetRenderState(D3DRS_ZENABLE, 1u);
    g_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1u);
    g_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    g_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    for (u32 stage = 3; stage >= 1; --stage)
        g_Device->SetTexture(stage, nullptr);
    g_Device->SetTexture(0, overlay);
    effect->Pass(3);
    DrawTriangles(mesh);
    for (int i = 0; i < 5; ++i)
        g_Device->SetRenderState(OVERLAY_STATES[i], saved[i]);
}

void DrawOutline(plat::Effect* effect, const MeshObject* mesh)
{
    u32 srcBlend = 0, cull = 0, zWrite = 0;
    g_Device->GetRenderState(D3DRS_SRCBLEND, &srcBlend);
    // The depth-only outline of a transparent mesh sits behind the body.
    if (srcBlend == D3DBLEND_ZERO)
        effect->SetFloat("ZBias", mesh->zBias / 10000.0f + 0.005f);
    g_Device->GetRenderState(D3DRS_CULLMODE, &cull);
    g_Device->GetRenderState(D3DRS_ZWRITEENABLE, &zWrite);
    g_Device->SetRenderState(D3DRS_CULLMODE, cull == D3DCULL_CW ? D3DCULL_CCW : D3DCULL_CW);
    effect->Begin(nullptr, 0);
    effect->Pass(1);
    DrawTriangles(mesh);
    effect->End();
    g_Device->SetRenderState(D3DRS_CULLMODE, cull);
    g_Device->SetRenderState(D3DRS_ZWRITEENABLE, zWrite);
}

}  // namespace

void BuildShadingLights(const MeshObject* mesh, D3DXVECTOR4 direction[SHADING_LIGHTS],
                        D3DXVECTOR4 diffuse[SHADING_LIGHTS])
{
    for (int i = 0; i < SHADING_LIGHTS; ++i) {
        direction[i] = {0.0f, 0.0f, 1.0f, 0.0f};
        diffuse[i] = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    if (!(mesh->flags & MESH_FLAG_UNLIT)) {
        int found = 0;
        for (i32 slot = 0; slot < LIGHT_SLOTS && found < 2; ++slot) {
            D3DLIGHT9 light;
            if ((mesh->lightExcludeMask >> slot) & 1u)
                continue;
            if (GetLightData(slot, &light) != 1 || light.Type != D3DLIGHT_DIRECTIONAL)
                continue;
            if (light.Diffuse.r == 0.0f && light.Diffuse.g == 0.0f && light.Diffuse.b == 0.0f)
                continue;
            direction[found] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0.0f};
            diffuse[found] = ColourVector(light.Diffuse, 0.0f);
            ++found;
        }
    }
    direction[3] = ViewingDirection();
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
    if (count > SHADING_PALETTE)
        count = SHADING_PALETTE;
    for (u32 i = 0; i < count; ++i)
        GetCachedTransform(static_cast<int>(D3DTS_WORLD + i), &palette[i]);
    return count;
}

void DrawMeshToon(MeshObject* mesh, int mode, u32 colour)
{
    plat::Effect* effect = g_ToonEffect;
    if (!effect || !mesh || !g_Device)
        return;
    const MaterialObject* material = mesh->material;

    const D3DXVECTOR3 eye = g_CameraFrame ? GetFramePosition(g_CameraFrame, g_SceneRoot) : D3DXVECTOR3(0, 0, 0);
    const D3DXVECTOR4 eyePos(eye.x, eye.y, eye.z, 0.0f);
    effect->SetVector("EyePos", &eyePos);
    effect->SetFloat("Parse", g_FieldOfView * 4.0f);
    effect->SetFloat("ZBias", mesh->zBias / 10000.0f);
    effect->SetFloat("Lines", mesh->lineWidth);
    effect->SetFloat("RNor", (mesh->flags & MESH_FLAG_FLIP_NORMALS) ? -1.0f : 1.0f);
    const u32 line = mesh->lineColour;
    const D3DXVECTOR4 lineColour((line & 0xFF) / 255.0f, ((line >> 8) & 0xFF) / 255.0f,
                                 ((line >> 16) & 0xFF) / 255.0f, 1.0f);
    effect->SetVector("LineColor", &lineColour);
    D3DXVECTOR4 ambient(1.0f, 1.0f, 1.0f, 1.0f);
    if (!(mesh->flags & MESH_FLAG_UNLIT))
        ambient = {((colour >> 16) & 0xFF) / 255.0f * g_LightLevel, ((colour >> 8) & 0xFF) / 255.0f * g_LightLevel,
                   (colour & 0xFF) / 255.0f * g_LightLevel, 1.0f};
    effect->SetVector("MaterialAmbient", &ambient);
    D3DXVECTOR4 lightDirection[SHADING_LIGHTS], lightDiffuse[SHADING_LIGHTS];
    BuildShadingLights(mesh, lightDirection, lightDiffuse);
    effect->SetVectorArray("LightDirection", lightDirection, SHADING_LIGHTS);
    effect->SetVectorArray("LightDiffuse", lightDiffuse, SHADING_LIGHTS);
    D3DMATERIAL9 current{};
    g_Device->GetMaterial(&current);
    const D3DXVECTOR4 materialDiffuse = ColourVector(current.Diffuse, current.Diffuse.a);
    effect->SetVector("MaterialDiffuse", &materialDiffuse);
    const D3DXVECTOR4 specular(0.0f, 0.0f, 0.0f, current.Power > 0.001f ? current.Power : 0.001f);
    effect->SetVector("MaterialSpecular", &specular);
    D3DXMATRIX palette[SHADING_PALETTE];
    const u32 paletteCount = BuildShadingPalette(mesh, palette);
    // The last bone sent; set for every mesh (0 without bones), so that a mesh without
    // bones never inherits the last skinned mesh's.
    effect->SetInt("BornIndex", paletteCount > 1 ? static_cast<i32>(paletteCount) - 2 : 0);
    effect->SetMatrixArray("WMx", palette, paletteCount);
    D3DXMATRIX view, projection, viewProjection;
    GetCachedTransform(D3DTS_VIEW, &view);
    GetCachedTransform(D3DTS_PROJECTION, &projection);
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    effect->SetMatrix("mWVP", &viewProjection);

    plat::Texture* base = SlotTexture(material, 0);
    g_Device->SetTexture(0, base ? base : g_WhiteTexture);
    g_Device->SetTexture(1, nullptr);
    plat::Texture* second = SecondTexture(material);
    if (second)
        g_Device->SetTexture(1, second);

    g_Device->SetRenderState(D3DRS_FILLMODE, (mesh->flags & MESH_FLAG_WIREFRAME) ? D3DFILL_WIREFRAME : D3DFILL_SOLID);

    D3DXHANDLE technique = effect->GetTechniqueByName("Technique0");
    if (technique) {
        effect->SetTechnique(technique);
        if (mode == 1) {
            if (g_OutlineOn && (mesh->flags & MESH_FLAG_OUTLINE_BIAS))
                DrawOutline(effect, mesh);
        } else {
            effect->Begin(nullptr, 0);
            effect->Pass(second ? 2 : 0);
            DrawTriangles(mesh);
            if (plat::Texture* overlay = SlotTexture(material, 2))
                DrawOverlay(effect, mesh, overlay);
            effect->End();
        }
    }
    EndToonDraw(effect);
}
