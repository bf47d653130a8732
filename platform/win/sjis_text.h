// Shift-JIS (code page 932) to and from UTF-8 at the toolkits' boundary.
#pragma once
#include <string>

namespace plat::win {

// Bytes that do not convert become U+FFFD, so a damaged text still shows.
std::string SjisToUtf8(const std::string& sjis);
// False when a character has no Shift-JIS form.
bool Utf8ToSjis(const std::string& utf8, std::string* sjis);

}  // namespace plat::win
