// Files under the engine's path rules. Engine paths are Windows-style Shift-JIS text
// ("CHIP\p00.MDT"); each call maps them onto the Linux file system:
// - "\" is a separator unless it is the trail byte of a double-byte character; so is "/".
// - Each component is looked up as written, then converted from CP932 to UTF-8, then matched
//   without case (ASCII letters) against its folder; a component that is found nowhere is
//   taken converted (a file about to be made).
// - Relative paths start from the layer's own current folder (the process never changes its
//   working folder after start-up); a path that begins with a separator starts from "/".
#pragma once
#include <cstddef>
#include <string>

#include "platform/types.h"

namespace plat {

// The Linux path that an engine path names ("" for an empty path).
std::string ResolvePath(const char* path);

// The layer's current folder in engine form: absolute, "/"-separated, components in CP932
// where they can be expressed in it (raw otherwise, which ResolvePath also accepts).
std::string GetCurrentDirectory();
// Makes an existing folder current; false (and nothing changed) otherwise.
bool SetCurrentDirectory(const char* path);

enum FileKind : u32 {
    FILE_KIND_MISSING = 0,
    FILE_KIND_FILE = 1,
    FILE_KIND_DIRECTORY = 2
};
FileKind GetFileKind(const char* path);

// The last-write time of a regular file in local time; false when it cannot be opened.
struct LocalFileTime {
    i32 year, month, day;  // month 1..12, day 1..31
    i32 hour, minute, second;
};
bool GetFileLocalWriteTime(const char* path, LocalFileTime* out);

// Makes one folder; true when it exists afterwards.
bool CreateDirectory(const char* path);

// Replaces (or creates) a file with the given bytes: they go to a temporary file in the same
// folder, flushed to the disk, then renamed over the old one (and the folder flushed), so a
// crash or a power cut mid-write leaves the old file or the new one, whole.
// False when the folder is missing, the old file is read-only or a write fails (the disk is
// full): the reason goes to stderr and the old file stays as it was.
bool ReplaceFile(const char* path, const void* data, size_t size);

// A regular file open for reading. Not copyable; closed with the object.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False for a missing file, a folder or anything else that is not a regular file.
    bool Open(const char* path);
    bool IsOpen() const { return fd_ >= 0; }
    u64 Size() const;
    // Reads up to count bytes from offset; returns how many arrived (fewer at the end).
    size_t ReadAt(void* buffer, size_t count, u64 offset) const;

private:
    int fd_ = -1;
};

}  // namespace plat
