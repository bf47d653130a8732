// The self shadow on the recording device: the switch to the shadow map and back, the
// light arrays and light matrices, the passes of the three draw modes and the scene's
// shadow-map pass.
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "shading/mesh_effect.h"
#include "shading/self_shadow.h"
#include "tests/shading/draw_fixture.h"
#include "tests/shading/shadow_map_targets.h"

namespace {

using V = std::array<f32, 4>;

// The map is twice as wide as it is high, which lets the light matrices test check the aspect as
// 64 / 32 = 2.
constexpr u32 MAP_WIDTH = 64, MAP_HEIGHT = 32;

struct SelfShadowTest : DrawTest {
    void SetUp() override
    {
        DrawTest::SetUp();
        // Technique1 of this effect supplies the passes list. DrawnPasses matches each recorded
        // draw's program against that list to give the pass index.
        g_ShadowEffect = LoadSourceEffect(g_Device, "EF03.ef");
        ASSERT_NE(g_ShadowEffect, nullptr);
        ASSERT_TRUE(MakeShadowMapTargets(g_Device, MAP_WIDTH, MAP_HEIGHT));
        // These references to the back buffer and depth surface are released in TearDown. The
        // tests compare the device's targets against these pointers.
        ASSERT_EQ(g_Device->GetRenderTarget(0, &backBuffer), S_OK);
        ASSERT_EQ(g_Device->GetDepthStencilSurface(&depth), S_OK);
        passes = PassPrograms(g_ShadowEffect, "Technique1", 8);
        g_SelfShadowOn = 1;
        // A value of 1 asks the next switch to the map to clear it. The first test shows the
        // switch raising it to 2.
        g_ShadowClearPending = 1;
        // These are the light frustum settings. TearDown sets the same values again because the
        // light matrices test overwrites them.
        g_ShadowLightFov = 0.35f;
        g_ShadowLightNear = 1.0f;
        g_ShadowLightFar = 400.0f;
    }
    void TearDown() override
    {
        plat::SafeRelease(backBuffer);
        plat::SafeRelease(depth);
        ReleaseShadowMapTargets();
        plat::SafeRelease(g_ShadowEffect);
        g_ShadowLightFov = 0.35f;
        g_ShadowLightNear = 1.0f;
        g_ShadowLightFar = 400.0f;
        g_SelfShadowOn = 0;
        DrawTest::TearDown();
    }

    // The device's current target and depth surface, without the references.
    std::pair<plat::Surface*, plat::Surface*> Targets()
    {
        // GetRenderTarget and GetDepthStencilSurface each add a reference, which is dropped at
        // once. The pair is used only to compare pointers, and the device keeps its own
        // references.
        plat::Surface* target = nullptr;
        plat::Surface* depthSurface = nullptr;
        g_Device->GetRenderTarget(0, &target);
        g_Device->GetDepthStencilSurface(&depthSurface);
        for (plat::Surface* s : {target, depthSurface})
            if (s)
                s->Release();
        return {target, depthSurface};
    }

    plat::Surface* backBuffer = nullptr;
    plat::Surface* depth = nullptr;
    std::vector<const plat::Program*> passes;
};

// Compares field by field because D3DVIEWPORT9 has no equality operator.
bool SameViewport(const D3DVIEWPORT9& a, const D3DVIEWPORT9& b)
{
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.MinZ == b.MinZ &&
           a.MaxZ == b.MaxZ;
}

bool SameRect(const plat::RECT& a, const plat::RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(SelfShadowTest, SwitchTargetsTheClearedMapOncePerFrameAndPutsEverythingBack)
{
    // The viewport and scissor differ from the map's 64 by 32, so the test can see each one
    // replaced at the switch and put back afterwards.
    const D3DVIEWPORT9 viewport{2, 3, 40, 30, 0.0f, 1.0f};
    g_Device->SetViewport(&viewport);
    g_Device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    const plat::RECT scissor{1, 1, 20, 20};
    g_Device->SetScissorRect(&scissor);
    // Clearing the log here means the Clear count below covers only the calls the switches make.
    recorder->ClearLog();

    // Each frame sets the pending flag to 1 again and then switches twice. Only the first switch
    // of a frame should clear the map.
    for (int frame = 0; frame < 2; ++frame) {
        g_ShadowClearPending = 1;
        for (int pass = 0; pass < 2; ++pass) {
            plat::Surface* savedTarget = nullptr;
            plat::Surface* savedDepth = nullptr;
            D3DVIEWPORT9 savedViewport{};
            // Mode 0 makes the map and its depth surface the targets and hands back the previous
            // target, depth surface and viewport.
            SwitchShadowMapTarget(0, &savedTarget, &savedDepth, &savedViewport);
            EXPECT_EQ(Targets(), std::make_pair(g_ShadowMapSurface, g_ShadowDepthSurface));
            EXPECT_EQ(savedTarget, backBuffer);
            EXPECT_EQ(savedDepth, depth);
            D3DVIEWPORT9 now{};
            g_Device->GetViewport(&now);
            EXPECT_TRUE(SameViewport(now, {0, 0, MAP_WIDTH, MAP_HEIGHT, 0.0f, 1.0f}));
            plat::RECT nowScissor{};
            g_Device->GetScissorRect(&nowScissor);
            EXPECT_TRUE(SameRect(nowScissor, {0, 0, MAP_WIDTH, MAP_HEIGHT})) << "the whole map after the switch";
            // The first switch raises the flag from 1 to 2. The second pass finds 2 and clears
            // nothing.
            EXPECT_EQ(g_ShadowClearPending, 2);

            // Mode 1 sets the saved surfaces back on the device and sets the saved pointers to
            // null.
            SwitchShadowMapTarget(1, &savedTarget, &savedDepth, &savedViewport);
            EXPECT_EQ(Targets(), std::make_pair(backBuffer, depth));
            EXPECT_EQ(savedTarget, nullptr);
            EXPECT_EQ(savedDepth, nullptr);
            g_Device->GetViewport(&now);
            EXPECT_TRUE(SameViewport(now, viewport));
            g_Device->GetScissorRect(&nowScissor);
            EXPECT_TRUE(SameRect(nowScissor, scissor)) << "the scissor is put back after the switch back";
        }
        // Each frame adds two Clear calls, giving 2 after frame 0 and 4 after frame 1. The second
        // pass of a frame adds none.
        EXPECT_EQ(recorder->CountCalls("Clear"), 2u * (frame + 1)) << "two clears at the first switch of a frame";
    }
    const std::vector<u8>* map = plat::RecordedPixels(g_ShadowMapSurface->image());
    ASSERT_NE(map, nullptr);
    // Every byte of the recorded map image must be 0xFF.
    EXPECT_EQ(std::count(map->begin(), map->end(), u8{0xFF}), static_cast<long>(map->size())) << "cleared white";
}

TEST_F(SelfShadowTest, SwitchChangesNothingWithoutTheMapOrWhenTheTargetCannotBeSet)
{
    // These are the three ways the switch must leave the device alone: no map surface, no map
    // depth surface, or a failing SetRenderTarget.
    enum Missing {
        MapSurface,
        DepthSurface,
        TargetRefused
    };
    MeshObject* mesh = AddMesh(Make(), MESH_FLAG_SHADOW);
    for (Missing missing : {MapSurface, DepthSurface, TargetRefused}) {
        plat::Surface* map = g_ShadowMapSurface;
        plat::Surface* mapDepth = g_ShadowDepthSurface;
        if (missing == MapSurface)
            g_ShadowMapSurface = nullptr;
        if (missing == DepthSurface)
            g_ShadowDepthSurface = nullptr;
        if (missing == TargetRefused)
            recorder->FailCall("SetRenderTarget", D3DERR_INVALIDCALL);
        plat::Surface* savedTarget = nullptr;
        plat::Surface* savedDepth = nullptr;
        // A null viewport pointer is accepted here.
        SwitchShadowMapTarget(0, &savedTarget, &savedDepth, nullptr);
        EXPECT_EQ(Targets(), std::make_pair(backBuffer, depth)) << missing;
        EXPECT_EQ(savedTarget, nullptr);
        EXPECT_EQ(savedDepth, nullptr);
        // Both globals are put back before the draw, so only the refused switch differs between
        // the three runs.
        g_ShadowMapSurface = map;
        g_ShadowDepthSurface = mapDepth;

        // The shadow-map write draws nowhere else than into the map.
        ReadyForDraw(mesh);
        recorder->ClearLog();
        // Mode 0 is the shadow-map write. After a refused switch it must record no draw at all.
        DrawMeshSelfShadow(mesh, 0, 0);
        EXPECT_TRUE(recorder->draws().empty()) << missing;
        SwitchShadowMapTarget(1, &savedTarget, &savedDepth, nullptr);
        EXPECT_EQ(Targets(), std::make_pair(backBuffer, depth)) << missing;
        // The failure set for SetRenderTarget is removed so it cannot reach the next run or the
        // switch back.
        recorder->ClearFailures();
    }
}

TEST_F(SelfShadowTest, ShadowLightFromTheTopDiffuseLightsFromTheBottomOnlyFramedOnes)
{
    // Slot 0 lights but casts no shadow; slot 1 has no frame; slot 2 casts, black; slot 3
    // casts and lights.
    auto add = [&](D3DCOLORVALUE diffuse, u32 shadowValue, D3DXVECTOR3 position, D3DXVECTOR3 direction) {
        LightObject* light = AddFramedLight(nullptr, diffuse, {0, 0, 0, 1}, direction);
        light->shadowValue = shadowValue;
        light->d3dLight.Position = position;
        return light;
    };
    LightObject* key = add({1, 0, 0, 1}, 0, {1, 2, 3}, {0, 0, 1});
    LightObject* unframed = MakeDirectionalLight({0, 1, 0, 1}, {0, 0, 0, 1});
    unframed->shadowValue = 1;
    LightObject* dark = add({0, 0, 0, 1}, 1, {4, 5, 6}, {1, 0, 0});
    LightObject* top = add({0, 0, 1, 1}, 1, {7, 8, 9}, {0, -1, 0});
    // The top light is aimed straight down, with its up along +z. The up lambda below reads this
    // up back.
    SetFrameOrientation(top->ownerFrame, g_SceneRoot, {0, -1, 0}, {0, 0, 1});
    MeshObject* mesh = AddMesh(Make(), MESH_FLAG_SHADOW);
    // A light level of 0.5 halves each diffuse colour: key's red 1 becomes 0.5 and top's blue 1
    // becomes 0.5, as the diffuse checks expect.
    g_LightLevel = 0.5f;

    struct Case {
        // Bit n of exclude drops slot n. Dropping slot 3 leaves dark as the shadow light with no
        // second diffuse light. Dropping slots 3 and 2 leaves no shadow light, so entry 4 takes
        // key's values.
        u32 exclude, flags;
        const LightObject* shadow;  // null: entry 0's copy
        const LightObject* diffuse0;
        const LightObject* diffuse1;
    };
    const Case cases[] = {
        {0, 0, top, key, top},
        {1u << 3, 0, dark, key, nullptr},
        {1u << 3 | 1u << 2, 0, nullptr, key, nullptr},
        {0, MESH_FLAG_UNLIT, nullptr, nullptr, nullptr},
    };
    // Entry directions point towards the light: the light's direction negated, with w = 0.
    auto towards = [](const LightObject* l) {
        return V{-l->d3dLight.Direction.x, -l->d3dLight.Direction.y, -l->d3dLight.Direction.z, 0};
    };
    // The expected up entry is the negated second axis that GetFrameAxes returns for the light's
    // frame.
    auto up = [](const LightObject* l) {
        D3DXVECTOR3 direction, u;
        GetFrameAxes(l->ownerFrame, g_SceneRoot, &direction, &u);
        return -u;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        mesh->lightExcludeMask = c.exclude;
        mesh->flags = MESH_FLAG_SHADOW | c.flags;
        ShadowLights lights;
        BuildShadowLights(mesh, &lights);
        // This is the value a direction entry keeps when no light fills it.
        const V none{0, 0, 1, 0};
        auto asV = [](const D3DXVECTOR4& v) { return V{v.x, v.y, v.z, v.w}; };
        EXPECT_EQ(asV(lights.direction[0]), c.diffuse0 ? towards(c.diffuse0) : none);
        EXPECT_EQ(asV(lights.direction[1]), c.diffuse1 ? towards(c.diffuse1) : none);
        EXPECT_EQ(asV(lights.diffuse[0]), (c.diffuse0 ? V{0.5f, 0, 0, 0} : V{0, 0, 0, 0}));
        EXPECT_EQ(asV(lights.diffuse[1]), (c.diffuse1 ? V{0, 0, 0.5f, 0} : V{0, 0, 0, 0}));
        // Entry 4 describes the shadow light; when none is left it copies entry 0.
        const LightObject* shadow = c.shadow ? c.shadow : c.diffuse0;
        EXPECT_EQ(asV(lights.direction[4]), shadow ? towards(shadow) : none);
        EXPECT_EQ(lights.position[4], shadow ? shadow->d3dLight.Position : D3DXVECTOR3(0, 0, 0));
        EXPECT_EQ(lights.up[4], shadow ? up(shadow) : D3DXVECTOR3(0, 0, 0));
        // Entry 3 holds the camera's viewing direction in every case.
        const V view = asV(CameraViewingDirection());
        EXPECT_EQ(asV(lights.direction[3]), view);
    }
    // The unframed light hangs on no frame, so the test releases it itself.
    ReleaseObject(unframed);
}

TEST_F(SelfShadowTest, LightMatricesCorrectThePlanesAndAlwaysHaveAView)
{
    ShadowLights lights{};
    lights.position[4] = {1, 2, 3};
    lights.direction[4] = {0, 0, -1, 0};
    lights.up[4] = {0, 1, 0};
    g_ShadowLightNear = 1.0f;
    // The far plane is below the near plane and the field of view is zero, so the build must
    // correct both.
    g_ShadowLightFar = 0.5f;
    g_ShadowLightFov = 0.0f;
    D3DXMATRIX wlp, wlpb;
    BuildShadowLightMatrices(lights, &wlp, &wlpb);
    // With near at 1, far is raised to 1.1 and the field of view to 0.001.
    EXPECT_FLOAT_EQ(g_ShadowLightFar, 1.1f);
    EXPECT_FLOAT_EQ(g_ShadowLightFov, 0.001f);
    g_ShadowLightFov = 0.35f;
    g_ShadowLightFar = 400.0f;
    BuildShadowLightMatrices(lights, &wlp, &wlpb);
    // For a left-handed perspective projection _11 is _22 divided by the aspect, so the ratio _22
    // / _11 gives the map's 64 / 32 = 2.
    EXPECT_FLOAT_EQ(wlp._22 / wlp._11, static_cast<f32>(MAP_WIDTH) / MAP_HEIGHT) << "the map's aspect";

    // Whatever the light, a point ahead of it along its direction lands in the map's centre.
    struct Case {
        D3DXVECTOR3 towardsLight, up, ahead;
    };
    const Case cases[] = {
        {{0, 0, -1}, {0, 1, 0}, {0, 0, 10}},
        {{0, 0, -1}, {0, 0, 0}, {0, 0, 10}},  // no up: the start values of an unlit mesh
        {{0, 1, 0}, {0, 1, 0}, {0, -10, 0}},  // straight down, up along it
        {{0, -1, 0}, {0, 0, 0}, {0, 10, 0}},  // straight up, no up
        {{0, 0, 0}, {0, 0, 0}, {0, -10, 0}},  // no direction: straight down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        lights.direction[4] = {c.towardsLight.x, c.towardsLight.y, c.towardsLight.z, 0};
        lights.up[4] = c.up;
        BuildShadowLightMatrices(lights, &wlp, &wlpb);
        ASSERT_TRUE(IsFiniteMatrix(wlp));
        ASSERT_TRUE(IsFiniteMatrix(wlpb));
        D3DXMATRIX inverse;
        f32 determinant = 0.0f;
        D3DXMatrixInverse(&inverse, &determinant, &wlp);
        // A determinant near zero would mean the view lost an axis, which is what happens when up
        // is missing or parallel to the direction.
        EXPECT_GT(std::fabs(determinant), 1e-4f) << "a view that keeps the map's two axes apart";
        const D3DXVECTOR3 point = lights.position[4] + c.ahead;
        D3DXVECTOR4 clip, map;
        D3DXVec3Transform(&clip, &point, &wlp);
        D3DXVec3Transform(&map, &point, &wlpb);
        // A point ahead of the light must lie in front of it, with a positive w.
        EXPECT_GT(clip.w, 0.0f);
        EXPECT_NEAR(map.x / map.w, 0.5f, 1e-5f);
        EXPECT_NEAR(map.y / map.w, 0.5f, 1e-5f);
        // The bias matrix sets map z to 0 for every point.
        EXPECT_EQ(map.z, 0.0f) << "the bias drops z";
        // Off to one side: x and y of the map follow clip space, v downwards.
        const D3DXVECTOR3 side = point + D3DXVECTOR3(0.3f, 0.2f, 0.1f);
        D3DXVec3Transform(&clip, &side, &wlp);
        D3DXVec3Transform(&map, &side, &wlpb);
        // The bias maps clip x from -1..1 to 0..1 and flips y. For example, clip x 0.2 gives map x
        // 0.6, and clip y 0.2 gives map y 0.4.
        EXPECT_NEAR(map.x / map.w, clip.x / clip.w * 0.5f + 0.5f, 1e-5f);
        EXPECT_NEAR(map.y / map.w, 0.5f - clip.y / clip.w * 0.5f, 1e-5f);
    }
}

TEST_F(SelfShadowTest, ModesDrawTheirPassesWithTheMapOnStage2AndEndClean)
{
    struct Case {
        int mode;
        bool second, map, overlay, outlineFlag;
        std::vector<int> passes;
    };
    // In mode 1 the pass depends on the textures: 1 with none, 2 with the map, 3 with the second
    // texture, 4 with both. An overlay adds pass 6 or 7 after it. Mode 2 draws pass 5 only on a
    // mesh with the outline bias flag.
    const Case cases[] = {
        {1, false, false, false, false, {1}},   {1, false, true, false, false, {2}},
        {1, true, false, false, false, {3}},    {1, true, true, false, false, {4}},
        {1, false, false, true, false, {1, 6}}, {1, true, true, true, false, {4, 7}},
        {2, false, false, false, true, {5}},    {2, false, false, false, false, {}},
    };
    g_OutlineOn = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        MeshObject* mesh = AddMesh(Make(), MESH_FLAG_SHADOW | (c.outlineFlag ? MESH_FLAG_OUTLINE_BIAS : 0));
        // Slots 1, 2 and 3 get the second, overlay and map textures. An absent slot leaves null,
        // and the stage checks compare against that null.
        plat::Texture* second = c.second ? GiveSlotTexture(mesh, 1, "second.png") : nullptr;
        plat::Texture* overlay = c.overlay ? GiveSlotTexture(mesh, 2, "overlay.png") : nullptr;
        plat::Texture* map = c.map ? GiveSlotTexture(mesh, 3, "map.png") : nullptr;
        ReadyForDraw(mesh);
        // Alpha blending is turned on and culling set to CCW before the draw, so the checks after
        // it show these states put back.
        g_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        g_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        recorder->ClearLog();
        DrawMeshSelfShadow(mesh, c.mode, 0);
        ASSERT_EQ(DrawnPasses(passes), c.passes);
        const auto& draws = recorder->draws();
        for (const plat::RecordedDraw& d : draws) {
            // Every draw has the shadow map on stage 2 and the slot 3 texture, or null, on stage
            // 3.
            EXPECT_EQ(d.textures[2], g_ShadowMapTexture);
            EXPECT_EQ(d.textures[3], map);
        }
        if (!draws.empty() && c.mode == 1) {
            // The first mode 1 draw uses the white texture on stage 0 and the second texture on
            // stage 1.
            EXPECT_EQ(draws[0].textures[0], g_WhiteTexture);
            EXPECT_EQ(draws[0].textures[1], second);
        }
        if (c.overlay) {
            EXPECT_EQ(draws[1].textures[0], nullptr);
            EXPECT_EQ(draws[1].textures[1], overlay);
            // The overlay pass adds onto the target, reads stage 3 with texture coordinates 0 and
            // leaves MaterialAmbient at zero.
            EXPECT_EQ(draws[1].renderStates[D3DRS_DESTBLEND], D3DBLEND_ONE);
            EXPECT_EQ(draws[1].stageStates[3][D3DTSS_TEXCOORDINDEX], 0u);
            EXPECT_EQ(Vector(g_ShadowEffect, "MaterialAmbient"), (V{0, 0, 0, 0}));
        }
        if (c.mode == 2 && !draws.empty()) {
            // Mode 2 draws with depth test LESS and front-face culling CW, unlike the states set
            // before the draw.
            EXPECT_EQ(draws[0].renderStates[D3DRS_ZFUNC], D3DCMP_LESS);
            EXPECT_EQ(draws[0].renderStates[D3DRS_CULLMODE], D3DCULL_CW);
        }
        // After any mode the depth test is LESSEQUAL again, culling is CCW, blending is back on
        // and the texture stages are empty.
        EXPECT_EQ(RenderState(D3DRS_ZFUNC), D3DCMP_LESSEQUAL);
        EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_CCW);
        EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 1u) << "put back";
        ExpectStagesEmpty(4);
    }
}

TEST_F(SelfShadowTest, SceneWritesTheMapFirstThenDrawsShadowedAndPlainMeshes)
{
    g_OutlineOn = 1;
    FrameObject* model = Make();
    // The shadowed mesh carries the outline bias, so its draws should include the mode 2 pass. The
    // plain mesh has no flags and takes the toon path.
    MeshObject* shadowed = AddMesh(model, MESH_FLAG_SHADOW | MESH_FLAG_OUTLINE_BIAS);
    MeshObject* plain = AddMesh(model, 0);
    const auto toonPasses = PassPrograms(g_ToonEffect, "Technique0", 4);
    recorder->ClearLog();
    DrawScene(g_SceneRoot, 1);
    ResetDrawLists(g_SceneRoot);

    const auto& draws = recorder->draws();
    // Four draws: the map write, two shadowed passes and one toon pass for the plain mesh.
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(DrawnMesh(draws[0], {shadowed, plain}), shadowed);
    // The map write goes into the shadow map with blending off. Every later draw goes to the back
    // buffer.
    EXPECT_EQ(draws[0].renderTarget, &g_ShadowMapSurface->image());
    EXPECT_EQ(draws[0].renderStates[D3DRS_ALPHABLENDENABLE], 0u);
    for (size_t i = 1; i < draws.size(); ++i)
        EXPECT_EQ(draws[i].renderTarget, &backBuffer->image()) << i;
    // The -1 marks the plain mesh's draw, which matches no Technique1 pass.
    EXPECT_EQ(DrawnPasses(passes), (std::vector<int>{0, 1, 5, -1}));
    EXPECT_EQ(DrawnMesh(draws[3], {shadowed, plain}), plain);
    EXPECT_EQ(draws[3].program, toonPasses[0]);
    // These are the two clears of the frame's single switch to the map.
    EXPECT_EQ(recorder->CountCalls("Clear"), 2u);

    // Without the map the first shadowed draw turns the self shadow off; the toon draws
    // take over from the next mesh.
    plat::SafeRelease(g_ShadowMapTexture);
    DrawScene(g_SceneRoot, 1);
    ResetDrawLists(g_SceneRoot);
    EXPECT_EQ(g_SelfShadowOn, 0);
    recorder->ClearLog();
    DrawScene(g_SceneRoot, 1);
    ResetDrawLists(g_SceneRoot);
    // In the next frame every draw uses Technique0: pass 1 first, then pass 0 twice.
    EXPECT_EQ(DrawnPasses(toonPasses), (std::vector<int>{1, 0, 0}));
}

}  // namespace
