// Text for the program: Shift-JIS (CP932) with CR LF line ends.
#pragma once
#include <string>
#include <string_view>

namespace gamedata {

// Throws when a character has no CP932 form.
std::string ToCp932(std::string_view utf8);

// Every line end (LF or CR LF) becomes CR LF.
std::string WithCrLf(std::string_view text);

// True when the CP932 text is made of double-byte characters only.
bool IsAllDoubleByte(std::string_view cp932);

}  // namespace gamedata
