// File access under the layer's path rules.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/fs/fs.h"

namespace plat {

FileKind GetFileKind(const char* path)
{
    // A path that resolves to nothing and a failed stat both count as missing. stat follows
    // symbolic links, and anything other than a folder reports as a file.
    std::string target = ResolvePath(path);
    struct stat st;
    if (target.empty() || stat(target.c_str(), &st) != 0)
        return FILE_KIND_MISSING;
    return S_ISDIR(st.st_mode) ? FILE_KIND_DIRECTORY : FILE_KIND_FILE;
}

bool GetFileLocalWriteTime(const char* path, LocalFileTime* out)
{
    // Opening first limits this to readable regular files; the stat after it resolves the path
    // again for the modification time.
    InputFile file;
    struct stat st;
    if (!file.Open(path) || stat(ResolvePath(path).c_str(), &st) != 0)
        return false;
    struct tm local;
    if (!localtime_r(&st.st_mtime, &local))
        return false;
    *out = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    return true;
}

bool CreateDirectory(const char* path)
{
    std::string target = ResolvePath(path);
    if (target.empty())
        return false;
    // The mode is further narrowed by the umask. A folder that already exists counts as success,
    // but a file of that name does not.
    if (mkdir(target.c_str(), 0777) == 0)
        return true;
    struct stat st;
    return errno == EEXIST && stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop resumes after them. EINTR is retried,
        // and a return of 0 fails instead of looping forever.
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Nothing reports a failed save to the player on screen, so it goes to the log.
bool ReportUnwritten(const std::string& target, int error)
{
    std::fprintf(stderr, "Could not save %s: %s. The file there is kept as it was.\n", target.c_str(),
                 std::strerror(error));
    return false;
}

void SyncFolderOf(const std::string& target)
{
    const size_t slash = target.find_last_of('/');
    // "a" gives ".", "/a" gives "/", and "x/y/a" gives "x/y".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Flushing the folder records the rename's new entry; a failure is ignored, as the file is
    // already in place.
    fsync(fd);
    close(fd);
}

// A writer killed between creating its temporary file and the rename leaves the file
// behind; the next write of the same target removes those of processes no longer running.
void RemoveLeftTemporaries(const std::string& target)
{
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string prefix = target.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
            continue;
        // ".tmp<pid>-<serial>"
        char* end = nullptr;
        // For "save.dat.tmp1234-7" the prefix is "save.dat.tmp" and pid is 1234; digits followed
        // by "-" are required. The own pid is skipped, since another thread may be writing that
        // file.
        const long pid = std::strtol(name + prefix.size(), &end, 10);
        if (pid <= 0 || end == name + prefix.size() || *end != '-' || pid == getpid())
            continue;
        // Signal 0 only tests whether the process exists. Only ESRCH means it is gone; EPERM, a
        // live process of another user, keeps the file.
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            unlinkat(dirfd(dir), name, 0);
    }
    closedir(dir);
}

}  // namespace

bool ReplaceFile(const char* path, const void* data, size_t size)
{
    std::string target = ResolvePath(path);
    if (target.empty() || (size > 0 && !data))
        return false;
    struct stat old;
    // A failed stat is taken as a new file.
    bool replacing = stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode))
        return ReportUnwritten(target, EISDIR);
    if (replacing && access(target.c_str(), W_OK) != 0)
        return ReportUnwritten(target, errno);

    // A name no other writer of this process or another one uses at the same moment.
    static std::atomic<u32> serial{0};
    // The pid separates processes and the atomic serial separates calls within one. O_EXCL fails
    // on an existing name rather than reusing it.
    std::string temporary = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return ReportUnwritten(target, errno);
    int error = 0;
    // The new file takes the old one's permission bits so the rename keeps them; a brand-new file
    // gets 0666 narrowed by the umask.
    if (replacing && fchmod(fd, old.st_mode & 07777) != 0)
        error = errno;
    if (!error && !WriteAll(fd, data, size))
        error = errno ? errno : EIO;
    // The bytes are on the disk before the name points at them.
    if (!error && fsync(fd) != 0)
        error = errno;
    // close still runs after an earlier error, and the first error is the one kept.
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error && rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        // The rename has not happened, so the target is untouched and only the temporary is
        // removed.
        unlink(temporary.c_str());
        return ReportUnwritten(target, error);
    }
    // And the new name is on the disk with them.
    SyncFolderOf(target);
    RemoveLeftTemporaries(target);
    return true;
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        close(fd_);
}

bool InputFile::Open(const char* path)
{
    // Reopening closes the previous descriptor first, so a failed Open leaves the object closed.
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    std::string target = ResolvePath(path);
    if (target.empty())
        return false;
    // Non-blocking so that a FIFO in place of a data file cannot hang the open.
    int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

u64 InputFile::Size() const
{
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0)
        return 0;
    return static_cast<u64>(st.st_size);
}

size_t InputFile::ReadAt(void* buffer, size_t count, u64 offset) const
{
    // Rejects an offset where offset + count would pass the largest off_t.
    if (fd_ < 0 || offset > static_cast<u64>(INT64_MAX) - count)
        return 0;
    char* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = pread(fd_, p + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means end of file; an error stops with the count read so far.
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace plat
