/*
 * Exercises the light table through its public calls: lights take slots in a 32-bit mask, get a
 * name from their slot, push a packed colour into g_LightColor when committed, are placed from a
 * position and direction, can be marked excluded, and are freed when their last reference goes.
 * The tests read the globals g_LightSlotMask, g_LightExcludeMask and g_LightColor directly. Each
 * test expects its first light to land in slot 0, so it relies on starting with an empty table and
 * releases every light it makes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "scene/frame.h"
#include "scene/light.h"
#include "tests/scene/device_fixture.h"

namespace {

using Lights = SceneDeviceTest;

// Builds a zeroed D3DLIGHT9 of the given type and diffuse colour, pointing along +z; every other
// field, including range and specular, stays zero.
D3DLIGHT9 LightOfType(u32 type, D3DCOLORVALUE diffuse = {0, 0, 0, 0})
{
    D3DLIGHT9 data{};
    data.Type = type;
    data.Diffuse = diffuse;
    data.Direction = {0.0f, 0.0f, 1.0f};
    return data;
}

TEST_F(Lights, SlotsAreTakenLowestFirstAndNamedBySlot)
{
    LightObject* first;
    LightObject* second;
    // CreateLight returns 1 on success and fills the pointer.
    ASSERT_EQ(CreateLight(&first), 1);
    ASSERT_EQ(CreateLight(&second), 1);
    EXPECT_EQ(first->slot, 0u);
    EXPECT_STREQ(first->header.name, "Light(000)");
    EXPECT_EQ(second->slot, 1u);
    EXPECT_STREQ(second->header.name, "Light(001)");
    // Bits 0 and 1 set, one per taken slot.
    EXPECT_EQ(g_LightSlotMask, 0x3u);
    EXPECT_EQ(GetLightByIndex(1), second);

    // A fresh light: white diffuse and specular, looking along +z, type 0.
    EXPECT_EQ(first->d3dLight.Type, 0u);
    EXPECT_EQ(first->d3dLight.Diffuse.r, 1.0f);
    EXPECT_EQ(first->d3dLight.Specular.a, 1.0f);
    EXPECT_EQ(first->d3dLight.Ambient.r, 0.0f);
    EXPECT_EQ(first->d3dLight.Direction.z, 1.0f);

    // found is released apart from second, and second is released again afterwards, so the lookup
    // is expected to hand back a reference of its own.
    LightObject* found = FindObject<LightObject>("Light(001)", OBJ_LIGHT);
    EXPECT_EQ(found, second);
    ReleaseObject(found);
    ReleaseObject(first);
    ReleaseObject(second);
}

TEST_F(Lights, AFullTableRefusesAndAFreedSlotIsReused)
{
    // All 32 bits of the mask end up set, so this fills every slot.
    std::vector<LightObject*> lights(LIGHT_SLOTS);
    for (LightObject*& light : lights)
        ASSERT_EQ(CreateLight(&light), 1);
    EXPECT_EQ(g_LightSlotMask, 0xFFFFFFFFu);

    // A non-null sentinel, so the check below shows that a refused create writes nullptr rather
    // than leaving the pointer alone.
    LightObject* extra = reinterpret_cast<LightObject*>(1);
    EXPECT_EQ(CreateLight(&extra), -1);
    EXPECT_EQ(extra, nullptr);
    EXPECT_EQ(g_LightSlotMask, 0xFFFFFFFFu);

    // The returned count of 0 means the light was freed and slot 7 is empty again.
    EXPECT_EQ(ReleaseObject(lights[7]), 0u);
    EXPECT_EQ(GetLightByIndex(7), nullptr);
    // A freed slot stays excluded until a light placed into it clears its bit.
    EXPECT_EQ(g_LightExcludeMask, 1u << 7);
    // The lowest free slot is 7, the one just emptied.
    ASSERT_EQ(CreateLight(&lights[7]), 1);
    EXPECT_EQ(lights[7]->slot, 7u);
    EXPECT_EQ(g_LightExcludeMask, 1u << 7);
    SetLightFromFrame(lights[7], {0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(g_LightExcludeMask, 0u);

    // This also releases the new light now held in lights[7].
    for (LightObject* light : lights)
        ReleaseObject(light);
}

TEST_F(Lights, ReleaseCountsDownBeforeFreeing)
{
    LightObject* light;
    ASSERT_EQ(CreateLight(&light), 1);
    // The count goes to 2, so the first release below only counts down and the slot stays filled.
    AddRefObject(light);
    EXPECT_EQ(ReleaseObject(light), 1u);
    EXPECT_EQ(GetLightByIndex(0), light);
    EXPECT_EQ(ReleaseObject(light), 0u);
    // Only the last release frees the slot and removes the name from lookup.
    EXPECT_EQ(g_LightSlotMask, 0u);
    EXPECT_EQ(FindObjectByName("Light(000)", OBJ_LIGHT), nullptr);
}

// g_LightColor: each diffuse channel x 255, truncated and wrapped to a byte; only
// non-directional lights write it.
TEST_F(Lights, CommitSetsTheColourOfNonDirectionalLights)
{
    // Cases run in order on one light, so the directional case checks that the colour left by the
    // point case before it is untouched.
    constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
    struct Case {
        u32 type;
        D3DCOLORVALUE diffuse;
        i32 result;
        u32 colour;
    } cases[] = {
        {D3DLIGHT_POINT, {1.0f, 0.5f, 0.0f, 1.0f}, 0, 0x00FF7F00},
        {D3DLIGHT_DIRECTIONAL, {0.2f, 0.2f, 0.2f, 1.0f}, 1, 0x00FF7F00},  // unchanged
        {D3DLIGHT_SPOT, {0.1f, 0.2f, 0.3f, 1.0f}, 0, 0x0019334C},
        {D3DLIGHT_POINT, {2.0f, -0.5f, 1.5f, 1.0f}, 0, 0x00FE817E},  // 510, -127, 382
        {D3DLIGHT_POINT, {kNaN, 1e30f, 1.0f, 1.0f}, 0, 0x000000FF},  // unrepresentable: 0
    };
    LightObject* light;
    ASSERT_EQ(CreateLight(&light), 1);
    for (const Case& c : cases) {
        // The whole struct is overwritten for each case, so only type and diffuse differ between
        // rounds.
        D3DLIGHT9 data = LightOfType(c.type, c.diffuse);
        light->d3dLight = data;
        EXPECT_EQ(CommitLight(light), c.result);
        EXPECT_EQ(g_LightColor, c.colour) << "type " << c.type;
    }
    // A null light is refused with -1.
    EXPECT_EQ(CommitLight(nullptr), -1);
    ReleaseObject(light);
}

TEST_F(Lights, SetLightDataCopiesAndCommits)
{
    LightObject* light;
    ASSERT_EQ(CreateLight(&light), 1);
    D3DLIGHT9 data = LightOfType(D3DLIGHT_POINT, {0.0f, 0.0f, 1.0f, 1.0f});
    data.Range = 40.0f;
    // Blue 1.0 packs to 0x000000FF, which shows the copy was also committed.
    SetLightData(light, &data);
    EXPECT_EQ(light->d3dLight.Range, 40.0f);
    EXPECT_EQ(g_LightColor, 0x000000FFu);
    // A null source leaves the stored data as it was.
    SetLightData(light, nullptr);
    EXPECT_EQ(light->d3dLight.Range, 40.0f);

    D3DLIGHT9 copy{};
    // Slot 0 holds this light, so the getter returns 1 and copies its data out.
    EXPECT_EQ(GetLightData(0, &copy), 1);
    EXPECT_EQ(copy.Range, 40.0f);
    ReleaseObject(light);
}

TEST_F(Lights, PlacingNormalisesTheDirectionWithoutEverGivingNaN)
{
    LightObject* light;
    ASSERT_EQ(CreateLight(&light), 1);
    // Excluded first, so the placement below can be seen to clear the bit.
    SetLightExcluded(light, 1);
    // The direction (0, 0, 2) is scaled to unit length, giving z = 1. The position is copied
    // unchanged.
    SetLightFromFrame(light, {1, 2, 3}, {0, 0, 2});
    EXPECT_EQ(light->d3dLight.Direction.z, 1.0f);
    EXPECT_EQ(light->d3dLight.Position.y, 2.0f);
    EXPECT_EQ(g_LightExcludeMask, 0u);

    // A zero-length vector and an infinite one cannot be normalised; the only demand is that no
    // component comes out NaN or infinite.
    for (D3DXVECTOR3 degenerate : {D3DXVECTOR3{0, 0, 0}, D3DXVECTOR3{std::numeric_limits<f32>::infinity(), 0, 0}}) {
        SetLightFromFrame(light, {0, 0, 0}, degenerate);
        const D3DXVECTOR3& d = light->d3dLight.Direction;
        EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
    }
    ReleaseObject(light);
}

TEST_F(Lights, ExcludeTakesOneForSetAndAnythingElseForClear)
{
    LightObject* light;
    ASSERT_EQ(CreateLight(&light), 1);
    struct Case {
        i32 exclude;
        u32 mask;
    } cases[] = {{1, 0x1}, {0, 0x0}, {1, 0x1}, {2, 0x0}, {-1, 0x0}};
    for (const Case& c : cases) {
        SetLightExcluded(light, c.exclude);
        EXPECT_EQ(g_LightExcludeMask, c.mask) << c.exclude;
    }
    // Nothing while the light's slot is not marked taken.
    g_LightSlotMask = 0;
    SetLightExcluded(light, 1);
    EXPECT_EQ(g_LightExcludeMask, 0u);
    // The slot bit is restored so the table matches the live light again before it is released.
    g_LightSlotMask = 1;
    ReleaseObject(light);
}

TEST_F(Lights, GettersRefuseSlotsOutsideTheTableAndFreeSlots)
{
    LightObject* light;
    ASSERT_EQ(CreateLight(&light), 1);
    D3DLIGHT9 data;
    // A non-null sentinel, so the success case below shows the getter writes nullptr for a light
    // that no frame holds.
    FrameObject* owner = reinterpret_cast<FrameObject*>(1);
    // Only slot 0 is taken. -1, 32 and 1000 lie outside the table, and 1 and 31 lie inside it but
    // are free.
    for (i32 slot : {-1, 1, 31, 32, 1000}) {
        EXPECT_EQ(GetLightData(slot, &data), -1) << slot;
        EXPECT_EQ(GetLightByIndex(slot), nullptr) << slot;
        EXPECT_EQ(GetLightOwnerFrame(slot, &owner), -1) << slot;
    }
    EXPECT_EQ(GetLightOwnerFrame(0, &owner), 1);
    EXPECT_EQ(owner, nullptr);
    ReleaseObject(light);
}

TEST_F(Lights, TheFrameRecordsItselfAsOwnerAndHoldsTheOnlyReference)
{
    // The start-up light: made, given its data, hung on the light frame and let go.
    LightObject* light;
    ASSERT_EQ(CreateLight(&light), 1);
    D3DLIGHT9 data = LightOfType(D3DLIGHT_DIRECTIONAL);
    SetLightData(light, &data);
    // The frame takes its own reference, so after the release below the light lives on with a
    // count of 1.
    SetFrameLight(g_LightFrame, light);
    ReleaseObject(light);

    FrameObject* owner = nullptr;
    EXPECT_EQ(GetLightOwnerFrame(0, &owner), 1);
    EXPECT_EQ(owner, g_LightFrame);
    EXPECT_EQ(light->header.refCount, 1);
    EXPECT_EQ(light->d3dLight.Diffuse.r, 0.0f);  // black until something sets it

    // Dropping the frame's light releases that last reference, which frees slot 0.
    ClearFrameLight(g_LightFrame);
    EXPECT_EQ(GetLightByIndex(0), nullptr);
    EXPECT_EQ(g_LightSlotMask, 0u);
}

}  // namespace
