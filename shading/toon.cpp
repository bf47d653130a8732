/*
 * Draws one mesh with g_ToonEffect's "Technique0". In mode 1 it draws only the outline, with pass
 * 1 and reversed culling. In any other mode it draws the body with pass 0, or pass 2 when
 * SetToonInputs returns a second texture, then the material's slot-2 texture with pass 3. Each
 * helper restores the device states it changes, and EndToonDraw clears the technique, shaders and
 * stages on every path past the null checks.
 */
#include "shading/toon.h"

#include "core/graphics.h"
#include "platform/fx/effect.h"
#include "render/effects.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "shading/mesh_effect.h"
#include "shading/shading_params.h"

namespace {

// What every draw leaves behind, also when it returns early.
void EndToonDraw(plat::Effect* effect)
{
    // This runs after the outline, after the body and when the technique is missing, so the next
    // draw starts without a technique, shaders or textures in stages 0 to 3.
    effect->SetTechnique(nullptr);
    g_Device->SetVertexShader(nullptr);
    g_Device->SetPixelShader(nullptr);
    for (u32 stage = 0; stage < 4; ++stage)
        g_Device->SetTexture(stage, nullptr);
}

void DrawOverlay(plat::Effect* effect, const MeshObject* mesh, plat::Texture* overlay)
{
    OverlayStates states;
    BeginOverlay(effect, mesh, &states);
    // Clearing stages 3 down to 1 leaves only the overlay in stage 0 for pass 3. The unsigned loop
    // ends after stage 1, because 0 >= 1 is false.
    for (u32 stage = 3; stage >= 1; --stage)
        g_Device->SetTexture(stage, nullptr);
    g_Device->SetTexture(0, overlay);
    effect->Pass(3);
    DrawMeshTriangles(mesh);
    // This puts back what BeginOverlay saved in states.
    RestoreOverlayStates(states);
}

void DrawOutline(plat::Effect* effect, const MeshObject* mesh)
{
    u32 srcBlend = 0, cull = 0, zWrite = 0;
    // The source blend only decides the bias. For zBias 50 the outline gets 50 / 10000 + 0.005 =
    // 0.01.
    g_Device->GetRenderState(D3DRS_SRCBLEND, &srcBlend);
    // The depth-only outline of a transparent mesh sits behind the body.
    if (srcBlend == D3DBLEND_ZERO)
        effect->SetFloat("ZBias", mesh->zBias / 10000.0f + 0.005f);
    g_Device->GetRenderState(D3DRS_CULLMODE, &cull);
    g_Device->GetRenderState(D3DRS_ZWRITEENABLE, &zWrite);
    // Clockwise becomes counter-clockwise and any other mode becomes clockwise. The cull and
    // depth-write states read above are restored after End.
    g_Device->SetRenderState(D3DRS_CULLMODE, cull == D3DCULL_CW ? D3DCULL_CCW : D3DCULL_CW);
    effect->Begin(nullptr, 0);
    effect->Pass(1);
    DrawMeshTriangles(mesh);
    effect->End();
    g_Device->SetRenderState(D3DRS_CULLMODE, cull);
    g_Device->SetRenderState(D3DRS_ZWRITEENABLE, zWrite);
}

}  // namespace

void DrawMeshToon(MeshObject* mesh, int mode, u32 colour)
{
    plat::Effect* effect = g_ToonEffect;
    if (!effect || !mesh || !g_Device)
        return;
    const MaterialObject* material = mesh->material;

    // A non-null second texture selects pass 2 instead of 0 for the body.
    plat::Texture* second = SetToonInputs(effect, mesh, colour, LineColourForm::Vector, {0.0f, 0.0f, 0.0f});
    SetFillMode(mesh);

    D3DXHANDLE technique = effect->GetTechniqueByName("Technique0");
    if (technique) {
        effect->SetTechnique(technique);
        // Mode 1 never draws the body. It draws the outline only when g_OutlineOn is set and the
        // mesh has MESH_FLAG_OUTLINE_BIAS.
        if (mode == 1) {
            if (g_OutlineOn && (mesh->flags & MESH_FLAG_OUTLINE_BIAS))
                DrawOutline(effect, mesh);
        } else {
            effect->Begin(nullptr, 0);
            effect->Pass(second ? 2 : 0);
            DrawMeshTriangles(mesh);
            // The overlay is drawn inside the same Begin/End, after the body's triangles.
            if (plat::Texture* overlay = MaterialSlotTexture(material, 2))
                DrawOverlay(effect, mesh, overlay);
            effect->End();
        }
    }
    EndToonDraw(effect);
}
