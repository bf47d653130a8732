// A model from its file: the frame tree, animation sets, layers and the order of the
// whole build; and a motion file onto a model.
#include "scene/model_build.h"

#include <string>

#include "core/memory.h"
#include "scene/animation.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/model.h"
#include "scene/model_lookup.h"
#include "scene/scene_release.h"
#include "scene/spring_bones.h"

// ReleaseObject reaches the release of what this file makes through these.
[[maybe_unused]] static const bool kObjModelRelease =
    RegisterObjectRelease(OBJ_MODEL, ReleaseAsZero<ModelObject, ReleaseModel>);

namespace {

// Carried through the recursive frame build: the file, for its version, and the folder textures
// are looked for in.
struct BuildContext {
    const MdtFile& file;
    std::string folder;
};

// The file's settings go across as stored; the spring velocity starts at rest.
void CopyFrameSettings(const MdtFrame& d, FrameObject* f)
{
    f->id = d.id;
    SetObjectName(f, d.name.c_str());
    f->hidden = d.hidden;
    f->local = d.local;
    f->flags = d.flags;
    f->aimFrameId = d.aimFrameId;
    f->followFrameId = d.followFrameId;
    f->fieldOfView = d.fieldOfView;
    f->ikChainLength = d.ikChainLength;
    f->ikTargetId = d.ikTargetId;
    f->ikOffset = d.ikOffset;
    f->angleMax = d.angleMax;
    f->angleMin = d.angleMin;
    f->chainMode = d.chainMode;
    f->springStiffness = d.springStiffness;
    f->springDamping = d.springDamping;
    f->segmentLength = d.segmentLength;
    f->followFactor = d.followFactor;
    f->dynamic = d.dynamic;
    f->collisionDepth = d.collisionDepth;
    f->collisionRadius = d.collisionRadius;
    f->collisionPriority = d.collisionPriority;
    f->springVelocity = {0.0f, 0.0f, 0.0f};
}

// Lights take the lowest free slot, so they are made in the file's order: before the
// meshes and children up to version 14, after them from 15.
bool BuildFrame(BuildContext& ctx, const MdtFrame& d, FrameObject* f)
{
    bool lightFirst = ctx.file.version < MDT_V_NEW_ORDER;
    CopyFrameSettings(d, f);
    if (lightFirst)
        BuildFrameLight(d, f);
    BuildFrameMeshes(d, f, ctx.folder);
    for (const MdtFrame& child : d.children) {
        FrameObject* c;
        // The child is made under f before it is built, so a failure deeper down leaves it in the
        // tree for ReleaseModel to free.
        CreateFrame(f, &c);
        if (!c || !BuildFrame(ctx, child, c))
            return false;
    }
    if (!lightFirst)
        BuildFrameLight(d, f);
    return true;
}

// A target is looked up only for a non-empty name, matched as a substring below root. The set's
// time starts halfway between the limits: 10 and 30 give 20.
AnimLayer* BuildLayer(const MdtLayer& d, FrameObject* root)
{
    auto* layer = MemAllocRecord<AnimLayer>();
    if (!layer)
        return nullptr;
    layer->set = BuildAnimSet(d.set, root, false);
    if (!d.target.empty())
        FindFrameBySubstring(root, d.target.c_str(), static_cast<i32>(d.target.size()), &layer->target);
    layer->weight = d.weight;
    layer->mode = d.mode;
    layer->minimumTime = d.minTime;
    layer->maximumTime = d.maxTime;
    if (layer->set)
        layer->set->time = d.minTime + (d.maxTime - d.minTime) / 2.0f;
    return layer;
}

bool BuildLayers(const std::vector<MdtLayer>& layers, ModelObject* model)
{
    if (layers.empty())
        return true;
    // layerCount counts only the layers already stored, so after a failure ReleaseModel frees just
    // those.
    model->layers = static_cast<AnimLayer**>(MemAlloc(static_cast<u32>(layers.size() * sizeof(AnimLayer*))));
    if (!model->layers)
        return false;
    for (const MdtLayer& d : layers) {
        AnimLayer* layer = BuildLayer(d, model->rootFrame);
        if (!layer)
            return false;
        model->layers[model->layerCount++] = layer;
    }
    return true;
}

// The first track bound to the frame wins.
AnimTrackObject* FindTrackOfFrame(AnimSetObject* set, FrameObject* frame)
{
    for (i32 i = 0; i < set->trackCount; ++i)
        if (set->tracks[i]->frame == frame)
            return set->tracks[i];
    return nullptr;
}

}  // namespace

AnimSetObject* BuildAnimSet(const MdtAnimSet& section, FrameObject* root, bool namesOnly)
{
    // A section without tracks makes no set, so callers get null for it.
    if (section.tracks.empty())
        return nullptr;
    AnimSetObject* set;
    if (!CreateAnimationSet(&set, static_cast<i32>(section.tracks.size())))
        return nullptr;
    SetObjectName(set, section.name.c_str());
    set->blendMode = section.blendMode;
    set->length = section.length;
    for (const MdtTrack& d : section.tracks) {
        AnimTrackObject* track;
        // A track that cannot be made is skipped, and the set keeps the others.
        if (!CreateAnimationTrack(&track, static_cast<i32>(d.keys.size())))
            continue;
        for (const AnimKey& key : d.keys)
            AddTrackKey(track, key);
        // ID first, then name; namesOnly, which ApplyMotionFile uses, skips the ID lookup. A track
        // found by neither stays unbound but is still added.
        FrameObject* frame = namesOnly ? nullptr : FindFrameById(root, d.frameId);
        if (!frame)
            FindFrameByName(root, d.name.c_str(), &frame);
        if (frame) {
            BindTrackToFrame(track, frame);
            SetObjectName(track, frame->header.name);
        }
        AddTrackToSet(set, track);
        ReleaseObject(track);
    }
    return set;
}

ModelObject* BuildModel(const MdtFile& file, const char* folder, ModelShading* shading)
{
    auto* model = MemAllocRecord<ModelObject>();
    if (!model)
        return nullptr;
    InitObjectHeader(model, OBJ_MODEL);
    // A null folder counts as empty, the current folder.
    BuildContext ctx{file, folder ? folder : ""};

    CreateFrame(g_SceneRoot, &model->rootFrame);
    // Each stage runs only when the ones before it succeeded. On any failure the partly built
    // model is released and null returned.
    bool ok = model->rootFrame && BuildFrame(ctx, file.root, model->rootFrame);
    if (ok) {
        model->motionSet = BuildAnimSet(file.motion, model->rootFrame, false);
        ok = BuildMorphSets(file, model);
    }
    if (ok) {
        BuildMaterialTracks(file.materialTracks, model);
        ok = BuildLayers(file.layers, model);
    }
    if (!ok) {
        ReleaseModel(model);
        return nullptr;
    }
    // The trailer, the IK targets and the bone frames come after the whole tree exists, because
    // they look IDs up anywhere under the root.
    ApplyTrailer(model, file.trailer, file.version, shading);
    ResolveIkTargets(model->rootFrame, model->rootFrame);
    ResolveBoneFrames(model->rootFrame, model->rootFrame);

    // The model stands at the origin facing +z, whatever the file's root matrix said.
    SetFramePosition(model->rootFrame, g_SceneRoot, 0.0f, 0.0f, 0.0f);
    SetFrameOrientation(model->rootFrame, g_SceneRoot, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
    model->currentMotion = 0;
    // An update with dt 0 poses the model at motion 0 before the spring bones are reset, so their
    // motion starts from that pose.
    UpdateModel(model, 0.0f);
    ResetBoneDynamics(model->rootFrame);
    return model;
}

void ApplyMotionFile(const MdtFile& file, ModelObject* model, ModelShading* shading)
{
    AnimSetObject* fresh = BuildAnimSet(file.motion, model->rootFrame, true);
    AnimSetObject* set = model->motionSet;
    // A model without a motion set takes the new set whole.
    if (fresh && !set) {
        model->motionSet = fresh;
    } else if (fresh) {
        // A new track of a frame the model animates takes the old track's place; the same
        // position is looked at again, since the tracks after it moved down.
        for (i32 i = 0; i < set->trackCount;) {
            AnimTrackObject* old = set->tracks[i];
            AnimTrackObject* replacement = old->frame ? FindTrackOfFrame(fresh, old->frame) : nullptr;
            if (!replacement) {
                ++i;
                continue;
            }
            // The replacement is appended to the set and taken out of fresh, so the loop below
            // does not add it a second time.
            AddTrackToSet(set, replacement);
            RemoveTrackFromSet(set, old);
            RemoveTrackFromSet(fresh, replacement);
        }
        // The remaining fresh tracks bound to a frame are added; unbound ones go with fresh.
        for (i32 i = 0; i < fresh->trackCount; ++i)
            if (fresh->tracks[i]->frame)
                AddTrackToSet(set, fresh->tracks[i]);
        set->blendMode = fresh->blendMode;
        set->length = fresh->length;
        ReleaseObject(fresh);
    }
    // The trailer is applied even when the file had no tracks.
    ApplyTrailer(model, file.trailer, file.version, shading);
}
