// The engine's sound object: one whole sound in one device buffer, with the operations every
// subsystem plays sound through. The primitives assume a live object (callers test it).
#pragma once
#include <cstddef>

#include "core/object.h"
#include "core/object_release.h"
#include "platform/audio/audio.h"

struct SoundObject {
    ObjectHeader header;  // never named, never registered
    plat::SoundBuffer* buffer;
};
// Released by the shared ReleaseSound, which sees the buffer as the interface after the header.
static_assert(offsetof(SoundObject, buffer) == offsetof(InterfaceObject, iface));
static_assert(sizeof(SoundObject) == sizeof(InterfaceObject));

// Plays from the current position: flags 0 once, DSBPLAY_LOOPING looping.
void PlaySound(SoundObject* sound, u32 flags);
// Plays from the beginning.
void RestartSound(SoundObject* sound, u32 flags);
// Stops; a later PlaySound resumes where it stopped.
void StopSound(SoundObject* sound);
int IsSoundPlaying(SoundObject* sound);
u32 GetSoundPosition(SoundObject* sound);
void SetSoundPosition(SoundObject* sound, u32 bytes);
// Hundredths of a decibel, 0 (full) to -10000 (silent); 0 when the device cannot tell.
i32 GetSoundVolume(SoundObject* sound);
// Clamped to -10000..0.
void SetSoundVolume(SoundObject* sound, i32 volume);

// A settings volume v (0 silent .. 1 full) as an attenuation: trunc((1 - v) x -10000),
// within -10000..0 whatever v holds.
i32 VolumeFromSetting(f32 v);

inline int AbsInt(int value) { return value < 0 ? -value : value; }
