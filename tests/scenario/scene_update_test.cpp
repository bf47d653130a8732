// A small model built by hand (bones, a skinned and a rigid mesh, a material colour
// track, two lights in different sets, two cameras) updated frame by frame as the
// adventure frame does, on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "scenario/camera_place.h"
#include "scene/animation.h"
#include "scene/camera.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/light.h"
#include "scene/material.h"
#include "scene/material_animation.h"
#include "scene/mesh.h"
#include "scene/mesh_list.h"
#include "scene/model.h"
#include "tests/platform/math/math_expect.h"
#include "tests/scene/device_fixture.h"
#include "tests/scene/mesh_fixtures.h"

namespace {

constexpr f32 kMotionEnd = 60.0f;
constexpr u32 kHips = 2, kSpine = 3, kHead = 4;

D3DXMATRIX Cached(int index)
{
    D3DXMATRIX m;
    GetCachedTransform(index, &m);
    return m;
}

D3DXVECTOR3 Transform(const D3DXVECTOR3& p, const D3DXMATRIX& m)
{
    D3DXVECTOR3 r;
    return *D3DXVec3TransformCoord(&r, &p, &m);
}

D3DXVECTOR3 WorldPosition(const FrameObject* frame) { return {frame->world._41, frame->world._42, frame->world._43}; }

// What the skinning effect does with a model vertex and the cached palette: each blend
// value is an entry plus 0.999 x its weight; weights adding up to 0 take entry 0.
D3DXVECTOR3 SkinnedPosition(const MeshVertex& v)
{
    D3DXVECTOR3 sum{0, 0, 0};
    f32 total = 0.0f;
    for (f32 b : v.blend) {
        f32 entry = std::floor(b);
        f32 weight = (b - entry) / 0.999f;
        if (weight <= 0.0f)
            continue;
        sum = sum + Transform(v.position, Cached(256 + static_cast<int>(entry))) * weight;
        total += weight;
    }
    return total > 0.0f ? sum : Transform(v.position, Cached(256));
}

AnimKey PoseKey(f32 time, D3DXVECTOR3 position, f32 angleZ)
{
    AnimKey key = ANIM_KEY_UNUSED;
    key.time = time;
    key.hasPosition = key.hasRotation = key.hasScale = 1;
    key.position = position;
    D3DXVECTOR3 axis{0, 0, 1};
    D3DXQuaternionRotationAxis(&key.rotation, &axis, angleZ);
    return key;
}

struct SceneUpdate : SceneDeviceTest {
    void SetUp() override
    {
        SceneDeviceTest::SetUp();
        MakeStartupLight();
        BuildModel();
    }
    void TearDown() override
    {
        ClearCameraList();
        ReleaseObject(model.motionSet);
        ReleaseObject(model.materialAnimation);
        SceneDeviceTest::TearDown();
    }

    static void MakeStartupLight()
    {
        LightObject* light;
        ASSERT_EQ(CreateLight(&light), 1);
        D3DLIGHT9 data{};
        data.Type = D3DLIGHT_DIRECTIONAL;
        data.Direction = {0, 0, 1};
        SetLightData(light, &data);
        SetFrameLight(g_LightFrame, light);
        ReleaseObject(light);
    }

    FrameObject* Frame(FrameObject* parent, const char* name, u32 id, D3DXVECTOR3 position)
    {
        FrameObject* frame = Make(parent, name);
        frame->id = id;
        UpdateFrameWorld(frame);  // a new frame's parentWorld is identity until then
        SetFramePosition(frame, parent ? parent : g_SceneRoot, position);
        return frame;
    }

    LightObject* HangLight(FrameObject* frame, D3DCOLORVALUE diffuse, u32 lightSet)
    {
        LightObject* light;
        EXPECT_EQ(CreateLight(&light), 1);
        D3DLIGHT9 data{};
        data.Type = D3DLIGHT_POINT;
        data.Diffuse = diffuse;
        SetLightData(light, &data);
        light->lightSet = lightSet;
        SetFrameLight(frame, light);
        ReleaseObject(light);
        return light;
    }

    void AddTrack(FrameObject* frame, std::initializer_list<AnimKey> keys)
    {
        AnimTrackObject* track;
        CreateAnimationTrack(&track, 0);
        for (const AnimKey& key : keys)
            AddTrackKey(track, key);
        BindTrackToFrame(track, frame);
        AddTrackToSet(model.motionSet, track);
        ReleaseObject(track);
    }

    void BuildModel()
    {
        FrameObject* root = Frame(nullptr, "Dancer", 1, {0, 0, 0});
        model.rootFrame = root;
        hips = Frame(root, "Hips", kHips, {0, 10, 0});
        spine = Frame(hips, "Spine", kSpine, {0, 2, 0});
        head = Frame(spine, "Head", kHead, {0, 2, 0});
        body = Frame(root, "Body", 5, {0, 0, 0});
        FrameObject* lampFrame = Frame(root, "Lamp", 6, {3, 20, 0});
        FrameObject* sunsetFrame = Frame(root, "SunsetLamp", 7, {-3, 20, 0});
        lamp = HangLight(lampFrame, {1.0f, 0.5f, 0.25f, 1.0f}, 0);
        sunset = HangLight(sunsetFrame, {0.0f, 0.0f, 1.0f, 1.0f}, 2);
        FrameObject* side = Frame(root, "Cam_Side", 8, {0, 12, -30});
        side->flags |= FRAME_FLAG_CAMERA;
        side->followFrameId = kHips;
        front = Frame(root, "Cam_Front", 9, {0, 14, 40});
        front->flags |= FRAME_FLAG_CAMERA;
        front->aimFrameId = kHead;
        front->fieldOfView = 0.5f;

        CreateAnimationSet(&model.motionSet, 0);
        AddTrack(hips, {PoseKey(0, {0, 10, 0}, 0), PoseKey(kMotionEnd, {5, 10, 0}, 0)});
        AddTrack(spine, {PoseKey(0, {0, 2, 0}, 0), PoseKey(kMotionEnd, {0, 2, 0}, 1.5707963f)});
        ApplyAnimationSetAt(model.motionSet, 0.0f);
        UpdateFrameWorld(g_SceneRoot);

        // Rows at y = 10..14: the mesh's own entry, Hips, half Hips and half Spine, Spine, Head.
        vertices.push_back(ModelVertex({-1, 10, 0}, 0));
        vertices.push_back(ModelVertex({1, 11, 0}, 1));
        MeshVertex blended = ModelVertex({-1, 12, 0}, 1);
        blended.blend[0] = 1.0f + 0.999f * 0.5f;
        blended.blend[1] = 2.0f + 0.999f * 0.5f;
        vertices.push_back(blended);
        vertices.push_back(ModelVertex({1, 13, 0}, 2));
        vertices.push_back(ModelVertex({-1, 14, 0}, 3));
        vertices.push_back(ModelVertex({1, 14.5f, 0}, 3));
        MeshVertex unweighted = ModelVertex({0, 9, 0}, 0);
        unweighted.blend[0] = 0.0f;  // no weight at all: the mesh's own entry
        vertices.push_back(unweighted);
        const std::vector<u16> indices = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 6, 0, 1};
        skinned = MakeMesh(vertices, indices);
        rigid = MakeQuadMesh();
        ASSERT_NE(skinned, nullptr);
        ASSERT_NE(rigid, nullptr);

        // Bones as the model file gives them: numbers and inverse bind matrices, resolved
        // to frames afterwards.
        const u32 ids[3] = {kHips, kSpine, kHead};
        D3DXMATRIX offsets[3];
        for (int i = 0; i < 3; ++i)
            D3DXMatrixInverse(&offsets[i], nullptr, &FindFrameById(root, ids[i])->world);
        ASSERT_EQ(SetMeshBones(skinned, 3, ids, offsets), 1);
        for (u32 i = 0; i < skinned->boneCount; ++i)
            skinned->boneFrames[i] = FindFrameById(root, skinned->boneIds[i]);

        CreateMaterial(&material);
        SetMeshMaterial(skinned, material);
        SetMeshMaterial(rigid, material);
        ReleaseObject(material);
        CreateMaterialAnimSet(&model.materialAnimation);
        MaterialTrackObject* track;
        ASSERT_EQ(CreateMaterialTrack(&track, material), 1);
        const f32 fadedDiffuse[4] = {1.0f, 0.0f, 0.0f, 0.5f}, specular[4] = {0, 0, 0, 1};
        AddMaterialKey(track, kMotionEnd, fadedDiffuse, specular);
        AddMaterialTrack(model.materialAnimation, track);
        ReleaseObject(track);

        MeshListObject* list;
        CreateMeshList(&list);
        AddToMeshList(list, skinned);
        AddToMeshList(list, rigid);
        ReleaseObject(skinned);
        ReleaseObject(rigid);
        SetFrameVisual(body, list);
        ReleaseObject(list);

        BuildCameraList(&model);
    }

    // The light placing of the scene drawing: slot 0 and the lights of the current set
    // placed in the model's subtree are seen.
    void PlaceLights(FrameObject* frame)
    {
        if (frame->hidden == 1)
            return;
        if (frame->light && frame->light->lightSet == static_cast<u32>(g_LightSetIndex)) {
            D3DXVECTOR3 z{frame->world._31, frame->world._32, frame->world._33};
            SetLightFromFrame(frame->light, GetFramePosition(frame, g_SceneRoot), z);
        }
        for (i32 i = 0; i < frame->childCount; ++i)
            PlaceLights(frame->children[i]);
    }

    // One adventure frame of the model at motion time t.
    void UpdateScene(f32 t)
    {
        model.motionSet->time = t;
        ApplyAnimationSetAt(model.motionSet, t);
        UpdateFrameWorld(g_SceneRoot);
        EvaluateMaterialAnimSet(&model, t);
        g_LightExcludeMask = 0xFFFFFFFE;
        g_LightColor = 0;
        PlaceLights(model.rootFrame);
        ApplySceneCamera(nullptr, g_SceneRoot);
        UpdateViewFromCamera();
    }

    ModelObject model{};
    FrameObject *hips, *spine, *head, *body, *front;
    LightObject *lamp, *sunset;
    MeshObject *skinned, *rigid;
    MaterialObject* material;
    std::vector<MeshVertex> vertices;
};

TEST_F(SceneUpdate, TheBindPoseLeavesEveryVertexInPlace)
{
    UpdateScene(0.0f);
    SetMeshTransforms(skinned);
    for (const MeshVertex& v : vertices)
        ExpectVectorNear(SkinnedPosition(v), v.position, 1e-4f);
}

TEST_F(SceneUpdate, FramesOfMotionGiveFiniteExpectedResults)
{
    const FrameObject* bones[4] = {body, hips, spine, head};  // by palette entry
    for (int frame = 0; frame <= 30; ++frame) {
        const f32 t = 2.0f * frame;
        SCOPED_TRACE(testing::Message() << "time " << t);
        UpdateScene(t);

        // Skinning: vertices on one bone move rigidly with it; the blended vertex lies
        // halfway between where either bone alone would put it.
        SetMeshTransforms(skinned);
        for (int entry = 0; entry <= 3; ++entry)
            ASSERT_TRUE(IsFiniteMatrix(Cached(256 + entry)));
        ExpectMatrixNear(Cached(256), body->world);
        for (size_t i = 0; i < vertices.size(); ++i) {
            const MeshVertex& v = vertices[i];
            D3DXVECTOR3 p = SkinnedPosition(v);
            if (i == 2) {
                D3DXVECTOR3 byHips = Transform(v.position, Cached(257));
                D3DXVECTOR3 bySpine = Transform(v.position, Cached(258));
                ExpectVectorNear(p, (byHips + bySpine) * 0.5f, 1e-4f);
                continue;
            }
            int entry = v.blend[0] > 0.5f ? static_cast<int>(v.blend[0]) : 0;
            D3DXVECTOR3 bind = v.position - D3DXVECTOR3{0.0f, entry == 0 ? 0.0f : 8.0f + 2.0f * entry, 0.0f};
            D3DXVECTOR3 now = p - WorldPosition(bones[entry]);
            EXPECT_NEAR(D3DXVec3Length(&now), D3DXVec3Length(&bind), 1e-4f) << "vertex " << i;
        }
        // At the end the spine has turned a quarter about z: the head vertex, bound at
        // (-1, 2) from the spine, lies at (-2, -1) from it.
        if (t == kMotionEnd)
            ExpectVectorNear(SkinnedPosition(vertices[4]) - WorldPosition(spine), {-2.0f, -1.0f, 0.0f}, 1e-4f);

        // The rigid mesh has no bones: only its own world.
        SetMeshTransforms(rigid);
        ExpectMatrixNear(Cached(256), body->world);

        // Material: the colour track fades the alpha from 1 to 0.5, so the mesh blends.
        const f32 alpha = 1.0f - 0.5f * t / kMotionEnd;
        EXPECT_NEAR(material->d3dMaterial.Diffuse.a, alpha, 1e-5f);
        ApplyMaterial(material);
        EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), t > 0.0f ? 1u : 0u);
        D3DMATERIAL9 onDevice;
        g_Device->GetMaterial(&onDevice);
        EXPECT_NEAR(onDevice.Diffuse.a, alpha, 1e-5f);
        EXPECT_TRUE(std::isfinite(onDevice.Diffuse.g));

        // Camera 1 (Cam_Front, first by its key) stays where it stands and aims at the head.
        ExpectVectorNear(WorldPosition(g_CameraFrame), WorldPosition(front), 1e-3f);
        D3DXVECTOR3 look = WorldPosition(head) - WorldPosition(g_CameraFrame);
        D3DXVec3Normalize(&look, &look);
        ExpectVectorNear({g_CameraFrame->world._31, g_CameraFrame->world._32, g_CameraFrame->world._33}, look, 1e-3f);
        EXPECT_EQ(g_FieldOfView, 0.5f);
        ASSERT_TRUE(IsFiniteMatrix(g_ViewMatrix));
        D3DXVECTOR3 headInView = Transform(WorldPosition(head), g_ViewMatrix);
        EXPECT_NEAR(headInView.x, 0.0f, 1e-3f);
        EXPECT_NEAR(headInView.y, 0.0f, 1e-3f);
        EXPECT_GT(headInView.z, 0.0f);

        // Lights: slot 0 and the set-0 lamp are seen, the set-2 lamp is not.
        EXPECT_EQ(g_LightExcludeMask, 0xFFFFFFFEu & ~(1u << lamp->slot));
        EXPECT_EQ(g_LightColor, 0x00FF7F3Fu);
        ExpectVectorNear(lamp->d3dLight.Position, {3, 20, 0});
    }
    D3DXMATRIX view;
    EXPECT_EQ(g_Device->GetTransform(D3DTS_VIEW, &view), S_OK);
    ExpectMatrixNear(view, g_ViewMatrix);
}

TEST_F(SceneUpdate, TheLightSetChoosesWhichModelLightsAreSeen)
{
    g_LightSetIndex = 2;
    UpdateScene(10.0f);
    EXPECT_EQ(g_LightExcludeMask, 0xFFFFFFFEu & ~(1u << sunset->slot));
    EXPECT_EQ(g_LightColor, 0x000000FFu);
    D3DLIGHT9 startup;
    ASSERT_EQ(GetLightData(0, &startup), 1);
    EXPECT_EQ(startup.Type, u32{D3DLIGHT_DIRECTIONAL});
    FrameObject* owner;
    GetLightOwnerFrame(static_cast<i32>(sunset->slot), &owner);
    EXPECT_STREQ(owner->header.name, "SunsetLamp");
}

TEST_F(SceneUpdate, TheSecondCameraFollowsTheHips)
{
    // Switching to camera 2 as the benchmark does: its follow offset was taken at time 0.
    std::swap(g_CameraList.cameras[1], g_CameraList.cameras[2]);
    std::swap(g_CameraList.aimFrames[1], g_CameraList.aimFrames[2]);
    std::swap(g_CameraList.followFrames[1], g_CameraList.followFrames[2]);
    std::swap(g_CameraList.followOffsets[1], g_CameraList.followOffsets[2]);
    ExpectVectorNear(g_CameraList.followOffsets[1], {0, 2, -30});
    for (f32 t : {0.0f, 30.0f, 60.0f}) {
        UpdateScene(t);
        ExpectVectorNear(WorldPosition(g_CameraFrame), WorldPosition(hips) + D3DXVECTOR3{0, 2, -30}, 1e-4f);
        EXPECT_EQ(g_FieldOfView, 0.25f);
    }
}

}  // namespace
