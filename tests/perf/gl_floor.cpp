/*
 * Renders a scene with the engine's effect files, rebuilt as plain GL 3.3 core programs on a
 * hidden SDL window, and times it as a floor to compare other frame times against. CreateFloor
 * turns each effect file into a std140 block layout and one linked program per pass, then makes
 * the render targets and uploads the scene's meshes. Each DrawFrame writes every uniform block
 * into the CPU arena, sends the arena in one upload, and then binds ranges of it per draw, pass by
 * pass: shadow map, scene, highlight, glow, screen filters, soft filter, depth of field and
 * read-back. TimeFrames and TimeModes keep the best of several rounds, and PrintRatios sets the
 * results beside another renderer's. LoadBenchmarkScene fills the Scene from two model files
 * before CreateFloor copies it.
 */
#include "tests/perf/gl_floor.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "core/files.h"
#include "platform/fx/effect_file.h"
#include "platform/math/vector.h"
#include "scene/mdt_reader.h"
#include "scene/mesh.h"

namespace glfloor {

namespace {

using Clock = std::chrono::steady_clock;
// Side of the square shadow map in texels; its depth is 16-bit.
constexpr u32 SHADOW_SIZE = 4096;
// 8 << 20 = 8,388,608 bytes; both the GL uniform buffer and the CPU arena have this size, so all
// of one frame's blocks together must fit in it.
constexpr u32 UNIFORM_ARENA = 8u << 20;

// The effect files' vertex programs write Direct3D clip positions; images here are stored
// top row first as in the engine, so y flips and z goes from 0..w to -w..w.
const char VERTEX_HEAD[] = R"(#version 330 core
layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec4 inBlend;
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec4 inColor;
layout(location = 5) in vec2 inTex0;
layout(location = 6) in vec2 inTex1;
)";
// Shared head of every fragment program: the colour output at location 0 and a plat_Viewport
// uniform.
const char FRAGMENT_HEAD[] = R"(#version 330 core
layout(location = 0) out vec4 outColor;
uniform vec4 plat_Viewport;
)";
// Screen passes: a quad in clip space with texture coordinates, v = 0 at the top row.
const char QUAD_VERTEX[] = R"(out vec4 vColor;
out vec2 vTex0;
out vec2 vTex1;
uniform vec4 quadColour;
void main()
{
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
    vColor = quadColour;
    vTex0 = corner;
    vTex1 = corner;
}
)";
// What the engine draws through the fixed-function stages: a texture with the quad's
// alpha (the glow added to the frame, the soft filter's sharp frame at 75 %).
const char TEXTURE_FRAGMENT[] = R"(in vec4 vColor;
in vec2 vTex0;
uniform sampler2D Sampler0;
void main() { outColor = vec4(texture(Sampler0, vTex0).rgb, vColor.a); }
)";

// One non-texture parameter's place in the std140 block: offset in bytes from the block's start,
// stride in bytes between array elements (the element size when not an array), and 4-byte floats
// per element.
struct Parameter {
    std::string name;
    u32 offset = 0, stride = 0, floats = 0;
};

// name is 0 when the pass did not build; quadColour is -1 for programs without that uniform, and
// Quad then skips it.
struct Program {
    GLuint name = 0;
    GLint quadColour = -1;
};

// One effect file compiled: techniques[t][p] is pass p of technique t, techniqueNames runs
// parallel to it, and blockSize is the std140 block's size rounded up to 16.
struct Effect {
    std::vector<Parameter> parameters;
    u32 blockSize = 0;
    std::vector<std::vector<Program>> techniques;  // by technique, by pass
    std::vector<std::string> techniqueNames;
    // Linear search by name. A null result makes Put write nothing, so one fill routine can serve
    // effects that lack some of its parameters.
    const Parameter* Find(const char* name) const
    {
        for (const Parameter& p : parameters)
            if (p.name == name)
                return &p;
        return nullptr;
    }
    // An unknown technique name falls back to the first technique; a pass index out of range
    // throws std::out_of_range from at.
    const Program& Pass(const char* technique, u32 pass) const
    {
        for (size_t i = 0; i < techniqueNames.size(); ++i)
            if (techniqueNames[i] == technique)
                return techniques[i].at(pass);
        return techniques.at(0).at(pass);
    }
};

// For example RoundUp(20, 16) = 32 and RoundUp(32, 16) = 32; to must not be zero.
u32 RoundUp(u32 v, u32 to) { return (v + to - 1) / to * to; }

// Any type not listed here, such as float or int, takes one 4-byte slot.
u32 FloatsOf(plat::ParameterType t)
{
    switch (t) {
    case plat::ParameterType::Float2:
        return 2;
    case plat::ParameterType::Float3:
        return 3;
    case plat::ParameterType::Float4:
        return 4;
    case plat::ParameterType::Matrix:
        return 16;
    default:
        return 1;
    }
}

// Texture parameters never reach this, because LoadEffect turns them into samplers first.
const char* GlslType(plat::ParameterType t)
{
    switch (t) {
    case plat::ParameterType::Float2:
        return "vec2";
    case plat::ParameterType::Float3:
        return "vec3";
    case plat::ParameterType::Float4:
        return "vec4";
    case plat::ParameterType::Matrix:
        return "mat4";
    case plat::ParameterType::Int:
        return "int";
    default:
        return "float";
    }
}

// On failure the log (cut to 2,047 characters) goes to stderr, the shader is deleted and 0 is
// returned; callers treat 0 as failure.
GLuint Compile(GLenum type, const std::string& text)
{
    GLuint s = glCreateShader(type);
    const char* p = text.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "floor: shader: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A vertex program that fails skips the fragment compile. The result has name 0 if either stage or
// the link fails.
Program Link(const std::string& vs, const std::string& fs, const std::vector<std::string>& samplers)
{
    Program out;
    GLuint v = Compile(GL_VERTEX_SHADER, vs), f = v ? Compile(GL_FRAGMENT_SHADER, fs) : 0;
    if (!f)
        return out;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        return out;
    }
    // Binding point 0 is the one Floor::Bind fills, so every program reads the range last bound
    // there.
    const GLuint block = glGetUniformBlockIndex(p, "Parameters");
    if (block != GL_INVALID_INDEX)
        glUniformBlockBinding(p, block, 0);
    // glUniform1i writes into the current program, so the program is made current first, and it
    // stays current on return. Sampler i reads unit i, so the order of samplers fixes the units.
    glUseProgram(p);
    for (size_t i = 0; i < samplers.size(); ++i)
        if (GLint at = glGetUniformLocation(p, samplers[i].c_str()); at >= 0)
            glUniform1i(at, static_cast<GLint>(i));
    out.name = p;
    out.quadColour = glGetUniformLocation(p, "quadColour");
    return out;
}

// An empty section adds nothing; any other gets a newline so the next section starts on a line of
// its own.
std::string Section(const plat::EffectFileSource& s) { return s.text.empty() ? "" : s.text + "\n"; }

// Returns false if the file is empty or missing, does not parse, or any pass does not link; e may
// be partly filled then.
bool LoadEffect(const std::string& path, Effect* e)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plat::EffectFile file;
    std::string error;
    if (text.empty() || !plat::ParseEffectFile(text.data(), text.size(), &file, &error)) {
        std::fprintf(stderr, "floor: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    // The std140 block of the parameters, and samplers: Sampler0..3 on units 0..3, a
    // texture parameter on the units after them.
    std::string block, declarations;
    // The four fixed samplers come first, so texture parameters get units 4, 5 and so on in file
    // order; the screen filters rely on this when they bind the frame copy to unit 4.
    std::vector<std::string> samplers = {"Sampler0", "Sampler1", "Sampler2", "Sampler3"};
    u32 offset = 0;
    for (const auto& f : file.parameters) {
        if (f.type == plat::ParameterType::Texture) {
            samplers.push_back(f.name);
            continue;
        }
        Parameter p{f.name, 0, 0, FloatsOf(f.type)};
        const u32 size = p.floats * 4;
        // std140 alignment: 4 for float and int, 8 for vec2, 16 for vec3, vec4 and mat4. Every
        // array element is aligned and strided to 16. For example, a vec3 at 0 followed by a float
        // puts the float at 12, and a float array of 8 takes 8 x 16 = 128 bytes.
        u32 align = f.type == plat::ParameterType::Float2 ? 8 : size >= 12 ? 16 : 4;
        p.stride = size;
        if (f.array)
            align = 16, p.stride = RoundUp(size, 16);
        p.offset = offset = RoundUp(offset, align);
        // Arrays take stride x count, so WMx as a mat4 array of 3 would take 192 bytes; a lone
        // float takes 4.
        offset += f.array ? p.stride * f.count : size;
        block += std::string("    ") + GlslType(f.type) + " " + f.name +
                 (f.array ? "[" + std::to_string(f.count) + "]" : "") + ";\n";
        e->parameters.push_back(p);
    }
    // Rounding to 16 keeps every range handed to Reserve and Bind covering the whole block.
    e->blockSize = RoundUp(offset, 16);
    // With no non-texture parameters no block is declared, and Link then finds no Parameters block
    // to bind.
    if (!block.empty())
        declarations = "layout(std140) uniform Parameters {\n" + block + "};\n";
    for (const std::string& s : samplers)
        declarations += "uniform sampler2D " + s + ";\n";
    for (const auto& t : file.techniques) {
        e->techniqueNames.push_back(t.name);
        e->techniques.emplace_back();
        for (const auto& pass : t.passes) {
            std::string vs = VERTEX_HEAD + declarations;
            // Pretransformed passes get the shared screen-quad vertex code in place of the
            // effect's.
            if (pass.pretransformed)
                vs += QUAD_VERTEX;
            else
                vs += "#define main floor_main\n" + Section(file.common) + Section(file.commonVertex) +
                      Section(pass.vertex) +
                      "#undef main\nvoid main()\n{\n    floor_main();\n    vec4 p = gl_Position;\n"
                      "    gl_Position = vec4(p.x, -p.y, 2.0 * p.z - p.w, p.w);\n}\n";
            // The effect's fragment main is used as it is; only the vertex side gets a wrapper.
            const std::string fs = FRAGMENT_HEAD + declarations + Section(file.common) + Section(file.commonFragment) +
                                   Section(pass.fragment);
            Program p = Link(vs, fs, samplers);
            if (!p.name) {
                // The pass number printed is the count built so far, which is the failing pass's
                // index.
                std::fprintf(stderr, "floor: %s: %s pass %zu does not build\n", path.c_str(), t.name.c_str(),
                             e->techniques.back().size());
                return false;
            }
            e->techniques.back().push_back(p);
        }
    }
    return true;
}

// Draws go to DrawFbo. A multisampled target's samples reach its texture only through Resolve;
// readers always sample texture.
struct Target {
    GLuint texture = 0, fbo = 0;
    u32 width = 0, height = 0;
    GLuint msColour = 0, msFbo = 0;  // multisampled: drawn here, resolved into texture
    GLuint DrawFbo() const { return msFbo ? msFbo : fbo; }
};

// One level (MAX_LEVEL 0) keeps the texture complete without mipmaps. The upload format follows
// the internal format: depth-stencil as packed 24/8, 16-bit depth as shorts, anything else as BGRA
// bytes. The storage starts uncleared, and the new texture is left bound to the active unit.
GLuint MakeTexture(u32 w, u32 h, GLenum format, bool linear)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLenum type = format == GL_DEPTH24_STENCIL8    ? GL_UNSIGNED_INT_24_8
                        : format == GL_DEPTH_COMPONENT16 ? GL_UNSIGNED_SHORT
                                                         : GL_UNSIGNED_BYTE;
    const GLenum layout = format == GL_DEPTH24_STENCIL8    ? GL_DEPTH_STENCIL
                          : format == GL_DEPTH_COMPONENT16 ? GL_DEPTH_COMPONENT
                                                           : GL_BGRA;
    glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, layout, type, nullptr);
    return t;
}

// The shadow map passes GL_DEPTH_ATTACHMENT because its depth texture has no stencil; the scene
// targets use the default. The framebuffer is left bound.
Target MakeTarget(u32 w, u32 h, GLuint depth = 0, GLenum depthPoint = GL_DEPTH_STENCIL_ATTACHMENT)
{
    Target t{MakeTexture(w, h, GL_RGBA8, true), 0, w, h};
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    if (depth)
        glFramebufferTexture2D(GL_FRAMEBUFFER, depthPoint, GL_TEXTURE_2D, depth, 0);
    const GLfloat clear[4] = {0, 0, 0, 0};
    // glClearBufferfv clears only colour attachment 0, to transparent black, and leaves
    // glClearColor alone.
    glClearBufferfv(GL_COLOR, 0, clear);
    return t;
}

// A full-size target drawn with samples against the multisampled scene depth (a
// renderbuffer), with its single-sample texture for the passes that read it.
Target MakeMultisampledTarget(u32 w, u32 h, u32 samples, GLuint depthRenderbuffer)
{
    // The single-sample texture and framebuffer from MakeTarget have no depth; only the
    // multisampled framebuffer carries the shared depth renderbuffer.
    Target t = MakeTarget(w, h);
    glGenRenderbuffers(1, &t.msColour);
    glBindRenderbuffer(GL_RENDERBUFFER, t.msColour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), GL_RGBA8, static_cast<GLsizei>(w),
                                     static_cast<GLsizei>(h));
    glGenFramebuffers(1, &t.msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.msFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.msColour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer);
    const GLfloat clear[4] = {0, 0, 0, 0};
    glClearBufferfv(GL_COLOR, 0, clear);
    return t;
}

// A multisampled target's samples averaged into its texture.
void Resolve(const Target& t)
{
    // A single-sample target was drawn straight into its texture, so there is nothing to resolve.
    if (!t.msFbo)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.fbo);
    // Source and destination are the same size, as a multisample resolve requires.
    glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// count is the number of 16-bit indices; offset and outlineOffset are arena offsets set again each
// frame.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    u32 offset = 0;         // of its block in this frame's uniforms
    u32 outlineOffset = 0;  // of its toon block, where the outline is the toon effect's
    u32 used = 0;           // bytes of the block the draws read
};

}  // namespace

// Everything one floor renderer holds. arena mirrors the GL uniform buffer, arenaUsed restarts at
// 0 each frame, and align holds GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT once CreateFloor has queried
// it.
class Floor {
public:
    u32 width = 0, height = 0;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    Effect toon, highlight, shadow, post, filter;
    GLuint sceneDepth = 0, shadowDepth = 0, white = 0, flat = 0, emptyVao = 0, uniforms = 0;
    // star[0] and star[1] are the streak passes' ping-pong targets, and star[2..5] hold the four
    // lines' results.
    Target frame, shadowMap, brights, work1, work2, downScale, bloom, star[6], copy, mask;
    Program textured;
    std::vector<GpuMesh> meshes;
    Scene scene;
    std::vector<u8> arena;
    u32 arenaUsed = 0;
    GLint align = 256;

    // Aligns each block to align so it can start a glBindBufferRange: with align 256 and arenaUsed
    // 300, the block lands at 512 and arenaUsed becomes 512 + bytes. The bytes are not cleared;
    // FillPostBlocks clears its own.
    u32 Reserve(u32 bytes)
    {
        const u32 at = RoundUp(arenaUsed, static_cast<u32>(align));
        arenaUsed = at + bytes;
        return at;
    }
    // Source elements are packed at floats x 4 bytes, while block elements sit stride apart. For
    // example, D3DXVECTOR2 offsets (8 bytes each) into a vec2 array go from source byte 8i to
    // block byte offset + 16i. elements must not exceed the array's declared count.
    void Put(const Effect& e, u32 block, const char* name, const void* data, u32 elements = 1)
    {
        const Parameter* p = e.Find(name);
        if (!p)
            return;
        for (u32 i = 0; i < elements; ++i)
            std::memcpy(&arena[block + p->offset + i * p->stride], static_cast<const u8*>(data) + i * p->floats * 4,
                        p->floats * 4);
    }
    void PutFloat(const Effect& e, u32 block, const char* name, f32 v) { Put(e, block, name, &v); }
    // Binds [block, block + size rounded to 16) to binding point 0. block must be a multiple of
    // align, which Reserve ensures.
    void Bind(u32 block, u32 size) { glBindBufferRange(GL_UNIFORM_BUFFER, 0, uniforms, block, RoundUp(size, 16)); }
};

namespace {

// The per-mesh block of the mesh effects: one layout serves EF01 to EF03 by name.
void FillMeshBlock(Floor& f, const Effect& e, const Mesh& m, u32 block, bool bright)
{
    const D3DXVECTOR4 eye(f.scene.eye.x, f.scene.eye.y, f.scene.eye.z, 1);
    f.Put(e, block, "EyePos", &eye);
    f.PutFloat(e, block, "Parse", 2.0f);
    f.PutFloat(e, block, "ZBias", 0.0f);
    f.PutFloat(e, block, "Lines", m.lineWidth);
    f.PutFloat(e, block, "RNor", 1.0f);
    f.PutFloat(e, block, "ShadowBias", 0.003f);
    const D3DXVECTOR4 line(0.1f, 0.1f, 0.1f, 1), ambient(0.3f, 0.3f, 0.3f, 1);
    f.Put(e, block, "LineColor", &line);
    f.Put(e, block, "MaterialAmbient", &ambient);
    D3DXVECTOR3 d;
    D3DXVec3Normalize(&d, &f.scene.lightDirection);
    // Entry 4 repeats the main light so that five-light layouts see it as well.
    const D3DXVECTOR4 directions[5] = {{-d.x, -d.y, -d.z, 0}, {0.7f, 0, -0.7f, 0}, {}, {}, {-d.x, -d.y, -d.z, 0}};
    const D3DXVECTOR4 diffuse[5] = {{0.7f, 0.7f, 0.7f, 1}, {0.3f, 0.3f, 0.3f, 1}, {}, {}, {0.7f, 0.7f, 0.7f, 1}};
    if (const Parameter* p = e.Find("LightDirection")) {
        // The block does not record the array length, so it is taken from the gap to LightDiffuse,
        // which must follow in the block. LightDirection at 96, LightDiffuse at 160 and stride 16
        // give 4 lights; a lone vec4 just before it gives 1. The cap of 5 is the length of the
        // arrays here.
        const u32 n = p->stride ? std::min<u32>(5, (e.Find("LightDiffuse")->offset - p->offset) / p->stride) : 1;
        f.Put(e, block, "LightDirection", directions, n);
        f.Put(e, block, "LightDiffuse", diffuse, n);
    }
    // bright scales only the red channel, by 1.5; DrawFrame always passes false.
    const D3DXVECTOR4 material(m.diffuse.r * (bright ? 1.5f : 1.0f), m.diffuse.g, m.diffuse.b, m.diffuse.a),
        specular(1, 1, 1, 8);
    f.Put(e, block, "MaterialDiffuse", &material);
    f.Put(e, block, "MaterialSpecular", &specular);
    D3DXMATRIX vp, lp, bias;
    // mWVP holds no world matrix: the palette written to WMx already carries each mesh's world
    // placement from AddModel.
    D3DXMatrixMultiply(&vp, &f.scene.view, &f.scene.projection);
    f.Put(e, block, "mWVP", &vp);
    lp = f.scene.lightViewProjection;
    f.Put(e, block, "mWLP", &lp);
    D3DXMatrixIdentity(&bias);
    // With D3DX's row vectors, x' = 0.5x + 0.5w and y' = -0.5y + 0.5w, so light clip (-1, 1) maps
    // to texture (0, 0), the top-left texel of an image stored top row first.
    bias._11 = 0.5f, bias._22 = -0.5f, bias._41 = 0.5f, bias._42 = 0.5f;
    D3DXMATRIX lpb;
    D3DXMatrixMultiply(&lpb, &lp, &bias);
    f.Put(e, block, "mWLPB", &lpb);
    // At most 64 entries: palette[0] is the mesh's world matrix, followed by one entry per bone.
    f.Put(e, block, "WMx", m.palette.data(), static_cast<u32>(std::min<size_t>(m.palette.size(), 64)));
}

// The VAO carries the element buffer, so the index offset is 0.
void DrawMesh(Floor& f, size_t i)
{
    const GpuMesh& g = f.meshes[i];
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_SHORT, nullptr);
}

// GL_FRAMEBUFFER sets both the read and the draw binding. The viewport covers the whole target;
// the scissor is left as it is.
void UseTarget(const Target& t)
{
    glBindFramebuffer(GL_FRAMEBUFFER, t.DrawFbo());
    glViewport(0, 0, static_cast<GLsizei>(t.width), static_cast<GLsizei>(t.height));
}

// The four strip vertices become corners (0,0), (1,0), (0,1), (1,1) from gl_VertexID in
// QUAD_VERTEX. Effect passes with vertex code of their own read the quad stored in emptyVao's
// attributes 0 and 5 instead.
void Quad(Floor& f, const Program& p, f32 r = 1, f32 g = 1, f32 b = 1, f32 a = 1)
{
    glUseProgram(p.name);
    if (p.quadColour >= 0)
        glUniform4f(p.quadColour, r, g, b, a);
    glBindVertexArray(f.emptyVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Unit n gets the nth name, and GL_TEXTURE0 is left active; units past the list keep their earlier
// bindings.
void Textures(std::initializer_list<GLuint> names)
{
    GLenum unit = GL_TEXTURE0;
    for (GLuint n : names) {
        glActiveTexture(unit++);
        glBindTexture(GL_TEXTURE_2D, n);
    }
    glActiveTexture(GL_TEXTURE0);
}

// With no parts nothing waits, so frames overlap with the GPU. With parts, glFinish puts the
// part's GPU work inside its share, then the time ProcessCpuSeconds reports since the last mark is
// charged to slot and the mark moves on.
void Finish(Parts* parts, double Parts::*slot, double* since)
{
    if (!parts)
        return;
    glFinish();
    const double now = ProcessCpuSeconds();
    parts->*slot += now - *since;
    *since = now;
}

// The post passes' blocks: written once for the frame before any draw.
struct PostBlocks {
    u32 glowSource, downScale, gauss, star[16], merge, composite, blurH, blurV, dof, blurFilterH, blurFilterV, filter;
};

// Each post block gets the post effect's full blockSize, zeroed, so parameters left unwritten read
// 0.
void FillPostBlocks(Floor& f, PostBlocks* b)
{
    const Effect& e = f.post;
    auto block = [&] {
        const u32 at = f.Reserve(e.blockSize);
        std::memset(&f.arena[at], 0, e.blockSize);
        return at;
    };
    b->glowSource = block();
    f.PutFloat(e, b->glowSource, "power", 1.21f);
    b->downScale = block();
    D3DXVECTOR2 offsets[18] = {};
    D3DXVECTOR4 weights[18] = {};
    // A 4 x 4 grid at -9, -3, 3 and 9 pixels on each axis: at width 800, i = 0 gives -1.5 x 6 /
    // 800 = -0.01125.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            offsets[4 * i + j] = {(i - 1.5f) * 6.0f / f.width, (j - 1.5f) * 6.0f / f.height};
    f.Put(e, b->downScale, "g_avSampleOffsets", offsets, 16);
    b->gauss = block();
    int n = 0;
    f32 total = 0;
    // The taps of a 5 x 5 square within radius 2 (x² + y² ≤ 4) are 13: the centre, 4 at 1, 4 at √2
    // and 4 at 2. Their weights exp(-r²/2) are then divided by their total so that they sum to 1.
    // Offsets are in downScale texels.
    for (int x = -2; x <= 2; ++x)
        for (int y = -2; y <= 2; ++y)
            if (x * x + y * y <= 4) {
                offsets[n] = {static_cast<f32>(x) / f.downScale.width, static_cast<f32>(y) / f.downScale.height};
                const f32 w = std::exp(-static_cast<f32>(x * x + y * y) / 2.0f);
                weights[n++] = {w, w, w, w};
                total += w;
            }
    for (int i = 0; i < n; ++i)
        weights[i] = {weights[i].x / total, weights[i].y / total, weights[i].z / total, weights[i].w / total};
    f.Put(e, b->gauss, "g_avSampleOffsets", offsets, 13);
    f.Put(e, b->gauss, "g_avSampleWeights", weights, 13);
    // Four streak lines at 45°, 135°, 225° and 315°, each starting 0.3 bloom texels per tap along
    // its direction.
    const f32 pi = 3.14159265f, srcW = static_cast<f32>(f.bloom.width), srcH = static_cast<f32>(f.bloom.height);
    for (int line = 0; line < 4; ++line) {
        const f32 angle = 2.0f * line * pi / 4 + pi / 4;
        D3DXVECTOR2 step{std::sin(angle) * 0.3f / srcW, std::cos(angle) * 0.3f / srcH};
        f32 scale = (std::atan(pi / 4) + 0.1f) * 280.0f / (srcW + srcH);
        for (int pass = 0; pass < 4; ++pass) {
            const u32 at = b->star[line * 4 + pass] = block();
            for (int tap = 0; tap < 3; ++tap) {
                // Tap 0 always weighs 0.55 x (pass + 1) x 0.5; later taps fall off by 0.55 to the
                // power tap x scale / 80. Alpha gets weight 0.
                const f32 w = std::pow(0.55f, tap * scale / 80.0f) * (pass + 1) * 0.5f;
                weights[tap] = {0.55f * w, 0.55f * w, 0.55f * w, 0};
                offsets[tap] = {tap * step.x, tap * step.y};
            }
            f.Put(e, at, "g_avSampleOffsets", offsets, 3);
            f.Put(e, at, "g_avSampleWeights", weights, 3);
            // Step and scale triple each pass, so the four passes reach 1, 3, 9 and 27 times the
            // first pass's span.
            step = {step.x * 3.0f, step.y * 3.0f};
            scale *= 3.0f;
        }
    }
    b->merge = b->composite = block();
    f32 soft[8], sum = 0;
    // Eight weights at the odd distances 1, 3 … 15 with exp(-d²/600); d = 1 gives about 0.998. The
    // sum counts each weight twice, for both sides, so the 16 taps add up to 1.
    for (int i = 0; i < 8; ++i) {
        const f32 d = static_cast<f32>(2 * i + 1);
        soft[i] = std::exp(-d * d * 0.5f / 300.0f);
        sum += 2 * soft[i];
    }
    for (f32& w : soft)
        w /= sum;
    const D3DXVECTOR4 corner(0, 0, 0, 0), farCorner(1, 1, 0, 0), filterCorner(0.1f, 0.1f, 0, 0),
        filterFar(0.9f, 0.9f, 0, 0);
    // Taps step 8 pixels along one axis. from and to give the rectangle: the whole frame, or 0.1
    // to 0.9 for the blur filter. The map size is half the frame.
    auto blur = [&](bool vertical, const D3DXVECTOR4& from, const D3DXVECTOR4& to) {
        const u32 at = block();
        f.Put(e, at, "weight", soft, 8);
        const D3DXVECTOR4 o(vertical ? 0 : 8.0f / f.width, vertical ? 8.0f / f.height : 0, 0, 0);
        f.Put(e, at, "offset", &o);
        f.Put(e, at, "VIEWXY", &from);
        f.Put(e, at, "VIEWWH", &to);
        f.PutFloat(e, at, "MAP_WIDTH", f.width / 2.0f);
        f.PutFloat(e, at, "MAP_HEIGHT", f.height / 2.0f);
        return at;
    };
    b->blurH = blur(false, corner, farCorner);
    b->blurV = blur(true, corner, farCorner);
    b->blurFilterH = blur(false, filterCorner, filterFar);
    b->blurFilterV = blur(true, filterCorner, filterFar);
    b->dof = block();
    f.PutFloat(e, b->dof, "MAP_WIDTH", 0.1f / f.width);
    f.PutFloat(e, b->dof, "MAP_HEIGHT", 0.1f / f.height);
    // Sized to the filter effect's block and zeroed; nothing is written into it.
    b->filter = f.Reserve(f.filter.blockSize);
    std::memset(&f.arena[b->filter], 0, f.filter.blockSize);
}

// Soft blur of source (H into work1, V into the bound target), as the soft filter's two
// passes; the target is bound by the caller.
void Blur(Floor& f, GLuint source, u32 blockH, u32 blockV, const Target& into)
{

    // work1 holds the horizontal result, so neither source nor into may be work1. On return the
    // post block is still bound and the last post program is current, so callers bind their own
    // block again.
    UseTarget(f.work1);
    f.Bind(blockH, f.post.blockSize);
    Textures({source});
    Quad(f, f.post.Pass("Technique4", 4));
    UseTarget(into);
    f.Bind(blockV, f.post.blockSize);
    Textures({f.work1.texture});
    Quad(f, f.post.Pass("Technique4", 5));
}

}  // namespace

// Returns null after DestroyFloor if the video subsystem, the context or any effect fails. The 64
// x 64 hidden window only carries the context, since every draw goes to offscreen targets.
Floor* CreateFloor(u32 width, u32 height, const std::string& folder, const Scene& scene, u32 samples)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    auto* f = new Floor;
    f->width = width, f->height = height, f->scene = scene;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    f->window = SDL_CreateWindow("floor", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    f->context = f->window ? SDL_GL_CreateContext(f->window) : nullptr;
    if (!f->context) {
        std::fprintf(stderr, "floor: no GL context: %s\n", SDL_GetError());
        DestroyFloor(f);
        return nullptr;
    }
    SDL_GL_MakeCurrent(f->window, f->context);
    // No swap waits on vertical sync.
    SDL_GL_SetSwapInterval(0);
    const std::pair<Effect*, const char*> files[] = {{&f->toon, "EF01.ef"},
                                                     {&f->highlight, "EF02.ef"},
                                                     {&f->shadow, "EF03.ef"},
                                                     {&f->post, "EF04.ef"},
                                                     {&f->filter, "EF05.ef"}};
    for (const auto& [effect, name] : files)
        if (!LoadEffect(folder + "/" + name, effect)) {
            DestroyFloor(f);
            return nullptr;
        }
    f->textured =
        Link(std::string(VERTEX_HEAD) + QUAD_VERTEX, std::string(FRAGMENT_HEAD) + TEXTURE_FRAGMENT, {"Sampler0"});
    // Must run before any Reserve, which aligns blocks to this value.
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &f->align);
    // The clip-space quad of the blur passes, which have vertex programs of their own
    // (position and first texture coordinates, top row at v = 0); the other screen passes
    // make their corners from the vertex number.
    const f32 quad[4][5] = {{-1, 1, 0.1f, 0, 0}, {1, 1, 0.1f, 1, 0}, {-1, -1, 0.1f, 0, 1}, {1, -1, 0.1f, 1, 1}};
    // emptyVao holds the blur quad: attribute 0 takes three floats of position and attribute 5 two
    // of texture coordinates, 20 bytes per vertex.
    glGenVertexArrays(1, &f->emptyVao);
    glBindVertexArray(f->emptyVao);
    GLuint quadBuffer = 0;
    glGenBuffers(1, &quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(12));

    // The targets, as the engine makes them for these settings.
    if (samples > 1) {
        // With multisampling, one depth-stencil renderbuffer is shared by the frame, brights and
        // mask targets. Otherwise a depth texture is shared, so every one of them tests against
        // the scene's depth.
        glGenRenderbuffers(1, &f->sceneDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, f->sceneDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), GL_DEPTH24_STENCIL8,
                                         static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        f->frame = MakeMultisampledTarget(width, height, samples, f->sceneDepth);
        f->brights = MakeMultisampledTarget(width, height, samples, f->sceneDepth);
        f->mask = MakeMultisampledTarget(width, height, samples, f->sceneDepth);
    } else {
        f->sceneDepth = MakeTexture(width, height, GL_DEPTH24_STENCIL8, false);
        f->frame = MakeTarget(width, height, f->sceneDepth);
        f->brights = MakeTarget(width, height, f->sceneDepth);  // the glow's source sees the scene's depth
        f->mask = MakeTarget(width, height, f->sceneDepth);
    }
    // The shadow map has its own 16-bit depth and an RGBA8 colour texture, cleared to white each
    // frame that uses it.
    f->shadowDepth = MakeTexture(SHADOW_SIZE, SHADOW_SIZE, GL_DEPTH_COMPONENT16, false);
    f->shadowMap = MakeTarget(SHADOW_SIZE, SHADOW_SIZE, f->shadowDepth, GL_DEPTH_ATTACHMENT);
    f->copy = MakeTarget(width, height);
    f->work2 = MakeTarget(width, height);
    f->work1 = MakeTarget(width, height);
    // Width rounded down to a multiple of 4, then divided by 20: 800 x 600 gives 40 x 30.
    // downScale and bloom get a one-texel border (42 x 32), which the scissor in the glow pass
    // leaves untouched.
    const u32 smallW = (width - width % 4) / 20, smallH = (height - height % 4) / 20;
    f->downScale = MakeTarget(smallW + 2, smallH + 2);
    f->bloom = MakeTarget(smallW + 2, smallH + 2);
    for (Target& t : f->star)
        t = MakeTarget(smallW, smallH);
    const u32 whitePixel = 0xFFFFFFFFu, flatPixel = 0xFF8080FFu;
    // Both glTexSubImage2D calls rely on MakeTexture leaving the new texture bound.
    f->white = MakeTexture(1, 1, GL_RGBA8, true);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &whitePixel);
    f->flat = MakeTexture(1, 1, GL_RGBA8, true);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &flatPixel);

    for (const Mesh& m : scene.meshes) {
        GpuMesh g;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        // Vertices are copied as raw MdtVertex records; the attribute offsets below come from
        // offsetof on the same struct.
        glBufferData(GL_ARRAY_BUFFER, m.vertices.size() * sizeof(MdtVertex), m.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, m.indices.size() * 2, m.indices.data(), GL_STATIC_DRAW);
        // Locations match VERTEX_HEAD: 0 position, 1 blend, 2 normal, 3 colour, 5 and 6 the two
        // texture coordinates.
        auto attrib = [](GLuint at, GLint n, GLenum type, bool norm, size_t offset) {
            glEnableVertexAttribArray(at);
            glVertexAttribPointer(at, n, type, norm, sizeof(MdtVertex), reinterpret_cast<const void*>(offset));
        };
        attrib(0, 3, GL_FLOAT, false, offsetof(MdtVertex, position));
        attrib(1, 4, GL_FLOAT, false, offsetof(MdtVertex, blend));
        attrib(2, 3, GL_FLOAT, false, offsetof(MdtVertex, normal));
        // Size GL_BGRA reads the colour's bytes in BGRA order and normalises them to 0..1, so the
        // shader sees red first.
        attrib(3, GL_BGRA, GL_UNSIGNED_BYTE, true, offsetof(MdtVertex, diffuse));
        attrib(5, 2, GL_FLOAT, false, offsetof(MdtVertex, uv0));
        attrib(6, 2, GL_FLOAT, false, offsetof(MdtVertex, uv1));
        g.count = static_cast<GLsizei>(m.indices.size());
        f->meshes.push_back(g);
    }
    // The element buffer binding is VAO state, so the last mesh's VAO is unbound before any later
    // buffer bind could change it.
    glBindVertexArray(0);
    glGenBuffers(1, &f->uniforms);
    glBindBuffer(GL_UNIFORM_BUFFER, f->uniforms);
    // Storage only; DrawFrame orphans it and fills it each frame.
    glBufferData(GL_UNIFORM_BUFFER, UNIFORM_ARENA, nullptr, GL_STREAM_DRAW);
    f->arena.resize(UNIFORM_ARENA);
    // Makes the uploads finish before any timing starts.
    glFinish();
    return f;
}

// Null checks let it tear down a partly built floor.
void DestroyFloor(Floor* f)
{
    if (!f)
        return;
    if (f->context)
        SDL_GL_DeleteContext(f->context);
    if (f->window)
        SDL_DestroyWindow(f->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    delete f;
}

// parts may be null; then no part waits for the GPU until the read-back.
void DrawFrame(Floor* fp, const Effects& fx, Parts* parts)
{
    Floor& f = *fp;
    SDL_GL_MakeCurrent(f.window, f.context);
    double since = ProcessCpuSeconds();
    const Scene& s = f.scene;

    // Every block the frame reads, written first and sent in one upload.
    f.arenaUsed = 0;
    // Self shadow takes priority over highlight; with neither, the toon effect draws the bodies.
    const Effect& body = fx.selfShadow ? f.shadow : fx.highlight ? f.highlight : f.toon;
    for (size_t i = 0; i < f.meshes.size(); ++i) {
        GpuMesh& g = f.meshes[i];
        g.offset = f.Reserve(body.blockSize);
        FillMeshBlock(f, body, s.meshes[i], g.offset, false);
        // The outline reads the body's block, except with highlight, whose effect has no outline
        // of its own and so needs a toon block too.
        g.outlineOffset = g.offset;
        if (&body == &f.highlight) {
            g.outlineOffset = f.Reserve(f.toon.blockSize);
            FillMeshBlock(f, f.toon, s.meshes[i], g.outlineOffset, false);
        }
    }
    PostBlocks post{};
    FillPostBlocks(f, &post);
    glBindBuffer(GL_UNIFORM_BUFFER, f.uniforms);
    // Only arenaUsed bytes are uploaded; the rest of the orphaned store stays undefined and no
    // Bind reaches it.
    glBufferData(GL_UNIFORM_BUFFER, UNIFORM_ARENA, nullptr, GL_STREAM_DRAW);  // orphaned: no wait
    glBufferSubData(GL_UNIFORM_BUFFER, 0, f.arenaUsed, f.arena.data());

    // Clear.
    UseTarget(f.frame);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glClearColor(0.25f, 0.25f, 0.25f, 1);
    glClearDepth(1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    Finish(parts, &Parts::clear, &since);

    // Self shadow: the shadow map, cleared to white once, then every shadow caster.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    // Direct3D's counter-clockwise culling: with the rows flipped, its clockwise front faces
    // are counter-clockwise to the GL, as the GL's own front faces are.
    glCullFace(GL_BACK);
    if (fx.selfShadow) {
        UseTarget(f.shadowMap);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The shadow effect is the body effect here, so the mesh offsets already hold shadow
        // blocks.
        glUseProgram(f.shadow.Pass("Technique1", 0).name);
        for (size_t i = 0; i < f.meshes.size(); ++i)
            if (s.meshes[i].flags & MESH_FLAG_SHADOW) {
                f.Bind(f.meshes[i].offset, body.blockSize);
                DrawMesh(f, i);
            }
        Finish(parts, &Parts::shadowMap, &since);
    }

    // The scene: each mesh's outline (the body pushed out, the culling reversed) and body,
    // in the engine's order: the toon outline before the body (the back-highlight effect
    // has none of its own), the self-shadow outline after it.
    UseTarget(f.frame);
    // Self shadow uses Technique1 with pass 1 for the body and pass 5 for the outline. Otherwise
    // the body is pass 4 (highlight) or pass 0 (toon) of Technique0, and the outline is toon
    // Technique0 pass 1.
    const char* technique = fx.selfShadow ? "Technique1" : "Technique0";
    const Program& bodyPass = body.Pass(technique, fx.selfShadow ? 1 : fx.highlight ? 4 : 0);
    const Program& outline = fx.selfShadow ? body.Pass(technique, 5) : f.toon.Pass("Technique0", 1);
    const u32 outlineBlock = fx.selfShadow ? body.blockSize : f.toon.blockSize;
    // Units 0 to 3: white, white, then the shadow map or the flat texture, then flat.
    Textures({f.white, f.white, fx.selfShadow ? f.shadowMap.texture : f.flat, f.flat});
    for (size_t i = 0; i < f.meshes.size(); ++i) {
        const Mesh& m = s.meshes[i];
        // Hidden meshes are drawn by no pass here; after-post meshes wait for the highlight pass
        // below.
        if (m.flags & (MESH_FLAG_HIDDEN | MESH_FLAG_AFTER_POST))
            continue;
        const bool outlined = (m.flags & MESH_FLAG_OUTLINE_BIAS) != 0;
        if (outlined && !fx.selfShadow) {
            // In the self-shadow case below, the body block is still bound; it equals
            // outlineOffset there, since only highlight gives a separate block.
            f.Bind(f.meshes[i].outlineOffset, outlineBlock);
            glUseProgram(outline.name);
            // Culling the front faces leaves only the back faces of the pushed-out body, which
            // show as a rim around it.
            glCullFace(GL_FRONT);
            DrawMesh(f, i);
        }
        f.Bind(f.meshes[i].offset, body.blockSize);
        glUseProgram(bodyPass.name);
        glCullFace(GL_BACK);
        DrawMesh(f, i);
        if (outlined && fx.selfShadow) {
            glUseProgram(outline.name);
            glCullFace(GL_FRONT);
            DrawMesh(f, i);
        }
    }
    Finish(parts, &Parts::scene, &since);

    // Back highlight's meshes over the finished frame read a copy of it.
    bool afterPost = false;
    // Only with highlight; without it, after-post meshes are drawn in no pass.
    for (const Mesh& m : s.meshes)
        afterPost |= fx.highlight && (m.flags & MESH_FLAG_AFTER_POST) != 0;
    if (afterPost) {
        // Blitting from the multisampled framebuffer also resolves it into the copy.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, f.frame.DrawFbo());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, f.copy.fbo);
        glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        UseTarget(f.frame);
        glUseProgram(f.highlight.Pass("Technique0", 3).name);
        Textures({f.copy.texture});
        glCullFace(GL_BACK);
        for (size_t i = 0; i < f.meshes.size(); ++i)
            if (s.meshes[i].flags & MESH_FLAG_AFTER_POST) {
                f.Bind(f.meshes[i].offset, body.blockSize);
                DrawMesh(f, i);
            }
        Finish(parts, &Parts::highlight, &since);
    }

    // Glow: the bright meshes over black against the scene's depth, strengthened, down-
    // scaled, blurred, streaked into a star, composed at full size and added to the frame.
    if (fx.glow) {
        // brights shares the scene's depth, and the depth test is still on, so only the visible
        // parts of bright meshes land; depth writes are off so they leave the scene's depth alone.
        UseTarget(f.brights);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(bodyPass.name);
        Textures({f.white, f.white, fx.selfShadow ? f.shadowMap.texture : f.flat, f.flat});
        glCullFace(GL_BACK);
        glDepthMask(GL_FALSE);
        for (size_t i = 0; i < f.meshes.size(); ++i)
            if (s.meshes[i].flags & MESH_FLAG_BRIGHT) {
                f.Bind(f.meshes[i].offset, body.blockSize);
                DrawMesh(f, i);
            }
        // The screen passes need neither depth test nor culling.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        Resolve(f.brights);
        UseTarget(f.work1);
        f.Bind(post.glowSource, f.post.blockSize);
        Textures({f.frame.texture, f.brights.texture});
        Quad(f, f.post.Pass("Technique3", 0));
        UseTarget(f.downScale);
        // The scissor keeps the one-texel border at the cleared black while the interior is drawn.
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 1, f.downScale.width - 2, f.downScale.height - 2);
        f.Bind(post.downScale, f.post.blockSize);
        Textures({f.work1.texture});
        Quad(f, f.post.Pass("Technique4", 3));
        glDisable(GL_SCISSOR_TEST);
        UseTarget(f.bloom);
        f.Bind(post.gauss, f.post.blockSize);
        Textures({f.downScale.texture});
        Quad(f, f.post.Pass("Technique4", 0));
        const Program& streak = f.post.Pass("Technique4", 1);
        for (int line = 0; line < 4; ++line) {
            GLuint source = f.bloom.texture;
            for (int pass = 0; pass < 4; ++pass) {
                // Passes 0, 1 and 2 write star[0], star[1] and star[0], each reading the previous
                // result; pass 3 writes the line's own target, star[2 + line].
                const Target& into = f.star[pass == 3 ? 2 + line : pass % 2];
                UseTarget(into);
                f.Bind(post.star[line * 4 + pass], f.post.blockSize);
                Textures({source});
                Quad(f, streak);
                source = f.star[pass % 2].texture;
            }
        }
        // The four lines' results are merged into star[0], which no longer holds streak data.
        UseTarget(f.star[0]);
        Textures({f.star[2].texture, f.star[3].texture, f.star[4].texture, f.star[5].texture});
        Quad(f, f.post.Pass("Technique4", 2));
        UseTarget(f.work1);
        Textures({f.downScale.texture, f.star[0].texture});
        Quad(f, f.post.Pass("Technique3", 1));
        UseTarget(f.frame);
        // Additive blend onto the frame; the colour mask keeps the frame's alpha as it was.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        Textures({f.work1.texture});
        Quad(f, f.textured);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_BLEND);
        // Depth writes come back on for the screen passes' later settings and the next frame.
        glDepthMask(GL_TRUE);
        Finish(parts, &Parts::glow, &since);
    }
    // Runs with and without glow, so the filters below always start with no depth test, culling or
    // depth writes.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);

    // The six screen filters: those that read the frame read a copy of it.
    if (fx.screenFilters) {
        // The filter block is all zeros; each filter's strength comes from the alpha of Quad's
        // colour.
        f.Bind(post.filter, f.filter.blockSize);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        auto copyFrame = [&] {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, f.frame.DrawFbo());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, f.copy.fbo);
            glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            UseTarget(f.frame);
        };
        // Unit 4 is where LoadEffect put the first texture parameter, after Sampler0..3.
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, f.copy.texture);
        glActiveTexture(GL_TEXTURE0);
        // Each filter that reads the frame sees a copy made just before it; bright, gamma and
        // colour share one copy.
        copyFrame();
        Quad(f, f.filter.Pass("Technique2", 0), 1, 0.9f, 0.8f, 0.5f);  // chroma
        copyFrame();
        Quad(f, f.filter.Pass("Technique2", 1), 1, 1, 1, 0.3f);  // opposite
        // The blur filter: the soft filter's two passes inside its rectangle.
        glDisable(GL_BLEND);
        copyFrame();
        Blur(f, f.copy.texture, post.blurFilterH, post.blurFilterV, f.frame);
        // Blur left the post block bound, so the filter block is bound again.
        f.Bind(post.filter, f.filter.blockSize);
        glEnable(GL_BLEND);
        copyFrame();
        Quad(f, f.filter.Pass("Technique2", 2), 1, 1, 1, 0.2f);  // bright
        // Gamma adds onto the frame; colour then blends (1, 0.5, 0) at 25 % through the same pass
        // 4.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        Quad(f, f.filter.Pass("Technique2", 4), 1, 1, 1, 0.2f);  // gamma
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        Quad(f, f.filter.Pass("Technique2", 4), 1, 0.5f, 0, 0.25f);  // colour
        glDisable(GL_BLEND);
        Finish(parts, &Parts::screenFilters, &since);
    }

    // Soft filter: the frame blurred, then the sharp frame over it at 75 %.
    if (fx.softFilter) {
        // work2 keeps the sharp frame; Blur reads it and writes over the frame, and the sharp copy
        // is laid back on top at 75 %.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, f.frame.DrawFbo());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, f.work2.fbo);
        glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);

        Blur(f, f.work2.texture, post.blurH, post.blurV, f.frame);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        Textures({f.work2.texture});
        Quad(f, f.textured, 1, 1, 1, 0.75f);
        glDisable(GL_BLEND);
        Finish(parts, &Parts::softFilter, &since);
    }

    // Depth of field: the mask meshes over white against the scene's depth, the frame
    // blurred, and the sharp frame kept where the mask holds a mesh.
    if (fx.depthOfField) {
        // The mask shares the scene's depth, and depth writes are still off, so only visible parts
        // of mask meshes are drawn over the white clear.
        UseTarget(f.mask);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glUseProgram(bodyPass.name);
        Textures({f.white, f.white, fx.selfShadow ? f.shadowMap.texture : f.flat, f.flat});
        for (size_t i = 0; i < f.meshes.size(); ++i)
            if (s.meshes[i].flags & MESH_FLAG_DOF_MASK) {
                f.Bind(f.meshes[i].offset, body.blockSize);
                DrawMesh(f, i);
            }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        Resolve(f.mask);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, f.frame.DrawFbo());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, f.work2.fbo);
        glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        Blur(f, f.work2.texture, post.blurH, post.blurV, f.frame);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        f.Bind(post.dof, f.post.blockSize);
        Textures({f.work2.texture, f.mask.texture});
        // Pass 6 reads the sharp copy on unit 0 and the mask on unit 1 and blends it over the
        // blurred frame.
        Quad(f, f.post.Pass("Technique4", 6));
        glDisable(GL_BLEND);
        Finish(parts, &Parts::depthOfField, &since);
    }
    // glClear of depth obeys the depth mask, so writes must be on again; DrawFrame also sets it
    // before its clear.
    glDepthMask(GL_TRUE);

    // The frame read back, as the perf programs end each frame.
    static std::vector<u8> pixels;
    pixels.resize(static_cast<size_t>(f.width) * f.height * 4);
    Resolve(f.frame);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, f.frame.fbo);
    // Reading the pixels waits for the whole frame on the GPU. The vertex wrapper's y flip makes
    // GL's first row the image's top row.
    glReadPixels(0, 0, f.width, f.height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    if (parts) {
        parts->readBack += ProcessCpuSeconds() - since;
    }
}

// Wall and processor milliseconds per frame of one round.
void TimeRound(Floor* f, const Effects& fx, int frames, double* wall, double* cpu)
{
    // wall and cpu are in and out: each keeps the lower of its earlier value and this round's
    // per-frame milliseconds.
    const auto start = Clock::now();
    const double cpuStart = ProcessCpuSeconds();
    for (int i = 0; i < frames; ++i)
        DrawFrame(f, fx);
    *wall = std::min(*wall, std::chrono::duration<double>(Clock::now() - start).count() / frames * 1e3);
    *cpu = std::min(*cpu, (ProcessCpuSeconds() - cpuStart) / frames * 1e3);
}

// One warm-up frame, then the best of rounds rounds; with rounds 0 it returns 1e9. cpu is
// optional.
double TimeFrames(Floor* f, const Effects& fx, int rounds, int framesPerRound, double* cpu)
{
    DrawFrame(f, fx);  // warm up
    double best = 1e9, bestCpu = 1e9;
    for (int r = 0; r < rounds; ++r)
        TimeRound(f, fx, framesPerRound, &best, &bestCpu);
    if (cpu)
        *cpu = bestCpu;
    return best;
}

// Each mode is warmed once, then the modes run in turn within each round, so load that changes
// over time hits every mode alike. best, and bestCpu when given, need MODE_COUNT entries.
void TimeModes(Floor* f, int rounds, int framesPerRound, double* best, double* bestCpu)
{
    double cpu[MODE_COUNT];
    for (int m = 0; m < MODE_COUNT; ++m) {
        DrawFrame(f, MODES[m].effects);
        best[m] = cpu[m] = 1e9;
    }
    for (int r = 0; r < rounds; ++r)
        for (int m = 0; m < MODE_COUNT; ++m)
            TimeRound(f, MODES[m].effects, framesPerRound, &best[m], &cpu[m]);
    if (bestCpu)
        std::copy(cpu, cpu + MODE_COUNT, bestCpu);
}

namespace {

// Row 0 is the base. Later rows add each renderer's extra time over mode 0 and the ratio of the
// extras, for example ours +2.00 against floor +1.50 gives 1.33x. The ratio is printed as 0 when
// the floor's extra is 0.05 or less, avoiding division by a near-zero cost.
void PrintRatioTable(const char* unit, const double* ours, const double* floor)
{
    const std::string o = std::string("ours ") + unit, fl = std::string("floor ") + unit;
    std::printf("  %-28s %9s %9s %8s %9s %9s %8s\n", "", o.c_str(), fl.c_str(), "ratio", "ours +", "floor +", "ratio");
    for (int m = 0; m < MODE_COUNT; ++m) {
        const double a = ours[m] - ours[0], b = floor[m] - floor[0];
        if (m == 0)
            std::printf("  %-28s %9.2f %9.2f %7.2fx\n", MODES[m].name, ours[m], floor[m], ours[m] / floor[m]);
        else
            std::printf("  %-28s %9.2f %9.2f %7.2fx %+9.2f %+9.2f %7.2fx\n", MODES[m].name, ours[m], floor[m],
                        ours[m] / floor[m], a, b, b > 0.05 ? a / b : 0.0);
    }
}

}  // namespace

void PrintRatios(const double* ours, const double* floor, const double* oursCpu, const double* floorCpu)
{
    PrintRatioTable("ms", ours, floor);
    if (oursCpu && floorCpu) {
        std::printf("  processor time per frame, all threads (less hit by other load on the machine):\n");
        PrintRatioTable("cpu", oursCpu, floorCpu);
    }
    std::printf("  target: each ratio within 1.15 x\n");
}

// Same resolve and read as the end of DrawFrame, but returning the BGRA pixels, top row first.
std::vector<u8> ReadFrame(Floor* f)
{
    std::vector<u8> pixels(static_cast<size_t>(f->width) * f->height * 4);
    Resolve(f->frame);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, f->frame.fbo);
    glReadPixels(0, 0, f->width, f->height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

namespace {

// An empty or missing file returns false.
bool ReadModel(const std::string& path, MdtFile* out)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stage files are stored scrambled; the file format's own unscrambling, as loading does.
    DescrambleData(reinterpret_cast<u8*>(bytes.data()), static_cast<u32>(bytes.size()));
    return !bytes.empty() && ReadMdtFile(bytes.data(), bytes.size(), out);
}

// Rest pose: each frame's world matrix from its parents', each bone's palette entry its
// frame's world matrix after the bone offset.
void Gather(const MdtFrame& frame, const D3DXMATRIX& parent, std::map<u32, D3DXMATRIX>* worlds,
            std::vector<std::pair<const MdtMesh*, D3DXMATRIX>>* meshes)
{
    D3DXMATRIX world;
    D3DXMatrixMultiply(&world, &frame.local, &parent);
    (*worlds)[frame.id] = world;
    for (const MdtMesh& m : frame.meshes)
        meshes->push_back({&m, world});
    for (const MdtFrame& child : frame.children)
        Gather(child, world, worlds, meshes);
}

// Meshes with no vertices or no indices are dropped. Each bone's entry is its offset times its
// frame's world, or the mesh's world if that frame id is missing. low and high grow by the mesh's
// vertices in world space.
void AddModel(const MdtFile& file, const D3DXMATRIX& place, Scene* scene, D3DXVECTOR3* low, D3DXVECTOR3* high)
{
    std::map<u32, D3DXMATRIX> worlds;
    std::vector<std::pair<const MdtMesh*, D3DXMATRIX>> meshes;
    Gather(file.root, place, &worlds, &meshes);
    for (const auto& [m, world] : meshes) {
        if (m->vertices.empty() || m->indices.empty())
            continue;
        Mesh out;
        out.vertices = m->vertices;
        out.indices = m->indices;
        out.flags = m->flags;
        out.lineWidth = m->lineWidth;
        out.diffuse = m->material.diffuse;
        out.palette.push_back(world);
        for (const MdtBone& b : m->bones) {
            D3DXMATRIX entry = world;
            if (auto it = worlds.find(b.frameId); it != worlds.end())
                D3DXMatrixMultiply(&entry, &b.offset, &it->second);
            out.palette.push_back(entry);
        }
        for (const MdtVertex& v : m->vertices) {
            D3DXVECTOR3 p;
            D3DXVec3TransformCoord(&p, &v.position, &world);
            *low = {std::min(low->x, p.x), std::min(low->y, p.y), std::min(low->z, p.z)};
            *high = {std::max(high->x, p.x), std::max(high->y, p.y), std::max(high->z, p.z)};
        }
        scene->meshes.push_back(std::move(out));
    }
}

}  // namespace

bool LoadBenchmarkScene(const std::string& game, u32 width, u32 height, Scene* scene)
{
    MdtFile dancer, stage;
    if (!ReadModel(game + "/MDT/Demo/Demo.MDT", &dancer) || !ReadModel(game + "/MDT/bg/bg_01.MDT", &stage))
        return false;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Only the dancer's bounds frame the camera and the light; the stage's bounds go to throwaway
    // variables.
    D3DXVECTOR3 low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f), ignoredLow = low, ignoredHigh = high;
    AddModel(dancer, identity, scene, &low, &high);
    AddModel(stage, identity, scene, &ignoredLow, &ignoredHigh);
    // The dancer's meshes glow and are the depth of field's focus, as in the benchmark.
    const D3DXVECTOR3 centre = (low + high) * 0.5f;
    // Height is floored at 1, so the near plane stays positive for a flat model.
    const f32 size = std::max(high.y - low.y, 1.0f);
    // For a height of 20: the eye sits 2 above and 32 in front of the centre, the near plane at 1
    // and the far plane at 800.
    scene->eye = centre + D3DXVECTOR3(0, size * 0.1f, -size * 1.6f);
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&scene->view, &scene->eye, &centre, &up);
    D3DXMatrixPerspectiveFovLH(&scene->projection, 0.6f, static_cast<f32>(width) / height, size * 0.05f, size * 40.0f);
    // The shadow light looks down at the dancer from 150 units' worth of the scene.
    D3DXVec3Normalize(&scene->lightDirection, &scene->lightDirection);
    const D3DXVECTOR3 light = centre - scene->lightDirection * size * 3.0f;
    D3DXMATRIX lightView, lightProjection;
    D3DXMatrixLookAtLH(&lightView, &light, &centre, &up);
    D3DXMatrixPerspectiveFovLH(&lightProjection, 0.8f, 1.0f, size * 0.5f, size * 10.0f);
    D3DXMatrixMultiply(&scene->lightViewProjection, &lightView, &lightProjection);
    return true;
}

}  // namespace glfloor
