// The sound device and the creation of sound objects from WAV and Ogg files.
#pragma once
#include "platform/audio/audio.h"
#include "sound/sound_object.h"

// Null while sound is not started or could not start: every sound then loads as null.
extern plat::SoundDevice* g_DirectSound;
extern plat::SoundBuffer* g_PrimaryBuffer;

// 1 when sound started; 0 (nothing kept, g_DirectSound null) when there is no output.
int InitSound(void* window);
void ShutdownSound();

// *out := a new sound object in the stopped state at position 0 and full volume, or null.
// Always returns 0: callers test *out.
int CreateSound(SoundObject** out, const char* path);
plat::SoundBuffer* CreateSoundBufferFromFile(const char* path);
// Unscrambles the image in place, decodes Ogg, parses the wave and fills one buffer.
plat::SoundBuffer* CreateSoundBufferFromMemory(u8* bytes, u32 size);
