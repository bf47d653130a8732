// The demo story (data/TEXT) against the interpreters' own keyword tables: every keyword they
// know has a row in demo_keywords.tsv, and every row names a statement that stands in its
// script and that the interpreters run as that keyword.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "scenario/statements.h"
#include "tests/scenario/script_fixture.h"

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Row {
    std::string script, statement;
};

std::map<std::string, Row> ReadTable()
{
    std::map<std::string, Row> rows;
    std::istringstream in(ReadText(std::string(ALDERVALE_SOURCE_DIR) + "/tests/scenario/demo_keywords.tsv"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t a = line.find('\t'), b = line.find('\t', a + 1);
        if (a == std::string::npos || b == std::string::npos) {
            ADD_FAILURE() << "not keyword, script, statement: " << line;
            continue;
        }
        rows[line.substr(0, a)] = {line.substr(a + 1, b - a - 1), line.substr(b + 1)};
    }
    return rows;
}

TEST(DemoStory, UsesEveryStatementKeywordTheInterpretersKnow)
{
    const std::map<std::string, Row> rows = ReadTable();
    std::set<std::string> known;
    for (const char* keyword : StatementKeywords()) {
        known.insert(keyword);
        const auto row = rows.find(keyword);
        if (row == rows.end()) {
            ADD_FAILURE() << keyword << " is used nowhere in the demo story (no row in demo_keywords.tsv)";
            continue;
        }
        const std::string script = ReadText(std::string(ALDERVALE_SOURCE_DIR) + "/data/TEXT/" + row->second.script);
        ASSERT_FALSE(script.empty()) << row->second.script;
        // The statement stands at the start of a line or right after another statement.
        const std::string& statement = row->second.statement;
        const size_t at = script.find(statement);
        EXPECT_NE(at, std::string::npos) << keyword << ": " << statement << " is not in " << row->second.script;
        if (at != std::string::npos) {
            EXPECT_TRUE(at == 0 || script[at - 1] == '\n' || script[at - 1] == ']') << statement;
        }
        // The interpreters take it for this keyword, not for one tested before it.
        const std::string sjis = Sjis(statement, true);
        const char* runs = StatementKeywordAt(sjis.c_str() + 1);
        EXPECT_STREQ(runs, keyword) << statement;
    }
    for (const auto& [keyword, row] : rows)
        EXPECT_TRUE(known.count(keyword)) << keyword << " is in the table but no interpreter knows it";
}

TEST(DemoStory, ScriptsConvertToShiftJisAndChainToEachOther)
{
    // Every script the demo reaches by "NEXT=" exists and is plain Shift-JIS text.
    for (const char* name : {"Title.txt", "Story1.txt", "Story2.txt", "Story3.txt"}) {
        const std::string text = ReadText(std::string(ALDERVALE_SOURCE_DIR) + "/data/TEXT/" + name);
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_FALSE(Sjis(text, true).empty()) << name;
        size_t next = 0;
        while ((next = text.find("[NEXT=TEXT\\", next)) != std::string::npos) {
            const size_t end = text.find(']', next);
            const std::string target = text.substr(next + 11, end - next - 11);
            EXPECT_FALSE(ReadText(std::string(ALDERVALE_SOURCE_DIR) + "/data/TEXT/" + target).empty())
                << name << " goes on to " << target;
            next = end;
        }
    }
}

}  // namespace
