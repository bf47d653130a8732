// Small meshes made in code: 60-byte model vertices and a triangle list over them.
#pragma once
#include <vector>

#include "platform/gfx/d3d_constants.h"
#include "scene/mesh.h"

// A vertex wholly on palette entry `bone` (0 = the mesh's own world).
inline MeshVertex ModelVertex(D3DXVECTOR3 position, u32 bone = 0)
{
    MeshVertex v{};
    v.position = position;
    v.blend[0] = static_cast<f32>(bone) + 0.999f;
    v.normal = {0.0f, 1.0f, 0.0f};
    v.diffuse = 0xFFFFFFFF;
    return v;
}

// A strip of quads along +y, n + 1 rows of two vertices; row r is bound to entry bone(r).
template <class BoneOfRow>
std::vector<MeshVertex> StripVertices(int rows, f32 step, BoneOfRow bone)
{
    std::vector<MeshVertex> vertices;
    for (int r = 0; r < rows; ++r) {
        vertices.push_back(ModelVertex({-1.0f, r * step, 0.0f}, bone(r)));
        vertices.push_back(ModelVertex({1.0f, r * step, 0.0f}, bone(r)));
    }
    return vertices;
}

inline std::vector<u16> StripIndices(int rows)
{
    std::vector<u16> indices;
    for (int r = 0; r + 1 < rows; ++r) {
        u16 a = static_cast<u16>(2 * r);
        for (u16 i : {a, u16(a + 2), u16(a + 1), u16(a + 1), u16(a + 2), u16(a + 3)})
            indices.push_back(i);
    }
    return indices;
}

inline MeshObject* MakeMesh(const std::vector<MeshVertex>& vertices, const std::vector<u16>& indices)
{
    MeshObject* mesh = nullptr;
    CreateMesh(&mesh, MESH_FVF, vertices.data(), static_cast<u32>(vertices.size()), indices.data(),
               static_cast<u32>(indices.size()));
    return mesh;
}

inline MeshObject* MakeQuadMesh()
{
    return MakeMesh(StripVertices(2, 1.0f, [](int) { return 0u; }), StripIndices(2));
}
