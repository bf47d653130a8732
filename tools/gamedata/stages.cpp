// The benchmark's stages: a round dance floor in a park under a sky dome, by day, in the
// evening and at night, and the stage for the user's own picture, which shows "bg04.bmp" on
// a backdrop behind the floor. Each stage carries the lights of the two light sets its time
// of day selects (lighting 0, the light from the front; lighting 1, from behind), whose key
// light casts the self shadow.
#include <cmath>
#include <string>

#include "platform/gfx/d3d_types.h"
#include "scene/frame.h"
#include "scene/mesh.h"
#include "tools/gamedata/model_kit.h"
#include "tools/gamedata/models.h"
#include "tools/gamedata/stage_pictures.h"

namespace gamedata {
namespace {

// Everything stays inside this radius, so that the far side of the dome is nearer than the
// far clip distance (1,000) from any camera of the dance.
constexpr float kDomeRadius = 480;
constexpr float kFloorRadius = 170;

struct Look {
    u32 skyLight;  // light colours
    u32 fill;
    float keyLevel, fillLevel;
    u32 ground, prop, trunk, leaves, lamp;
    const char* sky;
};

Look LookOf(StageKind kind)
{
    switch (kind) {
    case StageKind::Day:
        return {0xfff6e6, 0x9fb8d8, 1.0f, 0.55f, 0x6bb36b, 0xe9e2d0, 0x7a5232, 0x3f8f4f, 0xfff2b0, "bg_sky01.bmp"};
    case StageKind::Evening:
        return {0xffb070, 0x8a6aa8, 0.95f, 0.5f, 0x4f7a4a, 0xd8b89a, 0x5a3a22, 0x2f5f3a, 0xffc870, "bg_sky02.bmp"};
    case StageKind::Night:
        return {0x9fb0ff, 0x5a4a9a, 0.7f, 0.45f, 0x24382c, 0x8a8aa8, 0x3a2a1a, 0x1c3324, 0xfff0c0, "bg_sky03.bmp"};
    case StageKind::Picture:
        break;
    }
    return {0xffffff, 0xb0b0c0, 0.95f, 0.55f, 0x6bb36b, 0xe9e2d0, 0x7a5232, 0x3f8f4f, 0xfff2b0, nullptr};
}

struct StageBuilder {
    MdtFile file;
    u32 nextId = 1;

    MdtFrame Frame(const std::string& name, V3 position) { return MakeFrame(nextId++, name, position); }

    MdtMesh Mesh(MeshBuilder& b, u32 colour, const std::string& texture = {}, u32 flags = MESH_FLAG_SHADOW)
    {
        MdtMesh m = b.Finish();
        m.material.diffuse = Colour(colour);
        m.material.specular = {0.1f, 0.1f, 0.1f, 1};
        m.material.power = 8;
        if (!texture.empty())
            m.textures = {texture};
        m.flags = flags;
        m.lineWidth = 0;
        return m;
    }
    MeshBuilder Builder(const std::string& name) { return MeshBuilder(name, nextId++); }
};

MdtFrame LightFrame(StageBuilder& s, const std::string& name, V3 from, u32 colour, float level, u32 set, bool shadow)
{
    MdtFrame f = s.Frame(name, from);
    V3 target{0, 80, 0};
    f.local = Facing(from, target - from);
    f.hasLight = true;
    f.light.type = D3DLIGHT_DIRECTIONAL;
    f.light.id = s.nextId++;
    f.light.diffuse = Colour(colour, level);
    f.light.specular = Colour(colour, level * 0.5f);
    f.light.position = from;
    f.light.direction = Normalized(target - from);
    f.light.shadowValue = shadow ? 1 : 0;
    f.light.lightSet = set;
    return f;
}

// The two lights of each set: a key light (front or back, casting the shadow) and a fill
// from the other side.
void AddLights(StageBuilder& s, MdtFrame& root, const Look& look, std::vector<u32> sets)
{
    for (u32 set : sets) {
        bool back = set % 2 == 1;
        V3 key = back ? V3{120, 290, 300} : V3{-160, 300, -260};
        V3 fill = back ? V3{-200, 120, -220} : V3{220, 140, 160};
        std::string n = std::to_string(set);
        root.children.push_back(LightFrame(s, "Light_Key" + n, key, look.skyLight, look.keyLevel, set, true));
        root.children.push_back(LightFrame(s, "Light_Fill" + n, fill, look.fill, look.fillLevel, set, false));
    }
}

// A flat disc (or ring) at height y facing up, texture coordinates laid over it from above.
void Disc(MeshBuilder& b, float y, float inner, float outer, int rings, int sides, float uvScale)
{
    std::vector<u16> idx;
    for (int r = 0; r <= rings; ++r) {
        float rad = inner + (outer - inner) * r / rings;
        for (int i = 0; i < sides; ++i) {
            float a = 2 * kPi * i / sides;
            V3 p{rad * std::cos(a), y, rad * std::sin(a)};
            idx.push_back(b.Vertex(p, {0, 1, 0}, {0.5f + p.x * uvScale, 0.5f + p.z * uvScale}));
        }
    }
    b.StitchRings(idx, rings, sides);
}

// The sky: the inside of a dome, its texture running from the horizon (v = 1) to the top.
void SkyDome(MeshBuilder& b)
{
    const int rings = 12, sides = 48;
    std::vector<u16> idx;
    for (int r = 0; r <= rings; ++r) {
        float el = -0.08f + (kPi / 2 + 0.08f) * r / rings;
        for (int i = 0; i <= sides; ++i) {
            float a = 2 * kPi * i / sides;
            V3 dir{std::cos(el) * std::cos(a), std::sin(el), std::cos(el) * std::sin(a)};
            idx.push_back(b.Vertex(dir * kDomeRadius, dir * -1.0f, {float(i) / sides, 1 - float(r) / rings}));
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int i = 0; i < sides; ++i) {
            u16 p0 = idx[size_t(r * (sides + 1) + i)], p1 = u16(p0 + 1);
            u16 q0 = idx[size_t((r + 1) * (sides + 1) + i)], q1 = u16(q0 + 1);
            b.Triangle(p0, p1, q1);
            if (r < rings - 1)
                b.Triangle(p0, q1, q0);
        }
}

void AddPark(StageBuilder& s, MdtFrame& root, const Look& look, StageKind kind)
{
    MeshBuilder floor = s.Builder("Stage_Floor");
    Disc(floor, 0, 0, kFloorRadius, 6, 64, 0.5f / kFloorRadius);
    floor.Tube({0, -22, 0}, {0, 0, 0}, kFloorRadius, kFloorRadius, 2, 64, {0.5f, 0.02f}, nullptr, nullptr, 0, {1, 1, 1},
               true);
    root.meshes.push_back(s.Mesh(floor, 0xffffff, "bg_floor.bmp"));

    MeshBuilder ground = s.Builder("Stage_Ground");
    Disc(ground, -20, kFloorRadius - 5, kDomeRadius, 8, 64, 0.5f / kDomeRadius);
    root.meshes.push_back(s.Mesh(ground, look.ground));

    // Trees in a ring behind the floor, lamp posts around it.
    MeshBuilder trunks = s.Builder("Stage_Trunks"), leaves = s.Builder("Stage_Leaves");
    MeshBuilder posts = s.Builder("Stage_Posts"), lamps = s.Builder("Stage_Lamps");
    for (int i = 0; i < 14; ++i) {
        float a = kPi * (0.05f + 0.9f * i / 13), r = 330 + 40 * std::sin(float(i) * 2.3f);
        V3 base{r * std::cos(a), -20, r * std::sin(a)};
        float h = 70 + 25 * std::sin(float(i) * 1.7f);
        trunks.Tube(base, base + V3{0, h, 0}, 7, 5, 2, 10, {}, nullptr);
        leaves.Ellipsoid(base + V3{0, h + 30, 0}, {38, 46, 38}, 8, 14, {}, nullptr);
    }
    for (int i = 0; i < 8; ++i) {
        float a = 2 * kPi * (i + 0.5f) / 8;
        V3 base{(kFloorRadius + 25) * std::cos(a), -20, (kFloorRadius + 25) * std::sin(a)};
        posts.Tube(base, base + V3{0, 190, 0}, 2.5f, 2, 3, 10, {}, nullptr);
        lamps.Ellipsoid(base + V3{0, 196, 0}, {7, 8, 7}, 8, 12, {}, nullptr);
    }
    root.meshes.push_back(s.Mesh(trunks, look.trunk));
    root.meshes.push_back(s.Mesh(leaves, look.leaves));
    root.meshes.push_back(s.Mesh(posts, look.prop));
    // The lamps glow at night and in the evening.
    root.meshes.push_back(
        s.Mesh(lamps, look.lamp, {}, kind == StageKind::Day ? MESH_FLAG_SHADOW : MESH_FLAG_UNLIT | MESH_FLAG_BRIGHT));

    // An arch behind the dancer frames the floor.
    MeshBuilder arch = s.Builder("Stage_Arch");
    const int steps = 16;
    for (int i = 0; i < steps; ++i) {
        float a0 = kPi * i / steps, a1 = kPi * (i + 1) / steps;
        V3 p0{150 * std::cos(a0), 60 + 170 * std::sin(a0), 150}, p1{150 * std::cos(a1), 60 + 170 * std::sin(a1), 150};
        arch.Tube(p0, p1, 6, 6, 1, 12, {}, nullptr);
    }
    for (float x : {150.0f, -150.0f})
        arch.Tube({x, -20, 150}, {x, 62, 150}, 7, 6, 3, 12, {}, nullptr);
    root.meshes.push_back(s.Mesh(arch, look.prop));

    MeshBuilder sky = s.Builder("Stage_Sky");
    SkyDome(sky);
    root.meshes.push_back(s.Mesh(sky, 0xffffff, look.sky, MESH_FLAG_UNLIT));
}

// The user's picture on a backdrop the width of the view, standing behind the floor.
void AddPictureBackdrop(StageBuilder& s, MdtFrame& root)
{
    MeshBuilder floor = s.Builder("Stage_Floor");
    Disc(floor, 0, 0, kFloorRadius, 6, 64, 0.5f / kFloorRadius);
    root.meshes.push_back(s.Mesh(floor, 0xffffff, "bg_floor.bmp"));
    MeshBuilder back = s.Builder("Stage_Picture");
    // Texture v = 0 is the picture's top row.
    const float w = 460, h = 460, z = 320, y0 = -60;
    u16 a = back.Vertex({-w, y0, z}, {0, 0, -1}, {0, 1});
    u16 b = back.Vertex({w, y0, z}, {0, 0, -1}, {1, 1});
    u16 c = back.Vertex({w, y0 + h * 1.25f, z}, {0, 0, -1}, {1, 0});
    u16 d = back.Vertex({-w, y0 + h * 1.25f, z}, {0, 0, -1}, {0, 0});
    back.Triangle(a, b, c);
    back.Triangle(a, c, d);
    root.meshes.push_back(s.Mesh(back, 0xffffff, "bg04.bmp", MESH_FLAG_UNLIT));
}

}  // namespace

MdtFile MakeStage(StageKind kind)
{
    StageBuilder s;
    static const char* kNames[] = {"Stage01_Root", "Stage02_Root", "Stage03_Root", "Stage04_Root"};
    MdtFrame root = s.Frame(kNames[int(kind)], {0, 0, 0});
    Look look = LookOf(kind);
    if (kind == StageKind::Picture) {
        AddPictureBackdrop(s, root);
        AddLights(s, root, look, {0, 1, 2, 3, 4, 5});
    } else {
        AddPark(s, root, look, kind);
        u32 first = 2 * u32(kind);
        AddLights(s, root, look, {first, first + 1});
        // The story's stage cameras ("SCENECAMERA="): a long view and one from the side.
        const V3 aims[2][2] = {{{0, 150, -330}, {0, 95, 0}}, {{230, 110, -170}, {0, 90, 0}}};
        for (int n = 0; n < 2; ++n) {
            MdtFrame camera = s.Frame("camera" + std::to_string(n), aims[n][0]);
            camera.local = Facing(aims[n][0], aims[n][1] - aims[n][0]);
            camera.flags = FRAME_FLAG_CAMERA;
            camera.fieldOfView = 0.6f;
            root.children.push_back(camera);
        }
    }
    s.file.root = std::move(root);
    SetSceneShading(s.file.trailer);
    return s.file;
}

MdtFile MakeWeatherModel(int kind)
{
    // The particle mesh is the first mesh of the root's first child's first child.
    const char* prefix = kind == 0 ? "P00" : "P01";
    MdtFile file;
    file.root = MakeFrame(1, std::string(prefix) + "_Root", {0, 0, 0});
    MdtFrame holder = MakeFrame(2, std::string(prefix) + "_Holder", {0, 0, 0});
    MdtFrame particle = MakeFrame(3, std::string(prefix) + "_Particle", {0, 0, 0});
    MeshBuilder b(kind == 0 ? "Confetti" : "Snow", 10);
    if (kind == 0) {
        // A paper square; the draw tints it and halves it.
        b.Quad({0, 0, 0}, {3.2f, 0, 0}, {0, 2.2f, 0}, {}, nullptr, true);
    } else {
        b.Ellipsoid({0, 0, 0}, {1.6f, 1.6f, 0.9f}, 6, 10, {}, nullptr);
    }
    MdtMesh mesh = b.Finish();
    mesh.material.diffuse = {1, 1, 1, 1};
    mesh.lineWidth = 0;
    mesh.flags = kind == 0 ? MESH_FLAG_TWO_SIDED : 0;
    particle.meshes.push_back(std::move(mesh));
    holder.children.push_back(std::move(particle));
    file.root.children.push_back(std::move(holder));
    return file;
}

}  // namespace gamedata
