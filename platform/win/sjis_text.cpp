#include "platform/win/sjis_text.h"

#include <iconv.h>

#include <cerrno>

namespace plat::win {
namespace {

// Runs iconv over the whole input. With `replacement`, an input byte that does not convert is
// skipped and the replacement written; without it, the conversion fails.
bool Convert(const char* to, const char* from, const std::string& in, std::string* out, const char* replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out->clear();
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[256];
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out->append(buffer, static_cast<size_t>(dst - buffer));
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        if (!replacement) {
            ok = false;
            break;
        }
        out->append(replacement);
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return ok;
}

}  // namespace

std::string SjisToUtf8(const std::string& sjis)
{
    std::string out;
    Convert("UTF-8", "CP932", sjis, &out, "\xEF\xBF\xBD");
    return out;
}

bool Utf8ToSjis(const std::string& utf8, std::string* sjis)
{
    return Convert("CP932", "UTF-8", utf8, sjis, nullptr);
}

}  // namespace plat::win
