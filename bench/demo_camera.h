// The benchmark's view camera: camera n of the camera list on g_CameraFrame, moved by the
// manual offset.
#pragma once
#include "bench/bench_timeline.h"

// Camera c.current (clamped to 1..11) with its field of view, follow and aim frames, moved
// by the manual offset (clamped) along its own axes: x and y before turning toward the aim
// frame, z after.
void PlaceDemoCamera(DemoCameras& c);
// The flag word of camera n's frame; 0 without one.
u32 DemoCameraFlags(i32 camera);
// Empties the whole camera list: entries, follow offsets, numbers and the manual offset.
void ResetCameraList();
