// Stand-ins for code whose subsystem is not built yet. Each subsystem removes its entry here
// when it defines its own.
#include "app/object_release.h"
#include "scene/morph.h"

// Morph playback, until its code lands.
void UpdateMorphController(MorphControllerObject*, ModelObject*, f32) {}
