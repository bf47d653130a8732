/*
 * Parses a caption file into a time-sorted array of time and text entries and installs it on a
 * model. ParseSongCaptions scans up to the scan limit. It takes each run of digits as a time,
 * skips to the next colon, and takes the rest of that line as the text. AppendCaption adds each
 * entry to a MemAlloc block that grows as needed. LoadSongCaptions reads the file, parses it and
 * hands the block to the model.
 */
#include "bench/song_captions.h"

#include <algorithm>
#include <cstring>

#include "core/files.h"
#include "core/memory.h"
#include "scene/model.h"

namespace {

bool IsDigit(u8 c) { return c >= '0' && c <= '9'; }

u32 CountCrLf(const u8* data, u32 size)
{
    u32 count = 0;
    for (u32 i = 0; i + 1 < size; ++i)
        count += data[i] == '\r' && data[i + 1] == '\n';
    return count;
}

// The capacity starts at the CR LF count plus 16 and grows by 16: a file with LF-only
// line ends has more entries than CR LF pairs.
void AppendCaption(SongCaptions& list, i32& capacity, const CaptionEntry& entry)
{
    if (list.count == capacity) {
        i32 grown = capacity + 16;
        auto* entries = static_cast<CaptionEntry*>(MemAlloc(static_cast<u32>(grown) * sizeof(CaptionEntry)));
        if (!entries)
            return;  // out of memory: the captions end here
        if (list.entries) {
            std::memcpy(entries, list.entries, static_cast<size_t>(list.count) * sizeof(CaptionEntry));
            MemFree(list.entries);
        }
        list.entries = entries;
        capacity = grown;
    }
    list.entries[list.count++] = entry;
}

}  // namespace

SongCaptions ParseSongCaptions(const u8* data, u32 fileSize)
{
    SongCaptions list{nullptr, 0};
    const u32 end = std::min(fileSize, SONG_SCAN_LIMIT);
    i32 capacity = 0;
    if (end > 0) {
        capacity = static_cast<i32>(CountCrLf(data, end)) + 16;
        list.entries = static_cast<CaptionEntry*>(MemAlloc(static_cast<u32>(capacity) * sizeof(CaptionEntry)));
    }
    u32 pos = 0;
    for (;;) {
        while (pos < end && !IsDigit(data[pos]))
            ++pos;
        if (pos >= end)
            break;
        i64 time = 0;
        while (pos < end && IsDigit(data[pos])) {
            // Clamped at INT32_MAX so long digit runs cannot overflow: "99999999999" yields
            // 2147483647.
            time = std::min<i64>(time * 10 + (data[pos] - '0'), INT32_MAX);
            ++pos;
        }
        // The colon is searched past line ends, so in "12\n34:hi\r\n" the time is 12 and the text
        // is "hi". When no colon remains, parsing stops.
        while (pos < end && data[pos] != ':')
            ++pos;
        if (pos >= end)
            break;
        // The text begins right after the colon, and any leading spaces stay in it.
        const u32 textStart = ++pos;
        while (pos < end && data[pos] != '\r' && data[pos] != '\n')
            ++pos;
        if (pos == fileSize)
            break;  // the last line has no line end
        CaptionEntry entry{};
        entry.time = static_cast<i32>(time);
        // entry{} zeroed the text first, so a text shorter than SONG_TEXT_MAX is followed by zero
        // bytes.
        std::memcpy(entry.text, data + textStart, std::min(pos - textStart, SONG_TEXT_MAX));
        AppendCaption(list, capacity, entry);
        if (pos >= end)
            break;  // cut at the scan limit: the last entry
    }
    // An empty parse may leave entries null with count 0, an empty range the sort does not touch.
    std::stable_sort(list.entries, list.entries + list.count,
                     [](const CaptionEntry& a, const CaptionEntry& b) { return a.time < b.time; });
    return list;
}

void FreeSongCaptions(SongCaptions& captions)
{
    if (captions.entries)
        MemFree(captions.entries);
    // The reset lets the same struct be freed again or reused without freeing its block twice.
    captions = {nullptr, 0};
}

void LoadSongCaptions(ModelObject* model, const char* path)
{
    const u64 size = GetFileSize64(path);
    if (size == 0)
        return;
    // Sizes past 4 GiB are clamped. Since want is capped at the scan limit, this only changes the
    // fileSize passed to the parser.
    const u32 fileSize = static_cast<u32>(std::min<u64>(size, UINT32_MAX));
    const u32 want = std::min(fileSize, SONG_SCAN_LIMIT);
    auto* data = static_cast<u8*>(MemAlloc(want + 256));
    const u32 got = ReadFileUpTo(path, data, want);
    // A file that shrank under us is parsed as what was read.
    SongCaptions captions = ParseSongCaptions(data, got < want ? got : fileSize);
    MemFree(data);
    if (!model) {
        FreeSongCaptions(captions);
        return;
    }
    // The model takes ownership of captions.entries, so the block must not also be freed through
    // FreeSongCaptions.
    MemFree(model->captions);
    model->captions = captions.entries;
    model->captionCount = captions.count;
}
