// The stages' textures: the sky of each time of day (a band from the zenith at the top row
// to the horizon at the bottom) and the planks of the dance floor.
#pragma once
#include "tools/gamedata/canvas.h"
#include "tools/gamedata/models.h"

namespace gamedata {

Canvas DrawSky(StageKind kind);
Canvas DrawStageFloor();

}  // namespace gamedata
