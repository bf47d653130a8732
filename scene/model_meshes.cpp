// What hangs on a model's frames: lights, meshes with their materials, textures and bones;
// and the material colour tracks.
#include <cstring>
#include <string>

#include "core/memory.h"
#include "render/sprite.h"
#include "scene/frame.h"
#include "scene/light.h"
#include "scene/material.h"
#include "scene/material_animation.h"
#include "scene/mesh.h"
#include "scene/mesh_list.h"
#include "scene/model.h"
#include "scene/model_build.h"
#include "scene/model_lookup.h"
#include "scene/scene_release.h"

static_assert(sizeof(MdtVertex) == sizeof(MeshVertex));

namespace {

std::string JoinPath(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "\\" + name;
}

// The registry by the stored name; else the model folder's "folder\name" (the form that
// was relative to the model's folder), then the name itself in the model's folder. A found
// texture is registered under the stored name, so later models share it.
SpriteObject* ResolveTexture(const std::string& name, const std::string& folder)
{
    auto* texture = static_cast<SpriteObject*>(FindObjectByName(name.c_str(), OBJ_SPRITE));
    if (!texture && !folder.empty())
        LoadModelTexture(&texture, JoinPath(folder, JoinPath(folder, name)).c_str());
    if (!texture)
        LoadModelTexture(&texture, JoinPath(folder, name).c_str());
    if (texture)
        SetObjectName(texture, name.c_str());
    return texture;
}

void BuildMaterial(const MdtMesh& d, MeshObject* mesh, const std::string& folder)
{
    MaterialObject* material;
    if (!CreateMaterial(&material))
        return;
    SetObjectName(material, d.name.c_str());
    material->id = d.material.id;
    material->d3dMaterial.Diffuse = d.material.diffuse;
    material->d3dMaterial.Specular = d.material.specular;
    material->d3dMaterial.Power = d.material.power;
    SetMeshMaterial(mesh, material);
    ReleaseObject(material);
    // A name past the five slots is still resolved (loaded and registered by name) and then
    // dropped: SetMeshTexture keeps only slots 0..4.
    for (size_t slot = 0; slot < d.textures.size(); ++slot) {
        if (d.textures[slot].empty())
            continue;
        if (SpriteObject* texture = ResolveTexture(d.textures[slot], folder)) {
            SetMeshTexture(mesh, static_cast<u32>(slot), texture);
            ReleaseObject(texture);
        }
    }
}

bool CopyVertexIds(const MdtMesh& d, MeshObject* mesh)
{
    if (d.vertexIds.empty())
        return true;
    mesh->vertexIds = static_cast<u32*>(MemAlloc(static_cast<u32>(d.vertexIds.size() * sizeof(u32))));
    if (!mesh->vertexIds)
        return false;
    std::memcpy(mesh->vertexIds, d.vertexIds.data(), d.vertexIds.size() * sizeof(u32));
    mesh->vertexIdCount = static_cast<u32>(d.vertexIds.size());
    return true;
}

void SetBones(const MdtMesh& d, MeshObject* mesh)
{
    u32 ids[MESH_MAX_BONES];
    D3DXMATRIX offsets[MESH_MAX_BONES];
    u32 count = 0;
    for (const MdtBone& bone : d.bones) {
        if (count == MESH_MAX_BONES)
            break;
        ids[count] = bone.frameId;
        offsets[count++] = bone.offset;
    }
    SetMeshBones(mesh, count, ids, offsets);
}

// A mesh whose buffers cannot be made is left out; the model loads without it.
void BuildMesh(const MdtMesh& d, MeshListObject* list, FrameObject* frame, const std::string& folder)
{
    MeshObject* mesh;
    if (FAILED(CreateMesh(&mesh, MESH_FVF, d.vertices.data(), static_cast<u32>(d.vertices.size()), d.indices.data(),
                          static_cast<u32>(d.indices.size()))))
        return;
    AddToMeshList(list, mesh);
    SetObjectName(mesh, d.name.c_str());
    mesh->id = d.id;
    mesh->zBias = d.zBias;
    mesh->sortValue = d.sortValue;
    mesh->flags = d.flags;
    mesh->lineWidth = d.lineWidth;
    mesh->lineColour = d.lineColour;
    const D3DCOLORVALUE& o = d.overlayColour;
    mesh->overlayColour[0] = o.r;
    mesh->overlayColour[1] = o.g;
    mesh->overlayColour[2] = o.b;
    mesh->overlayColour[3] = o.a;
    CopyVertexIds(d, mesh);
    BuildMaterial(d, mesh, folder);
    SetBones(d, mesh);
    mesh->ownerFrame = frame;
    mesh->vertexBufferCurrent = 0;  // the first draw uploads the system copy
    ReleaseObject(mesh);
}

}  // namespace

void BuildFrameLight(const MdtFrame& d, FrameObject* frame)
{
    if (!d.hasLight)
        return;
    // With all 32 slots taken the frame goes without.
    LightObject* light;
    if (CreateLight(&light) != 1)
        return;
    D3DLIGHT9 data{};
    data.Type = d.light.type;
    SetLightData(light, &data);
    SetFrameLight(frame, light);
    ReleaseObject(light);  // the frame holds it
    light->id = d.light.id;
    light->d3dLight.Diffuse = d.light.diffuse;
    light->d3dLight.Specular = d.light.specular;
    light->d3dLight.Position = d.light.position;
    light->d3dLight.Direction = d.light.direction;
    light->shadowValue = d.light.shadowValue;
    light->lightSet = d.light.lightSet;
}

void BuildFrameMeshes(const MdtFrame& d, FrameObject* frame, const std::string& folder)
{
    if (d.meshes.empty())
        return;
    MeshListObject* list;
    if (!CreateMeshList(&list))
        return;
    SetFrameVisual(frame, list);
    ReleaseObject(list);  // the frame holds it
    for (const MdtMesh& mesh : d.meshes)
        BuildMesh(mesh, list, frame, folder);
}

void BuildMaterialTracks(const std::vector<MdtMaterialTrack>& tracks, ModelObject* model)
{
    if (tracks.empty() || !CreateMaterialAnimSet(&model->materialAnimation))
        return;
    for (const MdtMaterialTrack& d : tracks) {
        auto* material = static_cast<MaterialObject*>(FindObjectById(model->rootFrame, d.materialId, ID_KIND_MATERIAL));
        MaterialTrackObject* track;
        if (!material || !CreateMaterialTrack(&track, material))
            continue;  // its mesh could not be made
        SetObjectName(track, material->header.name);
        track->layerIndex = d.layerIndex;
        for (const MdtMaterialKey& key : d.keys) {
            const D3DCOLORVALUE& df = key.colours.Diffuse;
            const D3DCOLORVALUE& sp = key.colours.Specular;
            const f32 diffuse[4] = {df.r, df.g, df.b, df.a};
            const f32 specular[4] = {sp.r, sp.g, sp.b, sp.a};
            AddMaterialKey(track, key.time, diffuse, specular);
        }
        AddMaterialTrack(model->materialAnimation, track);
        ReleaseObject(track);
    }
}
