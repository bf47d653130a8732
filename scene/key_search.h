// The key search shared by the frame tracks and the material colour tracks.
#pragma once
#include "platform/types.h"

// keys[0..count) in increasing time, each with a `time`. 1 with before = a key exactly at
// t; else 0 with the keys before and after t (-1 where there is none). Past the end (t
// above length or the last key) before is the last key. A NaN t finds no key before.
template <class Key>
i32 FindKeyIn(const Key* keys, i32 count, f32 length, f32 t, i32* before, i32* after)
{
    *before = -1;
    *after = -1;
    if (count <= 0)
        return 0;
    if (t > length || t > keys[count - 1].time) {
        *before = count - 1;
        return 0;
    }
    i32 lo = 0, hi = count - 1;
    while (lo <= hi) {
        i32 mid = (lo + hi) / 2;
        f32 keyTime = keys[mid].time;
        if (keyTime == t) {
            *before = mid;
            *after = -1;
            return 1;
        }
        if (keyTime < t) {
            *before = mid;
            lo = mid + 1;
        } else {
            *after = mid;
            hi = mid - 1;
        }
    }
    return 0;
}
