#include "platform/win/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace plat {
namespace {

int g_lockFd = -1;

std::string LockPath(const char* name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/" + name + ".lock";
    // /tmp is shared: the user id keeps users apart, O_NOFOLLOW keeps a planted link out.
    return "/tmp/" + std::string(name) + "-" + std::to_string(getuid()) + ".lock";
}

}  // namespace

bool AcquireSingleInstanceLock(const char* name)
{
    if (g_lockFd >= 0)
        return true;
    int fd = open(LockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true;  // no lock file to be had proves no other copy: start unguarded
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    g_lockFd = fd;
    return true;
}

void ReleaseSingleInstanceLock()
{
    if (g_lockFd < 0)
        return;
    flock(g_lockFd, LOCK_UN);
    close(g_lockFd);
    g_lockFd = -1;
}

}  // namespace plat
