// Switches and draw lists of the scene drawing and shading that start-up sets.
#pragma once
#include "scene/draw_lists.h"
#include "shading/shading_params.h"
