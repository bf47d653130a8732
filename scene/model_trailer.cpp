// The trailer of a model or motion file: shading values, the motion table, pose cues,
// captions and camera cues.
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "render/transforms.h"
#include "scene/model.h"
#include "scene/model_build.h"
#include "scene/model_load.h"
#include "scene/morph.h"

namespace {

constexpr f32 MIN_FIELD_OF_VIEW = 0.001f;
constexpr f32 FALLBACK_FIELD_OF_VIEW = 0.25f;

// Fields the version lacks keep what the table held.
void CopyMotion(MotionEntry* to, const MotionEntry& from, i32 version)
{
    std::memcpy(to->name, from.name, sizeof to->name);
    to->name[sizeof to->name - 1] = '\0';
    to->start = from.start;
    to->end = from.end;
    to->speed = from.speed;
    to->loop = from.loop;
    to->chain = from.chain;
    to->next = from.next;
    to->repeatCount = from.repeatCount;
    to->blendTime = from.blendTime;
    if (version >= MDT_V_NO_OLD_FIELD) {
        to->random = from.random;
        to->randomNext = from.randomNext;
        to->dynamicsOn = from.dynamicsOn;
        to->collisionsOn = from.collisionsOn;
    }
    if (version >= MDT_V_SHADOW_VALUES)
        to->reset = from.reset;
}

// Replaces *array with a MemAlloc copy of the entries (null when there are none).
template <class T>
void ReplaceList(T** array, i32* count, const std::vector<T>& entries)
{
    MemFree(*array);
    *array = nullptr;
    *count = 0;
    if (entries.empty())
        return;
    *array = static_cast<T*>(MemAlloc(static_cast<u32>(entries.size() * sizeof(T))));
    if (!*array)
        return;
    std::memcpy(*array, entries.data(), entries.size() * sizeof(T));
    *count = static_cast<i32>(entries.size());
}

// Versions 11 to 13 keep one cue list for groups 0 and 1: indices below the count G of
// group 0's presets whose preset is in group 0 stay there; the others below 2 G go to
// group 1, less G. From 14 each group's cues stay while they name one of its presets.
void SetPoseCues(ModelObject* model, const MdtTrailer& t, i32 version)
{
    std::vector<PoseCue> lists[POSE_CUE_GROUPS];
    const MorphControllerObject* controller = model->morphController;
    if (controller && version < MDT_V_GROUPED_CUES) {
        i32 g = controller->presetCounts[0];
        for (const PoseCue& cue : t.poseCues[0]) {
            if (cue.preset >= 0 && cue.preset < g && controller->presets[0][cue.preset].group == 0)
                lists[0].push_back(cue);
            else if (cue.preset >= 0 && cue.preset < 2 * g)
                lists[1].push_back({cue.time, cue.preset - g});
        }
    } else if (controller) {
        for (i32 g = 0; g < POSE_CUE_GROUPS; ++g)
            for (const PoseCue& cue : t.poseCues[g])
                if (cue.preset < controller->presetCounts[g])
                    lists[g].push_back(cue);
    }
    for (i32 g = 0; g < POSE_CUE_GROUPS; ++g)
        ReplaceList(&model->poseCues[g], &model->poseCueCounts[g], lists[g]);
}

void SetCaptions(ModelObject* model, const std::vector<MdtCaption>& captions)
{
    std::vector<CaptionEntry> entries(captions.size());
    for (size_t i = 0; i < captions.size(); ++i) {
        entries[i] = {captions[i].time, {}};
        captions[i].text.copy(entries[i].text, sizeof entries[i].text - 1);
    }
    ReplaceList(&model->captions, &model->captionCount, entries);
}

}  // namespace

void ApplyTrailer(ModelObject* model, const MdtTrailer& t, i32 version, ModelShading* shading)
{
    if (shading && version >= MDT_V_SHADOW_VALUES && t.shadowFov > 0.0f) {
        shading->hasShadow = true;
        shading->shadowFov = t.shadowFov;
        shading->shadowNear = t.shadowNear;
        shading->shadowFar = t.shadowFar;
        shading->shadowBias = t.shadowBias;
    }
    for (size_t i = 0; i < t.motions.size() && i < MOTION_TABLE_SIZE; ++i)
        CopyMotion(&model->motions[i], t.motions[i], version);
    if (shading && version >= MDT_V_HDR_POWER) {
        shading->hasHdrPower = true;
        shading->hdrPower = t.hdrPower;
    }
    if (t.hasFieldOfView)
        g_FieldOfView = t.fieldOfView > MIN_FIELD_OF_VIEW ? t.fieldOfView : FALLBACK_FIELD_OF_VIEW;
    if (version < MDT_V_PRESETS)
        return;
    if (t.hasPoseCues)
        SetPoseCues(model, t, version);
    if (t.hasCaptions)
        SetCaptions(model, t.captions);
    if (t.hasCameraCues)
        ReplaceList(&model->cameraCues, &model->cameraCueCount, t.cameraCues);
}
