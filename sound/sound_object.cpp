/*
 * Thin wrappers over a SoundObject's device buffer. None of them checks the object or the buffer.
 * Volumes are in hundredths of a decibel.
 */
#include "sound/sound_object.h"

void PlaySound(SoundObject* sound, u32 flags) { sound->buffer->Play(0, 0, flags); }

void RestartSound(SoundObject* sound, u32 flags)
{
    // Rewinding before Play makes the sound start at its first byte, whatever position it stopped
    // at.
    sound->buffer->SetCurrentPosition(0);
    sound->buffer->Play(0, 0, flags);
}

void StopSound(SoundObject* sound) { sound->buffer->Stop(); }

int IsSoundPlaying(SoundObject* sound)
{
    u32 status = 0;
    // A failed GetStatus counts as not playing, which ends the music fade loop.
    return SUCCEEDED(sound->buffer->GetStatus(&status)) && (status & plat::DSBSTATUS_PLAYING) ? 1 : 0;
}

u32 GetSoundPosition(SoundObject* sound)
{
    u32 play = 0;
    u32 write = 0;
    sound->buffer->GetCurrentPosition(&play, &write);
    // The write cursor is read but dropped; the result is the play cursor's byte offset.
    return play;
}

void SetSoundPosition(SoundObject* sound, u32 bytes) { sound->buffer->SetCurrentPosition(bytes); }

i32 GetSoundVolume(SoundObject* sound)
{
    i32 volume = 0;
    if (FAILED(sound->buffer->GetVolume(&volume)))
        return 0;
    return volume;
}

void SetSoundVolume(SoundObject* sound, i32 volume)
{
    if (volume > plat::DSBVOLUME_MAX)
        volume = plat::DSBVOLUME_MAX;
    if (volume < plat::DSBVOLUME_MIN)
        volume = plat::DSBVOLUME_MIN;
    sound->buffer->SetVolume(volume);
}

i32 VolumeFromSetting(f32 v)
{
    // For example, v 0.75 gives -2500. v 1.2 gives 2000, returned as the maximum. v -1 gives
    // -20000, and NaN fails the comparison; both give the minimum.
    f32 attenuation = (1.0f - v) * -10000.0f;
    // Settings come from a file: out-of-range or NaN values must not reach the conversion.
    if (!(attenuation > -10000.0f))
        return plat::DSBVOLUME_MIN;
    if (attenuation > 0.0f)
        return plat::DSBVOLUME_MAX;
    return static_cast<i32>(attenuation);
}
