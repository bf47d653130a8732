// The field primitives and the frame tree of an MDT file: frames, their lights and meshes.
#include <cmath>
#include <cstring>

#include "scene/mdt_read_context.h"

namespace {

// The smallest frame and mesh records, so that a count can be checked before any is read.
constexpr size_t MIN_FRAME_BYTES = 4 + 4 + 4 + 64 + 4 + 4 + 4;
constexpr size_t MIN_MESH_BYTES = 4 + 4 + 4;
// Exact size of one bone, a u32 frame ID and a 16-float matrix, so the count check in ReadBones is
// exact rather than a lower bound.
constexpr size_t BONE_BYTES = 4 + 64;

// Works on the bit pattern: NaN and both infinities are exactly the floats whose eight exponent
// bits are all set, so 1.0f (0x3F800000) passes and +inf (0x7F800000) fails; memcpy copies the
// bits without breaking aliasing rules.
bool IsFinite(f32 v)
{
    u32 bits;
    std::memcpy(&bits, &v, 4);
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// Every float of a vertex but the packed colour.
bool IsFiniteVertex(const MdtVertex& v)
{
    const f32 floats[] = {v.position.x, v.position.y, v.position.z, v.blend[0], v.blend[1], v.blend[2], v.blend[3],
                          v.normal.x,   v.normal.y,   v.normal.z,   v.uv0.x,    v.uv0.y,    v.uv1.x,    v.uv1.y};
    bool finite = true;
    for (f32 f : floats)
        finite &= IsFinite(f);
    return finite;
}

// The 80-byte record of versions 0 to 2: position and blend values at 0, then the other
// fields at their own offsets with unused bytes between.
MdtVertex ConvertOldVertex(const u8* p)
{
    MdtVertex v;
    // The leading MDT_OLD_VERTEX_NORMAL bytes, the position and blend values, are copied as one
    // block onto the start of MdtVertex, so both layouts share that prefix; each later field is
    // then copied from its old offset.
    std::memcpy(&v, p, MDT_OLD_VERTEX_NORMAL);
    std::memcpy(&v.normal, p + MDT_OLD_VERTEX_NORMAL, sizeof v.normal);
    std::memcpy(&v.diffuse, p + MDT_OLD_VERTEX_DIFFUSE, sizeof v.diffuse);
    std::memcpy(&v.uv0, p + MDT_OLD_VERTEX_UV0, sizeof v.uv0);
    std::memcpy(&v.uv1, p + MDT_OLD_VERTEX_UV1, sizeof v.uv1);
    return v;
}

bool ReadLight(MdtReadContext& in, MdtFrame* frame)
{
    MdtLight& l = frame->light;
    // The flag word always comes first; when it is zero no other light field is read, so the
    // record ends after four bytes.
    frame->hasLight = in.u32v() != 0;
    if (!frame->hasLight)
        return in.ok();
    l.type = in.u32v();
    l.id = in.u32v();
    // From MDT_V_NEW_ORDER on the four vectors are stored in reverse order; the file has no field
    // tags, so a wrong order would silently swap values.
    if (in.version < MDT_V_NEW_ORDER) {
        l.diffuse = in.colour();
        l.specular = in.colour();
        l.position = in.vec3();
        l.direction = in.vec3();
    } else {
        l.direction = in.vec3();
        l.position = in.vec3();
        l.specular = in.colour();
        l.diffuse = in.colour();
    }
    l.shadowValue = in.u32v();
    if (in.version >= MDT_V_CAMERA_IDS)
        l.lightSet = in.u32v();
    // The reads above go unchecked because each primitive marks the whole reader failed; ok()
    // reports any of them here.
    return in.ok();
}

bool ReadMaterial(MdtReadContext& in, MdtMaterial* m)
{
    m->id = in.u32v();
    if (in.version < MDT_V_NEW_ORDER) {
        m->diffuse = in.colour();
        m->specular = in.colour();
        m->power = in.f32v();
    } else {
        m->specular = in.colour();
        m->power = in.f32v();
        m->diffuse = in.colour();
    }
    return in.ok();
}

bool ReadTextures(MdtReadContext& in, std::vector<std::string>* names)
{
    u32 n;
    // Four bytes per name is the smallest record: a name's own length word with an empty string.
    if (!in.count(&n, 4))
        return false;
    names->resize(n);
    for (std::string& name : *names)
        if (!in.name(&name, in.swapsModelNames()))
            return false;
    return true;
}

bool ReadBones(MdtReadContext& in, std::vector<MdtBone>* bones)
{
    u32 n;
    // A count above MDT_MAX_BONES is refused even when the bytes are there; fail() marks the
    // reader, so every later ok() also reports it.
    if (!in.count(&n, BONE_BYTES) || n > MDT_MAX_BONES)
        return in.fail();
    bones->resize(n);
    for (MdtBone& bone : *bones) {
        bone.frameId = in.u32v();
        bone.offset = in.matrix();
    }
    return in.ok();
}

bool ReadVertexIds(MdtReadContext& in, std::vector<u32>* ids)
{
    u32 n;
    if (!in.count(&n, 4))
        return false;
    ids->resize(n);
    return in.r.copy(ids->data(), n * sizeof(u32));
}

bool ReadMesh(MdtReadContext& in, MdtMesh* mesh)
{
    if (!in.name(&mesh->name, in.swapsModelNames()))
        return false;
    u32 vertexCount, indexCount;
    if (!in.count(&vertexCount, MdtVertexSize(in.version)) || !in.vertices(&mesh->vertices, vertexCount))
        return false;
    if (!in.count(&indexCount, 2))
        return false;
    mesh->indices.resize(indexCount);
    in.r.copy(mesh->indices.data(), indexCount * sizeof(u16));
    // Each index must name an existing vertex: with 3 vertices, indices 0 to 2 pass and 3 fails
    // the whole read.
    for (u16 index : mesh->indices)
        if (index >= vertexCount)
            return in.fail();

    // Same fields in two layouts: newer files put the ID and the vertex-ID list first and reorder
    // the rest.
    if (in.version < MDT_V_NEW_ORDER) {
        mesh->zBias = in.f32v();
        mesh->sortValue = in.f32v();
        mesh->flags = in.u32v();
        mesh->lineWidth = in.f32v();
        mesh->id = in.u32v();
        ReadVertexIds(in, &mesh->vertexIds);
    } else {
        mesh->id = in.u32v();
        ReadVertexIds(in, &mesh->vertexIds);
        mesh->flags = in.u32v();
        mesh->sortValue = in.f32v();
        mesh->zBias = in.f32v();
        mesh->lineWidth = in.f32v();
    }
    if (in.version >= MDT_V_LINE_COLOUR)
        mesh->lineColour = in.u32v();
    mesh->overlayColour = in.colour();
    in.r.copy(mesh->reserved, sizeof mesh->reserved);
    if (!in.ok())
        return false;

    // Older files store material, textures, bones; newer ones put the bones first. && stops at the
    // first list that fails.
    if (in.version < MDT_V_NEW_ORDER)
        return ReadMaterial(in, &mesh->material) && ReadTextures(in, &mesh->textures) && ReadBones(in, &mesh->bones);
    return ReadBones(in, &mesh->bones) && ReadMaterial(in, &mesh->material) && ReadTextures(in, &mesh->textures);
}

bool ReadMeshes(MdtReadContext& in, std::vector<MdtMesh>* meshes)
{
    u32 n;
    if (!in.count(&n, MIN_MESH_BYTES))
        return false;
    for (u32 i = 0; i < n; ++i)
        if (!ReadMesh(in, &meshes->emplace_back()))
            return false;
    return true;
}

bool ReadChildren(MdtReadContext& in, MdtFrame* frame, i32 depth)
{
    u32 n;
    if (!in.count(&n, MIN_FRAME_BYTES))
        return false;
    for (u32 i = 0; i < n; ++i)
        if (!ReadMdtFrame(in, &frame->children.emplace_back(), depth + 1))
            return false;
    return true;
}

}  // namespace

D3DXVECTOR3 MdtReadContext::vec3()
{
    f32 x = f32v(), y = f32v(), z = f32v();
    return {x, y, z};
}

D3DXQUATERNION MdtReadContext::quaternion()
{
    f32 x = f32v(), y = f32v(), z = f32v(), w = f32v();
    return {x, y, z, w};
}

D3DCOLORVALUE MdtReadContext::colour()
{
    f32 r = f32v(), g = f32v(), b = f32v(), a = f32v();
    return {r, g, b, a};
}

D3DXMATRIX MdtReadContext::matrix()
{
    D3DXMATRIX m;
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = f32v();
    return m;
}

bool MdtReadContext::name(std::string* out, bool swapped, bool keepLast)
{
    u32 n = r.u32v();
    if (n > MDT_NAME_SIZE)
        return fail();
    const u8* p = r.bytes(n);
    if (!ok())
        return false;
    // The engine's name buffers keep room for a NUL, so at most 259 bytes count.
    size_t limit = keepLast || n == 0 ? n : n - 1;
    if (limit > MDT_NAME_SIZE - 1)
        limit = MDT_NAME_SIZE - 1;
    size_t length = 0;
    // The scan stops at the first NUL, but the reader has already moved past all n bytes, so the
    // next field is still read from the right place.
    while (length < limit && p[length] != 0)
        ++length;
    out->assign(reinterpret_cast<const char*>(p), length);
    if (swapped)
        for (char& c : *out)
            c = static_cast<char>(SwapNibbles(static_cast<u8>(c)));
    return true;
}

bool MdtReadContext::name64(std::string* out, bool swapped)
{
    const u8* p = r.bytes(MDT_NAME64_SIZE);
    if (!p)
        return false;
    size_t length = strnlen(reinterpret_cast<const char*>(p), MDT_NAME64_SIZE);
    out->assign(reinterpret_cast<const char*>(p), length);
    if (swapped)
        for (char& c : *out)
            c = static_cast<char>(SwapNibbles(static_cast<u8>(c)));
    return true;
}

bool MdtReadContext::vertices(std::vector<MdtVertex>* out, u32 count)
{
    size_t size = MdtVertexSize(version);
    const u8* p = r.bytes(count * size);
    if (!p)
        return false;
    out->resize(count);
    // When the version's record already has the size of MdtVertex, the block is copied as is;
    // otherwise each old record is converted. count > 0 keeps memcpy from being called with an
    // empty vector's data pointer, which may be null.
    if (size == sizeof(MdtVertex) && count > 0)
        std::memcpy(out->data(), p, count * size);
    else
        for (u32 i = 0; i < count; ++i)
            (*out)[i] = ConvertOldVertex(p + i * size);
    bool finite = true;
    for (const MdtVertex& v : *out)
        finite &= IsFiniteVertex(v);
    // Yields true. If any vertex holds a NaN or infinity, it marks the reader failed and yields
    // false. Either way the vertices stay in out.
    return finite || fail();
}

bool ReadMdtFrame(MdtReadContext& in, MdtFrame* f, i32 depth)
{
    // The root is read at depth 0, and this check runs before any byte of a too-deep frame is
    // read.
    if (depth >= MDT_MAX_FRAME_DEPTH)
        return in.fail();
    f->id = in.u32v();
    if (!in.name(&f->name, in.swapsModelNames()))
        return false;
    f->hidden = in.u32v();
    f->local = in.matrix();
    f->flags = in.u32v();
    if (in.version >= MDT_V_CAMERA_IDS) {
        f->aimFrameId = in.u32v();
        f->followFrameId = in.u32v();
    }
    if (in.version >= MDT_V_FRAME_FOV)
        f->fieldOfView = in.f32v();

    // Older files keep the IK, spring and collision fields in this order and end with the light,
    // then meshes, then children.
    if (in.version < MDT_V_NEW_ORDER) {
        f->ikChainLength = in.i32v();
        f->ikTargetId = in.u32v();
        f->ikOffset = in.vec3();
        f->angleMax = in.vec3();
        f->angleMin = in.vec3();
        f->chainMode = in.i32v();
        f->springStiffness = in.f32v();
        f->springDamping = in.f32v();
        f->segmentLength = in.f32v();
        if (in.version >= MDT_V_FOLLOW_AND_DEPTH)
            f->followFactor = in.f32v();
        f->dynamic = in.u32v();
        if (in.version >= MDT_V_FOLLOW_AND_DEPTH)
            f->collisionDepth = in.i32v();
        f->collisionRadius = in.f32v();
        f->collisionPriority = in.f32v();
        return in.ok() && ReadLight(in, f) && ReadMeshes(in, &f->meshes) && ReadChildren(in, f, depth);
    }
    f->followFactor = in.f32v();
    f->chainMode = in.i32v();
    f->springStiffness = in.f32v();
    f->springDamping = in.f32v();
    f->segmentLength = in.f32v();
    f->ikTargetId = in.u32v();
    f->ikChainLength = in.i32v();
    f->ikOffset = in.vec3();
    f->angleMax = in.vec3();
    f->angleMin = in.vec3();
    f->collisionRadius = in.f32v();
    f->collisionPriority = in.f32v();
    f->collisionDepth = in.i32v();
    f->dynamic = in.u32v();
    // Newer files store the frame's light after its whole subtree of children, so it is read last.
    return in.ok() && ReadMeshes(in, &f->meshes) && ReadChildren(in, f, depth) && ReadLight(in, f);
}
