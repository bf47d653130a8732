// The MDT sections after the frame tree: animation sets, morph sets and pose presets,
// material tracks, animation layers and the trailer.
#include "scene/mdt_read_context.h"

namespace {

constexpr size_t MIN_TRACK_BYTES = 4 + 4 + 4;
constexpr size_t MIN_MORPH_SET_BYTES = 64 + 4 + 4 + 4 + 4 + 4 + 4;
constexpr size_t MIN_PRESET_BYTES = 64 + 4 + 4;
constexpr size_t MIN_MATERIAL_TRACK_BYTES = 4 + 4 + 4;
constexpr size_t MIN_LAYER_BYTES = 4 + 4 + 4 + 4 + 4;
// Exact size of one cue, two i32 values; both pose cues and camera cues use it.
constexpr size_t CUE_BYTES = 8;
constexpr size_t MIN_CAPTION_BYTES = 4 + 4;
constexpr u32 MAX_PRESET_RECORD = MDT_PRESET_POSES + 1;  // the pose indices and the group

bool ReadKey(MdtReadContext& in, AnimKey* k)
{
    // Old keys carry a flag before each of position, rotation and scale. New keys always hold all
    // three, in the order position, scale, rotation, so every flag is set to 1.
    k->time = in.f32v();
    if (in.version < MDT_V_NEW_ORDER) {
        k->hasPosition = in.u32v();
        k->position = in.vec3();
        k->hasRotation = in.u32v();
        k->rotation = in.quaternion();
        k->hasScale = in.u32v();
        k->scale = in.vec3();
    } else {
        k->position = in.vec3();
        k->scale = in.vec3();
        k->rotation = in.quaternion();
        k->hasPosition = k->hasScale = k->hasRotation = 1;
    }
    return in.ok();
}

bool ReadTrack(MdtReadContext& in, MdtTrack* track)
{
    if (!in.name(&track->name, in.swapsModelNames()))
        return false;
    track->frameId = in.u32v();
    u32 n;
    // Each key is checked at the version's key size before any key is read.
    if (!in.count(&n, MdtKeySize(in.version)))
        return false;
    track->keys.resize(n);
    for (AnimKey& key : track->keys)
        if (!ReadKey(in, &key))
            return false;
    return true;
}

bool ReadMorphSet(MdtReadContext& in, MdtMorphSet* set)
{
    if (!in.name64(&set->name, in.swapsModelNames()))
        return false;
    set->meshId = in.u32v();
    if (in.version >= MDT_V_PRESET_GROUP)
        set->presetGroup = in.i32v();
    u32 n;
    // One count sizes two parallel arrays, a u16 map and u32 IDs, so each entry costs 6 bytes; the
    // whole map comes before the whole ID array.
    if (!in.count(&n, sizeof(u16) + sizeof(u32)))
        return false;
    set->vertexMap.resize(n);
    set->vertexIds.resize(n);
    in.r.copy(set->vertexMap.data(), n * sizeof(u16));
    in.r.copy(set->vertexIds.data(), n * sizeof(u32));

    u32 targets;
    // Each target is n vertices plus at least a 4-byte name count; with n = 10 and a 60-byte
    // vertex that is 604 bytes per target.
    if (!in.count(&targets, n * MdtVertexSize(in.version) + 4))
        return false;
    set->targets.resize(targets);
    for (MdtMorphTarget& target : set->targets)
        if (!in.vertices(&target.vertices, n) || !in.name(&target.name, in.swapsModelNames()))
            return false;

    u32 keys;
    if (!in.count(&keys, 8))
        return false;
    set->keys.resize(keys);
    for (MdtMorphKey& key : set->keys) {
        key.time = in.i32v();
        key.target = in.i32v();
    }
    set->playMode = in.u32v();
    // The pose list, three floats per pose, is present only for a non-zero play mode; otherwise
    // poses stays empty.
    if (set->playMode != 0) {
        u32 poses;
        if (!in.count(&poses, 12))
            return false;
        set->poses.resize(poses);
        for (MdtMorphPose& pose : set->poses) {
            pose.start = in.f32v();
            pose.end = in.f32v();
            pose.rate = in.f32v();
        }
    }
    set->layerLink = in.i32v();
    return in.ok();
}

// A preset record: name, n, n - 1 pose indices, group.
bool ReadPreset(MdtReadContext& in, MdtPosePreset* preset)
{
    if (!in.name64(&preset->name, in.swapsTableNames()))
        return false;
    u32 n = in.u32v();
    // n counts the group word too. n = 3 reads two pose indices and the group, n = 1 reads only
    // the group, and n = 0 fails.
    if (n < 1 || n > MAX_PRESET_RECORD)
        return in.fail();
    preset->poses.resize(n - 1);
    for (i32& pose : preset->poses)
        pose = in.i32v();
    preset->group = in.i32v();
    return in.ok();
}

bool ReadPresetList(MdtReadContext& in, std::vector<MdtPosePreset>* list)
{
    u32 n;
    if (!in.count(&n, MIN_PRESET_BYTES))
        return false;
    list->resize(n);
    for (MdtPosePreset& preset : *list)
        if (!ReadPreset(in, &preset))
            return false;
    return true;
}

bool ReadMotionEntry(MdtReadContext& in, MotionEntry* e)
{
    std::string name;
    if (!in.name64(&name, in.swapsTableNames()))
        return false;
    *e = {};
    name.copy(e->name, sizeof e->name);
    e->start = in.f32v();
    e->end = in.f32v();
    e->speed = in.f32v();
    e->loop = in.i32v();
    e->chain = in.i32v();
    e->next = in.i32v();
    e->repeatCount = in.i32v();
    e->blendTime = in.f32v();
    // The four flags exist from MDT_V_NO_OLD_FIELD and reset exists from MDT_V_SHADOW_VALUES;
    // older entries keep the cleared values.
    if (in.version >= MDT_V_NO_OLD_FIELD) {
        e->random = in.i32v();
        e->randomNext = in.i32v();
        e->dynamicsOn = in.i32v();
        e->collisionsOn = in.i32v();
    }
    if (in.version >= MDT_V_SHADOW_VALUES)
        e->reset = in.i32v();
    return in.ok();
}

bool ReadCues(MdtReadContext& in, std::vector<PoseCue>* cues)
{
    u32 n;
    if (!in.count(&n, CUE_BYTES))
        return false;
    cues->resize(n);
    for (PoseCue& cue : *cues) {
        cue.time = in.i32v();
        cue.preset = in.i32v();
    }
    return in.ok();
}

bool ReadPoseCues(MdtReadContext& in, MdtTrailer* t)
{
    // No marker says whether pose cues exist; any byte left at this point means they do.
    t->hasPoseCues = in.r.left() > 0;
    if (in.version < MDT_V_GROUPED_CUES)
        return !t->hasPoseCues || ReadCues(in, &t->poseCues[0]);
    // One list per group, each only while bytes are left.
    for (auto& list : t->poseCues)
        if (in.r.left() > 0 && !ReadCues(in, &list))
            return false;
    return true;
}

bool ReadCaptions(MdtReadContext& in, MdtTrailer* t)
{
    u32 n;
    // Eight bytes is the smallest caption: its time and the length word of an empty text.
    if (!in.count(&n, MIN_CAPTION_BYTES))
        return false;
    t->captions.resize(n);
    for (MdtCaption& caption : t->captions) {
        caption.time = in.i32v();
        if (!in.name(&caption.text, in.swapsTableNames()))
            return false;
    }
    return true;
}

bool ReadCameraCues(MdtReadContext& in, MdtTrailer* t)
{
    u32 n;
    if (!in.count(&n, CUE_BYTES))
        return false;
    t->cameraCues.resize(n);
    for (CameraCue& cue : t->cameraCues) {
        cue.time = in.i32v();
        cue.camera = in.i32v();
    }
    return in.ok();
}

}  // namespace

bool ReadMdtAnimSet(MdtReadContext& in, MdtAnimSet* set)
{
    *set = {};
    u32 n;
    if (!in.count(&n, MIN_TRACK_BYTES))
        return false;
    // An empty set stores only its count; the name, blend mode and length follow only when there
    // is at least one track.
    if (n == 0)
        return true;
    if (!in.name(&set->name, in.swapsModelNames()))
        return false;
    set->blendMode = in.u32v();
    set->length = in.f32v();
    for (u32 i = 0; i < n; ++i)
        if (!ReadTrack(in, &set->tracks.emplace_back()))
            return false;
    return in.ok();
}

bool ReadMdtMorphSection(MdtReadContext& in, MdtFile* file)
{
    u32 n;
    if (!in.count(&n, MIN_MORPH_SET_BYTES))
        return false;
    if (n == 0)
        return true;  // no controller, so no preset lists either
    for (u32 i = 0; i < n; ++i)
        if (!ReadMorphSet(in, &file->morphSets.emplace_back()))
            return false;
    // Preset lists exist from MDT_V_PRESETS. Before MDT_V_GROUPED_PRESETS there is one list, read
    // into presets[0]; from then on there is one list per group.
    if (in.version < MDT_V_PRESETS)
        return true;
    if (in.version < MDT_V_GROUPED_PRESETS)
        return ReadPresetList(in, &file->presets[0]);
    for (auto& list : file->presets)
        if (!ReadPresetList(in, &list))
            return false;
    return true;
}

bool ReadMdtMaterialTracks(MdtReadContext& in, std::vector<MdtMaterialTrack>* tracks)
{
    u32 n;
    if (!in.count(&n, MIN_MATERIAL_TRACK_BYTES))
        return false;
    tracks->resize(n);
    for (MdtMaterialTrack& track : *tracks) {
        // Newer files put the material ID before the layer index.
        if (in.version >= MDT_V_NEW_ORDER) {
            track.materialId = in.u32v();
            track.layerIndex = in.i32v();
        } else {
            track.layerIndex = in.i32v();
            track.materialId = in.u32v();
        }
        u32 keys;
        if (!in.count(&keys, MdtMaterialKeySize(in.version)))
            return false;
        track.keys.resize(keys);
        for (MdtMaterialKey& key : track.keys) {
            key.time = in.f32v();
            D3DMATERIAL9& c = key.colours;
            // Older keys hold all four colours and the power; newer ones hold only specular and
            // diffuse, and the other members are not read.
            if (in.version < MDT_V_NEW_ORDER) {
                c.Diffuse = in.colour();
                c.Ambient = in.colour();
                c.Specular = in.colour();
                c.Emissive = in.colour();
                c.Power = in.f32v();
            } else {
                c.Specular = in.colour();
                c.Diffuse = in.colour();
            }
        }
    }
    return in.ok();
}

bool ReadMdtLayers(MdtReadContext& in, std::vector<MdtLayer>* layers)
{
    u32 n;
    if (!in.count(&n, MIN_LAYER_BYTES))
        return false;
    for (u32 i = 0; i < n; ++i) {
        MdtLayer& layer = layers->emplace_back();
        if (!ReadMdtAnimSet(in, &layer.set))
            return false;
        // The target name is never swapped and drops its count's last byte (keepLast false), so a
        // count of 6 keeps at most 5 bytes.
        if (in.version >= MDT_V_LAYER_TARGET && !in.name(&layer.target, false, false))
            return false;
        layer.weight = in.f32v();
        layer.mode = in.i32v();
        layer.minTime = in.f32v();
        layer.maxTime = in.f32v();
    }
    return in.ok();
}

bool ReadMdtTrailer(MdtReadContext& in, MdtTrailer* t)
{
    t->shadowFov = in.f32v();
    t->shadowNear = in.f32v();
    t->shadowFar = in.f32v();
    t->shadowBias = in.f32v();
    u32 n;
    // The same per-version entry size checks the count and sizes the skip for entries past the
    // table.
    size_t entryBytes = MdtMotionEntrySize(in.version);
    if (!in.count(&n, entryBytes))
        return false;
    // The table holds 256 entries; later ones are passed over so the fields after them
    // are still read from their own place.
    t->motions.resize(n < MOTION_TABLE_SIZE ? n : MOTION_TABLE_SIZE);
    for (MotionEntry& entry : t->motions)
        if (!ReadMotionEntry(in, &entry))
            return false;
    // With n = 300, 256 entries are read and the other 44 are skipped as 44 * entryBytes bytes.
    if (n > t->motions.size() && !in.r.skip((n - t->motions.size()) * entryBytes))
        return false;
    if (in.version >= MDT_V_HDR_POWER)
        t->hdrPower = in.f32v();
    if (!in.ok())
        return false;

    // The field of view, like each later block, is present only when bytes remain.
    t->hasFieldOfView = in.r.left() > 0;
    if (t->hasFieldOfView)
        t->fieldOfView = in.f32v();
    // Files before MDT_V_PRESETS end here, so the three later blocks are marked absent.
    if (in.version < MDT_V_PRESETS) {
        t->hasPoseCues = t->hasCaptions = t->hasCameraCues = false;
        return in.ok();
    }
    if (!ReadPoseCues(in, t))
        return false;
    // Captions and then camera cues are each read only if bytes remain after the block before
    // them.
    t->hasCaptions = in.r.left() > 0;
    if (t->hasCaptions && !ReadCaptions(in, t))
        return false;
    t->hasCameraCues = in.r.left() > 0;
    return !t->hasCameraCues || ReadCameraCues(in, t);
}
