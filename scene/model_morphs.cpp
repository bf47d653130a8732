// The morph section of a model file: morph sets on the model's meshes and the pose presets.
#include <cstring>

#include "core/memory.h"
#include "scene/mesh.h"
#include "scene/model.h"
#include "scene/model_build.h"
#include "scene/model_lookup.h"
#include "scene/morph.h"
#include "scene/scene_release.h"

namespace {

// Versions 11 and 12 keep one pose index per morph set in each preset; only the first 49
// sets are looked at when the indices of other groups' sets are taken out.
constexpr size_t OLD_PRESET_SETS = 49;

static_assert(sizeof(MorphPose) == sizeof(MdtMorphPose));

void CopyPreset(PosePreset* to, const MdtPosePreset& from, const std::vector<i32>& poses)
{
    from.name.copy(to->name, sizeof to->name - 1);
    for (size_t i = 0; i < poses.size() && i < PRESET_POSES; ++i)
        to->poses[i] = poses[i];
    to->group = from.group;
}

template <class T>
T* CopyOf(const std::vector<T>& items)
{
    if (items.empty())
        return nullptr;
    auto* copy = static_cast<T*>(MemAlloc(static_cast<u32>(items.size() * sizeof(T))));
    if (copy)
        std::memcpy(copy, items.data(), items.size() * sizeof(T));
    return copy;
}

// The set's vertex map and IDs were checked against its mesh by the reader: as many as the
// mesh's vertex IDs, no more than its vertices, entries naming its vertices.
MorphSetObject* BuildMorphSet(const MdtMorphSet& d, MeshObject* mesh)
{
    MorphSetObject* set;
    if (!CreateMorphSet(&set))
        return nullptr;
    SetObjectName(set, d.name.c_str());
    SetMorphSetMesh(set, mesh);
    set->ownerFrame = mesh->ownerFrame;
    set->presetGroup = d.presetGroup;
    set->vertexMap = CopyOf(d.vertexMap);
    set->vertexIds = CopyOf(d.vertexIds);
    set->poses = reinterpret_cast<MorphPose*>(CopyOf(d.poses));
    if ((!d.vertexMap.empty() && (!set->vertexMap || !set->vertexIds)) || (!d.poses.empty() && !set->poses)) {
        ReleaseObject(set);
        return nullptr;
    }
    set->mapCount = static_cast<i32>(d.vertexMap.size());
    set->poseCount = static_cast<i32>(d.poses.size());
    for (const MdtMorphTarget& target : d.targets)
        AddMorphTarget(set, target.vertices.data(), target.name.c_str(), mesh->vertexIds, set->mapCount);
    for (const MdtMorphKey& key : d.keys)
        AddMorphKey(set, static_cast<f32>(key.time), key.target);
    set->playMode = static_cast<i32>(d.playMode);
    set->layerLink = d.layerLink;
    return set;
}

bool StoreList(MorphControllerObject* controller, i32 group, const std::vector<const MdtPosePreset*>& presets,
               const std::vector<std::vector<i32>>& poses)
{
    if (presets.empty())
        return true;
    auto* list = static_cast<PosePreset*>(MemAlloc(static_cast<u32>(presets.size() * sizeof(PosePreset))));
    if (!list)
        return false;
    for (size_t i = 0; i < presets.size(); ++i)
        CopyPreset(&list[i], *presets[i], poses[i]);
    controller->presets[group] = list;
    controller->presetCounts[group] = static_cast<i32>(presets.size());
    return true;
}

}  // namespace

bool BuildPresetLists(const MdtFile& file, MorphControllerObject* controller)
{
    if (file.version < MDT_V_PRESETS)
        return true;
    for (i32 g = 0; g < PRESET_GROUPS; ++g) {
        std::vector<const MdtPosePreset*> presets;
        std::vector<std::vector<i32>> poses;
        if (file.version >= MDT_V_GROUPED_PRESETS) {
            for (const MdtPosePreset& p : file.presets[g]) {
                presets.push_back(&p);
                poses.push_back(p.poses);
            }
        } else {
            // The single list: group g takes its own presets, each without the indices of
            // the sets of other groups.
            for (const MdtPosePreset& p : file.presets[0]) {
                if (p.group != g)
                    continue;
                std::vector<i32> own;
                for (size_t s = 0; s < p.poses.size(); ++s) {
                    bool otherGroup =
                        s < OLD_PRESET_SETS && s < file.morphSets.size() && file.morphSets[s].presetGroup != g;
                    if (!otherGroup)
                        own.push_back(p.poses[s]);
                }
                presets.push_back(&p);
                poses.push_back(own);
            }
        }
        if (!StoreList(controller, g, presets, poses))
            return false;
    }
    return true;
}

bool BuildMorphSets(const MdtFile& file, ModelObject* model)
{
    if (file.morphSets.empty())
        return true;
    if (!CreateMorphController(&model->morphController))
        return false;
    for (const MdtMorphSet& d : file.morphSets) {
        MeshObject* mesh = FindMeshById(model->rootFrame, d.meshId);
        if (!mesh || mesh->vertexIdCount != d.vertexMap.size())
            continue;  // its mesh could not be made
        MorphSetObject* set = BuildMorphSet(d, mesh);
        if (!set)
            return false;
        AddMorphSet(model->morphController, set);
        ReleaseObject(set);
    }
    return BuildPresetLists(file, model->morphController);
}
