// Draw lists on the recording device: which meshes each pass draws, in what order and with
// which culling, depth and blend states.
#include <vector>

#include "platform/math/matrix.h"
#include "scene/frame_pose.h"
#include "scene/light.h"
#include "tests/shading/draw_fixture.h"

namespace {

// One recorded draw, reduced to its mesh (null when its vertex buffer matches none of the given
// meshes) and four render states.
struct DrawSeen {
    const MeshObject* mesh;
    u32 cull, zEnable, zWrite, blend;
};

struct DrawListTest : DrawTest {
    std::vector<DrawSeen> Seen(std::initializer_list<const MeshObject*> meshes)
    {
        std::vector<DrawSeen> seen;
        // Kept in recording order, so the indexes in the tests are draw order.
        for (const plat::RecordedDraw& d : recorder->draws())
            seen.push_back({DrawnMesh(d, meshes), d.renderStates[D3DRS_CULLMODE], d.renderStates[D3DRS_ZENABLE],
                            d.renderStates[D3DRS_ZWRITEENABLE], d.renderStates[D3DRS_ALPHABLENDENABLE]});
        return seen;
    }
};

// Two-sided opaque meshes are drawn with back faces (clockwise culling) first and front faces
// second. NO_ZWRITE shows as zWrite 0; NO_ZTEST turns off the depth test but leaves depth writing
// on.
TEST_F(DrawListTest, OpaqueMeshesTwoSidedDrawnTwiceBackFacesFirst)
{
    FrameObject* model = Make();
    MeshObject* twoSided = AddMesh(model, MESH_FLAG_TWO_SIDED | MESH_FLAG_NO_ZWRITE);
    MeshObject* oneSided = AddMesh(model, MESH_FLAG_NO_ZTEST);
    // Culling starts as none, so the check at the end proves DrawScene restores the previous
    // state.
    g_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Only the draws made by DrawScene are kept in the log.
    recorder->ClearLog();
    DrawScene(g_SceneRoot, 1);

    const auto seen = Seen({twoSided, oneSided});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].mesh, twoSided);
    EXPECT_EQ(seen[0].cull, D3DCULL_CW);
    EXPECT_EQ(seen[0].zWrite, 0u);
    EXPECT_EQ(seen[1].mesh, twoSided);
    EXPECT_EQ(seen[1].cull, D3DCULL_CCW);
    EXPECT_EQ(seen[2].mesh, oneSided);
    EXPECT_EQ(seen[2].cull, D3DCULL_CCW);
    EXPECT_EQ(seen[2].zEnable, 0u);
    EXPECT_EQ(seen[2].zWrite, 1u);
    for (const DrawSeen& s : seen)
        EXPECT_EQ(s.blend, 0u);
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_NONE) << "the culling is put back";
    // The stream and indices are cleared after every mesh.
    u32 fvf = 1;
    g_Device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0u);
}

// The keys are the negated sort values (500, 2500, -300, 1500 become -500, -2500, 300, -1500), and
// the list runs in ascending key order.
TEST_F(DrawListTest, TransparentMeshesDrawnInGroupsOfDescendingSortValue)
{
    FrameObject* model = Make();
    // Gathered out of order; keys -2500, -1500, -500 and 300 make groups {a}, {b}, {c, d}.
    MeshObject* c = AddMesh(model, 0, 0.5f, 500.0f);
    MeshObject* a = AddMesh(model, 0, 0.5f, 2500.0f);
    MeshObject* d = AddMesh(model, 0, 0.5f, -300.0f);
    MeshObject* b = AddMesh(model, 0, 0.5f, 1500.0f);
    recorder->ClearLog();
    DrawScene(g_SceneRoot, 1);

    // Within a group, every mesh's no-depth-write draw comes before any depth-writing draw. The
    // lone a and b therefore alternate, while c and d interleave as c, d, c, d.
    const auto seen = Seen({a, b, c, d});
    // Within a group every mesh is drawn first without depth write, then with its own.
    const std::vector<std::pair<const MeshObject*, u32>> expected = {{a, 0}, {a, 1}, {b, 0}, {b, 1},
                                                                     {c, 0}, {d, 0}, {c, 1}, {d, 1}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].mesh, expected[i].first) << i;
        EXPECT_EQ(seen[i].zWrite, expected[i].second) << i;
        EXPECT_EQ(seen[i].zEnable, 1u) << i;
        EXPECT_EQ(seen[i].cull, D3DCULL_CCW) << i;
        EXPECT_EQ(seen[i].blend, 1u) << i;
    }
}

// A two-sided transparent mesh gives four draws: back faces without and then with depth write,
// then front faces in the same way.
TEST_F(DrawListTest, TwoSidedTransparentMeshBackFacesBeforeFrontFacesInItsGroup)
{
    FrameObject* model = Make();
    MeshObject* glass = AddMesh(model, MESH_FLAG_TWO_SIDED, 0.5f);
    recorder->ClearLog();
    DrawScene(g_SceneRoot, 1);
    const auto seen = Seen({glass});
    ASSERT_EQ(seen.size(), 4u);
    const u32 cull[] = {D3DCULL_CW, D3DCULL_CW, D3DCULL_CCW, D3DCULL_CCW};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i].cull, cull[i]) << i;
        // Even indexes are the no-depth-write draws and odd indexes the depth-writing ones, which
        // matches i % 2.
        EXPECT_EQ(seen[i].zWrite, i % 2) << i;
    }
}

// The key is the negated sort value, and items end up in ascending key order, that is, descending
// sort value. {5, 5, 7} becomes -7, -5, -5. The empty case passes a count of 0.
TEST(DrawListSort, GroupsAndOrderFromSortValues)
{
    struct Case {
        std::vector<f32> sortValues;
        std::vector<f32> keys;  // after the sort, in list order
    };
    const Case cases[] = {
        {{500, 2500, -300, 1500}, {-2500, -1500, -500, 300}},
        {{0, 1000}, {-1000, 0}},
        {{5, 5, 7}, {-7, -5, -5}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<MeshObject> meshes(c.sortValues.size());
        std::vector<DrawItem> items(c.sortValues.size());
        for (size_t i = 0; i < meshes.size(); ++i) {
            meshes[i].sortValue = c.sortValues[i];
            items[i].mesh = &meshes[i];
        }
        SortDrawListByDepth(items.data(), static_cast<i32>(items.size()));
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i].sortKey, c.keys[i]);
    }
    // Equal keys keep their order.
    MeshObject first{}, second{};
    // With equal keys the original order is kept, so the sort is checked as stable.
    first.sortValue = second.sortValue = 5;
    DrawItem pair[2] = {{&first}, {&second}};
    SortDrawListByDepth(pair, 2);
    EXPECT_EQ(pair[0].mesh, &first);
}

// After 31 appends the capacity is 32, and the 32nd append already raises it to 64. The last
// argument lands in the item's colour.
TEST_F(DrawListTest, ListsGrowInStepsOf32AndKeepTheirBlocks)
{
    DrawList list{};
    for (int i = 0; i < 31; ++i)
        AppendDrawItem(&list.items, &list.count, &list.capacity, nullptr, nullptr, 0);
    EXPECT_EQ(list.capacity, 32);
    AppendDrawItem(&list.items, &list.count, &list.capacity, nullptr, nullptr, 7);
    EXPECT_EQ(list.capacity, 64);
    EXPECT_EQ(list.count, 32);
    EXPECT_EQ(list.items[31].colour, 7u);
    // The list was built by hand, so its block is freed here.
    MemFree(list.items);

    FrameObject* model = Make();
    AddMesh(model, 0);
    DrawScene(g_SceneRoot, 1);
    DrawItem* block = g_OpaqueDrawList.items;
    // Resetting empties the list but keeps its block, so the next DrawScene fills the same memory
    // again.
    ResetDrawLists(g_SceneRoot);
    EXPECT_EQ(g_OpaqueDrawList.count, 0);
    DrawScene(g_SceneRoot, 1);
    EXPECT_EQ(g_OpaqueDrawList.items, block);
}

// DrawScene leaves out AFTER_POST meshes. Without g_ScreenWorkTexture1, DrawLateMeshes draws
// nothing and copies nothing. With it, one StretchRect copies the frame and then only the late
// mesh is drawn. TearDown releases the texture.
TEST_F(DrawListTest, AfterPostMeshesOnlyWithTheWorkTexture)
{
    FrameObject* model = Make();
    MeshObject* late = AddMesh(model, MESH_FLAG_AFTER_POST);
    MeshObject* body = AddMesh(model, 0);
    recorder->ClearLog();
    DrawScene(g_SceneRoot, 1);
    auto seen = Seen({late, body});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].mesh, body);

    recorder->ClearLog();
    DrawLateMeshes(g_SceneRoot);
    EXPECT_TRUE(recorder->draws().empty());
    EXPECT_EQ(recorder->CountCalls("StretchRect"), 0u);

    ASSERT_EQ(g_Device->CreateTexture(64, 48, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                      &g_ScreenWorkTexture1),
              S_OK);
    DrawLateMeshes(g_SceneRoot);
    EXPECT_EQ(recorder->CountCalls("StretchRect"), 1u);  // the frame so far into the work texture
    seen = Seen({late, body});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].mesh, late);
}

// No draw is made for a hidden flag, zero alpha, a null material or a hidden frame, yet a
// material-less mesh is still gathered as opaque and one mesh lands in the transparent list.
TEST_F(DrawListTest, NothingDrawnForHiddenMaterialLessOrClearMeshesOrOutsideAScene)
{
    FrameObject* model = Make();
    MeshObject* hidden = AddMesh(model, MESH_FLAG_HIDDEN);
    MeshObject* clear = AddMesh(model, 0, 0.0f);
    MeshObject* bare = AddMesh(model, 0);
    SetMeshMaterial(bare, nullptr);
    FrameObject* hiddenFrame = Make(model);
    AddMesh(hiddenFrame, 0);
    hiddenFrame->hidden = 1;
    recorder->ClearLog();
    DrawScene(g_SceneRoot, 1);
    EXPECT_TRUE(recorder->draws().empty());
    EXPECT_EQ(g_OpaqueDrawList.count, 1) << "the material-less mesh is gathered as opaque";
    EXPECT_EQ(g_AlphaDrawList.count, 1);
    // 0xFFFFFFFE clears only bit 0, the slot of lights that reach every mesh.
    EXPECT_EQ(hidden->lightExcludeMask, 0xFFFFFFFEu) << "a hidden mesh still gets the mask";
    (void)clear;

    AddMesh(model, 0);
    // Once the scene is ended, DrawScene draws nothing, even with a new visible mesh.
    EndSceneOnce();
    DrawScene(g_SceneRoot, 1);
    EXPECT_TRUE(recorder->draws().empty());
}

TEST_F(DrawListTest, LightsOfAModelLightOnlyThatModelAndGiveItsColour)
{
    FrameObject* first = Make();
    FrameObject* second = Make();
    FrameObject* hidden = Make();
    hidden->hidden = 1;
    auto addLight = [&](FrameObject* parent, u32 type, f32 r, f32 g, f32 b) {
        FrameObject* holder = Make(parent);
        LightObject* light = nullptr;
        EXPECT_EQ(CreateLight(&light), 1);
        D3DLIGHT9 data{};
        data.Type = type;
        data.Diffuse = {r, g, b, 1.0f};
        SetLightData(light, &data);
        SetFrameLight(holder, light);
        ReleaseObject(light);
        return light;
    };
    // A light under the scene root reaches every mesh, while a light inside a model reaches only
    // that model's meshes.
    LightObject* sun = addLight(g_SceneRoot, D3DLIGHT_DIRECTIONAL, 1, 1, 1);  // slot 0: lights everyone
    LightObject* lamp = addLight(first, D3DLIGHT_POINT, 1.0f, 0.5f, 0.0f);
    LightObject* lampB = addLight(first, D3DLIGHT_POINT, 0.0f, 0.0f, 1.0f);
    LightObject* hiddenLamp = addLight(hidden, D3DLIGHT_POINT, 1, 1, 1);
    ASSERT_EQ(sun->slot, 0u);
    MeshObject* a = AddMesh(first, 0);
    MeshObject* b = AddMesh(second, 0);
    DrawScene(g_SceneRoot, 1);

    // A mesh's exclude mask has a zero bit for each light slot that reaches it: the sun and both
    // lamps for a. A hidden frame's lamp clears no bit for anyone.
    const u32 firstMask = ~(1u | 1u << lamp->slot | 1u << lampB->slot);
    EXPECT_EQ(a->lightExcludeMask, firstMask);
    EXPECT_EQ(b->lightExcludeMask, 0xFFFFFFFEu);
    (void)hiddenLamp;
    ASSERT_EQ(g_OpaqueDrawList.count, 2);
    // The item colour comes from the diffuse of the last lamp placed in the model, here (0, 0, 1)
    // as 0x000000FF. A model without a lamp gets 0.
    EXPECT_EQ(g_OpaqueDrawList.items[0].colour, 0x000000FFu) << "the last lamp placed in the model";
    EXPECT_EQ(g_OpaqueDrawList.items[1].colour, 0u);
}

// A light shines along its frame's own z axis as the scene sees it (the third row of the
// frame's world matrix), wherever the frame is turned inside its model.
TEST_F(DrawListTest, ALightTakesItsTurnedFramesZAxisAsItsDirection)
{
    FrameObject* model = Make();
    FrameObject* holder = Make(model);
    D3DXMATRIX yaw, pitch, place;
    D3DXMatrixRotationY(&yaw, 1.2f);
    SetFrameLocalMatrix(model, &yaw);
    D3DXMatrixRotationX(&pitch, 0.4f);
    D3DXMatrixTranslation(&place, 3.0f, 2.0f, 1.0f);
    const D3DXMATRIX local = pitch * place;
    SetFrameLocalMatrix(holder, &local);
    LightObject* light = nullptr;
    ASSERT_EQ(CreateLight(&light), 1);
    D3DLIGHT9 data{};
    data.Type = D3DLIGHT_DIRECTIONAL;
    data.Diffuse = {1, 1, 1, 1};
    SetLightData(light, &data);
    SetFrameLight(holder, light);
    ReleaseObject(light);
    UpdateFrameWorld(g_SceneRoot);
    DrawScene(g_SceneRoot, 1);

    // Row-vector order, with the child's local matrix first and the parent's second. The third row
    // gives the direction and the fourth the position.
    const D3DXMATRIX world = local * yaw;
    const D3DXVECTOR3 z(world._31, world._32, world._33), at(world._41, world._42, world._43);
    const D3DLIGHT9& placed = light->d3dLight;
    EXPECT_NEAR(placed.Direction.x, z.x, 1e-5f);
    EXPECT_NEAR(placed.Direction.y, z.y, 1e-5f);
    EXPECT_NEAR(placed.Direction.z, z.z, 1e-5f);
    // The position tolerance is looser because the translation is larger than the unit direction.
    EXPECT_NEAR(placed.Position.x, at.x, 1e-4f);
    EXPECT_NEAR(placed.Position.y, at.y, 1e-4f);
    EXPECT_NEAR(placed.Position.z, at.z, 1e-4f);
}

TEST_F(DrawListTest, OutlinesBeforeOpaqueBodiesAndAsDepthOnlyAfterTransparentOnes)
{
    // Outlines are switched on here only, because SetUp turns them off.
    g_OutlineOn = 1;
    FrameObject* model = Make();
    MeshObject* solid = AddMesh(model, MESH_FLAG_OUTLINE_BIAS);
    MeshObject* glass = AddMesh(model, MESH_FLAG_OUTLINE_BIAS, 0.5f);
    recorder->ClearLog();
    DrawScene(g_SceneRoot, 1);
    const auto& draws = recorder->draws();
    // Solid: outline (culling reversed), body. Glass: first (sub-pass 1) its body and an
    // outline that writes depth only, then (sub-pass 0) its body and an outline that does
    // not write depth.
    ASSERT_EQ(draws.size(), 6u);
    // The solid mesh's outline comes first with clockwise culling, then its body with
    // counterclockwise culling; the last four draws all belong to the glass.
    const auto seen = Seen({solid, glass});
    EXPECT_EQ(seen[0].mesh, solid);
    EXPECT_EQ(seen[0].cull, D3DCULL_CW);
    EXPECT_EQ(seen[1].cull, D3DCULL_CCW);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(seen[i].mesh, glass);
    // A source factor of ZERO and a destination factor of ONE leave the colour unchanged, so this
    // outline only writes depth.
    EXPECT_EQ(draws[3].renderStates[D3DRS_SRCBLEND], D3DBLEND_ZERO);
    EXPECT_EQ(draws[3].renderStates[D3DRS_DESTBLEND], D3DBLEND_ONE);
    EXPECT_EQ(draws[3].renderStates[D3DRS_ZWRITEENABLE], 1u);
    EXPECT_EQ(draws[3].renderStates[D3DRS_CULLMODE], D3DCULL_CW);
    // The second glass outline blends its colour and does not write depth.
    EXPECT_EQ(draws[5].renderStates[D3DRS_ZWRITEENABLE], 0u);
    EXPECT_NE(draws[5].renderStates[D3DRS_SRCBLEND], D3DBLEND_ZERO);
}

}  // namespace
