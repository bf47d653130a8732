/*
 * Converts UTF-8 texts to Shift-JIS once and keeps each result for the whole run.
 */
#include "core/sjis_literal.h"

#include <map>
#include <string>

#include "platform/text/cp932.h"

const char* SjisLiteral(const char* utf8)
{
    // Keyed by pointer, not text: two literals with equal text are converted separately.
    static std::map<const char*, std::string> converted;
    auto it = converted.find(utf8);
    if (it == converted.end()) {
        std::string sjis;
        if (!plat::Utf8ToCp932(utf8, &sjis))
            sjis.clear();
        it = converted.emplace(utf8, std::move(sjis)).first;
    }
    return it->second.c_str();
}
