// The draws of the back highlight and the self shadow and the glow capture that the scene
// drawing calls.
#pragma once
#include "platform/gfx/device.h"
#include "shading/glow.h"
#include "shading/highlight.h"
#include "shading/self_shadow.h"
