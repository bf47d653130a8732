// What a model's frames carry once built: meshes with their materials, textures and
// bones, lights, morph sets and presets, material tracks.
#include <cstring>

#include "platform/math/matrix.h"
#include "render/transforms.h"
#include "scene/material.h"
#include "scene/material_animation.h"
#include "scene/mesh.h"
#include "scene/mesh_list.h"
#include "scene/model_lookup.h"
#include "scene/morph.h"
#include "shading/mesh_effect.h"
#include "tests/scene/model_fixture.h"
#include "tests/scene/model_texture.h"

namespace {

using ModelScene = ModelTest;

TEST_F(ModelScene, MeshesMaterialsAndBones)
{
    MdtFile file = SampleModel();
    file.materialTracks.clear();  // they would recolour the materials at the first pose
    ModelObject* model = Load(file);
    ASSERT_NE(model, nullptr);
    FrameObject* body = Named(model, "Body");
    ASSERT_NE(body->meshList, nullptr);
    ASSERT_EQ(body->meshList->itemCount, 1);
    MeshObject* mesh = body->meshList->items[0];
    const MdtMesh& d = file.root.children[0].meshes[0];
    EXPECT_STREQ(mesh->header.name, "BodyMesh");
    EXPECT_EQ(mesh, FindMeshById(model->rootFrame, 10));
    EXPECT_EQ(mesh->vertexCount, 4u);
    EXPECT_EQ(std::memcmp(mesh->systemVertices, d.vertices.data(), 4 * sizeof(MdtVertex)), 0);
    EXPECT_EQ(mesh->indexCount, 6u);
    EXPECT_EQ(mesh->vertexBufferCurrent, 0u);
    EXPECT_EQ(mesh->ownerFrame, body);
    EXPECT_EQ(mesh->flags, 0x19u);
    EXPECT_EQ(mesh->zBias, 2.0f);
    EXPECT_EQ(mesh->sortValue, -3.5f);
    EXPECT_EQ(mesh->lineWidth, 1.5f);
    EXPECT_EQ(mesh->lineColour, 0x00203040u);
    EXPECT_EQ(mesh->overlayColour[3], 0.4f);
    ASSERT_EQ(mesh->vertexIdCount, 4u);
    EXPECT_EQ(mesh->vertexIds[3], 103u);

    MaterialObject* material = mesh->material;
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->header.name, "BodyMesh");
    EXPECT_EQ(material->id, 20u);
    EXPECT_EQ(material->d3dMaterial.Diffuse, d.material.diffuse);
    EXPECT_EQ(material->d3dMaterial.Specular, d.material.specular);
    EXPECT_EQ(material->d3dMaterial.Power, 12.0f);
    EXPECT_EQ(material->d3dMaterial.Ambient, (D3DCOLORVALUE{0, 0, 0, 0}));
    EXPECT_EQ(FindObjectById(model->rootFrame, 20, ID_KIND_MATERIAL), material);

    ASSERT_EQ(mesh->boneCount, 2u);
    EXPECT_EQ(mesh->boneFrames[0], body);
    EXPECT_EQ(mesh->boneFrames[1], Named(model, "Head"));
    EXPECT_EQ(mesh->boneOffsets[1], d.bones[1].offset);
}

// A texture already in the registry under its stored name is shared, not loaded again;
// an empty name leaves its slot empty and later slots keep their places.
TEST_F(ModelScene, TexturesAreSharedByName)
{
    SpriteObject* body = MakeModelTexture("body.bmp", 0);
    SpriteObject* toon = MakeModelTexture("toon.bmp", 0);
    ModelObject* first = Load(SampleModel());
    ModelObject* second = Load(SampleModel());
    for (ModelObject* model : {first, second}) {
        MaterialObject* material = FindMeshById(model->rootFrame, 10)->material;
        EXPECT_EQ(material->textures[0], body);
        EXPECT_EQ(material->textures[1], nullptr);
        EXPECT_EQ(material->textures[2], toon);
        EXPECT_EQ(material->usedTextureSlots, 3u);
        // face.bmp is nowhere to be found: the slot stays empty.
        EXPECT_EQ(FindMeshById(model->rootFrame, 11)->material->textures[0], nullptr);
    }
    EXPECT_EQ(reinterpret_cast<ObjectHeader*>(body)->refCount, 3);
    ReleaseObject(body);
    ReleaseObject(toon);
}

// A mesh may carry 128 bones; the file keeps them all and the skinning fills all 128 cache
// entries, while the shading's palette sends the world matrix and the first 63 only.
TEST_F(ModelScene, MeshOf128BonesLoadsAndTheShadingSendsTheFirst63)
{
    MdtFile file = SampleModel();
    MdtMesh& d = file.root.children[0].meshes[0];
    d.bones.resize(128);
    for (u32 i = 0; i < 128; ++i) {
        d.bones[i].frameId = i % 2 ? 3u : 2u;
        D3DXMatrixTranslation(&d.bones[i].offset, 0, static_cast<f32>(i), 0);
    }
    ModelObject* model = Load(file);
    ASSERT_NE(model, nullptr);
    MeshObject* mesh = FindMeshById(model->rootFrame, 10);
    ASSERT_EQ(mesh->boneCount, 128u);
    EXPECT_EQ(mesh->boneFrames[127], Named(model, "Head"));
    EXPECT_EQ(mesh->boneOffsets[127], d.bones[127].offset);

    SetMeshTransforms(mesh);
    D3DXMATRIX last, expected;
    GetCachedTransform(D3DTS_WORLD + 128, &last);
    D3DXMatrixMultiply(&expected, &d.bones[127].offset, &Named(model, "Head")->world);
    EXPECT_EQ(last, expected);
    D3DXMATRIX palette[SHADING_PALETTE];
    ASSERT_EQ(BuildShadingPalette(mesh, palette), 64u);
    D3DXMatrixMultiply(&expected, &d.bones[62].offset, &Named(model, "Body")->world);
    EXPECT_EQ(palette[63], expected);
}

// Slots 0..4 hold textures; a sixth name is resolved and dropped, holding nothing.
TEST_F(ModelScene, SixthTextureNameIsDropped)
{
    SpriteObject* body = MakeModelTexture("body.bmp", 0);
    SpriteObject* toon = MakeModelTexture("toon.bmp", 0);
    MdtFile file = SampleModel();
    file.root.children[0].meshes[0].textures = {"body.bmp", "", "", "", "", "toon.bmp"};
    ModelObject* model = Load(file);
    ASSERT_NE(model, nullptr);
    MaterialObject* material = FindMeshById(model->rootFrame, 10)->material;
    EXPECT_EQ(material->textures[0], body);
    for (u32 slot = 1; slot < MATERIAL_TEXTURE_SLOTS; ++slot)
        EXPECT_EQ(material->textures[slot], nullptr);
    EXPECT_EQ(material->usedTextureSlots, 1u);
    EXPECT_EQ(reinterpret_cast<ObjectHeader*>(toon)->refCount, 1) << "the dropped name kept a reference";
    ReleaseObject(body);
    ReleaseObject(toon);
}

TEST_F(ModelScene, Lights)
{
    ModelObject* model = Load(SampleModel());
    LightObject* light = Named(model, "Lamp")->light;
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->header.refCount, 1);  // the frame's
    EXPECT_EQ(light->ownerFrame, Named(model, "Lamp"));
    EXPECT_EQ(light->id, 30u);
    EXPECT_EQ(light->d3dLight.Type, 1u);
    EXPECT_EQ(light->d3dLight.Diffuse, (D3DCOLORVALUE{1, 0.5f, 0, 1}));
    EXPECT_EQ(light->d3dLight.Direction, (D3DXVECTOR3{0, -1, 0}));
    EXPECT_EQ(light->d3dLight.Range, 0.0f);
    EXPECT_EQ(light->shadowValue, 1u);
    EXPECT_EQ(light->lightSet, 2u);
    EXPECT_EQ(FindObjectById(model->rootFrame, 30, ID_KIND_LIGHT), light);
}

// Lights take the lowest free slot in the file's order: the parent's first up to version
// 14, the child's first from 15 (its record comes after the children).
TEST_F(ModelScene, LightSlotsFollowTheFileOrder)
{
    for (i32 version : {14, 15}) {
        MdtFile file;
        file.version = version;
        file.root.hasLight = true;
        file.root.light.id = 1;
        MdtFrame child;
        child.hasLight = true;
        child.light.id = 2;
        file.root.children = {child};
        ModelObject* model = Load(file);
        EXPECT_EQ(model->rootFrame->light->slot, version < 15 ? 0u : 1u) << version;
        EXPECT_EQ(model->rootFrame->children[0]->light->slot, version < 15 ? 1u : 0u) << version;
        ReleaseModel(model);
        models.clear();
    }
}

TEST_F(ModelScene, NoFreeLightSlotMeansNoLight)
{
    LightObject* taken[LIGHT_SLOTS];
    for (LightObject*& light : taken)
        ASSERT_EQ(CreateLight(&light), 1);
    ModelObject* model = Load(SampleModel());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Named(model, "Lamp")->light, nullptr);
    EXPECT_NE(FindMeshById(model->rootFrame, 11), nullptr);  // the rest of the file is read
    for (LightObject* light : taken)
        ReleaseObject(light);
}

TEST_F(ModelScene, MorphSetsAndPresets)
{
    ModelObject* model = Load(SampleModel());
    MorphControllerObject* controller = model->morphController;
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->setCount, 2);
    MeshObject* face = FindMeshById(model->rootFrame, 11);
    MorphSetObject* mouth = controller->sets[0];
    EXPECT_STREQ(mouth->header.name, "Mouth");
    EXPECT_EQ(mouth->mesh, face);
    EXPECT_EQ(mouth->ownerFrame, Named(model, "Head"));
    EXPECT_EQ(mouth->presetGroup, 1);
    EXPECT_EQ(mouth->mapCount, 3);
    // Every set vertex ID matches the mesh vertex of the same place.
    EXPECT_EQ(mouth->vertexMap[2], 2);
    ASSERT_EQ(mouth->targetCount, 2);
    EXPECT_EQ(mouth->targets[1][0].position.y, 1.5f);
    EXPECT_STREQ(mouth->targetNames[1], "Open");
    ASSERT_EQ(mouth->keyCount, 3);
    EXPECT_EQ(mouth->keys[1].time, 10.0f);
    EXPECT_EQ(mouth->keys[1].target, 1);
    EXPECT_EQ(mouth->playMode, 1);
    ASSERT_EQ(mouth->poseCount, 2);
    EXPECT_EQ(mouth->poses[1].rate, 50.0f);
    EXPECT_EQ(mouth->layerLink, -1);
    EXPECT_EQ(mouth->currentPose, 0);

    MorphSetObject* blink = controller->sets[1];
    EXPECT_EQ(blink->vertexMap[0], 2);  // ID 202 is the mesh's third vertex
    EXPECT_EQ(blink->vertexMap[1], MORPH_NO_VERTEX);
    EXPECT_EQ(blink->poseCount, 0);
    EXPECT_EQ(blink->layerLink, 0);

    ASSERT_EQ(controller->presetCounts[0], 1);
    ASSERT_EQ(controller->presetCounts[1], 2);
    EXPECT_STREQ(controller->presets[1][1].name, "Rest");
    EXPECT_EQ(controller->presets[1][0].poses[0], 1);
    ASSERT_EQ(model->poseCueCounts[1], 2);  // both name one of group 1's presets
}

TEST_F(ModelScene, MaterialTracks)
{
    ModelObject* model = Load(SampleModel());
    MaterialAnimSetObject* animation = model->materialAnimation;
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->trackCount, 2);
    MaterialTrackObject* track = animation->tracks[0];
    MaterialObject* material = FindMeshById(model->rootFrame, 10)->material;
    EXPECT_EQ(track->material, material);
    EXPECT_STREQ(track->header.name, "BodyMesh");
    EXPECT_EQ(track->layerIndex, -1);
    ASSERT_EQ(track->keyCount, 2);  // the key at 0 replaced the material's own colours
    EXPECT_EQ(track->keys[1].time, 20.0f);
    EXPECT_EQ(animation->tracks[1]->layerIndex, 0);

    // The model's update drives them: at time 10, halfway between red and blue.
    model->motions[0] = MakeMotion("Still", 10, 10, 0);
    SetModelMotion(model, 0);
    UpdateModel(model, 0.0f);
    EXPECT_FLOAT_EQ(material->d3dMaterial.Diffuse.r, 0.5f);
    EXPECT_FLOAT_EQ(material->d3dMaterial.Diffuse.b, 0.5f);
}

// Without a device no mesh can be made: the model loads with its frames, and what needs
// its meshes (morph sets, material tracks) is left out.
TEST_F(ModelScene, MeshesThatCannotBeMadeAreLeftOut)
{
    plat::Device* device = g_Device;
    g_Device = nullptr;
    ModelObject* model = Load(SampleModel());
    g_Device = device;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(FindMeshById(model->rootFrame, 10), nullptr);
    ASSERT_NE(model->morphController, nullptr);
    EXPECT_EQ(model->morphController->setCount, 0);
    EXPECT_EQ(model->materialAnimation->trackCount, 0);
    EXPECT_NE(model->motionSet, nullptr);
}

}  // namespace
