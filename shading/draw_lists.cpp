/*
 * Builds two draw lists from the frame tree for each scene: meshes with a transparent material in
 * one, all others in the other. It draws them in up to four passes: the shadow map when
 * self-shadowing is on, the colour pass, a bright pass for the HDR capture, and a late pass after
 * post-processing. Each pass draws the opaque list with blending off, then the transparent list in
 * depth-sorted groups with blending on. The pass and face side choose one of DrawMesh's modes 0 to
 * 7, which selects toon, highlight or self-shadow drawing. The lists' memory is kept between
 * scenes, and only the counts are reset.
 */
#include "shading/draw_lists.h"

#include <cmath>
#include <cstring>

#include "core/graphics.h"
#include "core/memory.h"
#include "core/settings.h"
#include "platform/gfx/device.h"
#include "render/frame_ops.h"
#include "render/render_targets.h"
#include "render/sprite.h"
#include "render/surface_ops.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/light.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "scene/mesh_list.h"
#include "shading/glow.h"
#include "shading/highlight.h"
#include "shading/self_shadow.h"
#include "shading/shading_params.h"
#include "shading/toon.h"

DrawList g_OpaqueDrawList = {};
DrawList g_AlphaDrawList = {};

namespace {

// Every bit but bit 0; stamped into each gathered mesh's lightExcludeMask.
constexpr u32 ALL_LIGHTS_BUT_SLOT_0 = 0xFFFFFFFEu;
// At most 98 transparent groups; items past the 98th group's start all fall into the last group.
constexpr int MAX_ALPHA_GROUPS = 98;

void Append(DrawList& list, FrameObject* frame, MeshObject* mesh, u32 colour)
{
    AppendDrawItem(&list.items, &list.count, &list.capacity, frame, mesh, colour);
}

void SetState(u32 state, u32 value) { g_Device->SetRenderState(state, value); }

// Depth test and write as the mesh's flags ask.
void SetDepthFromFlags(const MeshObject* mesh)
{
    SetState(D3DRS_ZENABLE, (mesh->flags & MESH_FLAG_NO_ZTEST) ? 0u : 1u);
    SetState(D3DRS_ZWRITEENABLE, (mesh->flags & MESH_FLAG_NO_ZWRITE) ? 0u : 1u);
}

// Whether a mesh takes part in the pass at all (back faces need a two-sided mesh).
bool IsInPass(const MeshObject* mesh, int pass, bool backFaces)
{
    const u32 flags = mesh->flags;
    if (flags & MESH_FLAG_HIDDEN)
        return false;
    // In a back-face round only two-sided meshes draw; front faces take every visible mesh.
    if (backFaces && !(flags & MESH_FLAG_TWO_SIDED))
        return false;
    switch (pass) {
    case DRAW_PASS_SHADOW:
        return (flags & MESH_FLAG_SHADOW) != 0;
    case DRAW_PASS_BRIGHT:
        return (flags & MESH_FLAG_BRIGHT) != 0;
    case DRAW_PASS_AFTER_POST:
        return (flags & MESH_FLAG_AFTER_POST) != 0;
    case DRAW_PASS_DOF_MASK:
        return (flags & MESH_FLAG_DOF_MASK) != 0;
    default:
        return true;
    }
}

// How an item's blend and depth states are set before it is drawn.
enum class ItemStates {
    Opaque,         // no blending, depth from the mesh's flags
    AlphaOwnDepth,  // depth from the mesh's flags
    AlphaNoWrite,   // depth test on, no depth write
};

// The material and world matrices of the item, then the mesh in the pass's draw mode.
void DrawItemInPass(const DrawItem& item, int pass, int subPass, ItemStates states)
{
    MeshObject* mesh = item.mesh;
    ApplyMaterial(mesh->material);
    SetMeshTransforms(mesh);
    if (states == ItemStates::Opaque)
        SetState(D3DRS_ALPHABLENDENABLE, 0u);
    if (states == ItemStates::AlphaNoWrite) {
        SetState(D3DRS_ZENABLE, 1u);
        SetState(D3DRS_ZWRITEENABLE, 0u);
    } else {
        SetDepthFromFlags(mesh);
    }
    switch (pass) {
    // Each pass owns two of DrawMesh's modes and the sub-pass picks one: colour 0/1, shadow 2/3,
    // bright 4/5, late 6/7; the depth-of-field mask reuses 4/5 with colour 0.
    case DRAW_PASS_COLOR:
        DrawMesh(mesh, subPass, item.colour);
        break;
    case DRAW_PASS_SHADOW:
        DrawMesh(mesh, subPass + 2, item.colour);
        break;
    case DRAW_PASS_BRIGHT:
        DrawMesh(mesh, subPass + 4, item.colour);
        break;
    case DRAW_PASS_AFTER_POST:
        DrawMesh(mesh, subPass + 6, item.colour);
        break;
    case DRAW_PASS_DOF_MASK:
        DrawMesh(mesh, subPass + 4, 0);
        break;
    default:
        break;
    }
}

void DrawOpaqueList(int pass)
{
    // Sub-pass 0 culls clockwise triangles so the back faces of two-sided meshes draw; sub-pass 1
    // culls counter-clockwise ones and draws every mesh's front faces.
    for (int subPass = 0; subPass < 2; ++subPass) {
        const bool backFaces = subPass == 0;
        SetState(D3DRS_CULLMODE, backFaces ? D3DCULL_CW : D3DCULL_CCW);
        for (i32 i = 0; i < g_OpaqueDrawList.count; ++i) {
            const DrawItem& item = g_OpaqueDrawList.items[i];
            // Items marked skip are passed over; RenderDrawLists clears every mark at the start of
            // each pass.
            if (item.skip == 1 || !IsInPass(item.mesh, pass, backFaces))
                continue;
            DrawItemInPass(item, pass, subPass, ItemStates::Opaque);
        }
    }
}

// Transparent items fall into groups by trunc(key / 1000); a group starts where the
// number rises. Returns the group count; bounds[g] .. bounds[g + 1] is group g.
int FindAlphaGroups(i32 bounds[MAX_ALPHA_GROUPS + 2])
{
    const DrawList& list = g_AlphaDrawList;
    // Every bound starts at count, so the entry after the last group found closes it at the list's
    // end.
    for (int g = 0; g < MAX_ALPHA_GROUPS + 2; ++g)
        bounds[g] = list.count;
    bounds[0] = 0;
    int groups = 1;
    // Example: keys -500, 200, 1500, 1800, 2500 truncate to 0, 0, 1, 1, 2, giving bounds 0, 2, 4,
    // 5 and 3 groups; an empty list gives one empty group.
    for (i32 i = 1; i < list.count && groups < MAX_ALPHA_GROUPS; ++i) {
        if (std::trunc(list.items[i].sortKey / 1000.0f) > std::trunc(list.items[i - 1].sortKey / 1000.0f))
            bounds[groups++] = i;
    }
    return groups;
}

// Per group: back faces of two-sided meshes, then front faces; each side first with depth
// test and no depth write, then with the mesh's own depth flags (the shadow pass only so).
void DrawAlphaList(int pass)
{
    i32 bounds[MAX_ALPHA_GROUPS + 2];
    const int groups = FindAlphaGroups(bounds);
    SetState(D3DRS_ALPHABLENDENABLE, 1u);
    for (int g = 0; g < groups; ++g) {
        // side 1 is the back faces (clockwise culled), drawn before side 0, the front faces.
        for (int side = 1; side >= 0; --side) {
            for (int k = 0; k < 2; ++k) {
                // The shadow and bright passes both skip round 0 and draw only the round with the
                // mesh's own depth flags.
                if (pass == DRAW_PASS_SHADOW && k == 0)
                    continue;
                if (pass == DRAW_PASS_BRIGHT && k == 0)
                    continue;
                // Round 0 uses sub-pass 1 without depth writes, round 1 uses sub-pass 0 with the
                // mesh's depth flags.
                const int subPass = k == 0 ? 1 : 0;
                SetState(D3DRS_CULLMODE, side == 1 ? D3DCULL_CW : D3DCULL_CCW);
                for (i32 i = bounds[g]; i < bounds[g + 1]; ++i) {
                    const DrawItem& item = g_AlphaDrawList.items[i];
                    if (IsInPass(item.mesh, pass, side == 1))
                        DrawItemInPass(item, pass, subPass,
                                       k == 1 ? ItemStates::AlphaOwnDepth : ItemStates::AlphaNoWrite);
                }
            }
        }
    }
}

plat::Texture* SlotTexture(const MaterialObject* material, u32 slot)
{
    const SpriteObject* sprite = material->textures[slot];
    return sprite ? sprite->texture : nullptr;
}

void SetUpTextureStages()
{
    // Stage 0 modulates its texture by the vertex diffuse colour and wraps; stages 1 to 3 modulate
    // by the result so far and clamp; each stage reads its own texture-coordinate set.
    for (u32 stage = 0; stage < 4; ++stage) {
        g_Device->SetTexture(stage, nullptr);
        g_Device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        g_Device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        g_Device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
        g_Device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
        g_Device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        g_Device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        g_Device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        const u32 arg2 = stage == 0 ? D3DTA_DIFFUSE : D3DTA_CURRENT;
        const u32 address = stage == 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
        g_Device->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
        g_Device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, arg2);
        g_Device->SetSamplerState(stage, D3DSAMP_ADDRESSV, address);
        g_Device->SetSamplerState(stage, D3DSAMP_ADDRESSU, address);
    }
    for (u32 stage = 4; stage < 8; ++stage) {
        g_Device->SetTexture(stage, nullptr);
        g_Device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
        g_Device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        g_Device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
}

void DrawBody(MeshObject* mesh, u32 colour)
{
    // A texture in the material's slot 3, or the back-highlight setting at exactly 1, selects the
    // highlight drawing.
    if (SlotTexture(mesh->material, 3) || g_SystemBlock.backHighlightOn == 1)
        DrawMeshToonHighlight(mesh, 0, colour);
    else
        DrawMeshToon(mesh, 0, colour);
}

// The colour pass: outline before the body for opaque materials; a transparent material's
// outline after its body (in sub-pass 1 writing depth only).
void DrawColourModes(MeshObject* mesh, int mode, u32 colour)
{
    // With self-shadowing on, a shadow-casting mesh draws only through DrawMeshSelfShadow: with 1,
    // and also with 2 in mode 1 when outlines are on.
    if (g_SelfShadowOn && (mesh->flags & MESH_FLAG_SHADOW)) {
        DrawMeshSelfShadow(mesh, 1, colour);
        if (g_OutlineOn && mode == 1)
            DrawMeshSelfShadow(mesh, 2, colour);
        return;
    }
    const bool transparent = IsMaterialTransparent(mesh->material) == 1;
    if (g_OutlineOn && !transparent && mode == 1)
        DrawMeshToon(mesh, 1, colour);
    DrawBody(mesh, colour);
    if (g_OutlineOn && transparent) {
        if (mode == 0) {
            SetState(D3DRS_ZWRITEENABLE, 0u);
        } else {
            SetState(D3DRS_ALPHABLENDENABLE, 1u);
            SetState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
            SetState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            SetState(D3DRS_ZWRITEENABLE, 1u);
        }
        DrawMeshToon(mesh, 1, colour);
    }
}

}  // namespace

void AppendDrawItem(DrawItem** items, i32* count, i32* capacity, FrameObject* frame, MeshObject* mesh, u32 colour)
{
    // Growth comes one item early, when the next append would fill the last slot, to the next
    // multiple of 32: capacity 0 becomes 32, 32 becomes 64, 40 becomes 64.
    if (*count + 1 >= *capacity) {
        const i32 grown = (*capacity / 32 + 1) * 32;
        auto* block = static_cast<DrawItem*>(MemAlloc(static_cast<u32>(sizeof(DrawItem)) * static_cast<u32>(grown)));
        // On a failed allocation the item is dropped and the list is left as it was.
        if (!block)
            return;
        if (*items) {
            std::memcpy(block, *items, sizeof(DrawItem) * static_cast<size_t>(*count));
            MemFree(*items);
        }
        *items = block;
        *capacity = grown;
    }
    // sortKey and skip are not set here; the sort and RenderDrawLists set them.
    DrawItem& item = (*items)[*count];
    item.mesh = mesh;
    item.frame = frame;
    item.colour = colour;
    ++*count;
}

void SortDrawListByDepth(DrawItem* items, i32 count)
{
    if (!items || count <= 0)
        return;
    // Keys are negated sort values, so ascending keys put the largest sort value first: values 5,
    // 9, 2 become keys -5, -9, -2 and sort to 9, 5, 2.
    for (i32 i = 0; i < count; ++i)
        items[i].sortKey = -items[i].mesh->sortValue;
    // Bubble sort: the list is nearly sorted from frame to frame, and equal keys keep their
    // order. The next sweep starts at the last swap.
    i32 i = 0;
    while (i < count - 1) {
        i32 lastSwap = count - 1;
        for (i32 j = count - 1; j > i; --j) {
            if (items[j].sortKey < items[j - 1].sortKey) {
                const DrawItem t = items[j];
                items[j] = items[j - 1];
                items[j - 1] = t;
                lastSwap = j;
            }
        }
        i = lastSwap;
    }
}

void RenderDrawLists(int pass)
{
    // Reset only zeroes the counts; the items' memory is reused by the next gather.
    if (pass == DRAW_PASS_RESET) {
        g_OpaqueDrawList.count = 0;
        g_AlphaDrawList.count = 0;
        return;
    }
    if (!g_Device)
        return;
    // The frame lock for the whole pass: every mesh asks whether a scene is open, and
    // taking a lock the thread already holds is much cheaper than taking it anew.
    FrameGuard guard(g_FrameMutex);
    for (i32 i = 0; i < g_AlphaDrawList.count; ++i)
        g_AlphaDrawList.items[i].skip = 0;
    for (i32 i = 0; i < g_OpaqueDrawList.count; ++i)
        g_OpaqueDrawList.items[i].skip = 0;
    // Only the colour pass re-sorts the transparent list; other passes use its order as it stands.
    if (pass == DRAW_PASS_COLOR)
        SortDrawListByDepth(g_AlphaDrawList.items, g_AlphaDrawList.count);

    // The caller's cull mode is put back after both lists, which change it for each side.
    u32 cull = D3DCULL_CCW;
    g_Device->GetRenderState(D3DRS_CULLMODE, &cull);
    for (u32 sampler = 0; sampler < 2; ++sampler) {
        g_Device->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        g_Device->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    }
    SetState(D3DRS_ALPHABLENDENABLE, 0u);
    DrawOpaqueList(pass);
    DrawAlphaList(pass);
    SetState(D3DRS_CULLMODE, cull);
}

void PlaceLights(FrameObject* frame)
{
    // A hidden frame hides its whole subtree: neither it nor any child places lights.
    if (!frame || frame->hidden == 1)
        return;
    LightObject* light = frame->light;
    if (light && static_cast<i32>(light->lightSet) == g_LightSetIndex) {
        // The frame's z axis in the root's coordinates: the reference frame comes first.
        D3DXVECTOR3 direction, up;
        GetFrameAxes(g_SceneRoot, frame, &direction, &up);
        SetLightFromFrame(light, GetFramePosition(frame, g_SceneRoot), direction);
    }
    const i32 children = GetChildCount(frame);
    for (i32 i = 0; i < children; ++i)
        PlaceLights(GetChildFrame(frame, i));
}

void GatherDrawItems(FrameObject* frame, u32 colour)
{
    if (!frame || frame->hidden == 1)
        return;
    if (const MeshListObject* list = frame->meshList) {
        for (i32 i = 0; i < list->itemCount; ++i) {
            MeshObject* mesh = list->items[i];
            if (!mesh)
                continue;
            // The exclude mask is stamped before the hidden check, so hidden meshes get it too.
            mesh->lightExcludeMask = g_LightExcludeMask;
            if (mesh->flags & MESH_FLAG_HIDDEN)
                continue;
            // A mesh without a material goes to the opaque list.
            const bool transparent = mesh->material && IsMaterialTransparent(mesh->material) == 1;
            Append(transparent ? g_AlphaDrawList : g_OpaqueDrawList, frame, mesh, colour);
        }
    }
    const i32 children = GetChildCount(frame);
    for (i32 i = 0; i < children; ++i)
        GatherDrawItems(GetChildFrame(frame, i), colour);
}

void DrawScene(FrameObject* root, int capture)
{
    RenderDrawLists(DRAW_PASS_RESET);
    if (!root)
        return;
    const i32 children = GetChildCount(root);
    for (i32 i = 0; i < children; ++i) {
        FrameObject* child = GetChildFrame(root, i);
        // The light mask and colour are reset for each child of the root; its lights are placed
        // before its meshes are gathered with the colour as it then stands.
        g_LightExcludeMask = ALL_LIGHTS_BUT_SLOT_0;
        g_LightColor = 0;
        PlaceLights(child);
        GatherDrawItems(child, g_LightColor);
    }
    g_ShadowClearPending = 1;
    // The shadow pass renders into the shadow map, and the earlier target, depth surface and
    // viewport are put back before the colour pass.
    if (g_SelfShadowOn == 1) {
        plat::Surface* savedTarget = nullptr;
        plat::Surface* savedDepth = nullptr;
        D3DVIEWPORT9 savedViewport{};
        SwitchShadowMapTarget(0, &savedTarget, &savedDepth, &savedViewport);
        RenderDrawLists(DRAW_PASS_SHADOW);
        SwitchShadowMapTarget(1, &savedTarget, &savedDepth, &savedViewport);
    }
    RenderDrawLists(DRAW_PASS_COLOR);
    // The bright pass runs only when a capture is asked for and CaptureHdrScene(0) returns 1;
    // CaptureHdrScene(1) follows it.
    if (capture == 1 && CaptureHdrScene(0) == 1) {
        RenderDrawLists(DRAW_PASS_BRIGHT);
        CaptureHdrScene(1);
    }
}

void DrawLateMeshes(FrameObject*)
{
    if (!g_ScreenWorkTexture1 || !g_Device)
        return;
    plat::Surface* target = nullptr;
    if (FAILED(g_Device->GetRenderTarget(0, &target)) || !target)
        return;
    // The frame so far, for the pass's meshes to read; without one, nothing would read it.
    bool read = false;
    // Both lists are scanned for an after-post mesh, stopping at the first; skip marks are not
    // consulted.
    for (const DrawList* list : {&g_OpaqueDrawList, &g_AlphaDrawList})
        for (i32 i = 0; i < list->count && !read; ++i)
            read = IsInPass(list->items[i].mesh, DRAW_PASS_AFTER_POST, false);
    // The texture's kept surface is used when there is one; otherwise its top level is fetched and
    // released after the copy.
    if (plat::Surface* kept = read ? KeptTargetSurface(g_ScreenWorkTexture1) : nullptr) {
        CopySurfaceRect(kept, nullptr, target, nullptr);
    } else if (read) {
        plat::Surface* copy = nullptr;
        if (SUCCEEDED(g_ScreenWorkTexture1->GetSurfaceLevel(0, &copy)) && copy) {
            CopySurfaceRect(copy, nullptr, target, nullptr);
            copy->Release();
        }
    }
    target->Release();
    // The late pass runs whether or not a copy was made.
    RenderDrawLists(DRAW_PASS_AFTER_POST);
}

void ResetDrawLists(FrameObject*) { RenderDrawLists(DRAW_PASS_RESET); }

void FreeDrawLists()
{
    for (DrawList* list : {&g_OpaqueDrawList, &g_AlphaDrawList}) {
        MemFree(list->items);
        *list = {};
    }
}

void UploadMeshVertices(MeshObject* mesh)
{
    // Vertices are copied once; vertexBufferCurrent stays 1 afterwards, so later changes to the
    // system copy reach the buffer only after that flag is cleared.
    if (mesh->vertexBufferCurrent == 1 || !mesh->systemVertices || !mesh->vertexBuffer)
        return;
    // Example: 100 vertices of 32 bytes lock and copy 3200 bytes.
    const u32 bytes = mesh->vertexCount * mesh->vertexSize;
    void* data = nullptr;
    // A failed lock leaves the flag at 0, so the upload is tried again on the next draw.
    if (FAILED(mesh->vertexBuffer->Lock(0, bytes, &data, 0)) || !data)
        return;
    std::memcpy(data, mesh->systemVertices, bytes);
    mesh->vertexBuffer->Unlock();
    mesh->vertexBufferCurrent = 1;
}

int DrawMesh(MeshObject* mesh, int mode, u32 colour)
{
    if (!mesh || !g_Device || !IsInScene())
        return 0;
    // A mesh without a material has nothing to draw with.
    if (!mesh->material || (mesh->flags & MESH_FLAG_HIDDEN) || mesh->material->d3dMaterial.Diffuse.a == 0.0f)
        return 0;
    // After-post meshes draw only in modes 6 and 7, the late pass.
    if (mode < 6 && (mesh->flags & MESH_FLAG_AFTER_POST))
        return 0;
    UploadMeshVertices(mesh);
    SetUpTextureStages();
    g_Device->SetFVF(mesh->fvf);
    g_Device->SetStreamSource(0, mesh->vertexBuffer, 0, mesh->vertexSize);
    g_Device->SetIndices(mesh->indexBuffer);
    switch (mode) {
    case 0:
    case 1:
        DrawColourModes(mesh, mode, colour);
        break;
    case 2:
    case 3:
        if (mesh->flags & MESH_FLAG_SHADOW)
            DrawMeshSelfShadow(mesh, 0, colour);
        break;
    case 4:
    case 5:
        DrawBody(mesh, colour);
        break;
    case 6:
    case 7:
        // Both late modes draw with DrawMeshToonHighlight(…, 2) and colour 0xFFFFFFFF, whatever
        // the item's colour.
        DrawMeshToonHighlight(mesh, 2, 0xFFFFFFFFu);
        break;
    default:
        break;
    }
    // The stream, indices and vertex format are unbound after every mesh, so no binding carries
    // over to the next draw.
    g_Device->SetIndices(nullptr);
    g_Device->SetStreamSource(0, nullptr, 0, 0);
    g_Device->SetFVF(0);
    return 0;
}
