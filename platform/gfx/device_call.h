// The opening every device method shares.
#pragma once
#include <mutex>

// Opens a device method: the device's state as c, its lock held to the end of the call, and
// the call traced with its arguments; a failure the trace answers (an injected one) returns
// at once. Use: OPEN_DEVICE_CALL("SetTexture", {stage, Arg(texture)});
#define OPEN_DEVICE_CALL(...)                                                                                          \
    DeviceCore& c = *core_;                                                                                            \
    std::lock_guard<std::mutex> lock(c.shared->mutex);                                                                 \
    if (HRESULT traced_ = c.shared->Trace(__VA_ARGS__); FAILED(traced_))                                               \
    return traced_
