// Shift-JIS helpers for script text. Every scan of a script steps over double-byte
// characters as a whole, so that trail bytes such as 0x5B, 0x5C and 0x5D are never taken
// for brackets or separators.
#pragma once
#include "platform/types.h"

// Shift-JIS codes the layout and the choices look for (first byte x 256 + second byte).
constexpr u32 SJIS_AT = 0x8197;            // "＠"
constexpr u32 SJIS_HEART = 0x81A5;         // "▼"
constexpr u32 SJIS_PAREN_CLOSE = 0x816A;   // "）"
constexpr u32 SJIS_FULL_STOP = 0x8142;     // "。"
constexpr u32 SJIS_COMMA = 0x8141;         // "、"
constexpr u32 SJIS_QUOTE_CLOSE = 0x8176;   // "」"
constexpr u32 SJIS_DQUOTE_CLOSE = 0x8178;  // "』"

// 1 when the two bytes at p form a double-byte character: code at least 0x8140, second
// byte at least 0x40, code below 0xA000 or at least 0xE000. Never reads past a NUL.
int IsDoubleByteChar(const char* p);

// The code of the double-byte character at p (0 when there is none).
u32 DoubleByteCode(const char* p);

// Bytes of the character at p: 2 for a double-byte character, 0 at the end, else 1.
inline int CharLength(const char* p) { return *p == '\0' ? 0 : (IsDoubleByteChar(p) ? 2 : 1); }

// Offset of the first byte c at or after p that is not part of a double-byte character,
// or of the terminating NUL when there is none.
i32 FindByte(const char* p, char c);

// A line starts at position p: the text's start, or right after a CR LF.
inline bool IsLineStart(const char* text, i32 p)
{
    return p == 0 || (p >= 2 && text[p - 2] == '\r' && text[p - 1] == '\n');
}

// The position after the CR LF that ends the line at i, or of the end of the text.
i32 SkipPastLineEnd(const char* text, i32 i);

// Bytes of the path without its extension: the extension starts at the last "." after the
// last folder separator; separators and dots inside double-byte characters do not count.
i32 PathStemLength(const char* path);

// Case-insensitive test (A-Z only) that the text at p begins with word.
bool StartsWithNoCase(const char* p, const char* word);
