#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/settings.h"
#include "scenario/read_bits.h"
#include "scenario/scenario_load.h"
#include "tests/scenario/script_fixture.h"

namespace {

TEST(MessageLines, CountsParagraphStartsAfterEmptyLinesAndComments)
{
    struct Case {
        const char* text;
        int count;
    } cases[] = {
        {"", 0},
        {"\r\n\r\n", 0},                     // four bytes: never a start
        {"ab\r\n\r\nX", 1},                  // after an empty line
        {"ab\r\nX", 0},                      // no empty line before it
        {"[BGM=a]\r\nX", 0},                 // right after a statement line
        {"ab\r\n\r\n[FLG1=1]\r\n\r\nX", 1},  // statement lines are not messages
        {"ab\r\n//note\r\nX", 1},            // a comment line counts as the gap
        {"ab\r\n\r\n//note\r\n\r\nX", 1},    // the comment line itself is not counted
        {"ab\r\n\r\n\r\n\r\nX", 1},          // empty lines are not messages
        {"ab\r\n\r\nX\r\n\r\nY\r\n\r\nZ", 3},
        {"X\r\n\r\nY", 1},  // the text's first line is never counted
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountMessageLines(c.text), c.count) << c.text;
}

TEST(MessageLines, NumberIsTheCountOfStartsUpToThePosition)
{
    const char* text = "ab\r\n\r\nX1\r\n[WAIT=1]\r\nX2\r\n\r\nY\r\n";
    i32 x1 = static_cast<i32>(std::strstr(text, "X1") - text);
    i32 x2 = static_cast<i32>(std::strstr(text, "X2") - text);
    i32 y = static_cast<i32>(std::strstr(text, "Y") - text);
    EXPECT_EQ(GetMessageLineNumber(text, 0), 0);
    EXPECT_EQ(GetMessageLineNumber(text, x1), 1);
    // A paragraph right after a statement line shares the number before it.
    EXPECT_EQ(GetMessageLineNumber(text, x2), 1);
    EXPECT_EQ(GetMessageLineNumber(text, y), 2);
    EXPECT_EQ(GetMessageLineNumber(text, 100000), 2);
}

TEST(ReadBits, MarkAndTestStayInsideTheBits)
{
    std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
    MarkMessageRead(0);
    MarkMessageRead(33);
    MarkMessageRead(32767);
    EXPECT_TRUE(IsMessageRead(33));
    EXPECT_FALSE(IsMessageRead(34));
    EXPECT_EQ(g_SystemBlock.readBits[4], 0x02);  // word 1, bit 1
    EXPECT_EQ(g_SystemBlock.readBits[4095], 0x80);
    // Numbers beyond the bits never touch the fields after them.
    MarkMessageRead(32768);
    MarkMessageRead(-1);
    EXPECT_FALSE(IsMessageRead(32768));
    EXPECT_EQ(g_SystemBlock.reserved4372, 0u);
    EXPECT_EQ(g_SystemBlock.messageLine, 0);
}

TEST(ReadBits, LogPathKeepsFolderAndName)
{
    struct Case {
        const char* script;
        const char* log;
    } cases[] = {
        {"TEXT\\Title.txt", "TEXT\\Title.log"},
        {"TEXT\\Sub\\Scene 01.txt", "TEXT\\Sub\\Scene 01.log"},
        {"TEXT\\a.b\\noext", "TEXT\\a.b\\noext.log"},
        {"plain.txt", "plain.log"},
        // "ソ" ends in 0x5C: not a folder separator.
        {"TEXT\\\x83\x5C.txt", "TEXT\\\x83\x5C.log"},
    };
    for (const Case& c : cases) {
        char out[READ_LOG_PATH_SIZE];
        BuildReadLogPath(c.script, out, sizeof out);
        EXPECT_STREQ(out, c.log);
    }
}

struct ReadLog : ScriptTest {};

TEST_F(ReadLog, WrittenWhenAnotherScenarioLoadsAndReadBack)
{
    // 100 message lines: the log holds (100 / 32) x 4 + 4 = 16 bytes.
    std::string script = "ab\n";
    for (int i = 0; i < 100; ++i)
        script += "\nmessage\n";
    LoadScript(script, "TEXT\\Long.txt");
    EXPECT_EQ(state.messageLineCount, 100);
    MarkMessageRead(5);
    MarkMessageRead(99);
    LoadScript("ab\n", "TEXT\\Other.txt");
    std::string log = ReadFile("TEXT\\Long.log");
    ASSERT_EQ(log.size(), 16u);
    EXPECT_EQ(static_cast<u8>(log[0]), 0x20);
    EXPECT_EQ(static_cast<u8>(log[12]), 0x08);  // bit 99 = word 3, bit 3
    EXPECT_FALSE(IsMessageRead(5));

    LoadScript(script, "TEXT\\Long.txt");
    EXPECT_TRUE(IsMessageRead(5));
    EXPECT_TRUE(IsMessageRead(99));
    EXPECT_EQ(g_SystemBlock.messageLine, 0);
}

TEST_F(ReadLog, ReadBackIsBoundedByTheScriptAndByTheBits)
{
    // A log longer than the bits; a script with two message lines reads one word only.
    WriteFile("TEXT\\Short.log", std::string(10000, '\xFF'));
    LoadScript("ab\n\nX\n\nY\n", "TEXT\\Short.txt");
    EXPECT_EQ(g_SystemBlock.readBits[3], 0xFF);
    EXPECT_EQ(g_SystemBlock.readBits[4], 0x00);

    // Reading back stops at 1,020 words however long the script is.
    LoadReadLog("TEXT\\Short.txt", 1000000);
    EXPECT_EQ(g_SystemBlock.readBits[4079], 0xFF);
    EXPECT_EQ(g_SystemBlock.readBits[4080], 0x00);

    // Writing never goes past the 4,096 bytes of the bits.
    SaveReadLog("TEXT\\Huge.txt", 2000000);
    EXPECT_EQ(ReadFile("TEXT\\Huge.log").size(), 4096u);
}

TEST_F(ReadLog, MissingOrEmptyLogLeavesEveryMessageUnread)
{
    std::memset(g_SystemBlock.readBits, 0xFF, sizeof g_SystemBlock.readBits);
    WriteFile("TEXT\\Empty.log", "");
    LoadScript("ab\n\nX\n", "TEXT\\Empty.txt");
    EXPECT_FALSE(IsMessageRead(0));
    EXPECT_FALSE(IsMessageRead(1));
}

}  // namespace
