/*
 * Drives the sprite layer through the recording device of RenderTest. It covers loading sprites
 * and model textures from loose files or scrambled pack archives, making blank and copied sprites,
 * and drawing them as textured fans. Pictures are built in memory as TGA or BMP bytes and put into
 * a TempFolder before each load. Draws are checked by reading the recorder's last vertex buffer
 * back as QuadVertex records, and they only take effect between BeginSceneOnce and EndSceneOnce.
 * The fixture puts both global texture formats back to their 32-bit values after each test, so a
 * test that changes them does not affect the next.
 */
#include <cmath>
#include <cstring>

#include "core/graphics.h"
#include "render/frame_ops.h"
#include "render/surface_ops.h"
#include "tests/core/temp_folder.h"
#include "tests/platform/image/image_writers.h"
#include "tests/render/render_fixture.h"
#include "tools/pack/pack_writer.h"
#include "tools/pack/scramble.h"

namespace {

using imagetest::Bytes;
using imagetest::Picture;

// One vertex of a drawn quad as the recorder stores it: screen position with rhw, a packed diffuse
// colour, and one pair of texture coordinates.
struct QuadVertex {
    f32 x, y, z, rhw;
    u32 diffuse;
    f32 u, v;
};
// LastQuad copies raw recorded bytes into this struct, so its size must match the 28-byte stride
// the draws report.
static_assert(sizeof(QuadVertex) == 28);

Bytes Tga(const Picture& p, u8 depth)
{
    imagetest::TgaLayout tga;
    tga.depth = depth;
    // In a TGA descriptor, bit 5 puts the top row first and the low four bits count alpha bits. So
    // 0x28 declares 8 alpha bits and 0x20 declares none, as a 24-bit file has.
    tga.descriptor = depth == 32 ? 0x28 : 0x20;
    return imagetest::WriteTga(tga, p);
}

Bytes Bmp24(const Picture& p) { return imagetest::WriteBmp({}, p); }

class SpriteTest : public RenderTest {
protected:
    // Tests that switch the loader to 16-bit formats rely on this reset before the base teardown
    // runs.
    void TearDown() override
    {
        g_OpaqueTextureFormat = D3DFMT_X8R8G8B8;
        g_AlphaTextureFormat = D3DFMT_A8R8G8B8;
        RenderTest::TearDown();
    }

    // The vertices of the last draw.
    std::vector<QuadVertex> LastQuad() const
    {
        const plat::RecordedDraw& d = recorder->draws().back();
        // Integer division drops any trailing partial vertex; a 112-byte fan gives four records.
        std::vector<QuadVertex> quad(d.vertices.size() / sizeof(QuadVertex));
        std::memcpy(quad.data(), d.vertices.data(), quad.size() * sizeof(QuadVertex));
        return quad;
    }

    // xy holds x, y pairs in vertex order, and the 1e-3 tolerance absorbs rounding from the sine
    // and cosine of rotated draws.
    void ExpectCorners(const std::vector<f32>& xy)
    {
        const std::vector<QuadVertex> quad = LastQuad();
        ASSERT_EQ(quad.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(quad[i].x, xy[2 * i], 1e-3f) << "corner " << i;
            EXPECT_NEAR(quad[i].y, xy[2 * i + 1], 1e-3f) << "corner " << i;
        }
    }

    // Holds the picture files each test writes for the loaders to read.
    TempFolder folder;
};

TEST_F(SpriteTest, LoadedSpritesAreRegisteredByPathWithTheirDefaults)
{
    // The file is written under a forward-slash path but loaded by a backslash path, so the load
    // only succeeds if the loader reaches it through the backslash form.
    folder.Put("CHIP/pic.bmp", Bmp24(imagetest::Colours(20, 10)));
    SpriteHolder held;
    ASSERT_EQ(LoadSprite(&held.sprite, "CHIP\\pic.bmp"), 1);
    SpriteObject* s = held.sprite;
    EXPECT_EQ(s->header.type, static_cast<u32>(OBJ_SPRITE));
    EXPECT_EQ(s->header.refCount, 1);
    EXPECT_STREQ(s->fileName, "CHIP\\pic.bmp");
    void* found = FindObjectByName("CHIP\\pic.bmp", OBJ_SPRITE);  // a hit adds a reference
    EXPECT_EQ(found, s);
    // Releasing the lookup's extra reference leaves 1, the loader's own.
    EXPECT_EQ(ReleaseObject(found), 1u);
    EXPECT_EQ(s->imageInfo.width, 20u);
    EXPECT_EQ(s->imageInfo.height, 10u);
    D3DSURFACE_DESC desc;
    s->texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 32u);  // the texture is a power of two; texture coordinates use the image's size
    EXPECT_EQ(desc.Height, 16u);
    EXPECT_EQ(s->alpha, 1.0f);
    EXPECT_EQ(s->scale, 1.0f);
    EXPECT_EQ(s->rotation, 0.0f);
    EXPECT_EQ(s->depth, 0.0f);
    EXPECT_EQ(s->color, 0x00FFFFFFu);
    // The source rectangle defaults to the whole picture, 20 x 10, not the 32 x 16 texture.
    EXPECT_EQ(s->srcRect.right, 20);
    EXPECT_EQ(s->srcRect.bottom, 10);
    EXPECT_EQ(s->pivotX + s->pivotY + s->posX + s->posY, 0.0f);

    // Dropping the last reference also takes the name out of the registry, as the lookup below
    // shows.
    EXPECT_EQ(ReleaseObject(held.sprite), 0u);
    held.sprite = nullptr;
    EXPECT_EQ(FindObjectByName("CHIP\\pic.bmp", OBJ_SPRITE), nullptr);
}

TEST_F(SpriteTest, PicturesLoadFromScrambledArchiveEntries)
{
    const Picture p = imagetest::Colours(4, 4, 8, true);
    Bytes file = Tga(p, 32);
    // The bytes are scrambled before packing and no loose file of this name exists. The texels
    // only match if the loader finds the archive entry and unscrambles it.
    ASSERT_TRUE(ScrambleData(file.data(), file.size()));
    ASSERT_TRUE(WritePackArchive(folder.Linux("CHIP.dat"), {{"packed.tga", file}}));
    SpriteHolder held;
    ASSERT_EQ(LoadSprite(&held.sprite, "CHIP\\packed.tga"), 1);
    EXPECT_EQ(Pixels(held.sprite->texture), p.px);
}

TEST_F(SpriteTest, ModelTexturesTakeTheFormatOfTheirKindAndTellWhetherTheFileHasAlpha)
{
    folder.Put("t24.tga", Tga(imagetest::Colours(4, 4), 24));
    folder.Put("t32.TGA", Tga(imagetest::Colours(4, 4, 8, true), 32));
    folder.Put("b24.bmp", Bmp24(imagetest::Colours(4, 4)));
    struct Case {
        const char* path;
        bool sixteenBit;
        u32 format;
        u32 hasAlpha;
    };
    // TGA files take the alpha format whatever their depth, yet only the 32-bit one reports
    // hasAlpha; BMP takes the opaque format. With the 16-bit globals the same files land in
    // A4R4G4B4 or R5G6B5.
    for (const Case& c : {Case{"t24.tga", false, D3DFMT_A8R8G8B8, 0}, Case{"t32.TGA", false, D3DFMT_A8R8G8B8, 1},
                          Case{"b24.bmp", false, D3DFMT_X8R8G8B8, 0}, Case{"t32.TGA", true, D3DFMT_A4R4G4B4, 1},
                          Case{"b24.bmp", true, D3DFMT_R5G6B5, 0}}) {
        SCOPED_TRACE(testing::Message() << c.path << (c.sixteenBit ? " 16-bit" : ""));
        // The loader picks the texture format from these two globals.
        g_OpaqueTextureFormat = c.sixteenBit ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
        g_AlphaTextureFormat = c.sixteenBit ? D3DFMT_A4R4G4B4 : D3DFMT_A8R8G8B8;
        SpriteHolder held;
        ASSERT_EQ(LoadModelTexture(&held.sprite, c.path), 1);
        D3DSURFACE_DESC desc;
        held.sprite->texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(held.sprite->hasAlpha, c.hasAlpha);
        // Models share it through the registry: the lookup gives the same object, one reference more.
        void* shared = FindObjectByName(c.path, OBJ_SPRITE);
        EXPECT_EQ(shared, held.sprite);
        EXPECT_EQ(held.sprite->header.refCount, 2);
        ReleaseObject(shared);
    }
}

TEST_F(SpriteTest, AFormatTheDeviceRefusesIsRetriedInTheFilesOwn)
{
    folder.Put("t32.tga", Tga(imagetest::Colours(4, 4, 8, true), 32));
    g_AlphaTextureFormat = D3DFMT_A4R4G4B4;
    // CreateTexture is made to refuse with D3DERR_NOTAVAILABLE, and the loader must still end with
    // a texture.
    recorder->FailCall("CreateTexture", D3DERR_NOTAVAILABLE);
    SpriteHolder held;
    ASSERT_EQ(LoadModelTexture(&held.sprite, "t32.tga"), 1);
    std::vector<u64> formats;
    for (const plat::RecordedCall& c : CallsNamed("CreateTexture"))
        formats.push_back(c.args[4]);
    EXPECT_EQ(formats, (std::vector<u64>{D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8}));
}

TEST_F(SpriteTest, BadPicturesLoadNothing)
{
    Bytes truncated = Bmp24(imagetest::Colours(16, 16));
    // A third of the 16 x 16 file keeps the header but cuts off most pixel rows.
    truncated.resize(truncated.size() / 3);
    Bytes lying = Tga(imagetest::Colours(2, 2), 24);
    // Bytes 12 to 15 of a TGA header hold width and height, here both 65535, far beyond the 2 x 2
    // pixels that follow.
    lying[12] = lying[13] = lying[14] = lying[15] = 0xFF;
    folder.Put("empty.bmp", Bytes{});
    folder.Put("truncated.bmp", truncated);
    folder.Put("lying.tga", lying);
    folder.Put("words.bmp", std::string("plain words, no picture"));
    for (const char* path : {"missing.bmp", "", "empty.bmp", "truncated.bmp", "lying.tga", "words.bmp"}) {
        SCOPED_TRACE(path);
        // Each loader must overwrite a non-null pointer with null on failure; starting from a
        // stale object shows whether it did.
        SpriteObject stale{};
        SpriteObject* sprite = &stale;
        EXPECT_EQ(LoadSprite(&sprite, path), 0);
        EXPECT_EQ(sprite, nullptr);
        sprite = &stale;
        EXPECT_EQ(LoadModelTexture(&sprite, path), 0);
        EXPECT_EQ(sprite, nullptr);
        EXPECT_EQ(LoadTexture(path, D3DFMT_UNKNOWN, D3DX_DEFAULT, nullptr), nullptr);
    }
    // Eighteen failed loads leave nothing registered and never reach CreateTexture, so every
    // refusal happens before device work.
    EXPECT_EQ(g_RegistryCount[OBJ_SPRITE], 0);
    EXPECT_EQ(recorder->CountCalls("CreateTexture"), 0u);
}

TEST_F(SpriteTest, BlankAndCopiedSpritesAreWhiteOrACopyAndStayUnregistered)
{
    SpriteHolder blank, target, copy;
    // 8 x 4 gives the 32 white texels checked below. Blank sprites get an empty file name and stay
    // out of the registry.
    ASSERT_EQ(CreateBlankSprite(&blank.sprite, 8, 4, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0), 1);
    EXPECT_EQ(Pixels(blank.sprite->texture), std::vector<u32>(32, 0xFFFFFFFF));
    const plat::ImageInfo& info = blank.sprite->imageInfo;
    EXPECT_EQ(info.width, 8u);
    EXPECT_EQ(info.height, 4u);
    EXPECT_EQ(info.depth, 1u);
    EXPECT_EQ(info.mipLevels, 0u);
    EXPECT_EQ(info.format, static_cast<u32>(D3DFMT_X8R8G8B8));
    EXPECT_EQ(blank.sprite->color, 0x00FFFFFFu);
    EXPECT_EQ(blank.sprite->fileName[0], '\0');
    EXPECT_EQ(g_RegistryCount[OBJ_SPRITE], 0);

    ASSERT_EQ(CreateBlankSprite(&target.sprite, 4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET), 1);
    EXPECT_EQ(Pixels(target.sprite->texture), std::vector<u32>(16, 0xFFFFFFFF));
    const plat::RECT corner{0, 0, 2, 2};
    // Filling the 2 x 2 corner with a half-transparent colour gives the copy something to match
    // besides white.
    FillTexture(target.sprite->texture, &corner, 0x80102030);

    plat::Surface* source = Level(target.sprite->texture);
    // The copy lands in the managed pool with the source's format. Its colour is opaque white,
    // unlike the 0x00FFFFFF of a blank sprite.
    ASSERT_EQ(CreateSpriteFromSurface(&copy.sprite, source), 1);
    source->Release();
    D3DSURFACE_DESC desc;
    copy.sprite->texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Pool, static_cast<u32>(D3DPOOL_MANAGED));
    EXPECT_EQ(desc.Format, static_cast<u32>(D3DFMT_A8R8G8B8));
    EXPECT_EQ(Pixels(copy.sprite->texture), Pixels(target.sprite->texture));
    EXPECT_EQ(copy.sprite->color, 0xFFFFFFFFu);
    EXPECT_EQ(g_RegistryCount[OBJ_SPRITE], 0);

    SpriteObject* refused = nullptr;
    // A zero width is refused and leaves the pointer null; a null surface is refused too.
    EXPECT_EQ(CreateBlankSprite(&refused, 0, 4, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0), 0);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(CreateSpriteFromSurface(&refused, nullptr), 0);
}

TEST_F(SpriteTest, DrawsNeedATextureAndAnOpenScene)
{
    SpriteHolder held;
    ASSERT_EQ(CreateBlankSprite(&held.sprite, 4, 4, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0), 1);
    // Clearing the log means the check below sees only what the draws did.
    recorder->ClearLog();
    // With no scene open, each of the four draw forms returns 0 and makes no device call.
    EXPECT_EQ(DrawSprite(held.sprite, 0, 0, 4, 4), 0);
    EXPECT_EQ(DrawSpriteRotated(held.sprite, 0, 0), 0);
    EXPECT_EQ(DrawSpriteAtOwnPos(held.sprite), 0);
    EXPECT_EQ(DrawSpriteQuad(held.sprite, 0, 0, 1, 0, 1, 1, 0, 1), 0);
    EXPECT_TRUE(recorder->calls().empty());

    BeginSceneOnce();
    SpriteObject empty{};
    // A sprite with no texture is refused like a null one, before any draw is recorded.
    EXPECT_EQ(DrawSprite(&empty, 0, 0, 4, 4), 0);
    EXPECT_EQ(DrawSprite(nullptr, 0, 0, 4, 4), 0);
    EXPECT_TRUE(recorder->draws().empty());
    EXPECT_EQ(DrawSprite(held.sprite, 0, 0, 4, 4), 1);
    EXPECT_EQ(recorder->draws().size(), 1u);
    EndSceneOnce();
}

TEST_F(SpriteTest, AStretchedDrawIsOneTexturedFanWithTheSpriteStates)
{
    SpriteHolder held;
    ASSERT_EQ(CreateBlankSprite(&held.sprite, 512, 256, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0), 1);
    SpriteObject* s = held.sprite;
    // depth becomes the z of every vertex.
    s->depth = 0.25f;
    // WRAP and MIRROR differ from the CLAMP the draw uses, so the test can see the draw switch
    // them and restore them.
    g_Device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    g_Device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    BeginSceneOnce();

    // The whole image at half size.
    ASSERT_EQ(DrawSprite(s, 0, 0, 256, 128), 1);
    const plat::RecordedDraw& d = recorder->draws().back();
    EXPECT_EQ(d.type, static_cast<u32>(D3DPT_TRIANGLEFAN));
    EXPECT_EQ(d.primitiveCount, 2u);
    EXPECT_EQ(d.fvf, 0x144u);
    EXPECT_EQ(d.stride, 28u);
    EXPECT_EQ(d.textures[0], s->texture);
    EXPECT_EQ(d.program, nullptr);
    EXPECT_EQ(d.stageStates[0][D3DTSS_COLOROP], static_cast<u32>(D3DTOP_MODULATE));
    EXPECT_EQ(d.stageStates[0][D3DTSS_COLORARG1], static_cast<u32>(D3DTA_TEXTURE));
    EXPECT_EQ(d.stageStates[0][D3DTSS_COLORARG2], static_cast<u32>(D3DTA_DIFFUSE));
    EXPECT_EQ(d.stageStates[0][D3DTSS_ALPHAOP], static_cast<u32>(D3DTOP_MODULATE));
    EXPECT_EQ(d.stageStates[1][D3DTSS_COLOROP], static_cast<u32>(D3DTOP_DISABLE));
    EXPECT_EQ(d.stageStates[1][D3DTSS_ALPHAOP], static_cast<u32>(D3DTOP_DISABLE));
    EXPECT_EQ(d.samplerStates[0][D3DSAMP_MINFILTER], static_cast<u32>(D3DTEXF_LINEAR));
    EXPECT_EQ(d.samplerStates[0][D3DSAMP_MAGFILTER], static_cast<u32>(D3DTEXF_LINEAR));
    EXPECT_EQ(d.samplerStates[0][D3DSAMP_ADDRESSU], static_cast<u32>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(d.samplerStates[0][D3DSAMP_ADDRESSV], static_cast<u32>(D3DTADDRESS_CLAMP));
    std::vector<QuadVertex> quad = LastQuad();
    // The columns are x, y, u, v for the fan corners clockwise from the top left. u and v reach 1
    // because the source is the whole 512 x 256 image.
    const f32 expected[4][4] = {{0, 0, 0, 0}, {256, 0, 1, 0}, {256, 128, 1, 1}, {0, 128, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad[i].x, expected[i][0]);
        EXPECT_EQ(quad[i].y, expected[i][1]);
        EXPECT_EQ(quad[i].u, expected[i][2]);
        EXPECT_EQ(quad[i].v, expected[i][3]);
        EXPECT_EQ(quad[i].z, 0.25f);
        EXPECT_EQ(quad[i].rhw, 1.0f);
        EXPECT_EQ(quad[i].diffuse, 0xFFFFFFFFu);
    }

    // Only the left half of the image.
    s->srcRect = {0, 0, 256, 256};
    ASSERT_EQ(DrawSprite(s, 0, 0, 256, 128), 1);
    quad = LastQuad();
    EXPECT_EQ(quad[1].u, 0.5f);
    EXPECT_EQ(quad[2].v, 1.0f);

    // Afterwards: no texture bound, and the caller's addressing back.
    plat::Texture* bound = nullptr;
    g_Device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    u32 u = 0, v = 0;
    g_Device->GetSamplerState(0, D3DSAMP_ADDRESSU, &u);
    g_Device->GetSamplerState(0, D3DSAMP_ADDRESSV, &v);
    EXPECT_EQ(u, static_cast<u32>(D3DTADDRESS_WRAP));
    EXPECT_EQ(v, static_cast<u32>(D3DTADDRESS_MIRROR));
    EndSceneOnce();
}

TEST_F(SpriteTest, VertexColourCarriesAlphaAndColourWithRedInTheLowByte)
{
    SpriteHolder held;
    ASSERT_EQ(CreateBlankSprite(&held.sprite, 4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0), 1);
    BeginSceneOnce();
    struct Case {
        u32 color;
        f32 alpha;
        u32 diffuse;
    };
    // For example, 0x000000FF with alpha 0.5 gives 0x7FFF0000: the low byte of color is red, so it
    // moves to bits 16 to 23, and 0.5 × 255 truncates to 0x7F. In 0xAA332211 the top byte 0xAA
    // plays no part, and the three low bytes reverse into 0x112233.
    for (const Case& c : {Case{0x000000FF, 0.5f, 0x7FFF0000}, Case{0x00FFFFFF, 1.0f, 0xFFFFFFFF},
                          Case{0xAA332211, 1.2f, 0x32112233}, Case{0x00000000, 0.0f, 0x00000000}}) {
        held.sprite->color = c.color;
        held.sprite->alpha = c.alpha;
        ASSERT_EQ(DrawSprite(held.sprite, 0, 0, 4, 4), 1);
        EXPECT_EQ(LastQuad()[0].diffuse, c.diffuse) << std::hex << c.color << " " << c.alpha;
    }
    EndSceneOnce();
}

TEST_F(SpriteTest, RotatedDrawsPlaceThePivotScaleAndTurnAboutThePoint)
{
    SpriteHolder held;
    ASSERT_EQ(CreateBlankSprite(&held.sprite, 64, 32, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0), 1);
    SpriteObject* s = held.sprite;
    BeginSceneOnce();

    // Traced: left = 200 − 32 × 2 = 136 and top = 100 − 32 × 2 = 36. The doubled 64 x 32 image
    // then spans to 264 and 100.
    s->pivotX = s->pivotY = 32;
    s->scale = 2;
    ASSERT_EQ(DrawSpriteRotated(s, 200, 100), 1);
    ExpectCorners({136, 36, 264, 36, 264, 100, 136, 100});

    // A quarter turn clockwise on screen about (100, 100): the top edge runs downwards.
    s->pivotX = s->pivotY = 0;
    s->scale = 1;
    // The top-right corner, 64 right of (100, 100), turns to 64 below it at (100, 164). The
    // bottom-left, 32 down, turns to 32 left at (68, 100).
    s->rotation = static_cast<f32>(M_PI / 2);
    ASSERT_EQ(DrawSpriteRotated(s, 100, 100), 1);
    ExpectCorners({100, 100, 100, 164, 68, 164, 68, 100});

    // Its own position, and a reversed source rectangle measured by its size.
    s->rotation = 0;
    s->posX = 10;
    s->posY = 20;
    // Left 64 and right 0 still make a 64 x 32 quad at (10, 20), and the first corner samples u =
    // 64 / 64 = 1, so the image is flipped across.
    s->srcRect = {64, 32, 0, 0};
    ASSERT_EQ(DrawSpriteAtOwnPos(s), 1);
    ExpectCorners({10, 20, 74, 20, 74, 52, 10, 52});
    EXPECT_EQ(LastQuad()[0].u, 1.0f);

    s->srcRect = {0, 0, 64, 32};
    // The eight arguments are the four corners in fan order, used as given. The source rectangle
    // only sets texture coordinates, which reach (1, 1) at the third corner.
    ASSERT_EQ(DrawSpriteQuad(s, 1, 2, 3, 4, 5, 6, 7, 8), 1);
    ExpectCorners({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(LastQuad()[2].u, 1.0f);
    EXPECT_EQ(LastQuad()[2].v, 1.0f);
    EndSceneOnce();
}

}  // namespace
