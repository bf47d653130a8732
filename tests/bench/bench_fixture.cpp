#include "bench_fixture.h"

#include "app/graphics.h"
#include "gfx/recording_fixture.h"
#include "render/frame_ops.h"
#include "scenario/pending_entries.h"

namespace {

PendingRecorder* g_Recorder = nullptr;

i32 Record(const char* call, i32 fallback)
{
    std::string line(call);
    g_Recorder->calls.push_back(line);
    for (const auto& [prefix, value] : g_Recorder->answers)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return value;
    return fallback;
}

}  // namespace

PendingRecorder::PendingRecorder()
{
    g_Recorder = this;
    g_PendingCallSink = Record;
}

PendingRecorder::~PendingRecorder()
{
    g_PendingCallSink = nullptr;
    g_Recorder = nullptr;
}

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

std::vector<std::string> PendingRecorder::Calls(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}
