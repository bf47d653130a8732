// Engine paths to Linux paths, and the layer's current folder.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/text/cp932.h"

namespace plat {
namespace {

std::mutex g_currentMutex;
std::string g_current;  // absolute Linux path, no trailing "/" except for the root

std::string CurrentLinuxDirectory()
{
    std::lock_guard lock(g_currentMutex);
    if (g_current.empty()) {
        std::vector<char> buffer(4096);
        while (!getcwd(buffer.data(), buffer.size()) && errno == ERANGE)
            buffer.resize(buffer.size() * 2);
        g_current = buffer[0] == '/' ? buffer.data() : "/";
    }
    return g_current;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

// The entry of folder whose name equals name without case; of several, the smallest by
// bytes, so the choice does not depend on the directory's order. Empty when none.
std::string FindWithoutCase(const std::string& folder, const std::string& name)
{
    std::string found;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return found;
    while (const dirent* e = readdir(dir)) {
        std::string_view entry(e->d_name);
        if (EqualIgnoringCase(entry, name) && (found.empty() || entry < found))
            found = entry;
    }
    closedir(dir);
    return found;
}

void AppendComponent(std::string* path, std::string_view name)
{
    if (path->back() != '/')
        path->push_back('/');
    path->append(name);
}

// The components of an engine path, split at "/" and at every "\" that is not a trail byte.
std::vector<std::string> SplitComponents(const char* path)
{
    std::vector<std::string> parts(1);
    for (const u8* p = reinterpret_cast<const u8*>(path); *p; ++p) {
        if (IsSjisLeadByte(*p) && p[1] != 0) {
            parts.back().push_back(static_cast<char>(*p));
            parts.back().push_back(static_cast<char>(*++p));
        } else if (*p == '\\' || *p == '/') {
            parts.emplace_back();
        } else {
            parts.back().push_back(static_cast<char>(*p));
        }
    }
    return parts;
}

}  // namespace

std::string ResolvePath(const char* path)
{
    if (!path || !*path)
        return std::string();
    std::vector<std::string> parts = SplitComponents(path);
    // A leading separator leaves an empty first component: the path is absolute.
    std::string result = parts.front().empty() ? std::string("/") : CurrentLinuxDirectory();
    bool searching = true;  // false once a component is missing: nothing below it exists
    for (const std::string& raw : parts) {
        if (raw.empty() || raw == ".")
            continue;
        if (raw == "..") {
            size_t slash = result.find_last_of('/');
            result.erase(slash == 0 ? 1 : slash);
            continue;
        }
        std::string converted;
        if (!Cp932ToUtf8(raw, &converted))
            converted = raw;
        if (searching && raw != converted && Exists(result + "/" + raw)) {
            AppendComponent(&result, raw);
            continue;
        }
        if (searching && !Exists(result + "/" + converted)) {
            std::string match = FindWithoutCase(result, converted);
            if (!match.empty())
                converted = match;
            else
                searching = false;
        }
        AppendComponent(&result, converted);
    }
    return result;
}

std::string GetCurrentDirectory()
{
    std::string current = CurrentLinuxDirectory();
    std::string result;
    size_t start = 1;
    while (start <= current.size()) {
        size_t end = current.find('/', start);
        if (end == std::string::npos)
            end = current.size();
        std::string_view name(current.data() + start, end - start);
        std::string converted;
        result.push_back('/');
        result.append(Utf8ToCp932(name, &converted) ? std::string_view(converted) : name);
        start = end + 1;
    }
    return result;
}

bool SetCurrentDirectory(const char* path)
{
    std::string target = ResolvePath(path);
    struct stat st;
    if (target.empty() || stat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    std::lock_guard lock(g_currentMutex);
    g_current = target;
    return true;
}

}  // namespace plat
