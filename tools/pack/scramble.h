// Scrambles data files with the engine's scheme (DescrambleData undoes it).
#pragma once
#include <cstddef>

#include "platform/types.h"

// In place. False, with the data unchanged, when the data is empty or already begins with a
// byte of 0x80 or more: the engine could not tell the result from a plain file.
bool ScrambleData(u8* data, size_t size);
