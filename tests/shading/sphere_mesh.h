// A UV sphere of model vertices, every vertex wholly on one palette entry, for the drawing
// tests and the performance program.
#pragma once
#include <cmath>
#include <vector>

#include "scene/mesh.h"

struct SphereData {
    std::vector<MeshVertex> vertices;
    std::vector<u16> indices;
};

// rings x segments quads around centre; entryOf(ring) gives each ring's palette entry.
template <class EntryOfRing>
SphereData MakeSphere(D3DXVECTOR3 centre, f32 radius, int rings, int segments, EntryOfRing entryOf)
{
    SphereData s;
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
