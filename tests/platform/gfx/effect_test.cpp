// Effects on the recording device: the file format, techniques and passes, saved and
// restored state, and parameter values as each draw sees them.
#include "tests/platform/gfx/recording_fixture.h"

#include <cstring>

#include "platform/fx/effect.h"
#include "platform/gfx/program.h"

namespace plat {
namespace {

// The effect source the fixture compiles. It declares six parameters and a common block whose
// function Tint reads Colour. Technique First has two passes: pass 0 sets CULLMODE CW and ZFUNC
// LESS and has its own vertex and fragment code, and pass 1 turns on alpha blending over a
// pretransformed vertex stage. Technique Second has one pass. Code blocks sit between {{ and }}.
// The tests expect the DecaleMap declaration (point, wrap) to show up on sampler 8.
const char TEST_EFFECT[] = R"(# two techniques
parameter float Alpha
parameter float2 Offsets[3]
parameter float4 Colour
parameter int Index
parameter float4x4 Bones[4]
parameter texture DecaleMap point wrap
common
{{
vec4 Tint(vec4 c) { return c * Colour; }
}}
technique First
pass 0
state CULLMODE CW
state ZFUNC LESS
vertex
{{
void main() { gl_Position = Bones[Index] * inPosition; }
}}
fragment
{{
void main() { outColor = Tint(texture(DecaleMap, vec2(Alpha))); }
}}
pass 1
state ALPHABLENDENABLE TRUE
vertex pretransformed
fragment
{{
in vec4 vColor;
void main() { outColor = vColor + vec4(Offsets[1], 0.0, 0.0); }
}}
technique Second
pass 0
vertex pretransformed
fragment
{{
void main() { outColor = texture(Sampler0, vec2(0.0)); }
}}
)";

class EffectTest : public RecordingTest {
protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        std::string errors;
        // The length is passed without the terminating NUL, which is why sizeof - 1 is used. On
        // failure the compiler's error text is streamed into the assertion message.
        ASSERT_EQ(CreateEffect(device, TEST_EFFECT, sizeof TEST_EFFECT - 1, &effect, &errors), S_OK) << errors;
    }
    void TearDown() override
    {
        // The effect is released first, before the base fixture tears down the device it was
        // created on.
        SafeRelease(effect);
        RecordingTest::TearDown();
    }

    // Records one draw through the device. The four zeroed XYZRHW vertices make a triangle fan of
    // 2 triangles, and the stride of 16 is four f32s. Only the recorded constants and textures
    // matter, so the geometry is left empty.
    void Draw()
    {
        struct {
            f32 x, y, z, rhw;
        } quad[4] = {};
        device->SetFVF(D3DFVF_XYZRHW);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, 16), S_OK);
    }

    // Reads element `element` of a parameter from the constant block recorded for draw `draw`, at
    // p->offset + element * p->stride. For example, Offsets element 2 sits 32 bytes past its
    // offset. at() throws when fewer draws were recorded, and memcpy reads from the bytes without
    // aliasing them as T. An unknown name gives a null p, so only declared names may be passed.
    template <class T>
    T AtDraw(size_t draw, const char* parameter, u32 element = 0)
    {
        const EffectParameter* p = effect->FindParameter(parameter);
        T value;
        std::memcpy(&value, recorder->draws().at(draw).constants.data() + p->offset + element * p->stride,
                    sizeof value);
        return value;
    }

    Effect* effect = nullptr;
};

TEST(EffectFileTest, BadTextFailsWithTheLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "empty"},
        {"\x81technique A", "scrambled"},
        {"technique A\npass 0\nvertex pretransformed\n", "pass 0 of A needs"},
        {"technique A\npass 1\n", "line 2: passes are numbered"},
        {"technique A\npass 0\nstate NOTASTATE 1\n", "line 3: unknown render state"},
        {"technique A\npass 0\nstate CULLMODE SIDEWAYS\n", "line 3: bad state value"},
        {"technique A\npass 0\nfragment\n{{\nvoid main() {}\n", "line 4: block without }}"},
        {"technique A\npass 0\nfragment\nvoid main() {}\n", "line 4: expected {{"},
        {"parameter float A\nparameter float4 A\n", "line 2: parameter named twice"},
        {"parameter float4 W[0]\n", "line 1: bad array size"},
        {"parameter float4 W[5000]\n", "line 1: bad array size"},
        {"parameter float plat_x\n", "line 1: bad parameter name"},
        {"parameter vec4 A\n", "line 1: parameter needs a type"},
        {"parameter float4x4 M[300]\ntechnique A\npass 0\nvertex pretransformed\nfragment\n{{\n}}\n", "16 KiB"},
        {"pass 0\n", "line 1: pass outside a technique"},
        {"technique A\nbogus\n", "line 2: unknown statement"},
        {"# nothing\n", "no technique"},
    };
    // This is a plain TEST rather than the fixture, so it makes its own recording device to
    // compile against.
    Direct3D* d3d = CreateRecordingDirect3D();
    D3DPRESENT_PARAMETERS p = TestPresentParameters(8, 8);
    Device* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), S_OK);
    for (const auto& c : cases) {
        // The out pointer is preset to a non-null value so that the check below proves a failed
        // CreateEffect writes nullptr.
        Effect* effect = reinterpret_cast<Effect*>(1);
        std::string errors;
        // Every case must fail with D3DXERR_INVALIDDATA, and the error text must contain the
        // case's fragment. Line numbers in the text count from 1. In the "16 KiB" case, 300
        // float4x4 of 64 bytes each make 19200 bytes, which is over 16384.
        EXPECT_EQ(CreateEffect(device, c.text, std::strlen(c.text), &effect, &errors), D3DXERR_INVALIDDATA) << c.text;
        EXPECT_EQ(effect, nullptr);
        EXPECT_NE(errors.find(c.error), std::string::npos) << "got: " << errors;
    }
    device->Release();
    d3d->Release();
}

TEST_F(EffectTest, TechniquesByNameAndNullKeepsTheCurrentOne)
{
    // Technique handles come from GetTechniqueByName, but SetTechnique also takes a technique's
    // name directly. GetCurrentTechnique returns that name, and it starts as the first technique
    // in the file.
    D3DXHANDLE second = effect->GetTechniqueByName("Second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(effect->GetTechniqueByName("Third"), nullptr);
    EXPECT_STREQ(effect->GetCurrentTechnique(), "First");
    EXPECT_EQ(effect->SetTechnique(second), S_OK);
    // A null handle or an unknown name is refused without changing the current technique, which is
    // why Second is still current afterwards.
    EXPECT_EQ(effect->SetTechnique(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTechnique("Third"), D3DERR_INVALIDCALL);
    EXPECT_STREQ(effect->GetCurrentTechnique(), "Second");
    EXPECT_EQ(effect->SetTechnique("First"), S_OK);
    EXPECT_STREQ(effect->GetCurrentTechnique(), "First");
}

TEST_F(EffectTest, BeginSavesWhatPassesChangeAndEndPutsItBack)
{
    // This state differs from what pass 0 sets, so the test can see both what the pass applies and
    // what End restores.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTexture(8, nullptr);
    u32 passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), S_OK);
    EXPECT_EQ(passes, 2u);
    // A second Begin while one is open is refused. BeginPass(2) is also refused, because First has
    // only passes 0 and 1.
    EXPECT_EQ(effect->Begin(&passes, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->BeginPass(2), D3DERR_INVALIDCALL);
    ASSERT_EQ(effect->Pass(0), S_OK);
    u32 v;
    device->GetRenderState(D3DRS_CULLMODE, &v);
    EXPECT_EQ(v, D3DCULL_CW);
    // Sampler 8 receives the addressing and filter named on the DecaleMap declaration.
    device->GetSamplerState(8, D3DSAMP_ADDRESSU, &v);
    EXPECT_EQ(v, D3DTADDRESS_WRAP);
    device->GetSamplerState(8, D3DSAMP_MAGFILTER, &v);
    EXPECT_EQ(v, D3DTEXF_POINT);
    Program* program = nullptr;
    ConstantBuffer* constants = nullptr;
    // GetProgram hands out references, which are released straight away. The pass must have
    // installed a program.
    device->GetProgram(&program, &constants);
    EXPECT_NE(program, nullptr);
    SafeRelease(program);
    SafeRelease(constants);
    ASSERT_EQ(effect->Pass(1), S_OK);  // the older form ends the open pass itself
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, 1u);
    ASSERT_EQ(effect->End(), S_OK);
    device->GetRenderState(D3DRS_CULLMODE, &v);
    EXPECT_EQ(v, D3DCULL_NONE);
    device->GetRenderState(D3DRS_ZFUNC, &v);
    // ZFUNC was never set before Begin, so End restores LESSEQUAL, which is the Direct3D default,
    // and not pass 0's LESS.
    EXPECT_EQ(v, D3DCMP_LESSEQUAL);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, 0u);
    device->GetProgram(&program, &constants);
    EXPECT_EQ(program, nullptr);
    // Once End has closed the block, a second End is refused.
    EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL);
}

TEST_F(EffectTest, ValuesSetBetweenDrawsOfOnePassReachTheNextDraw)
{
    Texture* a = nullptr;
    Texture* b = nullptr;
    device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &a);
    device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &b);
    device->BeginScene();
    effect->SetFloat("Alpha", 0.25f);
    effect->SetTexture("DecaleMap", a);
    effect->Begin(nullptr, 0);
    effect->BeginPass(0);
    Draw();
    // These values are changed inside the open pass with no other call between them. The second
    // draw must still see them.
    effect->SetFloat("Alpha", 0.75f);
    effect->SetTexture("DecaleMap", b);
    Draw();
    effect->EndPass();
    effect->End();
    device->EndScene();
    ASSERT_EQ(recorder->draws().size(), 2u);
    EXPECT_EQ(AtDraw<f32>(0, "Alpha"), 0.25f);
    EXPECT_EQ(AtDraw<f32>(1, "Alpha"), 0.75f);
    EXPECT_EQ(recorder->draws()[0].textures[8], a);
    // The texture bound for each draw is recorded per sampler. DecaleMap is expected on slot 8.
    EXPECT_EQ(recorder->draws()[1].textures[8], b);
    Texture* left = nullptr;
    device->GetTexture(8, &left);
    EXPECT_EQ(left, nullptr);  // End put the sampler back
    // The effect's hold on texture a and texture b is dropped before they are released.
    effect->SetTexture("DecaleMap", nullptr);
    a->Release();
    b->Release();
}

TEST_F(EffectTest, ParametersOfEveryKindLandInTheBlock)
{
    const f32 offsets[6] = {1, 2, 3, 4, 5, 6};
    // Offsets is a float2[3], so it takes 6 floats, or 24 bytes.
    ASSERT_EQ(effect->SetValue("Offsets", offsets, sizeof offsets), S_OK);
    const D3DXVECTOR4 colour{0.5f, 0.25f, 0.125f, 1.0f};
    ASSERT_EQ(effect->SetVector("Colour", &colour), S_OK);
    ASSERT_EQ(effect->SetInt("Index", 3), S_OK);
    D3DXMATRIX bones[2] = {};
    bones[1]._41 = 7.0f;
    ASSERT_EQ(effect->SetMatrixArray("Bones", bones, 2), S_OK);

    const struct {
        const char* what;
        HRESULT got;
    } refused[] = {
        {"too many elements", effect->SetValue("Offsets", offsets, 32)},
        {"partial element", effect->SetValue("Offsets", offsets, 12)},
        {"vector into a float", effect->SetVector("Alpha", &colour)},
        {"float into a vector", effect->SetFloat("Colour", 1.0f)},
        {"matrices beyond the array", effect->SetMatrixArray("Bones", bones, 5)},
        {"matrix into a vector", effect->SetMatrix("Colour", bones)},
        {"unknown name", effect->SetFloat("Nothing", 1.0f)},
        {"texture as a value", effect->SetFloat("DecaleMap", 1.0f)},
    };
    for (const auto& r : refused)
        EXPECT_EQ(r.got, D3DERR_INVALIDCALL) << r.what;

    device->BeginScene();
    effect->Begin(nullptr, 0);
    effect->Pass(0);
    Draw();
    effect->End();
    device->EndScene();
    // std140: each float2 of the array takes 16 bytes.
    const EffectParameter* p = effect->FindParameter("Offsets");
    EXPECT_EQ(p->stride, 16u);
    // Element 2 is {5, 6}, which is offset + 2 * 16 bytes into the block.
    EXPECT_EQ(AtDraw<f32>(0, "Offsets", 2), 5.0f);
    EXPECT_EQ(AtDraw<f32>(0, "Colour"), 0.5f);
    EXPECT_EQ(AtDraw<i32>(0, "Index"), 3);
    EXPECT_EQ(AtDraw<D3DXMATRIX>(0, "Bones", 1)._41, 7.0f);
    f32 back[6] = {};
    // GetValue packs the padded std140 elements back into 6 contiguous floats, so they match the
    // source array byte for byte.
    ASSERT_EQ(effect->GetValue("Offsets", back, sizeof back), S_OK);
    EXPECT_EQ(std::memcmp(back, offsets, sizeof back), 0);
}

}  // namespace
}  // namespace plat
