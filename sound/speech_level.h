// The loudness of a playing sound, for the lip sync of the characters.
#pragma once
#include "sound/sound_object.h"

// The milliseconds of sound one measurement covers.
constexpr u32 SPEECH_WINDOW_MS = 32;

// 1 with *level = the mean absolute sample over the next 32 ms from the write cursor, per
// byte (a 16-bit sound at full scale measures about 0.5); 0 with *level = 0 when sound is
// off, the sound is not playing, or the window would run past the buffer's end.
int GetSpeechLevel(SoundObject* sound, float* level);
