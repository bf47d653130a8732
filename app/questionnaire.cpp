#include "app/questionnaire.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <limits.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/resources/dialogs.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

using namespace plat;

extern char** environ;

char g_SystemInfoResult[kSystemInfoAnswerSize];
const char* g_QuestionnaireFormHost = "https://support.aldervale.example";
const char* g_SystemInfoLibraryPath = "";

namespace {

// Appends with a bound: false (and the text cut at the bound) when it does not fit.
struct BoundedText {
    char* text;
    size_t size;
    size_t length = 0;
    bool ok = true;

    void Append(const char* s)
    {
        for (; *s && ok; ++s) {
            if (length + 1 >= size) {
                ok = false;
                break;
            }
            text[length++] = *s;
        }
        text[length] = 0;
    }
};

// Unreserved characters stay; everything else becomes %XX, so that a value holding "&" or
// "=" cannot split the form. The "_" substitutions of the form's own convention come first,
// so blanks and parentheses arrive as "_".
void AppendEncoded(BoundedText& out, const char* value)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p) {
        unsigned char c = *p;
        if (c == ' ' || c == '(' || c == ')')
            c = '_';
        char piece[4] = {static_cast<char>(c), 0, 0, 0};
        if (!(std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')) {
            piece[0] = '%';
            piece[1] = hex[c >> 4];
            piece[2] = hex[c & 15];
        }
        out.Append(piece);
    }
}

std::string LibraryPath()
{
    if (g_SystemInfoLibraryPath && *g_SystemInfoLibraryPath)
        return g_SystemInfoLibraryPath;
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    exe[n] = 0;
    std::string path(exe);
    path.resize(path.rfind('/') + 1);
    return path + kSystemInfoLibraryName;
}

// Leading blanks skipped, digits up to the first other character, as a signed 64-bit value.
long long ReadDecimal(const char* s)
{
    while (*s == ' ' || *s == '\t')
        ++s;
    bool negative = false;
    if (*s == '-' || *s == '+')
        negative = *s++ == '-';
    unsigned long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        v = v * 10 + static_cast<unsigned>(*s - '0');
    return negative ? -static_cast<long long>(v) : static_cast<long long>(v);
}

}  // namespace

const char* CallSystemInfoGet(SystemInfoGetFn get, const char* query)
{
    std::memset(g_SystemInfoResult, 0, sizeof g_SystemInfoResult);
    char local[256];
    std::snprintf(local, sizeof local, "%s", query);
    get(local, g_SystemInfoResult);
    g_SystemInfoResult[sizeof g_SystemInfoResult - 1] = 0;
    return g_SystemInfoResult;
}

int BuildQuestionnaireQuery(char* query)
{
    query[0] = 0;
    const std::string path = LibraryPath();
    // By full path only: the search path never picks the library.
    void* library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return 1;
    auto get = reinterpret_cast<SystemInfoGetFn>(dlsym(library, kSystemInfoGetName));
    if (!get) {
        dlclose(library);
        return 1;
    }
    BoundedText out{query, QUESTIONNAIRE_QUERY_SIZE};
    out.Append("?osName=");
    AppendEncoded(out, CallSystemInfoGet(get, "OS,Name"));
    out.Append("&cpu=");
    AppendEncoded(out, CallSystemInfoGet(get, "CPU,Name"));
    char memory[32];
    std::snprintf(memory, sizeof memory, "&memory=%lldM",
                  ReadDecimal(CallSystemInfoGet(get, "MEM,TotalMemory")) / 1024 / 1024);
    out.Append(memory);
    out.Append("&graphic=");
    AppendEncoded(out, CallSystemInfoGet(get, "DISPLAY,Name,0"));
    out.Append("&sound=");
    AppendEncoded(out, CallSystemInfoGet(get, "SOUND,Name,0"));
    dlclose(library);
    return 1;
}

bool BuildQuestionnaireUrl(char* url, size_t size)
{
    char query[QUESTIONNAIRE_QUERY_SIZE] = {};
    BuildQuestionnaireQuery(query);
    const int n = std::snprintf(url, size, "%s%s%s", g_QuestionnaireFormHost, QUESTIONNAIRE_FORM_PATH, query);
    return n >= 0 && static_cast<size_t>(n) < size;
}

bool OpenUrl(const char* url)
{
    // The address is one argument of the opener: no shell sees it.
    char opener[] = "xdg-open";
    char* argv[] = {opener, const_cast<char*>(url), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0)
        return false;
    // The opener may stay as long as the browser it starts: it is not waited for, and a
    // thread of its own reaps it so that it leaves no zombie (at exit it is left running).
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

INT_PTR QuestionnaireDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        ShowWindow(dialog, SW_SHOW);
        SetForegroundWindow(dialog);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        if (LOWORD(wParam) == IDOK) {
            char url[QUESTIONNAIRE_QUERY_SIZE + 512];
            if (BuildQuestionnaireUrl(url, sizeof url))
                OpenUrl(url);
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

void RunQuestionnaire() { DialogBoxParam(QuestionnaireDialogTemplate(), nullptr, QuestionnaireDlgProc, 0); }
