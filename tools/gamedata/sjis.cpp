/*
 * Converts UTF-8 text to CP932 and throws when that fails, rewrites line ends as CR LF, and checks
 * that CP932 text holds only double-byte characters.
 */
#include "tools/gamedata/sjis.h"

#include <stdexcept>

#include "platform/text/cp932.h"

namespace gamedata {

std::string ToCp932(std::string_view utf8)
{
    std::string out;
    if (!plat::Utf8ToCp932(utf8, &out))
        throw std::runtime_error("no Shift-JIS form for: " + std::string(utf8));
    return out;
}

std::string WithCrLf(std::string_view text)
{
    std::string out;
    for (char c : text) {
        // Every CR is dropped and restored only before an LF, so a lone CR vanishes: "a\rb"
        // becomes "ab".
        if (c == '\r')
            continue;
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

bool IsAllDoubleByte(std::string_view cp932)
{
    // Steps two bytes at a time, so text of odd length fails at its last lead byte.
    for (size_t i = 0; i < cp932.size(); i += 2)
        if (!plat::IsSjisLeadByte(u8(cp932[i])) || i + 1 >= cp932.size())
            return false;
    return true;
}

}  // namespace gamedata
