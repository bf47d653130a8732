/*
 * Tests material objects: their defaults when created, how ApplyMaterial picks blend states and
 * the diffuse alpha it hands to the device, and how texture slots take references and track the
 * highest slot in use. The test reads render states and the device material back through g_Device
 * and the fixture's RenderState helper. Textures come from the fixture's MakeModelTexture, whose
 * second argument says whether the texture has alpha.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/gfx/device.h"
#include "scene/material.h"
#include "tests/scene/device_fixture.h"

namespace {

using Materials = SceneDeviceTest;

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions that
// return void.
MaterialObject* MakeMaterial(f32 alpha = 1.0f)
{
    MaterialObject* material;
    EXPECT_EQ(CreateMaterial(&material), 1);
    material->d3dMaterial.Diffuse.a = alpha;
    return material;
}

TEST_F(Materials, AFreshMaterialIsWhiteOpaqueAndUntextured)
{
    MaterialObject* material = MakeMaterial();
    EXPECT_EQ(material->header.type, u32{OBJ_MATERIAL});
    EXPECT_EQ(material->d3dMaterial.Diffuse.r, 1.0f);
    EXPECT_EQ(material->d3dMaterial.Diffuse.a, 1.0f);
    EXPECT_EQ(material->d3dMaterial.Specular.r, 0.0f);
    EXPECT_EQ(material->d3dMaterial.Power, 0.0f);
    EXPECT_EQ(material->usedTextureSlots, 0u);
    EXPECT_EQ(IsMaterialTransparent(material), 0);
    ReleaseObject(material);
}

// ApplyMaterial: the blend states and the alpha handed to the device by diffuse alpha.
TEST_F(Materials, ApplyChoosesTheBlendByDiffuseAlpha)
{
    constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
    struct Case {
        f32 alpha;
        u32 baseHasAlpha;  // 2: no base texture
        i32 transparent;
        u32 enable, source, dest;
        f32 deviceAlpha;
    } cases[] = {
        {1.0f, 2, 0, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1.0f},
        {1.00005f, 2, 0, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1.0f},
        {0.5f, 2, 1, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0.5f},
        {0.0001f, 2, 1, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0.0001f},
        {1.5f, 2, 1, 1, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0.5f},
        {3.0f, 2, 1, 1, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 1.0f},
        {-0.5f, 2, 1, 1, D3DBLEND_ZERO, D3DBLEND_ONE, 0.0f},
        {0.0f, 2, 1, 1, D3DBLEND_ZERO, D3DBLEND_ONE, 0.0f},
        {-1.5f, 2, 1, 1, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 1.0f},
        {1.0f, 1, 1, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1.0f},  // base texture with alpha
        {1.0f, 0, 0, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1.0f},  // base texture without
        {kNaN, 2, 0, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1.0f},  // NaN counts as 1
        {kNaN, 1, 1, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << ", base " << c.baseHasAlpha);
        MaterialObject* material = MakeMaterial(c.alpha);
        // A channel besides alpha, checked on the device to show that only alpha is changed in the
        // copy that is applied.
        material->d3dMaterial.Diffuse.g = 0.25f;
        if (c.baseHasAlpha != 2) {
            SpriteObject* texture = MakeModelTexture("base.tga", c.baseHasAlpha);
            SetMaterialTexture(material, 0, texture);
            ReleaseObject(texture);
        }
        // Cleared first, so the check below shows that ApplyMaterial itself turns specular on.
        g_Device->SetRenderState(D3DRS_SPECULARENABLE, 0);
        EXPECT_EQ(IsMaterialTransparent(material), c.transparent);
        ApplyMaterial(material);
        EXPECT_EQ(RenderState(D3DRS_SPECULARENABLE), 1u);
        EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), c.enable);
        EXPECT_EQ(RenderState(D3DRS_SRCBLEND), c.source);
        EXPECT_EQ(RenderState(D3DRS_DESTBLEND), c.dest);
        D3DMATERIAL9 onDevice{};
        g_Device->GetMaterial(&onDevice);
        EXPECT_FLOAT_EQ(onDevice.Diffuse.a, c.deviceAlpha);
        EXPECT_EQ(onDevice.Diffuse.g, 0.25f);
        // The stored material keeps its own alpha.
        EXPECT_EQ(std::isnan(material->d3dMaterial.Diffuse.a), std::isnan(c.alpha));
        ReleaseObject(material);
    }
}

TEST_F(Materials, TextureSlotsCountTheHighestUsedAndHoldReferences)
{
    MaterialObject* material = MakeMaterial();
    SpriteObject* a = MakeModelTexture("a.bmp", 0);
    SpriteObject* b = MakeModelTexture("b.bmp", 0);
    SetMaterialTexture(material, 0, a);
    SetMaterialTexture(material, 1, b);
    EXPECT_EQ(material->usedTextureSlots, 2u);
    SetMaterialTexture(material, 3, a);
    // The count is the highest used slot plus one: slots 0, 1 and 3 give 4.
    EXPECT_EQ(material->usedTextureSlots, 4u);
    // One reference from creation plus one for each of slots 0 and 3.
    EXPECT_EQ(reinterpret_cast<ObjectHeader*>(a)->refCount, 3);

    SetMaterialTexture(material, 5, b);  // no such slot
    // b keeps the 2 from creation and slot 1.
    EXPECT_EQ(reinterpret_cast<ObjectHeader*>(b)->refCount, 2);
    ClearMaterialTexture(material, 3);
    // Clearing slot 3 leaves slot 1 as the highest in use, so the count drops to 2.
    EXPECT_EQ(material->usedTextureSlots, 2u);
    ClearMaterialTexture(material, 0);
    // Slot 1 is still used, so clearing slot 0 leaves the count at 2.
    EXPECT_EQ(material->usedTextureSlots, 2u);

    // Setting the texture a slot already holds never frees it.
    ReleaseObject(b);
    // The slot's reference is now the only one on b, so a release of the old texture before taking
    // the new one would free it here.
    SetMaterialTexture(material, 1, b);
    EXPECT_EQ(material->textures[1], b);
    EXPECT_EQ(reinterpret_cast<ObjectHeader*>(b)->refCount, 1);

    EXPECT_EQ(reinterpret_cast<ObjectHeader*>(a)->refCount, 1);
    ReleaseObject(a);
    ReleaseObject(material);  // gives back b
    EXPECT_EQ(FindObjectByName("b.bmp", OBJ_SPRITE), nullptr);
}

}  // namespace
