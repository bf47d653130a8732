// libaldervale_sysinfo.so: answers the questionnaire's five queries (see sysinfo.h).
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/sysinfo/sysinfo.h"

namespace {

std::string_view Trim(std::string_view s)
{
    // For "  a b \n" begin is 2 and the result is "a b"; all-blank input returns empty.
    const size_t begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(" \t\r\n") - begin + 1);
}

// The value of the first "key<separator>value" line of a text file; empty when absent.
std::string ReadField(const char* path, std::string_view key, char separator)
{
    // A file that cannot be opened fails the first getline and gives the empty string.
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        // Only the first separator splits, so a value may contain further separators, and keys are
        // matched after trimming, so "model name\t: X" matches.
        const size_t at = line.find(separator);
        if (at != std::string::npos && Trim(std::string_view(line).substr(0, at)) == key)
            return std::string(Trim(std::string_view(line).substr(at + 1)));
    }
    return {};
}

// os-release values may be quoted shell-style, with backslash escapes inside double quotes.
std::string Unquote(std::string_view v)
{
    // Text that is unquoted or has mismatched quotes is returned unchanged.
    if (v.size() < 2 || (v.front() != '"' && v.front() != '\'') || v.back() != v.front())
        return std::string(v);
    const bool escapes = v.front() == '"';
    v = v.substr(1, v.size() - 2);
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // Inside double quotes a backslash is dropped and the next character kept: "A \"B\""
        // becomes A "B". A final lone backslash stays, and single-quoted text keeps backslashes.
        if (escapes && v[i] == '\\' && i + 1 < v.size())
            ++i;
        out += v[i];
    }
    return out;
}

std::string OperatingSystemName()
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::string name = Unquote(ReadField(path, "PRETTY_NAME", '='));
        if (!name.empty())
            return name;
    }
    // Without a PRETTY_NAME the kernel name and release stand in.
    utsname u{};
    return uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : std::string();
}

std::string ProcessorName()
{
    std::string name = ReadField("/proc/cpuinfo", "model name", ':');
    if (!name.empty())
        return name;
    utsname u{};
    return uname(&u) == 0 ? std::string(u.machine) : std::string();
}

std::string TotalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return {};
    // Multiplying as unsigned long long avoids overflowing long where it is 32 bits.
    return std::to_string(static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize));
}

std::string Recorded(const char* variable)
{
    const char* value = std::getenv(variable);
    return value ? value : "";
}

std::string AnswerTo(std::string_view query)
{
    if (query == "OS,Name")
        return OperatingSystemName();
    if (query == "CPU,Name")
        return ProcessorName();
    if (query == "MEM,TotalMemory")
        return TotalMemory();
    if (query == "DISPLAY,Name,0")
        return Recorded(plat::kDisplayNameVariable);
    if (query == "SOUND,Name,0")
        return Recorded(plat::kSoundNameVariable);
    return {};
}

}  // namespace

// Fits the answer into the caller's 1,024 bytes, cut between characters; control characters
// become blanks, since the answers end up in a web address.
extern "C" __attribute__((visibility("default"))) void Get(const char* query, char* answer)
{
    // A null query gives an empty answer; a null answer writes nothing.
    if (!answer)
        return;
    const std::string text = query ? AnswerTo(query) : std::string();
    size_t n = std::min(text.size(), plat::kSystemInfoAnswerSize - 1);
    // Only when the text was cut does it back up over continuation bytes (10xxxxxx). For a 3-byte
    // character at 1022..1024, n falls from 1023 to 1022 and the character is dropped whole.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Bytes of 0x80 and above pass through, so UTF-8 survives.
        answer[i] = c < 0x20 || c == 0x7F ? ' ' : text[i];
    }
    answer[n] = '\0';
}
