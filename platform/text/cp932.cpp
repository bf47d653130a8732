#include "platform/text/cp932.h"

#include <iconv.h>

#include <cerrno>

namespace plat {
namespace {

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<u8>(c) >= 0x80)
            return false;
    return true;
}

// Converts with iconv, replacing what cannot be converted. A fresh descriptor per call keeps
// the function safe from any thread; the texts are short.
bool Convert(const char* to, const char* from, std::string_view text, std::string_view replacement,
             bool skipUtf8Sequence, std::string* out)
{
    out->clear();
    if (IsAscii(text)) {  // both encodings keep ASCII as it is
        out->assign(text);
        return true;
    }
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;

    bool clean = true;
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out->append(buffer, static_cast<size_t>(outPtr - buffer));
        if (r != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (a sequence cut off at the end): replace it and go on.
        clean = false;
        out->append(replacement);
        ++in;
        --inLeft;
        if (skipUtf8Sequence)
            while (inLeft > 0 && (static_cast<u8>(*in) & 0xC0) == 0x80) {
                ++in;
                --inLeft;
            }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return clean;
}

}  // namespace

bool Cp932ToUtf8(std::string_view text, std::string* out)
{
    return Convert("UTF-8", "CP932", text, "\xEF\xBF\xBD", false, out);
}

bool Utf8ToCp932(std::string_view text, std::string* out) { return Convert("CP932", "UTF-8", text, "?", true, out); }

}  // namespace plat
