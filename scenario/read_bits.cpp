/*
 * Numbers the message lines of a script text and keeps one already-read bit per message number in
 * g_SystemBlock.readBits, which is saved to and loaded from a ".log" file beside the script.
 * ScanMessageLines makes a single pass over the text, and that pass serves counting, numbering one
 * position and filling a table of start positions. FindMessageLineNumber then numbers positions by
 * binary search over that table. LoadReadLog clears the bits before reading, so a missing or short
 * log leaves the remaining messages unread.
 */
#include "scenario/read_bits.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/memory.h"
#include "core/settings.h"
#include "scenario/sjis.h"

namespace {

// Reads four bytes back and one ahead, so i must be at least 4. The scan's loop start guarantees
// this.
bool IsMessageLineStart(const char* text, i32 i, bool commentPassed)
{
    if (text[i - 2] != '\r' || text[i - 1] != '\n')
        return false;
    // A comment line skipped just before i stands in for the blank line otherwise required.
    if (!commentPassed && (text[i - 4] != '\r' || text[i - 3] != '\n'))
        return false;
    if (text[i] == '\r' || text[i + 1] == '\n')
        return false;
    return text[i] != '[' && !(text[i] == '/' && text[i + 1] == '/');
}

// Counts message line starts; with limit >= 0 stops at the first start after it. With
// starts, also stores each start's position (at most capacity of them).
i32 ScanMessageLines(const char* text, i32 limit, i32* starts = nullptr, i32 capacity = 0)
{
    if (!text || std::strlen(text) < 5)
        return 0;
    i32 count = 0;
    // The loop starts at 4 because the start test looks four bytes back; the length check above
    // makes index 4 exist.
    for (i32 i = 4; text[i] != '\0'; ++i) {
        bool commentPassed = false;
        if (text[i] == '/' && text[i + 1] == '/') {
            // The position after the comment is tested directly with commentPassed set, before ++i
            // moves on.
            i = SkipPastLineEnd(text, i);
            commentPassed = true;
            if (text[i] == '\0')
                break;
        }
        if (IsMessageLineStart(text, i, commentPassed)) {
            // Example: starts at 10, 30 and 55 with limit 30 count 10 and 30, then stop at 55,
            // giving 2.
            if (limit >= 0 && i > limit)
                break;
            // Starts beyond capacity are still counted but not stored.
            if (count < capacity)
                starts[count] = i;
            ++count;
        }
    }
    return count;
}

}  // namespace

i32 CountMessageLines(const char* text) { return ScanMessageLines(text, -1); }

// A negative position is raised to 0, because a negative limit would mean "no limit".
i32 GetMessageLineNumber(const char* text, i32 position) { return ScanMessageLines(text, std::max(position, 0)); }

i32* CollectMessageLines(const char* text, i32 count)
{
    if (count <= 0)
        return nullptr;
    auto* starts = static_cast<i32*>(MemAlloc(static_cast<u32>(count) * sizeof(i32)));
    ScanMessageLines(text, -1, starts, count);
    return starts;
}

i32 FindMessageLineNumber(const i32* starts, i32 count, i32 position)
{
    // upper_bound gives the number of starts at or before position, matching GetMessageLineNumber.
    // With starts {10, 30, 55}, position 30 gives 2 and position 9 gives 0.
    return starts ? static_cast<i32>(std::upper_bound(starts, starts + count, position) - starts) : 0;
}

bool IsMessageRead(i32 n)
{
    if (n < 0 || n >= READ_BITS_MESSAGES)
        return false;
    // Bit n % 8 of byte n / 8; message 10 is bit 2 of byte 1.
    return (g_SystemBlock.readBits[n / 8] >> (n % 8) & 1) != 0;
}

void MarkMessageRead(i32 n)
{
    if (n < 0 || n >= READ_BITS_MESSAGES)
        return;
    g_SystemBlock.readBits[n / 8] = static_cast<u8>(g_SystemBlock.readBits[n / 8] | 1 << (n % 8));
}

void BuildReadLogPath(const char* scriptPath, char* out, i32 outSize)
{
    std::snprintf(out, static_cast<size_t>(outSize), "%.*s.log", static_cast<int>(PathStemLength(scriptPath)),
                  scriptPath);
}

void SaveReadLog(const char* scriptPath, i32 messageLines)
{
    char path[READ_LOG_PATH_SIZE];
    BuildReadLogPath(scriptPath, path, sizeof path);
    // Example: 100 lines give 100 / 32 = 3, so 3 x 4 + 4 = 16 bytes, covering messages 0 to 127.
    i32 bytes = std::min(messageLines / 32 * 4 + 4, READ_BITS_BYTES);
    WriteWholeFile(path, g_SystemBlock.readBits, static_cast<u32>(bytes));
}

void LoadReadLog(const char* scriptPath, i32 messageLines)
{
    std::memset(g_SystemBlock.readBits, 0, sizeof g_SystemBlock.readBits);
    g_SystemBlock.messageLine = 0;
    char path[READ_LOG_PATH_SIZE];
    BuildReadLogPath(scriptPath, path, sizeof path);
    // Words are 4 bytes, so the 1,020-word limit reads at most 4,080 bytes into the 4,096-byte
    // bits.
    i32 words = std::min(messageLines / 32 + 1, READ_LOG_WORDS_MAX);
    ReadFileUpTo(path, g_SystemBlock.readBits, static_cast<u32>(words) * 4);
}
