/*
 * Draws a mesh through g_ToonHighlightEffect, or through DrawMeshToon while that effect is not
 * loaded. DrawMeshToonHighlight first sets the shared toon inputs with the back-highlight colour,
 * then binds the highlight map and the fill mode. Under Technique0 it either shows the frame copy
 * through the mesh or draws the body and its additive overlay. Afterwards it clears the technique,
 * both shaders and texture stages 0 to 2.
 */
#include "shading/highlight.h"

#include "core/graphics.h"
#include "platform/fx/effect.h"
#include "render/effects.h"
#include "render/render_targets.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "shading/mesh_effect.h"
#include "shading/toon.h"

namespace {

// Stage 2: the material's highlight map, or the flat default.
plat::Texture* HighlightMap(const MaterialObject* material)
{
    plat::Texture* map = MaterialSlotTexture(material, 3);
    return map ? map : g_DefaultStage2Texture;
}

// The finished frame seen through the mesh, texel for texel.
void DrawOverFrame(plat::Effect* effect, const MeshObject* mesh)
{
    // Point sampling with clamped addressing reads each frame texel as it is, with no blend of
    // neighbours and no wrap at the screen edges.
    g_Device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    g_Device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    g_Device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    g_Device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    g_Device->SetTexture(0, g_ScreenWorkTexture1);
    effect->Begin(nullptr, 0);
    effect->Pass(3);
    DrawMeshTriangles(mesh);
    effect->End();
}

// Passes 0 and 1 (body), 2 (overlay) with a highlight map; 4 to 6 with the flat one.
void DrawBodyAndOverlay(plat::Effect* effect, const MeshObject* mesh, bool second)
{
    const MaterialObject* material = mesh->material;
    // A material without a highlight map shifts every pass by 4: with a stage-1 texture and no
    // map, the body uses pass 5 and the overlay pass 6.
    const u32 flatMap = MaterialSlotTexture(material, 3) ? 0 : 4;
    effect->Begin(nullptr, 0);
    effect->Pass((second ? 1 : 0) + flatMap);
    DrawMeshTriangles(mesh);
    if (plat::Texture* overlay = MaterialSlotTexture(material, 2)) {
        OverlayStates states;
        BeginOverlay(effect, mesh, &states);
        g_Device->SetTexture(2, HighlightMap(material));
        g_Device->SetTexture(1, overlay);
        // The overlay pass reads the overlay in stage 1 and the map in stage 2, with stage 0
        // empty.
        g_Device->SetTexture(0, nullptr);
        effect->Pass(2 + flatMap);
        DrawMeshTriangles(mesh);
        RestoreOverlayStates(states);
    }
    effect->End();
}

}  // namespace

void DrawMeshToonHighlight(MeshObject* mesh, int mode, u32 colour)
{
    if (!mesh || !g_Device)
        return;
    plat::Effect* effect = g_ToonHighlightEffect;
    if (!effect) {
        DrawMeshToon(mesh, mode, colour);
        return;
    }
    plat::Texture* second = SetToonInputs(effect, mesh, colour, LineColourForm::Floats, FindHighlightColour(mesh));
    g_Device->SetTexture(2, HighlightMap(mesh->material));
    SetFillMode(mesh);

    if (D3DXHANDLE technique = effect->GetTechniqueByName("Technique0")) {
        effect->SetTechnique(technique);
        if (mode == 2 && (mesh->flags & MESH_FLAG_AFTER_POST)) {
            // Without the frame copy there is nothing to show through the mesh.
            if (g_ScreenWorkTexture1)
                DrawOverFrame(effect, mesh);
        } else {
            DrawBodyAndOverlay(effect, mesh, second != nullptr);
        }
    }
    // Reached also when Technique0 is missing, so this effect's shaders and textures do not stay
    // bound for the next draw.
    effect->SetTechnique(nullptr);
    g_Device->SetVertexShader(nullptr);
    g_Device->SetPixelShader(nullptr);
    for (u32 stage = 0; stage < 3; ++stage)
        g_Device->SetTexture(stage, nullptr);
}
