/*
 * Checks that the single-instance lock is an exclusive flock on a file. The file goes under
 * XDG_RUNTIME_DIR when that variable is set, and otherwise under /tmp with the user id in its
 * name. A forked child tries the same lock to prove it is held.
 */
#include "platform/win/instance_lock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Whether a second process can lock the file while this one may hold it.
bool OtherProcessAcquires(const std::string& path)
{
    // The child opens its own descriptor so that its flock conflicts with the parent's. An exit
    // status of 0 means it got the lock without blocking.
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
        _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(InstanceLock, OneHolderAtATimeInTheRuntimeFolderOrTmp)
{
    auto dir = std::filesystem::temp_directory_path() / ("lock-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The variable is set or cleared before each acquire, because the lock path is chosen from it.
    for (bool runtime : {true, false}) {
        SCOPED_TRACE(runtime);
        if (runtime)
            setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::string name = "aldervale-test-" + std::to_string(getpid());
        std::string path =
            runtime ? (dir / (name + ".lock")).string() : "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock";
        ASSERT_TRUE(plat::AcquireSingleInstanceLock(name.c_str()));
        // Asking again from the holding process succeeds instead of reporting a second instance.
        EXPECT_TRUE(plat::AcquireSingleInstanceLock(name.c_str())) << "the holder asking again";
        EXPECT_FALSE(OtherProcessAcquires(path));
        plat::ReleaseSingleInstanceLock();
        EXPECT_TRUE(OtherProcessAcquires(path));
        // Removing the file keeps the next round and later runs from meeting a leftover.
        std::filesystem::remove(path);
    }
    std::filesystem::remove_all(dir);
}
