/*
 * Tests material colour tracks and the sets that drive them. A track is made from a material and
 * holds a reference to it. Keys of diffuse and specular colour are added at times, and evaluation
 * writes interpolated colours back into the material. A set gathers tracks and evaluates each one
 * at the model's time or at the time of one of the model's animation layers. The checks read the
 * track's key array, count and capacity directly, and follow reference counts to show who keeps
 * materials alive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/animation.h"
#include "scene/material.h"
#include "scene/material_animation.h"
#include "scene/model.h"
#include "tests/scene/device_fixture.h"

namespace {

using MaterialTracks = SceneDeviceTest;

// One key's colours as AddMaterialKey takes them: RGBA arrays for diffuse and specular.
struct Colours {
    f32 diffuse[4];
    f32 specular[4];
};

// Diffuse is v in all four channels; specular is v in RGB with alpha 1.
Colours Grey(f32 v) { return {{v, v, v, v}, {v, v, v, 1.0f}}; }

i32 AddKey(MaterialTrackObject* track, f32 t, const Colours& c)
{
    return AddMaterialKey(track, t, c.diffuse, c.specular);
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions that
// return void.
MaterialTrackObject* MakeTrack(MaterialObject* material)
{
    MaterialTrackObject* track;
    EXPECT_EQ(CreateMaterialTrack(&track, material), 1);
    return track;
}

TEST_F(MaterialTracks, ANewTrackStartsFromTheMaterialsColours)
{
    MaterialObject* material;
    CreateMaterial(&material);
    material->d3dMaterial.Specular = {0.5f, 0.5f, 0.5f, 1.0f};
    MaterialTrackObject* track = MakeTrack(material);
    // The first key, at time 0, is copied from the material: diffuse white as created, specular
    // the 0.5 set just above.
    EXPECT_EQ(track->keyCount, 1);
    EXPECT_EQ(track->keyCapacity, 32);
    EXPECT_EQ(track->layerIndex, -1);
    EXPECT_EQ(track->duration, 0.0f);
    EXPECT_EQ(track->keys[0].time, 0.0f);
    EXPECT_EQ(track->keys[0].diffuse[0], 1.0f);
    EXPECT_EQ(track->keys[0].specular[0], 0.5f);
    // The track holds a reference of its own and gives it back at its release.
    EXPECT_EQ(material->header.refCount, 2);
    ReleaseObject(track);
    EXPECT_EQ(material->header.refCount, 1);
    ReleaseObject(material);
}

TEST_F(MaterialTracks, ATrackOutlivesTheMeshesThatHeldItsMaterial)
{
    MaterialObject* material;
    CreateMaterial(&material);
    MaterialTrackObject* track = MakeTrack(material);
    ReleaseObject(material);  // the last holder besides the track
    // The first key is the material's white, so halfway to this black key at 10, the time of 5
    // gives diffuse 0.5.
    AddKey(track, 10.0f, Grey(0.0f));
    EvaluateMaterialTrack(track, 5.0f);
    EXPECT_FLOAT_EQ(track->material->d3dMaterial.Diffuse.r, 0.5f);
    ReleaseObject(track);
}

TEST_F(MaterialTracks, UnknownMaterialsMakeNoTrack)
{
    // A non-null sentinel, so the check shows that a refused create writes nullptr.
    MaterialTrackObject* track = reinterpret_cast<MaterialTrackObject*>(1);
    EXPECT_EQ(CreateMaterialTrack(&track, nullptr), 0);
    EXPECT_EQ(track, nullptr);
}

TEST_F(MaterialTracks, KeysReplaceAtEqualTimesAndOtherwiseAppend)
{
    MaterialObject* material;
    CreateMaterial(&material);
    MaterialTrackObject* track = MakeTrack(material);
    // Time 0 matches the existing key, so it is replaced and the count stays 1.
    EXPECT_EQ(AddKey(track, 0.0f, Grey(0.3f)), 1);
    EXPECT_EQ(track->keyCount, 1);
    EXPECT_EQ(track->keys[0].diffuse[0], 0.3f);

    // Appended as given: the key at 1 lands after the key at 2, and the duration follows it.
    AddKey(track, 2.0f, Grey(0.2f));
    AddKey(track, 1.0f, Grey(0.1f));
    EXPECT_EQ(track->keyCount, 3);
    EXPECT_EQ(track->keys[2].time, 1.0f);
    EXPECT_EQ(track->duration, 1.0f);

    // A NaN or infinite time is refused with 0, and nothing is added.
    EXPECT_EQ(AddKey(track, std::numeric_limits<f32>::quiet_NaN(), Grey(0.9f)), 0);
    EXPECT_EQ(AddKey(track, std::numeric_limits<f32>::infinity(), Grey(0.9f)), 0);
    EXPECT_EQ(track->keyCount, 3);

    // The array grows when count + 1 reaches its capacity.
    for (int i = 3; i < 31; ++i)
        AddKey(track, 10.0f + i, Grey(0.0f));
    EXPECT_EQ(track->keyCount, 31);
    EXPECT_EQ(track->keyCapacity, 32);
    // At count 31 the next add sees 31 + 1 = 32, equal to the capacity, and the array doubles to
    // 64. The key at index 2 is checked afterwards to show that the existing keys survive the
    // move.
    AddKey(track, 100.0f, Grey(0.0f));
    EXPECT_EQ(track->keyCapacity, 64);
    EXPECT_EQ(track->keys[2].time, 1.0f);
    ReleaseObject(track);
    ReleaseObject(material);
}

TEST_F(MaterialTracks, EvaluationInterpolatesAndHoldsBothEnds)
{
    MaterialObject* material;
    CreateMaterial(&material);
    MaterialTrackObject* track = MakeTrack(material);
    // Replaces the material-based first key with black, so the track runs 0 at time 0, 1 at 10,
    // then the mixed key at 20.
    AddKey(track, 0.0f, Grey(0.0f));
    AddKey(track, 10.0f, Grey(1.0f));
    AddKey(track, 20.0f, {{0.0f, 1.0f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.0f, 1.0f}});

    constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
    struct Case {
        f32 t;
        f32 diffuseR, diffuseA, specularR;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},  {2.5f, 0.25f, 0.25f, 0.25f}, {10.0f, 1.0f, 1.0f, 1.0f}, {15.0f, 0.5f, 0.75f, 1.0f},
        {20.0f, 0.0f, 0.5f, 1.0f}, {50.0f, 0.0f, 0.5f, 1.0f},   {-5.0f, 0.0f, 0.0f, 0.0f}, {kNaN, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Set to 9 before each case so each check shows a value written by this evaluation, not
        // one left over from the last.
        material->d3dMaterial.Diffuse = {9, 9, 9, 9};
        EvaluateMaterialTrack(track, c.t);
        const D3DMATERIAL9& m = material->d3dMaterial;
        EXPECT_FLOAT_EQ(m.Diffuse.r, c.diffuseR) << c.t;
        EXPECT_FLOAT_EQ(m.Diffuse.a, c.diffuseA) << c.t;
        EXPECT_FLOAT_EQ(m.Specular.r, c.specularR) << c.t;
    }

    i32 before, after;
    // A time that hits a key exactly returns 1 and gives that key's index.
    EXPECT_EQ(FindMaterialKeys(track, 10.0f, &before, &after), 1);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(FindMaterialKeys(track, 12.0f, &before, &after), 0);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 2);
    // Past the last key, after is -1.
    EXPECT_EQ(FindMaterialKeys(track, 25.0f, &before, &after), 0);
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, -1);
    ReleaseObject(track);
    ReleaseObject(material);
}

// Each track follows the model's time or, with a layer index inside the model's layers,
// the time of that layer's set.
TEST_F(MaterialTracks, TheSetEvaluatesEachTrackAtItsOwnTime)
{
    MaterialObject* material[4];
    MaterialAnimSetObject* set;
    ASSERT_EQ(CreateMaterialAnimSet(&set), 1);
    // Each track maps keys 0 to 1 over time 0 to 100. So the model time of 20 reads 0.2, and the
    // layer set's time of 80 reads 0.8.
    const i32 layerIndex[4] = {-1, 0, 1, 5};
    for (int i = 0; i < 4; ++i) {
        CreateMaterial(&material[i]);
        MaterialTrackObject* track = MakeTrack(material[i]);
        AddKey(track, 0.0f, Grey(0.0f));
        AddKey(track, 100.0f, Grey(1.0f));
        track->layerIndex = layerIndex[i];
        AddMaterialTrack(set, track);
        // The set now holds the track, so the local reference can go.
        ReleaseObject(track);
    }
    // A null track is ignored, and the count stays 4.
    AddMaterialTrack(set, nullptr);
    EXPECT_EQ(set->trackCount, 4);

    AnimSetObject* layerSet;
    CreateAnimationSet(&layerSet, 0);
    layerSet->time = 80.0f;
    AnimLayer withSet{};
    withSet.set = layerSet;
    AnimLayer withoutSet{};
    AnimLayer* layers[2] = {&withSet, &withoutSet};
    // A stack model holding only the fields evaluation reads; it is never released as an object.
    ModelObject model{};
    model.materialAnimation = set;
    model.layers = layers;
    model.layerCount = 2;

    EvaluateMaterialAnimSet(&model, 20.0f);
    EXPECT_FLOAT_EQ(material[0]->d3dMaterial.Diffuse.r, 0.2f);
    EXPECT_FLOAT_EQ(material[1]->d3dMaterial.Diffuse.r, 0.8f);
    EXPECT_FLOAT_EQ(material[2]->d3dMaterial.Diffuse.r, 0.2f);  // a layer without a set
    EXPECT_FLOAT_EQ(material[3]->d3dMaterial.Diffuse.r, 0.2f);  // beyond the layer count

    model.materialAnimation = nullptr;
    // With no set on the model nothing is evaluated, so material 0 keeps 0.2 instead of moving to
    // 0.6.
    EvaluateMaterialAnimSet(&model, 60.0f);
    EXPECT_FLOAT_EQ(material[0]->d3dMaterial.Diffuse.r, 0.2f);
    EvaluateMaterialAnimSet(nullptr, 60.0f);

    // Releasing the set drops its tracks, and they give back their material references, which
    // leaves each material at a count of 1 before the release below.
    ReleaseObject(set);
    for (MaterialObject* m : material)
        EXPECT_EQ(ReleaseObject(m), 0u);
    ReleaseObject(layerSet);
}

}  // namespace
