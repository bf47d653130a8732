/*
 * Tears a model down whatever its reference count, always returning 0. The morph controller's sets
 * are detached from sound before the controller is released. Each layer's set is released before
 * its layer record is freed.
 */
#include "scene/model.h"

#include "core/memory.h"
#include "scene/frame.h"
#include "scene/morph.h"
#include "scene/scene_release.h"

u32 ReleaseModel(ModelObject* model)
{
    if (!model)
        return 0;
    ReleaseObject(model->motionSet);
    for (i32 i = 0; i < model->layerCount; ++i) {
        if (model->layers[i])
            ReleaseObject(model->layers[i]->set);
        MemFree(model->layers[i]);
    }
    MemFree(model->layers);
    AttachSoundToMorphSets(model->morphController, nullptr);
    ReleaseObject(model->morphController);
    ReleaseObject(model->materialAnimation);
    ReleaseObject(model->rootFrame);
    for (PoseCue* list : model->poseCues)
        MemFree(list);
    MemFree(model->captions);
    MemFree(model->cameraCues);
    MemFree(model);
    return 0;
}
