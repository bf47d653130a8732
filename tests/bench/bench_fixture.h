// A recording device for the benchmark's loops to draw and present on.
#pragma once
#include "platform/gfx/recording/recording_device.h"
#include "platform/types.h"

// A recording device as g_Device with an 800 x 600 back buffer, for the life of the object.
// Without the adapter object a reset is refused, so every present failing (the default)
// ends each frame loop at its first present.
struct RecordingScreen {
    RecordingScreen();
    ~RecordingScreen();

    plat::Direct3D* d3d = nullptr;
    plat::Recorder* recorder = nullptr;
};
