/*
 * Thin pass-throughs to the frame, animation, spring-bone and morph calls. Each checks the model
 * and the part it touches before calling on, and none keeps state of its own.
 */
#include "scene/model_steps.h"

#include "scene/animation.h"
#include "scene/frame.h"
#include "scene/frame_pose.h"
#include "scene/model.h"
#include "scene/morph.h"
#include "scene/spring_bones.h"

void PlaceModelRoot(ModelObject* model, const f32 pos[3], f32 turnRadians)
{
    FrameObject* root = model ? model->rootFrame : nullptr;
    if (!root || !g_SceneRoot)
        return;
    SetFramePosition(root, g_SceneRoot, pos[0], pos[1], pos[2]);
    SetFrameOrientation(root, g_SceneRoot, D3DXVECTOR3{0, 0, 1}, D3DXVECTOR3{0, 1, 0});
    // The orientation is set afresh before the turn, so repeated calls do not add their turns up:
    // the result depends only on the last turnRadians.
    RotateFrame(root, D3DXVECTOR3{0, 1, 0}, turnRadians, ROTATE_IN_FRAME);
}

void HideModelRoot(ModelObject* model)
{
    if (model && model->rootFrame)
        model->rootFrame->hidden = 1;
}

void SetModelLayerTime(ModelObject* model, int layer, f32 time)
{
    // Negative or too-large layer indices are ignored, as is a layer slot with no entry or no
    // animation set.
    if (!model || layer < 0 || layer >= model->layerCount)
        return;
    AnimLayer* entry = model->layers[layer];
    if (entry && entry->set)
        entry->set->time = time;
}

void ResetModelBoneDynamics(ModelObject* model)
{
    if (model && model->rootFrame)
        ResetBoneDynamics(model->rootFrame);
}

FrameObject* FindModelFrame(ModelObject* model, const char* name)
{
    FrameObject* found = nullptr;
    // found stays null when the model or its root is missing, or when FindFrameByName leaves it
    // untouched.
    if (model && model->rootFrame)
        FindFrameByName(model->rootFrame, name, &found);
    return found;
}

void AttachModelVoice(ModelObject* model, SoundObject* sound)
{
    // A model without a morph controller passes null on, which AttachSoundToMorphSets ignores.
    if (model)
        AttachSoundToMorphSets(model->morphController, sound);
}

void DetachModelVoice(ModelObject* model) { AttachModelVoice(model, nullptr); }
