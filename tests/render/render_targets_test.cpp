/*
 * Tests CreateRenderTargets, ReleaseRenderTargets and the effect loader on the recording device.
 * Each test chooses which effect files sit in a temp Ef folder and sets the four system switches,
 * then loads the effects and creates the target set; which targets exist, and their sizes and
 * formats, depend on both. The recorder's FailCall refuses chosen CreateTexture calls to reach the
 * fallback paths, and its call log shows clears and requested sizes. The fixture restores
 * g_SystemBlock and releases targets and effects, so neither settings nor device objects carry
 * over between tests.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/graphics.h"
#include "core/settings.h"
#include "platform/fx/effect.h"
#include "render/effects.h"
#include "render/render_targets.h"
#include "tests/core/temp_folder.h"
#include "tests/render/render_fixture.h"
#include "tools/pack/pack_writer.h"
#include "tools/pack/scramble.h"

namespace {

// The text of the effect file Ef\\EF0n.ef as the data builder ships it.
std::string EffectText(int n)
{
    // Read in binary so the loader receives the file byte for byte, line endings included.
    std::ifstream in(std::string(ALDERVALE_SOURCE_DIR) + "/data/Ef/EF0" + std::to_string(n) + ".ef", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<plat::Unknown*> AllTargets()
{
    // Lists every target global, null or not, so tests can count those made or check that all were
    // cleared.
    std::vector<plat::Unknown*> all{
        g_WhiteTexture,        g_DefaultStage2Texture, g_ShadowMapTexture,   g_ShadowMapSurface,
        g_ShadowDepthSurface,  g_ScreenWorkTexture1,   g_ScreenWorkSurface1, g_ScreenWorkTexture2,
        g_ScreenWorkSurface2,  g_HdrSourceTexture,     g_HdrSourceSurface,   g_HdrDownScaleTexture,
        g_HdrDownScaleSurface, g_HdrBloomTexture,      g_HdrBloomSurface,    g_BackBufferCopySurface,
        g_FilterSourceTexture, g_CrossFadeTexture,     g_DofMaskTexture,     g_DofMaskSurface,
        g_DofSharpTexture,     g_DofSharpSurface};
    for (int i = 0; i < STAR_TARGETS; ++i) {
        all.push_back(g_StarTextures[i]);
        all.push_back(g_StarSurfaces[i]);
    }
    return all;
}

D3DSURFACE_DESC Desc(plat::Texture* texture)
{
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    return desc;
}

class RenderTargetsTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Saved before the switches change, so TearDown can put the settings back.
        savedSettings_ = g_SystemBlock;
        SetSwitches(1, 1, 1, 1);
    }
    void TearDown() override
    {
        ReleaseRenderTargets();
        ReleaseEffects();
        g_SystemBlock = savedSettings_;
        RenderTest::TearDown();
    }

    void SetSwitches(u32 selfShadow, u32 hdr, u32 softFilter, u32 depthOfField)
    {
        g_SystemBlock.selfShadow = selfShadow;
        g_SystemBlock.hdrOn = hdr;
        g_SystemBlock.softFilterOn = softFilter;
        g_SystemBlock.depthOfFieldOn = depthOfField;
    }
    // Loads the effects again from a folder holding the toon effects and, as asked, the
    // shadow and post effects.
    void SetEffects(bool shadow, bool post)
    {
        ReleaseEffects();
        // The old Ef folder is removed, so an effect written for an earlier case cannot load in a
        // later one.
        std::filesystem::remove_all(folder.Linux("Ef"));
        // Files 1, 2 and 5 are always written; only the shadow effect (3) and the post effect (4)
        // vary.
        for (int n : {1, 2, 5})
            PutEffect(n);
        if (shadow)
            PutEffect(3);
        if (post)
            PutEffect(4);
        LoadEffects();
        // Confirms the load matched the files, so each test's later expectations rest on the
        // effects it asked for.
        ASSERT_EQ(g_ShadowEffect != nullptr, shadow);
        ASSERT_EQ(g_PostEffect != nullptr, post);
    }

    void PutEffect(int n) { folder.Put("Ef/EF0" + std::to_string(n) + ".ef", EffectText(n)); }

    TempFolder folder;

private:
    SystemBlock savedSettings_{};
};

TEST_F(RenderTargetsTest, WithoutEffectsOnlyTheDefaultsAndTheAlwaysTargetsExist)
{
    SetEffects(false, false);
    CreateRenderTargets();
    ASSERT_NE(g_WhiteTexture, nullptr);
    ASSERT_NE(g_DefaultStage2Texture, nullptr);
    EXPECT_EQ(Desc(g_WhiteTexture).Width, 32u);
    EXPECT_EQ(Desc(g_WhiteTexture).Pool, static_cast<u32>(D3DPOOL_MANAGED));
    EXPECT_EQ(Desc(g_WhiteTexture).Format, static_cast<u32>(D3DFMT_X8R8G8B8));
    EXPECT_EQ(Pixels(g_WhiteTexture), std::vector<u32>(32 * 32, 0xFFFFFFFF));
    EXPECT_EQ(Pixels(g_DefaultStage2Texture), std::vector<u32>(32 * 32, 0x008080FF));

    ASSERT_NE(g_BackBufferCopySurface, nullptr);
    D3DSURFACE_DESC copy;
    g_BackBufferCopySurface->GetDesc(&copy);
    EXPECT_EQ(copy.Width, 800u);
    EXPECT_EQ(copy.Height, 600u);
    EXPECT_EQ(copy.Format, g_PresentParams.BackBufferFormat);
    for (plat::Texture* t : {g_FilterSourceTexture, g_CrossFadeTexture}) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(Desc(t).Width, 800u);
        EXPECT_EQ(Desc(t).Pool, static_cast<u32>(D3DPOOL_DEFAULT));
        EXPECT_EQ(Desc(t).Usage, static_cast<u32>(D3DUSAGE_RENDERTARGET));
    }
    int present = 0;
    for (plat::Unknown* u : AllTargets())
        present += u != nullptr;
    // Five targets: the two defaults, the back-buffer copy, the filter source and the cross-fade
    // texture.
    EXPECT_EQ(present, 5);
    // The shadow size keeps its starting 4096 even though no shadow map is made.
    EXPECT_EQ(g_ShadowMapWidth, 4096);
    EXPECT_EQ(g_ShadowMapHeight, 4096);
}

TEST_F(RenderTargetsTest, GlowChainSizesFollowTheBackBuffer)
{
    struct Case {
        u32 width, height;
        i32 workWidth, workHeight;
        u32 smallWidth, smallHeight;  // down-scale and bloom
        u32 starWidth, starHeight;
    };
    // In each row the work size is the back buffer rounded down to a multiple of 4 (1366 → 1364,
    // 483 → 480). The star size is the work size divided by 20 and truncated (1364 / 20 → 68, 768
    // / 20 → 38). Down-scale and bloom are two more than the star size (70 x 40).
    for (const Case& c : {Case{1024, 768, 1024, 768, 53, 40, 51, 38}, Case{1366, 768, 1364, 768, 70, 40, 68, 38},
                          Case{641, 483, 640, 480, 34, 26, 32, 24}}) {
        SCOPED_TRACE(c.width);
        UseDevice(c.width, c.height);
        SetEffects(false, true);
        CreateRenderTargets();
        EXPECT_EQ(g_HdrWorkWidth, c.workWidth);
        EXPECT_EQ(g_HdrWorkHeight, c.workHeight);
        for (plat::Texture* t : {g_ScreenWorkTexture1, g_ScreenWorkTexture2, g_HdrSourceTexture}) {
            ASSERT_NE(t, nullptr);
            // The work and glow-source textures keep the full back-buffer size, 1366 rather than
            // 1364.
            EXPECT_EQ(Desc(t).Width, c.width);
            EXPECT_EQ(Desc(t).Height, c.height);
        }
        EXPECT_EQ(Desc(g_ScreenWorkTexture1).Format, static_cast<u32>(D3DFMT_A8R8G8B8));
        EXPECT_EQ(Desc(g_HdrSourceTexture).Format, g_PresentParams.BackBufferFormat);
        for (plat::Texture* t : {g_HdrDownScaleTexture, g_HdrBloomTexture}) {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(Desc(t).Width, c.smallWidth);
            EXPECT_EQ(Desc(t).Height, c.smallHeight);
            EXPECT_EQ(Desc(t).Format, static_cast<u32>(D3DFMT_X8R8G8B8));
        }
        for (int i = 0; i < STAR_TARGETS; ++i) {
            ASSERT_NE(g_StarTextures[i], nullptr);
            ASSERT_NE(g_StarSurfaces[i], nullptr);
            EXPECT_EQ(Desc(g_StarTextures[i]).Width, c.starWidth);
            EXPECT_EQ(Desc(g_StarTextures[i]).Height, c.starHeight);
        }
        for (plat::Texture* t : {g_DofMaskTexture, g_DofSharpTexture}) {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(Desc(t).Width, c.width);
            EXPECT_EQ(Desc(t).Format, static_cast<u32>(D3DFMT_X8R8G8B8));
        }
        // Released at the end of each row, before UseDevice replaces the device for the next one.
        ReleaseRenderTargets();
    }
}

TEST_F(RenderTargetsTest, EveryTargetWithASurfaceStartsClear)
{
    SetEffects(true, true);
    // The log is emptied so that only the ColorFill calls of this one creation are counted.
    recorder->ClearLog();
    CreateRenderTargets();
    size_t clears = 0;
    for (const plat::RecordedCall& c : CallsNamed("ColorFill"))
        clears += c.args[2] == 0;
    // Shadow map, the two work targets, glow source, down-scale, bloom, six stars, two depth-of-field.
    EXPECT_EQ(clears, 14u);
    ASSERT_NE(g_ShadowMapTexture, nullptr);
    EXPECT_EQ(Desc(g_ShadowMapTexture).Width, 4096u);
    EXPECT_EQ(Desc(g_ShadowMapTexture).Format, static_cast<u32>(D3DFMT_A8R8G8B8));
    ASSERT_NE(g_ShadowDepthSurface, nullptr);
    D3DSURFACE_DESC depth;
    g_ShadowDepthSurface->GetDesc(&depth);
    EXPECT_EQ(depth.Format, static_cast<u32>(D3DFMT_D16));
    EXPECT_EQ(depth.Width, 4096u);
    EXPECT_EQ(depth.MultiSampleType, 0u);
}

TEST_F(RenderTargetsTest, TheSwitchesAndTheLoadedEffectsChooseTheSet)
{
    struct Case {
        const char* name;
        bool shadowEffect, postEffect;
        u32 selfShadow, hdr, softFilter, depthOfField;
        bool shadow, glow, dof;
    };
    // Shadow targets need selfShadow at exactly 1 plus a shadow effect, and glow needs hdr at 1
    // plus the post effect. The depth-of-field pair appears when soft filter or depth of field is
    // 1 and the post effect is loaded, as the 2-valued row and the two "alone" rows show.
    const Case cases[] = {
        {"all on", true, true, 1, 1, 1, 1, true, true, true},
        {"self shadow off", true, true, 0, 1, 1, 1, false, true, true},
        {"a switch is on only at 1", true, true, 2, 2, 2, 2, false, false, false},
        {"soft filter alone", true, true, 1, 0, 1, 0, true, false, true},
        {"depth of field alone", true, true, 1, 0, 0, 1, true, false, true},
        {"no shadow effect", false, true, 1, 1, 1, 1, false, true, true},
        {"no post effect", true, false, 1, 1, 1, 1, true, false, false},
    };
    // A device that takes textures up to 1024: the shadow map settles there.
    plat::RecordingOptions options;
    options.maxTextureSize = 1024;
    UseDevice(800, 600, options);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetEffects(c.shadowEffect, c.postEffect);
        SetSwitches(c.selfShadow, c.hdr, c.softFilter, c.depthOfField);
        CreateRenderTargets();
        EXPECT_EQ(g_ShadowMapTexture != nullptr, c.shadow);
        EXPECT_EQ(g_ShadowDepthSurface != nullptr, c.shadow);
        EXPECT_EQ(g_ScreenWorkTexture1 != nullptr, c.glow);
        EXPECT_EQ(g_StarTextures[5] != nullptr, c.glow);
        EXPECT_EQ(g_DofSharpTexture != nullptr, c.dof);
        EXPECT_NE(g_BackBufferCopySurface, nullptr);
        EXPECT_NE(g_FilterSourceTexture, nullptr);
        EXPECT_NE(g_CrossFadeTexture, nullptr);
        // Rows without a shadow map expect 4096 again, so each creation restarts the size even
        // after a row that settled at 1024.
        EXPECT_EQ(g_ShadowMapWidth, c.shadow ? 1024 : 4096);
    }
}

TEST_F(RenderTargetsTest, TheShadowMapHalvesUntilItCanBeMade)
{
    SetEffects(true, false);
    // CreateTexture: the two defaults, then the shadow map at 4096 (refused), then 2048.
    recorder->FailCall("CreateTexture", D3DERR_OUTOFVIDEOMEMORY, 1, 2);
    CreateRenderTargets();
    ASSERT_NE(g_ShadowMapTexture, nullptr);
    ASSERT_NE(g_ShadowMapSurface, nullptr);
    EXPECT_EQ(Desc(g_ShadowMapTexture).Width, 2048u);
    EXPECT_EQ(Desc(g_ShadowMapTexture).Height, 2048u);
    EXPECT_EQ(g_ShadowMapWidth, 2048);
    EXPECT_EQ(g_ShadowMapHeight, 2048);
    D3DSURFACE_DESC depth;
    g_ShadowDepthSurface->GetDesc(&depth);
    EXPECT_EQ(depth.Width, 2048u);
    EXPECT_EQ(depth.Height, 2048u);

    // Every size from 4096 down to 32 refused: none, and the sizes end at 16.
    recorder->ClearLog();
    // Eight refusals cover 4096, 2048 and so on down to 32; halving once more gives the recorded
    // 16, and nothing is made.
    recorder->FailCall("CreateTexture", D3DERR_OUTOFVIDEOMEMORY, 8, 2);
    CreateRenderTargets();
    EXPECT_EQ(g_ShadowMapTexture, nullptr);
    EXPECT_EQ(g_ShadowMapSurface, nullptr);
    EXPECT_EQ(g_ShadowDepthSurface, nullptr);
    EXPECT_EQ(g_ShadowMapWidth, 16);
    EXPECT_EQ(g_ShadowMapHeight, 16);
    std::vector<u64> sizes;
    for (const plat::RecordedCall& c : CallsNamed("CreateTexture"))
        if (c.args[4] == D3DFMT_A8R8G8B8)
            sizes.push_back(c.args[0]);
    EXPECT_EQ(sizes, (std::vector<u64>{4096, 2048, 1024, 512, 256, 128, 64, 32}));
    EXPECT_NE(g_CrossFadeTexture, nullptr);
}

TEST_F(RenderTargetsTest, AMissingGlowTargetLeavesOutWhatDependsOnIt)
{
    SetEffects(false, true);
    // CreateTexture: the two defaults, work texture 1, then work texture 2 (refused).
    recorder->FailCall("CreateTexture", D3DERR_OUTOFVIDEOMEMORY, 1, 3);
    CreateRenderTargets();
    EXPECT_NE(g_ScreenWorkTexture1, nullptr);
    // Without work texture 2, the glow source, down-scale, bloom and stars are skipped as well,
    // while depth of field and cross-fade still appear.
    EXPECT_EQ(g_ScreenWorkTexture2, nullptr);
    EXPECT_EQ(g_ScreenWorkSurface2, nullptr);
    EXPECT_EQ(g_HdrSourceTexture, nullptr);
    EXPECT_EQ(g_HdrDownScaleTexture, nullptr);
    EXPECT_EQ(g_HdrBloomTexture, nullptr);
    EXPECT_EQ(g_StarTextures[0], nullptr);
    EXPECT_NE(g_DofMaskTexture, nullptr);
    EXPECT_NE(g_CrossFadeTexture, nullptr);
}

TEST_F(RenderTargetsTest, TheSetIsReleasedAndMadeAgainAroundAReset)
{
    SetEffects(false, true);
    CreateRenderTargets();
    ReleaseRenderTargets();
    for (plat::Unknown* u : AllTargets())
        EXPECT_EQ(u, nullptr);
    ReleaseRenderTargets();  // nothing left to release

    D3DPRESENT_PARAMETERS smaller = plat::TestPresentParameters(640, 480);
    ASSERT_EQ(g_Device->Reset(&smaller), S_OK);
    // CreateRenderTargets sizes the set from g_PresentParams, so it must hold the new size before
    // the call.
    g_PresentParams = smaller;
    CreateRenderTargets();
    ASSERT_NE(g_ScreenWorkTexture1, nullptr);
    EXPECT_EQ(Desc(g_ScreenWorkTexture1).Width, 640u);
    EXPECT_EQ(Desc(g_CrossFadeTexture).Height, 480u);
    // 640 is already a multiple of 4, so the work width equals the back-buffer width.
    EXPECT_EQ(g_HdrWorkWidth, 640);

    // Made twice without a release in between: the first set is not leaked (the sanitizer
    // build would report it).
    CreateRenderTargets();
    EXPECT_NE(g_WhiteTexture, nullptr);
}

using EffectFilesTest = RenderTargetsTest;

TEST_F(EffectFilesTest, TheFiveEffectsCompileFromTheirFiles)
{
    for (int n = 1; n <= 5; ++n)
        PutEffect(n);
    recorder->ClearLog();
    EXPECT_EQ(LoadEffects(), 1);
    for (plat::Effect* e : {g_ToonEffect, g_ToonHighlightEffect, g_ShadowEffect, g_PostEffect, g_FilterEffect})
        EXPECT_NE(e, nullptr);
    EXPECT_NE(g_ToonEffect->GetTechniqueByName("Technique0"), nullptr);
    EXPECT_EQ(CallNames().back(), "SetVertexShader");  // shaders unbound afterwards

    // Loaded already: nothing is read or compiled again.
    plat::Effect* toon = g_ToonEffect;
    recorder->ClearLog();
    // Returns 1 again, and the empty log shows that already loaded pointers are checked before any
    // file is read.
    EXPECT_EQ(LoadEffects(), 1);
    EXPECT_EQ(g_ToonEffect, toon);
    EXPECT_TRUE(recorder->calls().empty());

    EXPECT_EQ(ReleaseEffects(), 1);
    for (plat::Effect* e : {g_ToonEffect, g_ToonHighlightEffect, g_ShadowEffect, g_PostEffect, g_FilterEffect})
        EXPECT_EQ(e, nullptr);
    // Releasing with nothing loaded still returns 1.
    EXPECT_EQ(ReleaseEffects(), 1);
}

TEST_F(EffectFilesTest, ABrokenEffectSwitchesOffOnlyWhatNeedsIt)
{
    for (int n = 1; n <= 5; ++n)
        PutEffect(n);
    // Only the shadow effect's file is broken; the other four keep their shipped text.
    folder.Put("Ef/EF03.ef", "parameter float4 EyePos\nthis is not a statement\n");
    LoadEffects();
    EXPECT_EQ(g_ShadowEffect, nullptr);
    for (plat::Effect* e : {g_ToonEffect, g_ToonHighlightEffect, g_PostEffect, g_FilterEffect})
        EXPECT_NE(e, nullptr);
    CreateRenderTargets();
    // Without the shadow effect no shadow map or depth surface is made even though selfShadow is
    // 1, while glow, which needs only the post effect, is still made.
    EXPECT_EQ(g_ShadowMapTexture, nullptr);
    EXPECT_EQ(g_ShadowDepthSurface, nullptr);
    EXPECT_NE(g_ScreenWorkTexture1, nullptr);

    // A file that cannot be read leaves the effect as it was; one that does not compile, null.
    plat::Effect* kept = g_ToonEffect;
    // The out pointer starts as a live effect so the missing-file call can be seen leaving it
    // unchanged.
    plat::Effect* effect = kept;
    EXPECT_EQ(LoadEffect("Ef\\missing.ef", &effect), 0);
    EXPECT_EQ(effect, kept);
    EXPECT_EQ(LoadEffect("Ef\\EF03.ef", &effect), 0);
    // The failed compile writes null through the out pointer; g_ToonEffect still holds its effect.
    EXPECT_EQ(effect, nullptr);
}

TEST_F(EffectFilesTest, EffectsLoadFromScrambledArchiveEntries)
{
    const std::string text = EffectText(4);
    std::vector<u8> bytes(text.begin(), text.end());
    // Scrambled with the pack tool's routine before being written into Ef.dat as EF04.ef.
    ASSERT_TRUE(ScrambleData(bytes.data(), bytes.size()));
    ASSERT_TRUE(WritePackArchive(folder.Linux("Ef.dat"), {{"EF04.ef", bytes}}));
    plat::Effect* effect = nullptr;
    // No loose Ef/EF04.ef exists in this test, so the load must come from the archive entry, and
    // finding Technique3 shows the text came through intact.
    ASSERT_EQ(LoadEffect("Ef\\EF04.ef", &effect), 1);
    EXPECT_NE(effect->GetTechniqueByName("Technique3"), nullptr);
    // The caller owns the loaded effect and releases it.
    effect->Release();
}

}  // namespace
