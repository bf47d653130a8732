// The draws of the back highlight, the self shadow and the glow capture that the scene
// drawing calls. Until the glow is built its capture declines.
#pragma once
#include "platform/gfx/device.h"
#include "shading/highlight.h"
#include "shading/self_shadow.h"

// Mode 0 asks whether the bright pass should run (1) and readies it; mode 1 finishes it.
int CaptureHdrScene(int mode);
