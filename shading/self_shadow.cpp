/*
 * Draws meshes with self shadowing through the shadow effect: a mode 0 draw writes the mesh into
 * the shadow map, and later draws test the mesh's body or outline against that map.
 * SwitchShadowMapTarget brackets the mode 0 draws by binding the map with its depth surface and
 * setting g_ShadowMapBound, which WriteShadowMap checks before drawing. For each draw,
 * DrawMeshSelfShadow gathers lights with BuildShadowLights, builds the light matrices with
 * BuildShadowLightMatrices, sets the effect parameters and then picks the passes by mode. At the
 * end it clears textures and shaders and restores alpha blending.
 */
#include "shading/self_shadow.h"

#include "core/graphics.h"
#include "platform/fx/effect.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "render/effects.h"
#include "render/render_targets.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/light.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "shading/mesh_effect.h"
#include "shading/shading_params.h"

// Any value other than 1 leaves the map uncleared at the switch.
i32 g_ShadowClearPending = 1;

namespace {

// Whether the shadow map is the current target: the shadow-map writes draw nowhere else.
bool g_ShadowMapBound = false;
// The scissor rectangle in effect before the switch to the shadow map.
plat::RECT g_SavedScissor{};

D3DXVECTOR3 Xyz(const D3DXVECTOR4& v) { return {v.x, v.y, v.z}; }

// A directional light the mesh does not exclude, with its owner frame; null otherwise.
FrameObject* DirectionalLightOwner(const MeshObject* mesh, i32 slot, D3DLIGHT9* light)
{
    FrameObject* owner = nullptr;
    // A set bit at this slot in the exclude mask means the light is skipped for this mesh.
    if ((mesh->lightExcludeMask >> slot) & 1u)
        return nullptr;
    // Lights that are not directional are left out, as are slots without light data.
    if (GetLightData(slot, light) != 1 || light->Type != D3DLIGHT_DIRECTIONAL)
        return nullptr;
    if (GetLightOwnerFrame(slot, &owner) != 1)
        return nullptr;
    return owner;
}

// The light's position, the direction towards it and the scene's down axis in its owner
// frame's coordinates (up for its view).
void TakeLight(const D3DLIGHT9& light, const FrameObject* owner, ShadowLights* lights, int entry)
{
    D3DXVECTOR3 direction, up;
    // These are the owner frame's axes relative to the scene root.
    GetFrameAxes(owner, g_SceneRoot, &direction, &up);
    lights->position[entry] = light.Position;
    // Negated so the entry points from the mesh towards the light, with w 0 as a direction.
    lights->direction[entry] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0.0f};
    lights->up[entry] = -up;
}

bool IsParallel(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &a, &b);
    // This is a relative test: |a×b|² = |a|²|b|² sin²θ, so it holds when sin θ ≤ 0.001 (about 0.06
    // degrees) whatever the lengths. A zero vector counts as parallel to anything.
    return D3DXVec3LengthSq(&cross) <= 1e-6f * D3DXVec3LengthSq(&a) * D3DXVec3LengthSq(&b);
}

void UnbindStages()
{
    // Clears stages 3, 2, 1 and 0 in that order; the test on the post-decrement ends the loop
    // after stage 0.
    for (u32 stage = 4; stage-- > 0;)
        g_Device->SetTexture(stage, nullptr);
}

void SetTexCoordIndices(u32 stages)
{
    for (u32 stage = 0; stage < stages; ++stage)
        g_Device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage < 3 ? stage : 0);
}

// Mode 0: the view direction towards the mesh, which the shadow-map write is given as its
// eye position.
void SetMeshDirectionAsEye(plat::Effect* effect, const MeshObject* mesh)
{
    // Stays zero when the mesh has no owner frame or there is no camera frame, which makes
    // "EyePos" zero.
    D3DXVECTOR3 towardsMesh(0.0f, 0.0f, 0.0f);
    if (mesh->ownerFrame && g_CameraFrame) {
        const D3DXVECTOR3 p = GetFramePosition(mesh->ownerFrame, g_CameraFrame);
        D3DXVec3Normalize(&towardsMesh, &p);
    }
    // The unit direction is scaled to a tenth, with w 0.
    const D3DXVECTOR4 eye(towardsMesh.x * 0.1f, towardsMesh.y * 0.1f, towardsMesh.z * 0.1f, 0.0f);
    effect->SetVector("EyePos", &eye);
}

bool UseTechnique(plat::Effect* effect)
{
    D3DXHANDLE technique = effect->GetTechniqueByName("Technique1");
    // Returns false when the effect lacks the technique or cannot select it, and the callers then
    // draw nothing.
    return technique && SUCCEEDED(effect->SetTechnique(technique));
}

void WriteShadowMap(plat::Effect* effect, const MeshObject* mesh)
{
    SetMeshDirectionAsEye(effect, mesh);
    SetTexCoordIndices(3);
    // Blending is switched off even when nothing is drawn; DrawMeshSelfShadow restores the saved
    // value afterwards.
    g_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0u);
    // Outside a SwitchShadowMapTarget bracket the write would land on the frame itself, so it is
    // skipped.
    if (!g_ShadowMapBound || !UseTechnique(effect))
        return;
    effect->Begin(nullptr, 0);
    effect->Pass(0);
    DrawMeshTriangles(mesh);
    effect->End();
}

void DrawShadowedOutline(plat::Effect* effect, const MeshObject* mesh)
{
    if (!(mesh->flags & MESH_FLAG_OUTLINE_BIAS) || !g_OutlineOn)
        return;
    const MaterialObject* material = mesh->material;
    g_Device->SetTexture(0, BaseTexture(material));
    g_Device->SetTexture(1, MaterialSlotTexture(material, 1));
    g_Device->SetTexture(2, g_ShadowMapTexture);
    g_Device->SetTexture(3, MaterialSlotTexture(material, 3));
    u32 cull = 0, zWrite = 0;
    g_Device->GetRenderState(D3DRS_CULLMODE, &cull);
    g_Device->GetRenderState(D3DRS_ZWRITEENABLE, &zWrite);
    g_Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    // Culling is flipped so the other side's faces are drawn, with a strictly-less depth test. A
    // cull mode of CCW or none becomes CW.
    g_Device->SetRenderState(D3DRS_CULLMODE, cull == D3DCULL_CW ? D3DCULL_CCW : D3DCULL_CW);
    if (UseTechnique(effect)) {
        effect->Begin(nullptr, 0);
        effect->Pass(5);
        DrawMeshTriangles(mesh);
        effect->End();
    }
    // ZFUNC is set to LESSEQUAL, not to a saved value, so a caller's other compare function does
    // not survive this draw.
    g_Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    g_Device->SetRenderState(D3DRS_CULLMODE, cull);
    g_Device->SetRenderState(D3DRS_ZWRITEENABLE, zWrite);
}

void DrawShadowedBody(plat::Effect* effect, const MeshObject* mesh)
{
    const MaterialObject* material = mesh->material;
    plat::Texture* highlightMap = MaterialSlotTexture(material, 3);
    g_Device->SetTexture(0, BaseTexture(material));
    // Stage 1 is cleared first so that a material without a second texture leaves no earlier
    // texture bound there.
    g_Device->SetTexture(1, nullptr);
    plat::Texture* second = SecondTexture(material);
    if (second)
        g_Device->SetTexture(1, second);
    g_Device->SetTexture(2, g_ShadowMapTexture);
    g_Device->SetTexture(3, highlightMap);
    SetTexCoordIndices(3);
    if (!UseTechnique(effect))
        return;
    effect->Begin(nullptr, 0);
    // The pass number is 1, plus 2 with a second texture, plus 1 with a highlight map. Both give
    // pass 4, only the second texture gives 3, only the highlight map gives 2.
    effect->Pass(1 + (second ? 2 : 0) + (highlightMap ? 1 : 0));
    DrawMeshTriangles(mesh);
    // A texture in material slot 2 adds a second draw of the mesh in the same Begin/End. Stages
    // are rebound so the overlay sits in stage 1 and stage 0 is empty, using pass 7 with a
    // highlight map, else 6. RestoreOverlayStates then undoes what BeginOverlay changed.
    if (plat::Texture* overlay = MaterialSlotTexture(material, 2)) {
        OverlayStates states;
        SetTexCoordIndices(4);
        BeginOverlay(effect, mesh, &states);
        const D3DXVECTOR4 noAmbient(0.0f, 0.0f, 0.0f, 0.0f);
        effect->SetVector("MaterialAmbient", &noAmbient);
        g_Device->SetTexture(2, g_ShadowMapTexture);
        g_Device->SetTexture(0, nullptr);
        g_Device->SetTexture(1, overlay);
        g_Device->SetTexture(3, highlightMap);
        effect->Pass(highlightMap ? 7 : 6);
        DrawMeshTriangles(mesh);
        RestoreOverlayStates(states);
    }
    effect->End();
}

}  // namespace

void BuildShadowLights(const MeshObject* mesh, ShadowLights* lights)
{
    // Every entry starts pointing along +z with black diffuse and zero position and up, so an
    // unfilled entry adds no colour.
    for (int i = 0; i < SHADOW_LIGHTS; ++i) {
        lights->direction[i] = {0.0f, 0.0f, 1.0f, 0.0f};
        lights->diffuse[i] = {0.0f, 0.0f, 0.0f, 0.0f};
        lights->position[i] = {0.0f, 0.0f, 0.0f};
        lights->up[i] = {0.0f, 0.0f, 0.0f};
    }
    bool shadowLightFound = false;
    if (!(mesh->flags & MESH_FLAG_UNLIT)) {
        // Searches from the highest slot down and stops at the first directional light whose owner
        // frame has a light object with a nonzero shadow value.
        for (i32 slot = LIGHT_SLOTS - 1; slot >= 0 && !shadowLightFound; --slot) {
            D3DLIGHT9 light;
            const FrameObject* owner = DirectionalLightOwner(mesh, slot, &light);
            if (!owner || !owner->light || owner->light->shadowValue == 0)
                continue;
            TakeLight(light, owner, lights, SHADOW_LIGHT_ENTRY);
            shadowLightFound = true;
        }
        int found = 0;
        // Takes the first two directional lights with non-black diffuse, lowest slot first, into
        // entries 0 and 1; entry 2 keeps its defaults. The same light can fill both entry 4 and
        // one of these entries.
        for (i32 slot = 0; slot < LIGHT_SLOTS && found < 2; ++slot) {
            D3DLIGHT9 light;
            const FrameObject* owner = DirectionalLightOwner(mesh, slot, &light);
            if (!owner || IsBlackColour(light.Diffuse))
                continue;
            TakeLight(light, owner, lights, found);
            lights->diffuse[found] = {light.Diffuse.r, light.Diffuse.g, light.Diffuse.b, 0.0f};
            ++found;
        }
    }
    lights->highlight = FindHighlightColour(mesh);
    // Entry 3 is written even for unlit meshes.
    lights->direction[3] = CameraViewingDirection();
    // With no shadow light and no lit light, entry 4 copies entry 0's defaults: zero position and
    // up, direction +z.
    if (!shadowLightFound) {
        lights->position[SHADOW_LIGHT_ENTRY] = lights->position[0];
        lights->direction[SHADOW_LIGHT_ENTRY] = lights->direction[0];
        lights->up[SHADOW_LIGHT_ENTRY] = lights->up[0];
    }
    // Only entries 0 to 2 are scaled by g_LightLevel, so entries 3 and 4 keep zero diffuse.
    for (int i = 0; i < 3; ++i) {
        D3DXVECTOR4& d = lights->diffuse[i];
        d = {d.x * g_LightLevel, d.y * g_LightLevel, d.z * g_LightLevel, d.w * g_LightLevel};
    }
}

void BuildShadowLightMatrices(const ShadowLights& lights, D3DXMATRIX* wlp, D3DXMATRIX* wlpb)
{
    const D3DXVECTOR3 position = lights.position[SHADOW_LIGHT_ENTRY];
    D3DXVECTOR3 towardsLight = Xyz(lights.direction[SHADOW_LIGHT_ENTRY]);
    // A light without a direction shines straight down.
    if (D3DXVec3LengthSq(&towardsLight) < 1e-12f)
        towardsLight = {0.0f, 1.0f, 0.0f};
    // The view needs an up vector across the light: the light's own, else the scene's y
    // axis, else (a light straight down or up) its z axis.
    D3DXVECTOR3 up = lights.up[SHADOW_LIGHT_ENTRY];
    if (D3DXVec3LengthSq(&up) < 1e-12f || IsParallel(up, towardsLight)) {
        up = {0.0f, 1.0f, 0.0f};
        if (IsParallel(up, towardsLight))
            up = {0.0f, 0.0f, 1.0f};
    }
    // The eye and the target lie on either side of the light position along the direction, so the
    // view looks the way the light shines. The direction's length does not change which way the
    // view points.
    const D3DXVECTOR3 eye = position + towardsLight, at = position - towardsLight;
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);

    // The globals themselves are rewritten, so the correction holds for later draws. The negated
    // compare also catches NaN values.
    if (!(g_ShadowLightFar > g_ShadowLightNear))
        g_ShadowLightFar = g_ShadowLightNear + 0.1f;
    if (!(g_ShadowLightFov > 0.001f))
        g_ShadowLightFov = 0.001f;
    // The aspect ratio is the map's width over its height; a 1024 × 512 map gives 2.
    D3DXMatrixPerspectiveFovLH(&projection, g_ShadowLightFov,
                               static_cast<f32>(g_ShadowMapWidth) / static_cast<f32>(g_ShadowMapHeight),
                               g_ShadowLightNear, g_ShadowLightFar);
    D3DXMatrixMultiply(wlp, &view, &projection);
    // Light clip space to map coordinates (v down), z dropped.
    D3DXMATRIX bias;
    D3DXMatrixIdentity(&bias);
    // Maps clip x from -1..1 to u 0..1 and flips y: after the divide by w, x/w = -1 gives u 0, and
    // y/w = 1 gives v 0.
    bias._11 = 0.5f;
    bias._22 = -0.5f;
    bias._33 = 0.0f;
    bias._41 = 0.5f;
    bias._42 = 0.5f;
    D3DXMatrixMultiply(wlpb, wlp, &bias);
}

void SwitchShadowMapTarget(int mode, plat::Surface** savedTarget, plat::Surface** savedDepth,
                           D3DVIEWPORT9* savedViewport)
{
    if (!g_Device)
        return;
    if (mode == 0) {
        if (!g_ShadowMapSurface || !g_ShadowDepthSurface)
            return;
        plat::Surface* target = nullptr;
        plat::Surface* depth = nullptr;
        D3DVIEWPORT9 viewport{};
        // Without the current target there would be nothing to switch back to.
        if (FAILED(g_Device->GetRenderTarget(0, &target)) || !target)
            return;
        // A missing depth surface is carried as null, so restoring later leaves depth unbound.
        if (FAILED(g_Device->GetDepthStencilSurface(&depth)))
            depth = nullptr;
        g_Device->GetViewport(&viewport);
        g_Device->GetScissorRect(&g_SavedScissor);

        // Depth is unbound before the target switch, and the shadow depth surface is bound only
        // after the switch succeeds. On failure the old depth goes back, both references are
        // released, and the caller's variables are left as they were.
        g_Device->SetDepthStencilSurface(nullptr);
        if (FAILED(g_Device->SetRenderTarget(0, g_ShadowMapSurface))) {
            g_Device->SetDepthStencilSurface(depth);
            plat::SafeRelease(depth);
            target->Release();
            return;
        }
        g_Device->SetDepthStencilSurface(g_ShadowDepthSurface);
        const D3DVIEWPORT9 map{0,    0,   static_cast<u32>(g_ShadowMapWidth), static_cast<u32>(g_ShadowMapHeight),
                               0.0f, 1.0f};
        g_Device->SetViewport(&map);
        const plat::RECT whole{0, 0, g_ShadowMapWidth, g_ShadowMapHeight};
        g_Device->SetScissorRect(&whole);
        g_ShadowMapBound = true;
        if (g_ShadowClearPending == 1) {
            // The first clear sets colour to white with depth 1; the second repeats the depth
            // clear on its own.
            g_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
            g_Device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            g_ShadowClearPending = 2;
        }
        *savedTarget = target;
        *savedDepth = depth;
        if (savedViewport)
            *savedViewport = viewport;
        return;
    }
    g_ShadowMapBound = false;
    // When nothing was saved the device is left as it is, but g_ShadowMapBound has already been
    // switched off.
    if (!*savedTarget && !*savedDepth)
        return;
    g_Device->SetDepthStencilSurface(nullptr);
    if (*savedTarget) {
        g_Device->SetRenderTarget(0, *savedTarget);
        // The scissor is restored only together with a target, from the file-wide copy taken at
        // the last mode 0 switch.
        g_Device->SetScissorRect(&g_SavedScissor);
    }
    if (*savedDepth)
        g_Device->SetDepthStencilSurface(*savedDepth);
    if (savedViewport)
        g_Device->SetViewport(savedViewport);
    // The variables end up emptied, so a second restore call returns at the early check above.
    plat::SafeRelease(*savedTarget);
    plat::SafeRelease(*savedDepth);
}

void DrawMeshSelfShadow(MeshObject* mesh, int mode, u32 colour)
{
    if (!mesh || !g_Device)
        return;
    plat::Effect* effect = g_ShadowEffect;
    // Any missing piece switches self shadow off globally, not just for this mesh.
    if (!effect || !g_ShadowDepthSurface || !g_ShadowMapSurface || !g_ShadowMapTexture) {
        g_SelfShadowOn = 0;
        return;
    }
    u32 alphaBlend = 0;
    g_Device->GetRenderState(D3DRS_ALPHABLENDENABLE, &alphaBlend);
    // Stages are cleared before and after the draw so no texture from another draw reaches the
    // effect.
    UnbindStages();

    SetMeshHeadParameters(effect, mesh, colour, LineColourForm::Floats);
    effect->SetFloat("ShadowBias", g_ShadowBias);
    ShadowLights lights;
    BuildShadowLights(mesh, &lights);
    effect->SetVectorArray("LightDirection", lights.direction, SHADOW_LIGHTS);
    effect->SetVectorArray("LightDiffuse", lights.diffuse, SHADOW_LIGHTS);
    SetMeshTailParameters(effect, mesh, lights.highlight);
    SetFillMode(mesh);
    D3DXMATRIX wlp, wlpb;
    BuildShadowLightMatrices(lights, &wlp, &wlpb);
    effect->SetMatrix("mWLP", &wlp);
    effect->SetMatrix("mWLPB", &wlpb);

    // Mode 0 writes the map, mode 2 draws the outline, and every other value draws the body.
    if (mode == 0)
        WriteShadowMap(effect, mesh);
    else if (mode == 2)
        DrawShadowedOutline(effect, mesh);
    else
        DrawShadowedBody(effect, mesh);

    // Technique, shaders and textures are cleared, and alpha blending goes back to its value on
    // entry.
    effect->SetTechnique(nullptr);
    g_Device->SetVertexShader(nullptr);
    g_Device->SetPixelShader(nullptr);
    UnbindStages();
    g_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, alphaBlend);
}
