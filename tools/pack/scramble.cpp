/*
 * Scrambles the buffer in place in two passes: every third byte from offset 3 is negated, then
 * each byte is XORed with ScrambleKeyAt for its offset.
 */
#include "tools/pack/scramble.h"

#include "core/pack_format.h"

bool ScrambleData(u8* data, size_t size)
{
    if (!data || size == 0 || data[0] >= 0x80)
        return false;
    for (size_t i = 3; i < size; i += 3)
        data[i] = static_cast<u8>(-data[i]);
    for (size_t i = 0; i < size; ++i)
        data[i] ^= ScrambleKeyAt(i);
    return true;
}
