#include "tools/gamedata/sjis.h"

#include <iconv.h>

#include <stdexcept>
#include <vector>

namespace gamedata {

std::string ToCp932(std::string_view utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) throw std::runtime_error("iconv has no CP932");
    std::vector<char> out(utf8.size() * 2 + 4);
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size(), outLeft = out.size();
    char* dst = out.data();
    size_t result = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (result == size_t(-1) || inLeft != 0)
        throw std::runtime_error("no Shift-JIS form for: " + std::string(utf8));
    return std::string(out.data(), dst);
}

std::string WithCrLf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool IsAllDoubleByte(std::string_view cp932) {
    for (size_t i = 0; i < cp932.size(); i += 2) {
        unsigned char lead = cp932[i];
        bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        if (!isLead || i + 1 >= cp932.size()) return false;
    }
    return true;
}

}  // namespace gamedata
