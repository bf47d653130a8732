// A box of model vertices on the mesh's own world, in the sphere's vertex and index lists,
// for the drawing tests.
#pragma once
#include "tests/shading/sphere_mesh.h"

// An axis-aligned box around centre with half extents h, four vertices per face so each
// face keeps its own normal.
inline SphereData MakeBox(D3DXVECTOR3 centre, D3DXVECTOR3 h)
{
    SphereData s;
    // Per face: the outward normal and two axes along it whose cross product is the normal.
    struct Face {
        D3DXVECTOR3 n, u, v;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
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
