/*
 * Turns fixed-function stage state and effect sources into linked GL programs.
 * MakeFixedFunctionKey packs the enabled stages into a key. BuildFixedFunctionProgram then writes
 * a vertex shader and a fragment shader that chains one colour and one alpha expression per stage
 * through a running current value. Effect programs wrap the given vertex main so its position is
 * converted afterwards. Both kinds go through Link, which records uniform locations and the
 * parameter block, and then through BindSamplers.
 */
#include "platform/gfx/gl/gl_shaders.h"

#include <vector>

#include "platform/gfx/device_state.h"

namespace plat {

namespace {

// Vertex inputs at fixed locations, filled from the vertex format (gl_backend.cpp), and the
// conversion from Direct3D's clip space: y points the other way because images are stored
// top row first, z runs 0 to w (remapped where the GL cannot clip that way), and the half
// pixel moves Direct3D 9's pixel centres onto GL's. plat_Fix = (1 / viewport width,
// 1 / viewport height, z scale, z bias).
const char VERTEX_PRELUDE[] = R"(#version 330 core
layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec4 inBlend;
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec4 inColor;
layout(location = 4) in vec4 inSpecular;
layout(location = 5) in vec2 inTex0;
layout(location = 6) in vec2 inTex1;
layout(location = 7) in vec2 inTex2;
layout(location = 8) in vec2 inTex3;
layout(location = 9) in vec2 inTex4;
layout(location = 10) in vec2 inTex5;
layout(location = 11) in vec2 inTex6;
layout(location = 12) in vec2 inTex7;
uniform vec4 plat_Viewport;
uniform vec4 plat_Fix;
vec4 plat_ToGL(vec4 p)
{
    return vec4(p.x + p.w * plat_Fix.x, p.w * plat_Fix.y - p.y, p.z * plat_Fix.z + p.w * plat_Fix.w, p.w);
}
// A pre-transformed (XYZRHW) position in target pixels, to Direct3D's clip space.
vec4 plat_FromPixels(vec4 p)
{
    float w = p.w > 0.0 ? 1.0 / p.w : 1.0;
    vec2 ndc = vec2((p.x - plat_Viewport.x) / plat_Viewport.z * 2.0 - 1.0,
                    1.0 - (p.y - plat_Viewport.y) / plat_Viewport.w * 2.0);
    return vec4(ndc * w, p.z * w, w);
}
)";

const char FRAGMENT_PRELUDE[] = R"(#version 330 core
layout(location = 0) out vec4 outColor;
uniform vec4 plat_Viewport;
)";

// Used by pretransformed fixed-function draws and by effects with no vertex source. Positions
// arrive in pixels, and only the colour and the first two texture sets are passed on.
const char PRETRANSFORMED_STAGE[] = R"(out vec4 vColor;
out vec2 vTex0;
out vec2 vTex1;
void main()
{
    gl_Position = plat_ToGL(plat_FromPixels(inPosition));
    vColor = inColor;
    vTex0 = inTex0;
    vTex1 = inTex1;
}
)";

std::string InfoLog(GLuint object, bool program)
{
    GLint length = 0;
    (program ? glGetProgramiv : glGetShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
    // The log length counts the terminating zero, and one more zero byte is added so an empty log
    // still yields an empty string.
    std::vector<char> text(length + 1, 0);
    (program ? glGetProgramInfoLog : glGetShaderInfoLog)(object, length, nullptr, text.data());
    return text.data();
}

// Returns 0 on failure, deleting the shader. When log is given, the stage name and the compiler's
// log are appended to it.
GLuint Compile(GLenum type, const std::string& source, std::string* log)
{
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (log)
            *log += (type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool Link(const std::string& vs, const std::string& fs, GlProgram* out, std::string* log)
{
    GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
    // The fragment shader is skipped when the vertex one failed, so only the first error is
    // logged. GL ignores deleting shader 0.
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, log) : 0;
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // Attached shaders may be deleted here; GL keeps them until the program no longer uses them.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (log)
            *log += "link: " + InfoLog(program, true);
        glDeleteProgram(program);
        return false;
    }
    out->name = program;
    out->viewport = glGetUniformLocation(program, "plat_Viewport");
    out->fix = glGetUniformLocation(program, "plat_Fix");
    // A location is -1 when the program does not use that uniform, as with plat_WorldViewProj in
    // pretransformed programs.
    out->worldViewProj = glGetUniformLocation(program, "plat_WorldViewProj");
    const GLuint block = glGetUniformBlockIndex(program, "Parameters");
    out->hasBlock = block != GL_INVALID_INDEX;
    if (out->hasBlock) {
        GLint size = 0;
        glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        out->blockSize = static_cast<u32>(size);
        // The block named Parameters is always read from uniform buffer binding 0.
        glUniformBlockBinding(program, block, 0);
    }
    return true;
}

// Sets sampler uniforms to their units; leaves the program in use (the caller's cache
// is told).
void BindSamplers(GlProgram* p, const std::vector<std::pair<std::string, u32>>& samplers)
{
    glUseProgram(p->name);
    for (const auto& [name, unit] : samplers) {
        const GLint location = glGetUniformLocation(p->name, name.c_str());
        // Only samplers that still have a location after linking enter the mask.
        if (location >= 0) {
            glUniform1i(location, static_cast<GLint>(unit));
            p->samplerMask |= 1u << unit;
        }
    }
}

// Builds a GLSL expression for one stage argument: pick the source, replicate alpha, complement,
// then take .rgb or .a. Other selectors read as white. Example: D3DTA_TEXTURE with
// D3DTA_COMPLEMENT on stage 0 for colour gives ((vec4(1.0) - t0)).rgb.
std::string Argument(u32 arg, const std::string& stageTexture, bool alpha)
{
    std::string value;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        value = "vColor";
        break;
    case D3DTA_CURRENT:
        value = "current";
        break;
    case D3DTA_TEXTURE:
        value = stageTexture;
        break;
    default:
        value = "vec4(1.0)";
        break;
    }
    if (arg & D3DTA_ALPHAREPLICATE)
        value = "(" + value + ").aaaa";
    if (arg & D3DTA_COMPLEMENT)
        value = "(vec4(1.0) - " + value + ")";
    return "(" + value + (alpha ? ").a" : ").rgb");
}

// Argument already wraps each operand in parentheses, so sums and products need no further
// grouping.
std::string Operation(u32 op, const std::string& a1, const std::string& a2)
{
    switch (op) {
    case D3DTOP_SELECTARG1:
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_ADD:
        return "clamp(" + a1 + " + " + a2 + ", 0.0, 1.0)";
    default:
        return a1 + " * " + a2;  // MODULATE, and what the engine does not use
    }
}

bool ReadsTexture(u32 word)
{
    // Tests arg1 (bits 8 to 15) and arg2 (bits 16 to 23) of a packed stage word. Only the selector
    // bits are compared, so modifier flags do not hide a texture read.
    return ((word >> 8) & D3DTA_SELECTMASK) == D3DTA_TEXTURE || ((word >> 16) & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
}

}  // namespace

size_t FixedFunctionKeyHash::operator()(const FixedFunctionKey& k) const
{
    // Only the first stages entries are mixed in. Keys from MakeFixedFunctionKey leave later
    // entries zero, and equality compares the whole key byte for byte.
    size_t h = (k.pretransformed * 31 + k.stages) * 257 + k.textured;
    for (u32 i = 0; i < k.stages; ++i)
        h = h * 1000003u ^ (static_cast<size_t>(k.colour[i]) << 1) ^ (static_cast<size_t>(k.alpha[i]) << 17);
    return h;
}

FixedFunctionKey MakeFixedFunctionKey(const DeviceState& s, bool pretransformed)
{
    FixedFunctionKey key;
    key.pretransformed = pretransformed;
    // Stops at the first stage whose colour op is disabled, so stages after a gap are ignored.
    // Each argument keeps its low byte, and the coordinate index keeps its low three bits.
    for (u32 i = 0; i < MAX_TEXTURE_STAGES; ++i) {
        const u32* st = s.stageStates[i];
        if (st[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break;
        key.colour[i] = (st[D3DTSS_COLOROP] & 0xFF) | (st[D3DTSS_COLORARG1] & 0xFF) << 8 |
                        (st[D3DTSS_COLORARG2] & 0xFF) << 16 | (st[D3DTSS_TEXCOORDINDEX] & 7) << 24;
        key.alpha[i] =
            (st[D3DTSS_ALPHAOP] & 0xFF) | (st[D3DTSS_ALPHAARG1] & 0xFF) << 8 | (st[D3DTSS_ALPHAARG2] & 0xFF) << 16;
        // Records a bound texture whether or not the stage's ops read it; FixedFunctionSamplers
        // narrows this down.
        if (s.textures[i])
            key.textured |= 1u << i;
        key.stages = i + 1;
    }
    return key;
}

u32 FixedFunctionSamplers(const FixedFunctionKey& key)
{
    u32 mask = 0;
    // A stage counts when a texture is bound and either its colour reads the texture or its alpha
    // is enabled and reads it. Example: a textured stage 0 that selects the diffuse colour, with
    // alpha disabled, sets no bit.
    for (u32 i = 0; i < key.stages; ++i)
        if (((key.textured >> i) & 1) &&
            (ReadsTexture(key.colour[i]) || ((key.alpha[i] & 0xFF) != D3DTOP_DISABLE && ReadsTexture(key.alpha[i]))))
            mask |= 1u << i;
    return mask;
}

bool BuildFixedFunctionProgram(const FixedFunctionKey& key, GlProgram* out, std::string* log)
{
    std::string vs = VERTEX_PRELUDE;
    if (key.pretransformed) {
        vs += PRETRANSFORMED_STAGE;
    } else {
        vs += "uniform mat4 plat_WorldViewProj;\nout vec4 vColor;\nout vec2 vTex0;\nout vec2 vTex1;\n"
              "void main()\n{\n"
              "    gl_Position = plat_ToGL(plat_WorldViewProj * vec4(inPosition.xyz, 1.0));\n"
              "    vColor = inColor;\n    vTex0 = inTex0;\n    vTex1 = inTex1;\n}\n";
    }

    std::string fs = FRAGMENT_PRELUDE;
    fs += "in vec4 vColor;\nin vec2 vTex0;\nin vec2 vTex1;\n";
    std::vector<std::pair<std::string, u32>> samplers;
    // Samplers are declared only for textured stages, so untextured stages never name one.
    for (u32 i = 0; i < key.stages; ++i)
        if ((key.textured >> i) & 1)
            fs += "uniform sampler2D plat_Stage" + std::to_string(i) + ";\n";
    fs += "void main()\n{\n    vec4 current = vColor;\n";
    for (u32 i = 0; i < key.stages; ++i) {
        const std::string n = std::to_string(i);
        const std::string tex = "t" + n;
        const u32 c = key.colour[i], a = key.alpha[i];
        // Texture coordinates beyond the two sets the engine's formats carry read as 0. A
        // stage without a texture reads white, a constant the compiler folds away.
        const u32 set = (c >> 24) & 7;
        const std::string coords = set < 2 ? "vTex" + std::to_string(set) : "vec2(0.0)";
        if ((key.textured >> i) & 1) {
            fs += "    vec4 " + tex + " = texture(plat_Stage" + n + ", " + coords + ");\n";
            samplers.push_back({"plat_Stage" + n, i});
        } else {
            fs += "    vec4 " + tex + " = vec4(1.0);\n";
        }
        const std::string colour =
            Operation(c & 0xFF, Argument((c >> 8) & 0xFF, tex, false), Argument((c >> 16) & 0xFF, tex, false));
        // A disabled alpha op carries the previous stage's alpha through unchanged.
        const std::string alpha =
            (a & 0xFF) == D3DTOP_DISABLE
                ? "current.a"
                : Operation(a & 0xFF, Argument((a >> 8) & 0xFF, tex, true), Argument((a >> 16) & 0xFF, tex, true));
        // current starts as the vertex colour, so D3DTA_CURRENT in stage 0 reads the diffuse
        // colour.
        fs += "    current = vec4(" + colour + ", " + alpha + ");\n";
    }
    fs += "    outColor = current;\n}\n";

    if (!Link(vs, fs, out, log))
        return false;
    BindSamplers(out, samplers);
    // The mask BindSamplers built from uniform locations is replaced by the one derived from the
    // key.
    out->samplerMask = FixedFunctionSamplers(key);
    return true;
}

bool BuildEffectProgram(const ProgramDesc& desc, GlProgram* out, std::string* log)
{
    std::string vs = VERTEX_PRELUDE;
    // An empty vertex source selects the pretransformed stage, while the fragment source is always
    // used as given after the prelude.
    if (desc.vertexSource.empty()) {
        vs += PRETRANSFORMED_STAGE;
    } else {
        // The program's main runs first; its Direct3D clip position is converted after it.
        vs += "#define main plat_ProgramMain\n#line 1\n" + desc.vertexSource +
              "\n#undef main\nvoid main()\n{\n    plat_ProgramMain();\n    gl_Position = plat_ToGL(gl_Position);\n}\n";
    }
    const std::string fs = std::string(FRAGMENT_PRELUDE) + "#line 1\n" + desc.fragmentSource;
    if (!Link(vs, fs, out, log))
        return false;
    BindSamplers(out, desc.samplers);
    return true;
}

}  // namespace plat
