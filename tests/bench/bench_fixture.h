// Records the pending calls the benchmark's loops make, and answers them; and a recording
// device for the loops to draw and present on.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "platform/types.h"

struct PendingRecorder {
    PendingRecorder();
    ~PendingRecorder();
    std::vector<std::string> Calls(const std::string& prefix) const;

    std::vector<std::string> calls;
    std::map<std::string, i32> answers;  // by prefix
};

// A recording device as g_Device with an 800 x 600 back buffer, for the life of the object.
// Without the adapter object a reset is refused, so every present failing (the default)
// ends each frame loop at its first present.
struct RecordingScreen {
    RecordingScreen();
    ~RecordingScreen();

    plat::Direct3D* d3d = nullptr;
    plat::Recorder* recorder = nullptr;
};
