// The exit questionnaire: a yes opens the maker's web form with a description of the PC.
#pragma once
#include <cstddef>

#include "platform/sysinfo/sysinfo.h"
#include "platform/win/win_types.h"

constexpr size_t QUESTIONNAIRE_QUERY_SIZE = 2048;
constexpr const char* QUESTIONNAIRE_FORM_PATH = "/svapps/support/contact/bench/aldervale/index.jsp";

extern char g_SystemInfoResult[plat::kSystemInfoAnswerSize];
// Scheme and host of the form (a setting of the program).
extern const char* g_QuestionnaireFormHost;
// Where the system-information library is looked for; empty: beside the executable.
extern const char* g_SystemInfoLibraryPath;

// Runs the modal questionnaire; a yes opens the form.
void RunQuestionnaire();
plat::INT_PTR QuestionnaireDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
// Writes the query (with its leading "?") into query (QUESTIONNAIRE_QUERY_SIZE bytes);
// empty when the library or its export is missing. Returns 1.
int BuildQuestionnaireQuery(char* query);
// The library's answer to one query, in g_SystemInfoResult.
const char* CallSystemInfoGet(plat::SystemInfoGetFn get, const char* query);
// The form's address with the query; false when it does not fit.
bool BuildQuestionnaireUrl(char* url, size_t size);
// Starts the opener with the address (no shell) and returns without waiting for it; the
// opener is reaped when it ends. False when it could not start.
bool OpenUrl(const char* url);
