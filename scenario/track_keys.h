// Writing keys into the ten-key tracks and schedules of the GameState. Used keys stay first;
// what counts as an empty key depends on the track (a negative time, or a negative value).
#pragma once
#include "core/game_state.h"

enum class KeyInsertion {
    Sorted,  // before the first key that is later or empty; the tenth key is lost
    Append,  // at the first empty key
};

// False, with nothing stored, when no key qualifies.
template <class Key, class IsEmpty, class TimeOf>
bool InsertTrackKey(Key (&track)[TRACK_KEYS], const Key& key, KeyInsertion how, IsEmpty isEmpty, TimeOf timeOf)
{
    int k = 0;
    for (; k < TRACK_KEYS; ++k) {
        bool empty = isEmpty(track[k]);
        if (empty || (how == KeyInsertion::Sorted && timeOf(track[k]) > timeOf(key)))
            break;
    }
    if (k == TRACK_KEYS)
        return false;
    for (int i = TRACK_KEYS - 1; i > k; --i)
        track[i] = track[i - 1];
    track[k] = key;
    return true;
}

// The eye-mode, motion and face tracks: a key is empty when its value is negative.
inline bool InsertCueKey(CueKey (&track)[TRACK_KEYS], f32 time, f32 value, KeyInsertion how)
{
    return InsertTrackKey(
        track, CueKey{time, value}, how, [](const CueKey& k) { return k.value < 0.0f; },
        [](const CueKey& k) { return k.time; });
}
