// Effects compiled and drawn on a real GL context.
#include <fstream>
#include <sstream>

#include "platform/fx/effect.h"
#include "tests/platform/gfx/gl_fixture.h"

namespace plat {
namespace {

// Two passes of one technique. Pass 0 takes pre-transformed vertices and multiplies the DecaleMap
// sample by Colour and the vertex colour. Pass 1 turns culling off, places each vertex by the
// Bones entry that Index selects, and passes the vertex colour through. Bones declares four
// matrices, though the matrix test fills only three.
const char TINT_EFFECT[] = R"(parameter float4 Colour
parameter float4x4 Bones[4]
parameter int Index
parameter texture DecaleMap point clamp
technique Tint
pass 0
vertex pretransformed
fragment
{{
in vec4 vColor;
in vec2 vTex0;
void main() { outColor = texture(DecaleMap, vTex0) * Colour * vColor; }
}}
pass 1
state CULLMODE NONE
vertex
{{
out vec4 colour;
void main()
{
    gl_Position = Bones[Index] * vec4(inPosition.xyz, 1.0);
    colour = inColor;
}
}}
fragment
{{
in vec4 colour;
void main() { outColor = colour; }
}}
)";

// Each test in this fixture starts with TINT_EFFECT compiled on the 64 x 64 GL device, and
// releases it before GlTest closes that device.
class GlEffectTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        std::string errors;
        // The size leaves out the literal's terminating null. A failed compile stops the test here
        // and prints the compiler's messages.
        ASSERT_EQ(CreateEffect(device, TINT_EFFECT, sizeof TINT_EFFECT - 1, &effect, &errors), S_OK) << errors;
    }
    void TearDown() override
    {
        SafeRelease(effect);
        GlTest::TearDown();
    }
    Effect* effect = nullptr;
};

// Two draws share one pass, with Colour and DecaleMap changed between them. The left half must
// show red times white, 0xFFFF0000. The right half must show green times the 0x80 grey,
// 0xFF008000. If the second draw kept the first draw's values, pixel (50, 10) would come out red
// instead.
TEST_F(GlEffectTest, ParametersChangedInsideOnePassReachEachDraw)
{
    Texture* white = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0xFFFFFFFF});
    Texture* grey = MakeTexture(1, 1, D3DFMT_X8R8G8B8, {0xFF808080});
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    const D3DXVECTOR4 red{1, 0, 0, 1}, green{0, 1, 0, 1};
    effect->SetVector("Colour", &red);
    effect->SetTexture("DecaleMap", white);
    effect->Begin(nullptr, 0);
    effect->BeginPass(0);
    ScreenVertex q[4];
    // Covers the left half, pixels 0 to 31 across, with texture coordinates 0 to 1 over the one
    // texel.
    ScreenQuad(q, 0, 0, 32, 64, 0xFFFFFFFF);
    DrawQuad(q);
    effect->SetVector("Colour", &green);
    effect->SetTexture("DecaleMap", grey);
    ScreenQuad(q, 32, 0, 64, 64, 0xFFFFFFFF);
    DrawQuad(q);
    effect->EndPass();
    effect->End();
    device->EndScene();
    const Pixels px = ReadBackBuffer();
    SavePng(px, "gl_effect_parameters");
    EXPECT_EQ(px.at(10, 10), 0xFFFF0000u);
    EXPECT_EQ(px.at(50, 10), 0xFF008000u);
    // The effect's texture binding is cleared before the textures are released.
    effect->SetTexture("DecaleMap", nullptr);
    white->Release();
    grey->Release();
}

// Matrices go up as Direct3D stores them: the translation row moves the quad.
TEST_F(GlEffectTest, MatrixArraysAreUploadedAsStored)
{
    struct Vertex {
        f32 x, y, z;
        D3DCOLOR colour;
    } quad[4] = {
        {-1, 1, 0.5f, 0xFF00FFFF}, {0, 1, 0.5f, 0xFF00FFFF}, {0, 0, 0.5f, 0xFF00FFFF}, {-1, 0, 0.5f, 0xFF00FFFF}};
    // Three identities, of which only bones[2] moves. Its row holding _41 and _42 must act as
    // translation in the shader's Bones[Index] * position. That moves the quad from clip x -1..0,
    // y 0..1, the top-left quarter, to x 0..1, y -1..0, the bottom-right quarter.
    D3DXMATRIX bones[3] = {};
    for (D3DXMATRIX& m : bones)
        m._11 = m._22 = m._33 = m._44 = 1.0f;
    bones[2]._41 = 1.0f;   // right by half the target
    bones[2]._42 = -1.0f;  // down by half
    effect->SetMatrixArray("Bones", bones, 3);
    // Index 2 selects bones[2], the moved matrix.
    effect->SetInt("Index", 2);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    effect->Begin(nullptr, 0);
    // Pass 1 is the pass whose vertex shader reads Bones and Index.
    effect->Pass(1);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), S_OK);
    effect->End();
    device->EndScene();
    const Pixels px = ReadBackBuffer();
    // (31, 32) and (32, 32) straddle the moved quarter's left edge: column 31 lies outside it and
    // column 32 is the first covered.
    EXPECT_EQ(px.at(48, 48), 0xFF00FFFFu);
    EXPECT_EQ(px.at(16, 16), 0xFF000000u);
    EXPECT_EQ(px.at(31, 32), 0xFF000000u);
    EXPECT_EQ(px.at(32, 32), 0xFF00FFFFu);
}

// A palette whose entries past the ones in use are not sent: the blocks of consecutive
// draws share the ring's room (their heads inside one another's unsent middles), and each
// draw still gets its own head, its own palette entry and its own tail, also across runs
// and around a block sent whole.
TEST_F(GlTest, PaletteEntriesOutOfUseAreNotSentAndEachDrawKeepsItsOwnValues)
{
    // Position comes only from Palette[0], and the colour only from Head + Tail. A draw that
    // picked up another draw's Head, Tail or palette entry therefore shows the wrong colour or
    // lands in the wrong cell.
    const char text[] = R"(parameter float4 Head
parameter float4x4 Palette[16]
parameter float4 Tail
technique Cells
pass 0
vertex
{{
void main()
{
    // Entry 5 is read, weighed by zero, as a skinned vertex reads a palette.
    gl_Position = Palette[0] * vec4(inPosition.xyz, 1.0) + Palette[5] * vec4(0.0);
}
}}
fragment
{{
// Read where the pixels are made, which the GL may do long after the draw call.
void main() { outColor = Head + Tail; }
}}
)";
    Effect* effect = nullptr;
    std::string errors;
    ASSERT_EQ(CreateEffect(device, text, sizeof text - 1, &effect, &errors), S_OK) << errors;
    struct Vertex {
        f32 x, y, z;
        D3DCOLOR colour;
    } quad[4] = {{-1, 1, 0.5f, 0}, {-0.75f, 1, 0.5f, 0}, {-0.75f, 0.75f, 0.5f, 0}, {-1, 0.75f, 0.5f, 0}};
    // Bit 0 of the draw number gives red and bit 1 gives green, while tailOf's bit 2 gives blue.
    // Draw 5 (binary 101) therefore expects 0xFFFF00FF.
    auto colourOf = [](int i) {
        return D3DXVECTOR4{static_cast<f32>(i & 1), static_cast<f32>((i >> 1) & 1), 0.0f, 1.0f};
    };
    auto tailOf = [](int i) { return D3DXVECTOR4{0.0f, 0.0f, static_cast<f32>((i >> 2) & 1), 0.0f}; };
    // The grey clear differs from every expected colour, so a cell that is never drawn fails its
    // check.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF404040, 1.0f, 0);
    device->BeginScene();
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    effect->Begin(nullptr, 0);
    effect->Pass(0);
    // 8 x 8-pixel cells, 8 to a row: more draws than a run holds.
    constexpr int DRAWS = 48;
    for (int i = 0; i < DRAWS; ++i) {
        // Each draw gets a fresh identity palette, and only entry 0 carries the cell's offset. For
        // example, draw 13 moves 0.25 * 5 right and 0.25 * 1 down, to column 5, row 1.
        D3DXMATRIX palette[16] = {};
        for (D3DXMATRIX& m : palette)
            m._11 = m._22 = m._33 = m._44 = 1.0f;
        palette[0]._41 = 0.25f * static_cast<f32>(i % 8);
        palette[0]._42 = -0.25f * static_cast<f32>(i / 8);
        const D3DXVECTOR4 head = colourOf(i), tail = tailOf(i);
        effect->SetVector("Head", &head);
        effect->SetVector("Tail", &tail);
        // Draw 29 sends its whole palette; the others only entry 0.
        const u32 inUse = i == 29 ? 16 : 1;
        effect->SetMatrixArray("Palette", palette, inUse);
        EXPECT_EQ(effect->SetArrayInUse("Palette", inUse), S_OK);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), S_OK);
    }
    effect->End();
    device->EndScene();
    // 17 is past the 16 entries that Palette declares, so the call is refused.
    EXPECT_EQ(effect->SetArrayInUse("Palette", 17), D3DERR_INVALIDCALL);
    effect->Release();
    const Pixels px = ReadBackBuffer();
    SavePng(px, "gl_effect_palette_cells");
    for (int i = 0; i < DRAWS; ++i) {
        const D3DXVECTOR4 c = colourOf(i), t = tailOf(i);
        const u32 expected = 0xFF000000u | (c.x > 0 ? 0xFF0000u : 0) | (c.y > 0 ? 0xFF00u : 0) | (t.z > 0 ? 0xFFu : 0);
        // Checks the centre pixel of each cell: draw i sits at column i % 8, row i / 8.
        EXPECT_EQ(px.at(4 + 8 * (i % 8), 4 + 8 * (i / 8)), expected) << "draw " << i;
    }
}

// The undeclared name "nope" sits on the eighth line of the effect text, inside pass 0. Creation
// must fail, leave the out pointer null, and report both the pass and that line.
TEST_F(GlEffectTest, CompileErrorsFailWithTheFileLine)
{
    const char broken[] =
        "technique A\npass 0\nvertex pretransformed\nfragment\n{{\nvoid main()\n{\n    outColor = nope;\n}\n}}\n";
    Effect* bad = nullptr;
    std::string errors;
    EXPECT_EQ(CreateEffect(device, broken, sizeof broken - 1, &bad, &errors), D3DXERR_INVALIDDATA);
    EXPECT_EQ(bad, nullptr);
    EXPECT_NE(errors.find("pass 0"), std::string::npos) << errors;
    EXPECT_NE(errors.find("8"), std::string::npos) << errors;  // the line of "nope"
}

TEST_F(GlEffectTest, TheFiveEffectFilesCompile)
{
    for (int n = 1; n <= 5; ++n) {
        // Reads EF01.ef to EF05.ef from the source tree's data folder. Binary mode keeps the bytes
        // as stored, and a missing file stops the test.
        const std::string path = std::string(ALDERVALE_SOURCE_DIR) + "/data/Ef/EF0" + std::to_string(n) + ".ef";
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        Effect* e = nullptr;
        std::string errors;
        EXPECT_EQ(CreateEffect(device, s.data(), s.size(), &e, &errors), S_OK) << path << ": " << errors;
        SafeRelease(e);
    }
}

}  // namespace
}  // namespace plat
