// The questionnaire's address: the library's answers, substituted and encoded.
#include "app/questionnaire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sysinfo/sysinfo.h"

namespace {

// Checks how the questionnaire's query and address are built from the system-information library's
// answers. LibraryPath points the global library path at a given file for one test's scope and
// clears it on exit. With no library, the query comes back empty and the address is the form's
// host and path alone. In device names, spaces and parentheses become underscores and other
// characters are percent-encoded. An over-long query stays inside its buffer, and the answer
// buffer is emptied before each library call.
struct LibraryPath {
    explicit LibraryPath(const char* path) { g_SystemInfoLibraryPath = path; }
    ~LibraryPath() { g_SystemInfoLibraryPath = ""; }
};

TEST(Questionnaire, MissingLibraryGivesTheFormWithoutQuery)
{
    LibraryPath path("/nonexistent/libaldervale_sysinfo.so");
    char query[QUESTIONNAIRE_QUERY_SIZE];
    // Filled with 'x' so that the empty-string check proves the builder wrote a terminator rather
    // than leaving the buffer untouched.
    std::memset(query, 'x', sizeof query);
    EXPECT_EQ(BuildQuestionnaireQuery(query), 1);
    EXPECT_STREQ(query, "");
    char url[4096];
    ASSERT_TRUE(BuildQuestionnaireUrl(url, sizeof url));
    EXPECT_EQ(std::string(url), std::string(g_QuestionnaireFormHost) + QUESTIONNAIRE_FORM_PATH);
}

TEST(Questionnaire, AnswersAreSubstitutedAndEncoded)
{
    LibraryPath path(SYSINFO_LIBRARY_PATH);
    plat::RecordSystemDeviceNames("Mesa (LLVM 15.0) @ 256 bits/x&y", "Sound 100% \xE9");
    char query[QUESTIONNAIRE_QUERY_SIZE];
    BuildQuestionnaireQuery(query);
    const std::string q = query;
    EXPECT_EQ(q.rfind("?osName=", 0), 0u) << q;
    EXPECT_NE(q.find("&graphic=Mesa__LLVM_15.0__%40_256_bits%2Fx%26y&sound=Sound_100%25_%E9"), std::string::npos) << q;
    EXPECT_EQ(q.find(' '), std::string::npos);
    EXPECT_EQ(q.find('('), std::string::npos);
    const size_t memory = q.find("&memory=");
    ASSERT_NE(memory, std::string::npos);
    EXPECT_EQ(q.find("M&graphic="), q.find("&graphic=") - 1);
    EXPECT_GT(std::stoll(q.substr(memory + 8)), 0);
}

TEST(Questionnaire, LongAnswersAreCutAtTheBound)
{
    LibraryPath path(SYSINFO_LIBRARY_PATH);
    const std::string longName(1000, '&');  // 3,000 bytes once encoded
    plat::RecordSystemDeviceNames(longName.c_str(), longName.c_str());
    char query[QUESTIONNAIRE_QUERY_SIZE + 16];
    // The 16 guard bytes past the bound must keep 0x55, showing that nothing was written beyond
    // QUESTIONNAIRE_QUERY_SIZE.
    std::memset(query, 0x55, sizeof query);
    BuildQuestionnaireQuery(query);
    EXPECT_LT(std::strlen(query), QUESTIONNAIRE_QUERY_SIZE);
    for (size_t i = QUESTIONNAIRE_QUERY_SIZE; i < sizeof query; ++i)
        EXPECT_EQ(static_cast<u8>(query[i]), 0x55);
}

TEST(Questionnaire, GetAnswerIsClearedBeforeEachCall)
{
    static auto fake = [](const char* q, char* answer) {
        if (std::strcmp(q, "CPU,Name") == 0)
            std::strcpy(answer, "cpu");
    };
    std::strcpy(g_SystemInfoResult, "stale");
    EXPECT_STREQ(CallSystemInfoGet(+fake, "OS,Name"), "");
    EXPECT_STREQ(CallSystemInfoGet(+fake, "CPU,Name"), "cpu");
}

}  // namespace
