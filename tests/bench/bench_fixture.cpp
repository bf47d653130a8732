/*
 * Builds the benchmark's recording g_Device with every present failing as lost, and on destruction
 * calls EndSceneOnce before releasing the device and adapter.
 */
#include "tests/bench/bench_fixture.h"

#include "core/graphics.h"
#include "render/frame_ops.h"
#include "tests/platform/gfx/recording_fixture.h"

RecordingScreen::RecordingScreen()
{
    g_Device = plat::CreateRecordingDevice(800, 600, &d3d, &g_PresentParams);
    recorder = plat::GetRecorder(g_Device);
    recorder->FailCall("Present", D3DERR_DEVICELOST, ~0u);
}

RecordingScreen::~RecordingScreen()
{
    EndSceneOnce();
    plat::SafeRelease(g_Device);
    plat::SafeRelease(d3d);
}
