#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "scenario/sjis.h"
#include "scenario/statement_parse.h"

namespace {

TEST(ShiftJis, DoubleByteCharactersFollowTheCodeRanges)
{
    EXPECT_EQ(IsDoubleByteChar("\x82\xA0"), 1);  // あ
    EXPECT_EQ(IsDoubleByteChar("\x83\x5D"), 1);  // ゾ: trail byte "]"
    EXPECT_EQ(IsDoubleByteChar("\x81\x3F"), 0);  // second byte below 0x40
    EXPECT_EQ(IsDoubleByteChar("\xB1\x41"), 0);  // half-width katakana range
    EXPECT_EQ(IsDoubleByteChar("\xE0\x40"), 1);
    EXPECT_EQ(IsDoubleByteChar("\x82"), 0);  // a lead byte at the end
    EXPECT_EQ(IsDoubleByteChar("A]"), 0);
    EXPECT_EQ(FindByte("\x83\x5D\x83\x5D]x", ']'), 4);
    EXPECT_EQ(FindByte("abc", ']'), 3);
}

TEST(StatementParse, NamesRunToTheBracketAndAreCutWhenTooLong)
{
    char out[16];
    EXPECT_EQ(CopyUntilBracket("se\\\x83\x5C]rest", out, sizeof out), 5);  // "se\ソ"
    EXPECT_STREQ(out, "se\\\x83\x5C");
    EXPECT_EQ(CopyUntilBracket("\x90\x5D]", out, sizeof out), 2);  // 疹: trail "]"
    EXPECT_EQ(CopyUntilBracket("unterminated", out, sizeof out), 12);
    EXPECT_EQ(CopyUntilBracket("0123456789abcdef]", out, sizeof out), 15);
    EXPECT_STREQ(out, "0123456789abcde");
    EXPECT_EQ(CopyUntilBracket("0123456789abcde]", out, sizeof out), 15);
    // A double-byte character that would not fit whole is left out.
    EXPECT_EQ(CopyUntilBracket("0123456789abcd\x83\x41]", out, sizeof out), 14);
    EXPECT_STREQ(out, "0123456789abcd");
}

TEST(StatementParse, NumbersAreDecimalWithSaturation)
{
    struct Case {
        const char* text;
        i32 integer;
        f32 number;
    } cases[] = {
        {"12]", 12, 12.0f},
        {"  -7,", -7, -7.0f},
        {"+3", 3, 3.0f},
        {"2.5", 2, 2.5f},
        {".5", 0, 0.5f},
        {"x", 0, 0.0f},
        {"", 0, 0.0f},
        {"1e3", 1, 1.0f},
        {"0x10", 0, 0.0f},
        {"99999999999", 2147483647, 99999999999.0f},
        {"-99999999999", -2147483647 - 1, -99999999999.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseInt(c.text), c.integer) << c.text;
        EXPECT_FLOAT_EQ(ParseFloat(c.text), c.number) << c.text;
    }
    std::string huge(400, '9');
    EXPECT_TRUE(std::isfinite(ParseFloat(huge.c_str())));
    EXPECT_EQ(TruncToInt(1e20f), 2147483647);
    EXPECT_EQ(TruncToInt(-1e20f), -2147483647 - 1);
    EXPECT_EQ(TruncToInt(-2.9f), -2);
}

TEST(StatementParse, ValuesByTokensAndByFields)
{
    // By tokens any separator works, and a missing value is 0 (the search stops at "]").
    const char* text = "1.5 x 2;-3]9";
    ValueReader v{text, 0};
    EXPECT_FLOAT_EQ(v.Float(), 1.5f);
    EXPECT_FLOAT_EQ(v.NextFloat(), 2.0f);
    EXPECT_FLOAT_EQ(v.NextFloat(), -3.0f);
    EXPECT_FLOAT_EQ(v.NextFloat(), 0.0f);
    EXPECT_FLOAT_EQ(v.NextFloat(), 0.0f);

    // Blanks before a value belong to it.
    ValueReader b{" 1, 2, 3]", 0};
    EXPECT_EQ(b.Int(), 1);
    EXPECT_EQ(b.NextInt(), 2);
    EXPECT_EQ(b.NextInt(), 3);

    // By fields; a missing field is 0, not taken from the next statement.
    ValueReader f{"0.35,1,400]\r\n[SHADOW=9,9,9,9]", 0};
    EXPECT_FLOAT_EQ(f.Float(), 0.35f);
    EXPECT_FLOAT_EQ(f.NextFieldFloat(), 1.0f);
    EXPECT_FLOAT_EQ(f.NextFieldFloat(), 400.0f);
    EXPECT_FLOAT_EQ(f.NextFieldFloat(), 0.0f);
    // A double-byte trail "]" does not end the fields.
    ValueReader d{"\x83\x5D,7]", 0};
    EXPECT_EQ(d.NextInt(), 7);
}

TEST(StatementParse, HexAndNumberedKeywords)
{
    EXPECT_EQ(ParseHex("0000FF]"), 0xFFu);
    EXPECT_EQ(ParseHex("aBc"), 0xABCu);
    EXPECT_EQ(ParseHex("g"), 0u);
    i32 n = -1;
    EXPECT_EQ(MatchDigitKeyword("objpos3=1", "OBJPOS", &n), 8);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(MatchDigitKeyword("OBJPOS12=1", "OBJPOS", &n), -1);
    EXPECT_EQ(MatchDigitKeyword("OBJPOS+=1", "OBJPOS", &n), -1);
    EXPECT_EQ(MatchDigitKeyword("OBJPOS", "OBJPOS", &n), -1);
    EXPECT_EQ(MatchIndexKeyword("BMPRECT12=0", "BMPRECT", &n), 10);
    EXPECT_EQ(n, 12);
    EXPECT_EQ(MatchIndexKeyword("BMPRECT1=0", "BMPRECT", &n), 9);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(MatchIndexKeyword("BMPRECT123=0", "BMPRECT", &n), -1);
}

}  // namespace
