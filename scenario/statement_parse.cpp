/*
 * Reads numbers, names and comma-separated fields out of NUL-terminated script text for the
 * statement interpreters. ParseInt, ParseFloat and SkipToNextNumber share SkipBlanksAndSign. The
 * ValueReader in the header pairs SkipToNextNumber or SkipToNextField with ParseInt or ParseFloat
 * to walk a statement's values one after another. Scans that walk arbitrary text advance two bytes
 * over any character IsDoubleByteChar reports, so a "]" or "," test never lands on its second
 * byte.
 */
#include "scenario/statement_parse.h"

#include <cfloat>
#include <climits>
#include <cstring>

#include "scenario/sjis.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "." and "-" count anywhere in a token, so "1-2.5" is one token five bytes long.
bool IsNumberByte(char c) { return IsDigit(c) || c == '.' || c == '-'; }

// Steps over leading blanks and a sign; tells whether the sign was "-".
const char* SkipBlanksAndSign(const char* text, bool* negative)
{
    while (IsBlank(*text))
        ++text;
    *negative = *text == '-';
    // A "+" is stepped over like "-" but leaves negative false.
    if (*text == '-' || *text == '+')
        ++text;
    return text;
}

}  // namespace

i32 CopyUntilBracket(const char* text, char* out, i32 outSize)
{
    // No byte is written to out when there is no room even for the NUL.
    if (outSize <= 0)
        return 0;
    // A name too long for out is cut, never in the middle of a double-byte character.
    i32 length = 0;
    while (text[length] != '\0' && text[length] != ']') {
        i32 step = IsDoubleByteChar(text + length) ? 2 : 1;
        // One byte is kept for the NUL: with outSize 4 and text "AB" followed by a double-byte
        // character, 2 + 2 > 3 stops the copy at "AB".
        if (length + step > outSize - 1)
            break;
        length += step;
    }
    std::memcpy(out, text, static_cast<size_t>(length));
    out[length] = '\0';
    return length;
}

i32 NumberTokenLength(const char* text)
{
    i32 n = 0;
    while (n < NUMBER_TOKEN_LIMIT && IsNumberByte(text[n]))
        ++n;
    return n;
}

i32 SkipToNextNumber(const char* text)
{
    bool negative;
    i32 i = static_cast<i32>(SkipBlanksAndSign(text, &negative) - text);
    // The sign was stepped over, so backing up one byte puts the "-" back at the token's start.
    if (negative)
        --i;  // the "-" belongs to the token
    i += NumberTokenLength(text + i);
    // From " -3, 4" the index reaches 1 for "-", 3 after "-3", then 5 at "4" after the comma and
    // blank.
    while (text[i] != '\0' && text[i] != ']' && !IsNumberByte(text[i]))
        i += IsDoubleByteChar(text + i) ? 2 : 1;
    return i;
}

i32 SkipToNextField(const char* text)
{
    i32 i = 0;
    while (i < FIELD_SCAN_LIMIT && text[i] != '\0' && text[i] != ']') {
        if (text[i] == ',')
            return i + 1;
        i += IsDoubleByteChar(text + i) ? 2 : 1;
    }
    // Without a comma this is the offset of the "]" or NUL, where a later ParseFloat reads 0.
    return i;
}

u32 ParseHex(const char* text)
{
    u32 value = 0;
    for (;; ++text) {
        char c = *text;
        u32 d;
        if (c >= '0' && c <= '9')
            d = static_cast<u32>(c - '0');
        else if (c >= 'A' && c <= 'F')
            d = static_cast<u32>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            d = static_cast<u32>(c - 'a' + 10);
        else
            return value;
        // Each digit adds four bits: "1F" gives 31.
        value = value << 4 | d;
    }
}

i32 ParseInt(const char* text)
{
    bool negative;
    text = SkipBlanksAndSign(text, &negative);
    // The sum is kept in 64 bits and capped at INT_MAX + 1, so a long digit run cannot overflow
    // and "-2147483648" still reaches INT_MIN.
    i64 value = 0;
    for (; IsDigit(*text); ++text) {
        value = value * 10 + (*text - '0');
        if (value > static_cast<i64>(INT_MAX) + 1)
            value = static_cast<i64>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    // The positive case of that cap: "2147483648" gives INT_MAX.
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<i32>(value);
}

i32 IntegerLength(const char* text)
{
    bool negative;
    const char* digits = SkipBlanksAndSign(text, &negative);
    while (IsDigit(*digits))
        ++digits;
    // The count includes leading blanks and the sign, even with no digits after them.
    return static_cast<i32>(digits - text);
}

f32 ParseFloat(const char* text)
{
    bool negative;
    text = SkipBlanksAndSign(text, &negative);
    double value = 0.0;
    // There is no exponent form: "1e5" reads as 1.
    for (; IsDigit(*text); ++text)
        value = value * 10.0 + (*text - '0');
    if (*text == '.') {
        double scale = 0.1;
        // Each fraction digit is scaled one place further: "12.5" gives 12 + 5 * 0.1.
        for (++text; IsDigit(*text); ++text, scale *= 0.1)
            value += (*text - '0') * scale;
    }
    // Very long digit runs can exceed the float range; the negated test also catches infinity, and
    // the cap keeps the result finite.
    if (!(value <= FLT_MAX))
        value = FLT_MAX;
    return static_cast<f32>(negative ? -value : value);
}

// Any name that only begins with NULL, such as "NULLX", counts as empty too.
bool IsEmptyName(const char* name) { return name[0] == '\0' || StartsWithNoCase(name, "NULL"); }

i32 TruncToInt(f32 v)
{
    // Only NaN compares unequal to itself; it gives 0.
    if (!(v == v))
        return 0;
    // 2147483647 is not exactly representable as a float and becomes 2^31, so this test also
    // catches the one value that would overflow the cast.
    if (v >= 2147483647.0f)
        return INT_MAX;
    if (v <= -2147483648.0f)
        return INT_MIN;
    return static_cast<i32>(v);
}

i32 MatchDigitKeyword(const char* text, const char* keyword, i32* digit)
{
    if (!StartsWithNoCase(text, keyword))
        return -1;
    i32 k = static_cast<i32>(std::strlen(keyword));
    // Exactly one digit must stand before "=": "SE12=" fails here.
    if (!IsDigit(text[k]) || text[k + 1] != '=')
        return -1;
    *digit = text[k] - '0';
    return k + 2;
}

i32 MatchIndexKeyword(const char* text, const char* keyword, i32* index)
{
    i32 at = MatchDigitKeyword(text, keyword, index);
    if (at >= 0)
        return at;
    if (!StartsWithNoCase(text, keyword))
        return -1;
    i32 k = static_cast<i32>(std::strlen(keyword));
    if (!IsDigit(text[k]) || !IsDigit(text[k + 1]) || text[k + 2] != '=')
        return -1;
    *index = (text[k] - '0') * 10 + (text[k + 1] - '0');
    return k + 3;
}
