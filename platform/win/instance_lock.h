// One running copy per user: an exclusive lock on a file in the user's runtime folder.
#pragma once

namespace plat {

// False when another process holds the lock of `name` (an ASCII name). The lock lives until
// ReleaseSingleInstanceLock or the end of the process. A lock file that cannot be opened
// does not stop the program.
bool AcquireSingleInstanceLock(const char* name);
void ReleaseSingleInstanceLock();

}  // namespace plat
