// Shift-JIS (code page 932) text, the engine's own encoding, against UTF-8, the encoding of
// file names, GTK and our data sources.
#pragma once
#include <string>
#include <string_view>

#include "platform/types.h"

namespace plat {

// True for the first byte of a double-byte Shift-JIS character; the byte after it is its
// trail byte, which may be 0x5C ("\") or an ASCII letter.
inline bool IsSjisLeadByte(u8 c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Both return false when the input holds something the other side cannot express (bytes
// that are not CP932, text that is not UTF-8, characters CP932 lacks); out then holds the
// rest of the text with U+FFFD (to UTF-8) or '?' (to CP932) in their place.
bool Cp932ToUtf8(std::string_view text, std::string* out);
bool Utf8ToCp932(std::string_view text, std::string* out);

}  // namespace plat
