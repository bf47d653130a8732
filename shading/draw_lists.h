// Scene drawing: once per frame the lights of the active set are placed, the visible meshes
// are gathered into an opaque and a transparent draw list, and the lists are walked once
// per draw pass, each mesh going through DrawMesh to its shading.
#pragma once
#include "platform/types.h"

struct FrameObject;
struct MeshObject;

struct DrawItem {
    MeshObject* mesh;    // not counted
    FrameObject* frame;  // whose mesh list holds the mesh
    u32 colour;          // 0x00RRGGBB light colour of the mesh's model
    f32 sortKey;         // -sortValue; written only by SortDrawListByDepth
    u32 skip;            // cleared at the start of every pass; 1 skips an opaque item
};

// Grows only; ResetDrawLists keeps the blocks.
struct DrawList {
    DrawItem* items;
    i32 count;
    i32 capacity;
};

extern DrawList g_OpaqueDrawList;
extern DrawList g_AlphaDrawList;

constexpr int DRAW_PASS_RESET = 0;
constexpr int DRAW_PASS_COLOR = 1;
constexpr int DRAW_PASS_SHADOW = 2;
constexpr int DRAW_PASS_BRIGHT = 3;
constexpr int DRAW_PASS_AFTER_POST = 4;
constexpr int DRAW_PASS_DOF_MASK = 5;

// The frame's scene passes over the subtrees of root (g_SceneRoot): lights, gathering,
// the shadow-map pass when the self shadow is on, the colour pass, and with capture 1 the
// bright pass when the glow accepts it. Inside an open scene.
void DrawScene(FrameObject* root, int capture);
// Copies the finished picture into g_ScreenWorkTexture1 and draws the after-post meshes;
// nothing without that texture. root is not used.
void DrawLateMeshes(FrameObject* root);
// Empties both lists (the end of every frame). root is not used.
void ResetDrawLists(FrameObject* root);
// Frees the blocks of both lists (graphics shutdown).
void FreeDrawLists();

void RenderDrawLists(int pass);
void GatherDrawItems(FrameObject* frame, u32 colour);
void PlaceLights(FrameObject* frame);
// Grows the block by 32 items when count + 1 reaches the capacity. When no memory can be
// had the item is dropped and the list stays as it was.
void AppendDrawItem(DrawItem** items, i32* count, i32* capacity, FrameObject* frame, MeshObject* mesh, u32 colour);
// Keys := -sortValue, then a stable sort into ascending key order.
void SortDrawListByDepth(DrawItem* items, i32 count);
// Fills the mesh's vertex buffer from its system copy when the copy changed since.
void UploadMeshVertices(MeshObject* mesh);
// One mesh in one draw mode (2 x (pass - 1) + sub-pass for passes 1 to 3, 4 + s for the
// mask pass, 6 + s after the post-processing). Always 0.
int DrawMesh(MeshObject* mesh, int mode, u32 colour);
