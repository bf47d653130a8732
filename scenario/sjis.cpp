/*
 * Scans Shift-JIS script text byte by byte. IsDoubleByteChar decides from two bytes whether a
 * character takes two bytes. FindByte, the other helpers and PathStemLength step by that length,
 * so a trail byte is never read as a separator.
 */
#include "scenario/sjis.h"

int IsDoubleByteChar(const char* p)
{
    u32 first = static_cast<u8>(p[0]);
    if (first == 0)
        return 0;
    u32 second = static_cast<u8>(p[1]);
    u32 code = first << 8 | second;
    // Example: bytes 0x88 0x9F give code 0x889F, which is in range, so the result is 1. Bytes 0xA0
    // 0x40 give 0xA040, which lies between 0xA000 and 0xE000, so the result is 0 and the byte
    // stands alone.
    return code >= 0x8140 && second >= 0x40 && (code < 0xA000 || code >= 0xE000) ? 1 : 0;
}

u32 DoubleByteCode(const char* p)
{
    return IsDoubleByteChar(p) ? (static_cast<u32>(static_cast<u8>(p[0])) << 8 | static_cast<u8>(p[1])) : 0;
}

i32 FindByte(const char* p, char c)
{
    i32 i = 0;
    while (p[i] != '\0' && p[i] != c)
        i += IsDoubleByteChar(p + i) ? 2 : 1;
    return i;
}

i32 SkipPastLineEnd(const char* text, i32 i)
{
    while (text[i] != '\0') {
        if (text[i] == '\r' && text[i + 1] == '\n')
            return i + 2;
        ++i;
    }
    return i;
}

bool StartsWithNoCase(const char* p, const char* word)
{
    for (; *word; ++p, ++word) {
        char a = *p, b = *word;
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

i32 PathStemLength(const char* path)
{
    i32 nameStart = 0, dot = -1, i = 0;
    while (path[i] != '\0') {
        if (IsDoubleByteChar(path + i)) {
            i += 2;
            continue;
        }
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':') {
            nameStart = i + 1;
            dot = -1;
        } else if (path[i] == '.') {
            dot = i;
        }
        ++i;
    }
    // Example: in "dir/file.txt" the name starts at 4 and the dot is at 8, giving 8. In "a.b/c"
    // the separator resets dot to -1, so the full length 5 is returned.
    return dot >= nameStart ? dot : i;
}
