/*
 * Serialises an MdtFile into the bytes of a chosen MDT version. A Writer appends to a local buffer
 * and remembers the first error, while free functions write each record: the frame tree depth
 * first with its lights and meshes, then animation, morph sets with pose presets, material tracks,
 * layers and the trailer. The version decides which fields exist and, from MDT_V_NEW_ORDER on, the
 * order of fields inside many records and whether table names are nibble-swapped. Checks that fail
 * do not stop writing; WriteMdtFile hands over the bytes only if no error was recorded.
 */
#include "tools/mdt/mdt_writer.h"

#include <cstring>

namespace {

// Holds the output, the target version and the first error; every writer function takes it and
// appends in file order.
struct Writer {
    std::vector<u8>* out;
    i32 version;
    std::string error;

    // Keeps only the first message, so the report names the earliest problem; returns false for
    // use in conditions.
    bool fail(const std::string& why)
    {
        if (error.empty())
            error = why;
        return false;
    }
    bool ok() const { return error.empty(); }

    // Copies the value's bytes as they lie in memory, so byte order and struct layout are the
    // host's.
    void raw(const void* data, size_t n)
    {
        const u8* p = static_cast<const u8*>(data);
        out->insert(out->end(), p, p + n);
    }
    void u32v(u32 v) { raw(&v, 4); }
    void i32v(i32 v) { raw(&v, 4); }
    void f32v(f32 v) { raw(&v, 4); }
    void vec3(const D3DXVECTOR3& v) { raw(&v, sizeof v); }
    void quaternion(const D3DXQUATERNION& q) { raw(&q, sizeof q); }
    void colour(const D3DCOLORVALUE& c) { raw(&c, sizeof c); }
    void matrix(const D3DXMATRIX& m) { raw(m.m, sizeof m.m); }
    void count(size_t n) { u32v(static_cast<u32>(n)); }

    // The count includes the NUL.
    void name(const std::string& text, bool swapped)
    {
        // For example "abc" writes 4, then the three bytes and a 0: 8 bytes in all. The zero is
        // never swapped.
        u32v(static_cast<u32>(text.size() + 1));
        for (char c : text)
            out->push_back(swapped ? SwapNibbles(static_cast<u8>(c)) : static_cast<u8>(c));
        out->push_back(0);
    }
    void name64(const std::string& text, bool swapped)
    {
        // A too-long name is recorded as an error but still written cut to the field, so the rest
        // of the output keeps its layout. A name of exactly the field's size leaves no terminating
        // zero.
        if (text.size() > MDT_NAME64_SIZE)
            fail("name longer than 64 bytes: " + text);
        u8 field[MDT_NAME64_SIZE] = {};
        for (size_t i = 0; i < text.size() && i < MDT_NAME64_SIZE; ++i)
            field[i] = swapped ? SwapNibbles(static_cast<u8>(text[i])) : static_cast<u8>(text[i]);
        raw(field, sizeof field);
    }
    void vertices(const std::vector<MdtVertex>& vs)
    {
        // From MDT_V_VERTEX60 the vertex array is written as it lies in memory.
        if (version >= MDT_V_VERTEX60) {
            raw(vs.data(), vs.size() * sizeof(MdtVertex));
            return;
        }
        // Older versions repack each vertex into an 80-byte record: its leading bytes up to
        // MDT_OLD_VERTEX_NORMAL unchanged, then normal, diffuse and both UV sets at their old
        // offsets, with zeros elsewhere.
        for (const MdtVertex& v : vs) {
            u8 record[80] = {};
            std::memcpy(record, &v, MDT_OLD_VERTEX_NORMAL);
            std::memcpy(record + MDT_OLD_VERTEX_NORMAL, &v.normal, sizeof v.normal);
            std::memcpy(record + MDT_OLD_VERTEX_DIFFUSE, &v.diffuse, sizeof v.diffuse);
            std::memcpy(record + MDT_OLD_VERTEX_UV0, &v.uv0, sizeof v.uv0);
            std::memcpy(record + MDT_OLD_VERTEX_UV1, &v.uv1, sizeof v.uv1);
            raw(record, sizeof record);
        }
    }

    // Model names are swapped from MDT_V_SWAPPED_NAMES; table names (presets, motion entries,
    // captions) and the new field order start at MDT_V_NEW_ORDER.
    bool swapsModelNames() const { return version >= MDT_V_SWAPPED_NAMES; }
    bool swapsTableNames() const { return version >= MDT_V_NEW_ORDER; }
    bool newOrder() const { return version >= MDT_V_NEW_ORDER; }
};

// A light is a presence flag, followed by its body only when present; the new order reverses the
// four vector fields.
void WriteLight(Writer& w, const MdtFrame& f)
{
    w.u32v(f.hasLight ? 1 : 0);
    if (!f.hasLight)
        return;
    const MdtLight& l = f.light;
    w.u32v(l.type);
    w.u32v(l.id);
    if (!w.newOrder()) {
        w.colour(l.diffuse);
        w.colour(l.specular);
        w.vec3(l.position);
        w.vec3(l.direction);
    } else {
        w.vec3(l.direction);
        w.vec3(l.position);
        w.colour(l.specular);
        w.colour(l.diffuse);
    }
    w.u32v(l.shadowValue);
    if (w.version >= MDT_V_CAMERA_IDS)
        w.u32v(l.lightSet);
}

void WriteMaterial(Writer& w, const MdtMaterial& m)
{
    w.u32v(m.id);
    if (!w.newOrder()) {
        w.colour(m.diffuse);
        w.colour(m.specular);
        w.f32v(m.power);
    } else {
        w.colour(m.specular);
        w.f32v(m.power);
        w.colour(m.diffuse);
    }
}

void WriteTextures(Writer& w, const MdtMesh& mesh)
{
    w.count(mesh.textures.size());
    for (const std::string& name : mesh.textures)
        w.name(name, w.swapsModelNames());
}

void WriteBones(Writer& w, const MdtMesh& mesh)
{
    w.count(mesh.bones.size());
    for (const MdtBone& bone : mesh.bones) {
        w.u32v(bone.frameId);
        w.matrix(bone.offset);
    }
}

void WriteVertexIds(Writer& w, const MdtMesh& mesh)
{
    w.count(mesh.vertexIds.size());
    w.raw(mesh.vertexIds.data(), mesh.vertexIds.size() * sizeof(u32));
}

// Both orders write the same mesh fields, but a reader must follow the version's sequence exactly,
// including where the vertex IDs and the material, texture and bone blocks sit.
void WriteMesh(Writer& w, const MdtMesh& mesh)
{
    w.name(mesh.name, w.swapsModelNames());
    w.count(mesh.vertices.size());
    w.vertices(mesh.vertices);
    w.count(mesh.indices.size());
    w.raw(mesh.indices.data(), mesh.indices.size() * sizeof(u16));
    if (!w.newOrder()) {
        w.f32v(mesh.zBias);
        w.f32v(mesh.sortValue);
        w.u32v(mesh.flags);
        w.f32v(mesh.lineWidth);
        w.u32v(mesh.id);
        WriteVertexIds(w, mesh);
    } else {
        w.u32v(mesh.id);
        WriteVertexIds(w, mesh);
        w.u32v(mesh.flags);
        w.f32v(mesh.sortValue);
        w.f32v(mesh.zBias);
        w.f32v(mesh.lineWidth);
    }
    if (w.version >= MDT_V_LINE_COLOUR)
        w.u32v(mesh.lineColour);
    w.colour(mesh.overlayColour);
    w.raw(mesh.reserved, sizeof mesh.reserved);
    if (!w.newOrder()) {
        WriteMaterial(w, mesh.material);
        WriteTextures(w, mesh);
        WriteBones(w, mesh);
    } else {
        WriteBones(w, mesh);
        WriteMaterial(w, mesh.material);
        WriteTextures(w, mesh);
    }
}

void WriteMeshes(Writer& w, const MdtFrame& f)
{
    w.count(f.meshes.size());
    for (const MdtMesh& mesh : f.meshes)
        WriteMesh(w, mesh);
}

// Declared ahead because frames and their children recurse into each other.
void WriteFrame(Writer& w, const MdtFrame& f);

void WriteChildren(Writer& w, const MdtFrame& f)
{
    w.count(f.children.size());
    for (const MdtFrame& child : f.children)
        WriteFrame(w, child);
}

// The frame tree is written depth first. The old order puts the light before the meshes and
// children, the new one after them. Follow factor and collision depth exist in the old order only
// from MDT_V_FOLLOW_AND_DEPTH, but always in the new.
void WriteFrame(Writer& w, const MdtFrame& f)
{
    w.u32v(f.id);
    w.name(f.name, w.swapsModelNames());
    w.u32v(f.hidden);
    w.matrix(f.local);
    w.u32v(f.flags);
    if (w.version >= MDT_V_CAMERA_IDS) {
        w.u32v(f.aimFrameId);
        w.u32v(f.followFrameId);
    }
    if (w.version >= MDT_V_FRAME_FOV)
        w.f32v(f.fieldOfView);
    if (!w.newOrder()) {
        w.i32v(f.ikChainLength);
        w.u32v(f.ikTargetId);
        w.vec3(f.ikOffset);
        w.vec3(f.angleMax);
        w.vec3(f.angleMin);
        w.i32v(f.chainMode);
        w.f32v(f.springStiffness);
        w.f32v(f.springDamping);
        w.f32v(f.segmentLength);
        if (w.version >= MDT_V_FOLLOW_AND_DEPTH)
            w.f32v(f.followFactor);
        w.u32v(f.dynamic);
        if (w.version >= MDT_V_FOLLOW_AND_DEPTH)
            w.i32v(f.collisionDepth);
        w.f32v(f.collisionRadius);
        w.f32v(f.collisionPriority);
        WriteLight(w, f);
        WriteMeshes(w, f);
        WriteChildren(w, f);
        return;
    }
    w.f32v(f.followFactor);
    w.i32v(f.chainMode);
    w.f32v(f.springStiffness);
    w.f32v(f.springDamping);
    w.f32v(f.segmentLength);
    w.u32v(f.ikTargetId);
    w.i32v(f.ikChainLength);
    w.vec3(f.ikOffset);
    w.vec3(f.angleMax);
    w.vec3(f.angleMin);
    w.f32v(f.collisionRadius);
    w.f32v(f.collisionPriority);
    w.i32v(f.collisionDepth);
    w.u32v(f.dynamic);
    WriteMeshes(w, f);
    WriteChildren(w, f);
    WriteLight(w, f);
}

// The old order stores a presence flag before each of position, rotation and scale; the new one
// stores all three without flags.
void WriteKey(Writer& w, const AnimKey& k)
{
    w.f32v(k.time);
    if (!w.newOrder()) {
        w.u32v(k.hasPosition);
        w.vec3(k.position);
        w.u32v(k.hasRotation);
        w.quaternion(k.rotation);
        w.u32v(k.hasScale);
        w.vec3(k.scale);
    } else {
        w.vec3(k.position);
        w.vec3(k.scale);
        w.quaternion(k.rotation);
    }
}

// An empty set is just its zero track count: no name, blend mode or length follows.
void WriteAnimSet(Writer& w, const MdtAnimSet& set)
{
    w.count(set.tracks.size());
    if (set.tracks.empty())
        return;
    w.name(set.name, w.swapsModelNames());
    w.u32v(set.blendMode);
    w.f32v(set.length);
    for (const MdtTrack& track : set.tracks) {
        w.name(track.name, w.swapsModelNames());
        w.u32v(track.frameId);
        w.count(track.keys.size());
        for (const AnimKey& key : track.keys)
            WriteKey(w, key);
    }
}

// Each mismatch is recorded and writing goes on. Vertex map entries are 16-bit and vertex IDs
// 32-bit; every target must hold the set's n vertices, and the pose table exists only when the
// play mode is not 0.
void WriteMorphSet(Writer& w, const MdtMorphSet& set)
{
    size_t n = set.vertexMap.size();
    if (set.vertexIds.size() != n)
        w.fail("morph set " + set.name + ": vertex map and vertex IDs differ in count");
    if (set.playMode == 0 && !set.poses.empty())
        w.fail("morph set " + set.name + ": poses are stored only with a play mode");
    w.name64(set.name, w.swapsModelNames());
    w.u32v(set.meshId);
    if (w.version >= MDT_V_PRESET_GROUP)
        w.i32v(set.presetGroup);
    w.count(n);
    w.raw(set.vertexMap.data(), n * sizeof(u16));
    w.raw(set.vertexIds.data(), set.vertexIds.size() * sizeof(u32));
    w.count(set.targets.size());
    for (const MdtMorphTarget& target : set.targets) {
        if (target.vertices.size() != n)
            w.fail("morph target " + target.name + ": vertex count differs from its set's");
        w.vertices(target.vertices);
        w.name(target.name, w.swapsModelNames());
    }
    w.count(set.keys.size());
    for (const MdtMorphKey& key : set.keys) {
        w.i32v(key.time);
        w.i32v(key.target);
    }
    w.u32v(set.playMode);
    if (set.playMode != 0) {
        w.count(set.poses.size());
        for (const MdtMorphPose& pose : set.poses) {
            w.f32v(pose.start);
            w.f32v(pose.end);
            w.f32v(pose.rate);
        }
    }
    w.i32v(set.layerLink);
}

// One count covers all the given groups' presets. Each preset's count includes its trailing group
// value: two poses give 3, then pose, pose, group.
void WritePresets(Writer& w, const std::vector<MdtPosePreset>* lists, int listCount)
{
    size_t n = 0;
    for (int g = 0; g < listCount; ++g)
        n += lists[g].size();
    w.count(n);
    for (int g = 0; g < listCount; ++g)
        for (const MdtPosePreset& preset : lists[g]) {
            w.name64(preset.name, w.swapsTableNames());
            w.count(preset.poses.size() + 1);
            for (i32 pose : preset.poses)
                w.i32v(pose);
            w.i32v(preset.group);
        }
}

bool AnyEntries(const auto& lists)
{
    for (int g = 0; g < MDT_PRESET_GROUPS; ++g)
        if (!lists[g].empty())
            return true;
    return false;
}

// Pose presets follow the morph sets and are refused without them. Before MDT_V_GROUPED_PRESETS
// all groups share one list; later each group gets its own count and list.
void WriteMorphSection(Writer& w, const MdtFile& file)
{
    w.count(file.morphSets.size());
    if (file.morphSets.empty()) {
        if (w.version >= MDT_V_PRESETS && AnyEntries(file.presets))
            w.fail("pose presets are stored only with morph sets");
        return;
    }
    for (const MdtMorphSet& set : file.morphSets)
        WriteMorphSet(w, set);
    if (w.version < MDT_V_PRESETS)
        return;
    if (w.version < MDT_V_GROUPED_PRESETS) {
        WritePresets(w, file.presets, MDT_PRESET_GROUPS);
        return;
    }
    for (const auto& list : file.presets)
        WritePresets(w, &list, 1);
}

// The new order swaps the material ID and layer index and keeps only specular and diffuse in each
// key.
void WriteMaterialTracks(Writer& w, const std::vector<MdtMaterialTrack>& tracks)
{
    w.count(tracks.size());
    for (const MdtMaterialTrack& track : tracks) {
        if (w.newOrder()) {
            w.u32v(track.materialId);
            w.i32v(track.layerIndex);
        } else {
            w.i32v(track.layerIndex);
            w.u32v(track.materialId);
        }
        w.count(track.keys.size());
        for (const MdtMaterialKey& key : track.keys) {
            w.f32v(key.time);
            const D3DMATERIAL9& c = key.colours;
            if (!w.newOrder()) {
                w.colour(c.Diffuse);
                w.colour(c.Ambient);
                w.colour(c.Specular);
                w.colour(c.Emissive);
                w.f32v(c.Power);
            } else {
                w.colour(c.Specular);
                w.colour(c.Diffuse);
            }
        }
    }
}

void WriteLayers(Writer& w, const std::vector<MdtLayer>& layers)
{
    w.count(layers.size());
    for (const MdtLayer& layer : layers) {
        WriteAnimSet(w, layer.set);
        if (w.version >= MDT_V_LAYER_TARGET)
            w.name(layer.target, false);
        w.f32v(layer.weight);
        w.i32v(layer.mode);
        w.f32v(layer.minTime);
        w.f32v(layer.maxTime);
    }
}

void WriteMotionEntry(Writer& w, const MotionEntry& e)
{
    // The name array need not end in a zero; strnlen stops at its size.
    w.name64(std::string(e.name, strnlen(e.name, sizeof e.name)), w.swapsTableNames());
    w.f32v(e.start);
    w.f32v(e.end);
    w.f32v(e.speed);
    w.i32v(e.loop);
    w.i32v(e.chain);
    w.i32v(e.next);
    w.i32v(e.repeatCount);
    w.f32v(e.blendTime);
    if (w.version >= MDT_V_NO_OLD_FIELD) {
        w.i32v(e.random);
        w.i32v(e.randomNext);
        w.i32v(e.dynamicsOn);
        w.i32v(e.collisionsOn);
    }
    if (w.version >= MDT_V_SHADOW_VALUES)
        w.i32v(e.reset);
}

void WriteCues(Writer& w, const std::vector<PoseCue>* lists, int listCount)
{
    size_t n = 0;
    for (int g = 0; g < listCount; ++g)
        n += lists[g].size();
    w.count(n);
    for (int g = 0; g < listCount; ++g)
        for (const PoseCue& cue : lists[g]) {
            w.i32v(cue.time);
            w.i32v(cue.preset);
        }
}

// The optional parts end at the first one the description does not hold.
void WriteTrailer(Writer& w, const MdtTrailer& t)
{
    // The shadow values and motion table are always present. Each flag after them gates everything
    // later: for example, captions are dropped when hasPoseCues is false or the version predates
    // MDT_V_PRESETS.
    w.f32v(t.shadowFov);
    w.f32v(t.shadowNear);
    w.f32v(t.shadowFar);
    w.f32v(t.shadowBias);
    w.count(t.motions.size());
    for (const MotionEntry& entry : t.motions)
        WriteMotionEntry(w, entry);
    if (w.version >= MDT_V_HDR_POWER)
        w.f32v(t.hdrPower);
    if (!t.hasFieldOfView)
        return;
    w.f32v(t.fieldOfView);
    if (w.version < MDT_V_PRESETS || !t.hasPoseCues)
        return;
    if (w.version < MDT_V_GROUPED_CUES) {
        WriteCues(w, t.poseCues, MDT_PRESET_GROUPS);
    } else {
        for (const auto& list : t.poseCues)
            WriteCues(w, &list, 1);
    }
    if (!t.hasCaptions)
        return;
    w.count(t.captions.size());
    for (const MdtCaption& caption : t.captions) {
        w.i32v(caption.time);
        w.name(caption.text, w.swapsTableNames());
    }
    if (!t.hasCameraCues)
        return;
    w.count(t.cameraCues.size());
    for (const CameraCue& cue : t.cameraCues) {
        w.i32v(cue.time);
        w.i32v(cue.camera);
    }
}

}  // namespace

// Versions outside 0 to MDT_VERSION_LATEST write nothing. On failure *out is left untouched and
// the message goes to error if given.
bool WriteMdtFile(const MdtFile& file, std::vector<u8>* out, std::string* error)
{
    std::vector<u8> bytes;
    Writer w{&bytes, file.version, {}};
    if (file.version < 0 || file.version > MDT_VERSION_LATEST) {
        w.fail("no such version: " + std::to_string(file.version));
    } else {
        char magic[4];
        // The magic depends on the version and on whether this is a motion-only file, which holds
        // just one animation set before the trailer.
        MakeMdtMagic(file.motionFile, file.version, magic);
        w.raw(magic, 4);
        if (file.motionFile) {
            WriteAnimSet(w, file.motion);
        } else {
            WriteFrame(w, file.root);
            WriteAnimSet(w, file.motion);
            WriteMorphSection(w, file);
            WriteMaterialTracks(w, file.materialTracks);
            if (w.version < MDT_V_NO_OLD_FIELD)
                w.u32v(file.oldField);
            WriteLayers(w, file.layers);
        }
        WriteTrailer(w, file.trailer);
    }
    if (!w.ok()) {
        if (error)
            *error = w.error;
        return false;
    }
    *out = std::move(bytes);
    return true;
}
