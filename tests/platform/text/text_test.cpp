#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/text/cp932.h"

namespace {

struct TextCase {
    const char* sjis;
    const char* utf8;
};

TEST(Cp932Text, ConvertsBothWays)
{
    const TextCase cases[] = {
        {"plain ASCII\\~", "plain ASCII\\~"},
        {"\x93\xfa\x96\x7b\x8c\xea", "日本語"},
        {"\x83\x5c\x95\x5c", "ソ表"},  // trail bytes 0x5C
        {"\xb1\xb2", "ｱｲ"},            // half-width katakana, one byte each
        {"\x81\x60\x87\x40", "～①"},   // CP932's own mappings
        {"", ""},
    };
    for (const TextCase& c : cases) {
        std::string utf8, sjis;
        EXPECT_TRUE(plat::Cp932ToUtf8(c.sjis, &utf8)) << c.utf8;
        EXPECT_EQ(utf8, c.utf8);
        EXPECT_TRUE(plat::Utf8ToCp932(c.utf8, &sjis)) << c.utf8;
        EXPECT_EQ(sjis, c.sjis);
    }
}

TEST(Cp932Text, ReportsWhatCannotBeConverted)
{
    std::string out;
    EXPECT_FALSE(plat::Cp932ToUtf8("a\x81\x20z", &out));  // lead byte without a valid trail
    EXPECT_EQ(out, "a\xEF\xBF\xBD z");
    EXPECT_FALSE(plat::Cp932ToUtf8("ab\x82", &out));  // cut off at the end
    EXPECT_EQ(out, "ab\xEF\xBF\xBD");

    EXPECT_FALSE(plat::Utf8ToCp932("caf\xC3\xA9!", &out));  // é is not in CP932
    EXPECT_EQ(out, "caf?!");
    EXPECT_FALSE(plat::Utf8ToCp932("x\xC3", &out));  // not UTF-8
    EXPECT_EQ(out, "x?");
    EXPECT_FALSE(plat::Utf8ToCp932("\xF0\x9F\x98\x80日", &out));  // one mark per character
    EXPECT_EQ(out, "?\x93\xfa");
}

TEST(Cp932Text, LeadByteBoundaries)
{
    const std::pair<u8, bool> cases[] = {{0x5C, false}, {0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false},
                                         {0xDF, false}, {0xE0, true},  {0xFC, true}, {0xFD, false}};
    for (auto [byte, lead] : cases)
        EXPECT_EQ(plat::IsSjisLeadByte(byte), lead) << int(byte);
}

}  // namespace
