// Reading the arguments of script statements. Positions are byte offsets into the
// NUL-terminated script text; every scan stops at the NUL and steps over double-byte
// characters. Numbers are decimal and read the same in every locale.
#pragma once
#include "platform/types.h"

// Longest name (file name, label, text) a statement takes, without its NUL.
constexpr i32 NAME_LIMIT = 1020;
// Longest run of a number token ("0"-"9", ".", "-").
constexpr i32 NUMBER_TOKEN_LIMIT = 50;
// Most bytes SkipToNextField looks at.
constexpr i32 FIELD_SCAN_LIMIT = 50;

// Copies the text up to "]" (or the end) into out (outSize bytes, NUL-terminated) and
// returns the bytes copied; a longer name is cut to what fits.
i32 CopyUntilBracket(const char* text, char* out, i32 outSize);

// A name that is empty or begins with "NULL" (without case) only empties its slot.
bool IsEmptyName(const char* name);

// Length of the number token at text (at most NUMBER_TOKEN_LIMIT).
i32 NumberTokenLength(const char* text);

// Bytes to step from text to the start of the next value by number tokens: blanks and the
// current token, then other bytes up to a digit, "." or "-". Stops on "]" or the end, so
// a missing value reads as 0.
i32 SkipToNextNumber(const char* text);

// Bytes to step from text past the next ","; stops on "]" or the end (a missing field
// reads as 0) and after FIELD_SCAN_LIMIT bytes.
i32 SkipToNextField(const char* text);

// Value of the hexadecimal digits at text (stops at the first other byte).
u32 ParseHex(const char* text);

// Decimal integer: leading blanks and a sign, then digits; 0 when nothing is readable;
// saturates at the 32-bit range.
i32 ParseInt(const char* text);
// Bytes of the integer at text as ParseInt reads it.
i32 IntegerLength(const char* text);

// Decimal number: leading blanks and a sign, digits with an optional "." and fraction;
// 0 when nothing is readable; always finite.
f32 ParseFloat(const char* text);

// Float to int, truncated toward zero and saturated (script values can be anything).
i32 TruncToInt(f32 v);

// Matches keyword (without case) followed by a single digit and "=" at text. On a match
// gives the digit and returns the offset of the byte after "="; otherwise -1.
i32 MatchDigitKeyword(const char* text, const char* keyword, i32* digit);

// As MatchDigitKeyword, but the number may have one or two digits.
i32 MatchIndexKeyword(const char* text, const char* keyword, i32* index);

// Reads consecutive values of a statement from one position on.
struct ValueReader {
    const char* text;
    i32 pos;

    i32 Int() const { return ParseInt(text + pos); }
    f32 Float() const { return ParseFloat(text + pos); }
    void NextNumber() { pos += SkipToNextNumber(text + pos); }
    void NextField() { pos += SkipToNextField(text + pos); }
    f32 NextFloat()
    {
        NextNumber();
        return Float();
    }
    i32 NextInt()
    {
        NextNumber();
        return Int();
    }
    f32 NextFieldFloat()
    {
        NextField();
        return Float();
    }
};
