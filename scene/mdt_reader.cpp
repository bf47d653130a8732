#include "scene/mdt_reader.h"

#include "scene/mdt_read_context.h"

namespace {

const MdtMaterial* FindMdtMaterial(const MdtFrame& frame, u32 id)
{
    for (const MdtMesh& mesh : frame.meshes)
        if (mesh.material.id == id)
            return &mesh.material;
    for (const MdtFrame& child : frame.children)
        if (const MdtMaterial* found = FindMdtMaterial(child, id))
            return found;
    return nullptr;
}

// What the build relies on across sections: each morph set's mesh exists, has as many
// vertex IDs as the set has vertices and no more than it has vertices (a target's matching
// maps set vertices to those positions), every map entry names one of its vertices and
// every key one of the set's targets; each material track's material exists.
bool CheckReferences(const MdtFile& file)
{
    for (const MdtMorphSet& set : file.morphSets) {
        const MdtMesh* mesh = FindMdtMesh(file.root, set.meshId);
        if (!mesh || mesh->vertexIds.size() != set.vertexMap.size() || mesh->vertexIds.size() > mesh->vertices.size())
            return false;
        for (u16 entry : set.vertexMap)
            if (entry != MDT_NO_VERTEX && entry >= mesh->vertices.size())
                return false;
        for (const MdtMorphKey& key : set.keys)
            if (key.target < 0 || static_cast<size_t>(key.target) >= set.targets.size())
                return false;
    }
    for (const MdtMaterialTrack& track : file.materialTracks)
        if (!FindMdtMaterial(file.root, track.materialId))
            return false;
    return true;
}

bool ReadModel(MdtReadContext& in, MdtFile* file)
{
    if (!ReadMdtFrame(in, &file->root, 0) || !ReadMdtAnimSet(in, &file->motion) || !ReadMdtMorphSection(in, file) ||
        !ReadMdtMaterialTracks(in, &file->materialTracks))
        return false;
    if (in.version < MDT_V_NO_OLD_FIELD)
        file->oldField = in.u32v();
    return ReadMdtLayers(in, &file->layers) && ReadMdtTrailer(in, &file->trailer) && CheckReferences(*file);
}

}  // namespace

i32 ReadMdtMagic(const void* data, size_t size, bool* motionFile)
{
    if (!data || size < 4)
        return -1;
    const u8* m = static_cast<const u8*>(data);
    if (m[0] != 'M' || m[1] != 'D')
        return -1;
    i32 version;
    if (m[2] == 'T' || m[2] == 'A')
        version = m[3] - '0';
    else if (m[2] == 't' || m[2] == 'a')
        version = m[3] - 38;
    else
        return -1;
    *motionFile = m[2] == 'A' || m[2] == 'a';
    return version >= 0 && version <= MDT_VERSION_LATEST ? version : -1;
}

bool ReadMdtFile(const void* data, size_t size, MdtFile* out)
{
    *out = {};
    bool motionFile = false;
    i32 version = ReadMdtMagic(data, size, &motionFile);
    if (version < 0)
        return false;
    MdtReadContext in{ByteReader(data, size), version};
    in.r.skip(4);
    out->motionFile = motionFile;
    out->version = version;
    bool ok = motionFile ? ReadMdtAnimSet(in, &out->motion) && ReadMdtTrailer(in, &out->trailer) : ReadModel(in, out);
    ok = ok && in.ok();
    if (!ok)
        *out = {};
    return ok;
}

const MdtMesh* FindMdtMesh(const MdtFrame& frame, u32 id)
{
    for (const MdtMesh& mesh : frame.meshes)
        if (mesh.id == id)
            return &mesh;
    for (const MdtFrame& child : frame.children)
        if (const MdtMesh* found = FindMdtMesh(child, id))
            return found;
    return nullptr;
}
