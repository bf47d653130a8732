// Shapes of model vertices for the drawing tests and the performance program: a UV sphere
// whose rings may hang on different palette entries, and a box on the mesh's own world.
#pragma once
#include <cmath>
#include <vector>

#include "scene/mesh.h"

struct ShapeData {
    std::vector<MeshVertex> vertices;
    std::vector<u16> indices;
};

// rings x segments quads around centre; entryOf(ring) gives each ring's palette entry.
template <class EntryOfRing>
ShapeData MakeSphere(D3DXVECTOR3 centre, f32 radius, int rings, int segments, EntryOfRing entryOf)
{
    ShapeData s;
    const f32 pi = 3.14159265f;
    for (int r = 0; r <= rings; ++r) {
        const f32 theta = pi * static_cast<f32>(r) / static_cast<f32>(rings);
        for (int g = 0; g <= segments; ++g) {
            const f32 phi = 2.0f * pi * static_cast<f32>(g) / static_cast<f32>(segments);
            const D3DXVECTOR3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            MeshVertex v{};
            v.position = {centre.x + n.x * radius, centre.y + n.y * radius, centre.z + n.z * radius};
            v.blend[0] = static_cast<f32>(entryOf(r)) + 0.999f;
            v.normal = n;
            v.diffuse = 0xFFFFFFFF;
            v.uv = {static_cast<f32>(g) / static_cast<f32>(segments), static_cast<f32>(r) / static_cast<f32>(rings)};
            s.vertices.push_back(v);
        }
    }
    // Clockwise seen from outside: front faces in Direct3D's convention.
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r) {
        for (int g = 0; g < segments; ++g) {
            const u16 a = static_cast<u16>(r * row + g), b = static_cast<u16>(a + 1);
            const u16 c = static_cast<u16>(a + row), d = static_cast<u16>(c + 1);
            for (u16 i : {a, b, c, b, d, c})
                s.indices.push_back(i);
        }
    }
    return s;
}

// An axis-aligned box around centre with half extents h, four vertices per face so each
// face keeps its own normal.
inline ShapeData MakeBox(D3DXVECTOR3 centre, D3DXVECTOR3 h)
{
    ShapeData s;
    // Per face: the outward normal and two axes along it whose cross product is the normal.
    struct Face {
        D3DXVECTOR3 n, u, v;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Face& f : faces) {
        const u16 first = static_cast<u16>(s.vertices.size());
        for (int corner = 0; corner < 4; ++corner) {
            const f32 a = (corner == 1 || corner == 2) ? 1.0f : -1.0f, b = corner >= 2 ? 1.0f : -1.0f;
            MeshVertex v{};
            v.position = {centre.x + (f.n.x + a * f.u.x + b * f.v.x) * h.x,
                          centre.y + (f.n.y + a * f.u.y + b * f.v.y) * h.y,
                          centre.z + (f.n.z + a * f.u.z + b * f.v.z) * h.z};
            v.blend[0] = 0.999f;
            v.normal = f.n;
            v.diffuse = 0xFFFFFFFF;
            v.uv = {(a + 1.0f) * 0.5f, (b + 1.0f) * 0.5f};
            s.vertices.push_back(v);
        }
        // Wound as the sphere's triangles: (p1 - p0) x (p2 - p0) along the outward normal.
        for (u16 i : {0, 1, 2, 0, 2, 3})
            s.indices.push_back(static_cast<u16>(first + i));
    }
    return s;
}
