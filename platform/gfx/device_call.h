// The opening every device method shares.
#pragma once
#include "platform/gfx/backend.h"

// Opens a device method: the device's state as c, its lock held to the end of the call
// (unless the thread holds the device), and
// the call traced with its arguments; a failure the trace answers (an injected one) returns
// at once. Use: OPEN_DEVICE_CALL("SetTexture", {stage, Arg(texture)});
#define OPEN_DEVICE_CALL(...)                                                                                          \
    DeviceCore& c = *core_;                                                                                            \
    DeviceCallLock lock(*c.shared);                                                                                    \
    if (HRESULT traced_ = c.shared->Trace(__VA_ARGS__); FAILED(traced_))                                               \
    return traced_
