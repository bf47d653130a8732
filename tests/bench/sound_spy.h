// A sound device that plays like the null device and logs what the program asks of each
// buffer: which sound started, stopped, moved or changed its volume, and where its play
// cursor stood then. Buffers are told apart by their size in bytes.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

struct SoundEvent {
    u32 bytes;         // the buffer's size
    std::string what;  // "Play", "Stop", "SetCurrentPosition", "SetVolume"
    i32 value;         // the play flags, the new position or the volume
    u32 position;      // the play cursor before the call
};

// While it lives, g_DirectSound is a device of these buffers (sound restarted on it).
struct SoundSpy {
    SoundSpy();
    ~SoundSpy();
    // The events of the buffer of that size, in order.
    std::vector<SoundEvent> Of(u32 bytes) const;

    std::vector<SoundEvent> events;
    int live = 0;  // buffers made and not yet released (the primary one among them)
};
